// The tag-mapping dialog's form: building it, each showing over a fresh copy
// of the frame table, the close decision (OK swaps the edited copy in,
// Cancel drops it), help, the dialog's bounds and grid widths in the
// settings, and the display-options command that opens it.
#include "ui/tagmap/tagmapdlg.h"

#include "controls/messagedialogs.h"
#include "controls/uistateini.h"
#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/frames/mappinghelp.h"
#include "platform/graphics.h"
#include "platform/help.h"
#include "platform/memini.h"
#include "settings/formbounds.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/options/colourpanel.h"
#include "ui/table/tagtable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

const QString TTagMapDlg::StatusText = QStringLiteral(
    "TXXX, WXXX, FLAC, MP4 の設定は次回の起動から有効.(\u201D説明\u201Dセルを"
    "NULLで初期化、要再起動)");

namespace {
const char* const kDialogProperty = "orvTagMapDlg";
const QString kSection = QStringLiteral("TagMapDlg");
const QString kFrameList = QStringLiteral("FrameList");
const QString kColWidthsKey = QStringLiteral("StrGridFramesColWidths");
const QString kHeader = QStringLiteral(",Frame名,内容,(type)R/W,説明,FLACフィールド名,Cueフィールド名,MP4ボックス名");
constexpr int kHelpContext = 1200;

// The dialog's bounds as the settings keep them.
class TDialogBounds : public TBoundsControl {
public:
    explicit TDialogBounds(QWidget& w) : FWidget(w) {}
    QString Name() const override { return kSection; }
    QRect Bounds() const override { return FWidget.geometry(); }
    void SetBounds(const QRect& r) override { FWidget.setGeometry(r); }

private:
    QWidget& FWidget;
};

// The frame grid: an in-place editor opens only on a cell that may be typed
// into, however the cell was reached (mouse, arrows, typing, F2).
class TFramesGrid : public TVkStrGrid {
public:
    TFramesGrid(QWidget* parent, const TTagMapDlg& dialog) : TVkStrGrid(parent), FDialog(dialog) {}
    void ShowEditor() override
    {
        if (FDialog.CanEditCell(Col(), Row())) TVkStrGrid::ShowEditor();
    }

private:
    const TTagMapDlg& FDialog;
};
} // namespace

TTagMapDlg::TTagMapDlg(QWidget* owner)
    : QDialog(owner)
{
    FormCreate();
}

TTagMapDlg::~TTagMapDlg() = default;

void TTagMapDlg::FormCreate()
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("表示フレーム設定ダイアログ"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildForm();
    bindGrid();
    setupAtomEditors();
    setStatus(StatusText);
}

void TTagMapDlg::buildForm()
{
    // Sizes were designed for a font 13 pixels high.
    const int em = fontMetrics().height();
    const auto designed = [em](int pixels) { return pixels * em / 13; };
    resize(designed(685), designed(376) + designed(20));
    setMinimumSize(designed(500), designed(300));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* tabSheet1 = new QWidget(PageControl1);
    tabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* tabSheet2 = new QWidget(PageControl1);
    tabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(tabSheet1, QStringLiteral("表示、マッピング設定"));
    PageControl1->addTab(tabSheet2, QStringLiteral("オプション"));

    auto* gridLayout = new QVBoxLayout(tabSheet1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    StrGridFrames = new TFramesGrid(tabSheet1, *this);
    StrGridFrames->setObjectName(QStringLiteral("StrGridFrames"));
    StrGridFrames->Name = QStringLiteral("StrGridFrames");
    gridLayout->addWidget(StrGridFrames);

    auto* form = new QFormLayout(tabSheet2);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    JvSpinEditTXXXCount = new QSpinBox(tabSheet2);
    JvSpinEditTXXXCount->setObjectName(QStringLiteral("JvSpinEditTXXXCount"));
    JvSpinEditWXXXCount = new QSpinBox(tabSheet2);
    JvSpinEditWXXXCount->setObjectName(QStringLiteral("JvSpinEditWXXXCount"));
    for (QSpinBox* spin : {JvSpinEditTXXXCount, JvSpinEditWXXXCount}) {
        spin->setRange(1, 128);
        spin->setValue(16);
    }
    form->addRow(QStringLiteral("ユーザー定義文字情報フレームの数"), JvSpinEditTXXXCount);
    form->addRow(QStringLiteral("ユーザー定義URLリンクフレームの数"), JvSpinEditWXXXCount);

    // The footer: help on the left, OK and cancel on the right, in this tab
    // order. (A button box with a help button kept Tab going between OK and
    // cancel, never back to the grid.)
    JvFooterBtnHelp = new QPushButton(QStringLiteral("ヘルプ(&H)"), this);
    JvFooterBtnOK = new QPushButton(QStringLiteral("OK"), this);
    JvFooterBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    for (QPushButton* b : {JvFooterBtnHelp, JvFooterBtnOK, JvFooterBtnCancel}) b->setAutoDefault(false);
    JvFooterBtnOK->setDefault(true);
    connect(JvFooterBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(JvFooterBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(JvFooterBtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] {
        CloseHelpWindow();
        ShowHelpContext(kHelpContext);
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(true);
    FStatusText = new QLabel(StatusBar1);
    FStatusText->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar1->addWidget(FStatusText, 1);

    layout->addWidget(PageControl1, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(designed(6), designed(4), designed(6), designed(4));
    footer->addWidget(JvFooterBtnHelp);
    footer->addStretch();
    footer->addWidget(JvFooterBtnOK);
    footer->addWidget(JvFooterBtnCancel);
    layout->addLayout(footer);
    layout->addWidget(StatusBar1);

    // The grid's design: 8 columns, the first four fixed, one header row.
    TVkStrGrid& g = *StrGridFrames;
    g.SetColCount(8);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.SetFixedCols(4);
    g.DefaultDrawing = false;
    g.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                 goEditing | goThumbTracking);
    g.FixedSizeEnabled = true;
    g.SetSortEnabled(false);
    g.ShowHint = true;
    g.FontToDefaultRowHeight(2);
    // Stored widths as they are; the design's widths follow the font.
    const std::array<int, TFrameTable::ColumnCount> design = TFrameTable().ColWidths;
    const auto table = CurrentFrameTable();
    const bool stored = table && table->ColWidths != design;
    for (int c = 0; c < TFrameTable::ColumnCount; ++c)
        g.SetColWidths(c, stored ? table->ColWidths[size_t(c)] : designed(design[size_t(c)]));
    FFitFixedColumns = !stored;
}

void TTagMapDlg::fitFixedColumns()
{
    TVkStrGrid& g = *StrGridFrames;
    QFont bold = g.font();
    bold.setBold(true);   // fixed cells may be drawn in bold: measure with the wider face
    const QFontMetrics metrics(bold);
    const int padding = metrics.horizontalAdvance(QStringLiteral("MM"));
    // The frame names, the value kinds and the format names; every heading
    // whole; the display names keep the design's width, and no column takes
    // more than a share of the row, so the columns the user edits stay in view.
    const int cap = metrics.horizontalAdvance(QLatin1Char('M')) * 16;
    for (int c = 1; c < g.ColCount(); ++c) {
        int widest = metrics.horizontalAdvance(g.Cells(c, 0));
        if (c == 1 || c == 3 || c >= 5)
            for (int r = 1; r < g.RowCount(); ++r) widest = qMax(widest, metrics.horizontalAdvance(g.Cells(c, r)));
        const int wanted = qMin(widest + padding, cap);
        if (wanted > g.ColWidths(c)) g.SetColWidths(c, wanted);
    }
    // The window grows by what the columns grew once its grid has its width.
    FGrowToColumns = true;
    if (isVisible()) growToColumns();
}

void TTagMapDlg::growToColumns()
{
    FGrowToColumns = false;
    // Grown (within the screen) only as far as the columns need, so the
    // mapping columns stay in view as in the design and no empty band is left.
    const TVkStrGrid& g = *StrGridFrames;
    int total = 0;
    for (int c = 0; c < g.ColCount(); ++c) total += g.ColWidths(c) + 1;
    const int grow = total + g.verticalScrollBar()->sizeHint().width() + 2 * g.frameWidth() + 4 - g.width();
    const QScreen* screen = this->screen();
    const int room = screen ? screen->availableGeometry().width() - frameGeometry().width() : 0;
    if (grow > 0) resize(width() + qMin(grow, qMax(0, room)), height());
}

void TTagMapDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Laid out now: the grid's width is the one the window gives it.
    if (FGrowToColumns) growToColumns();
}

QString TTagMapDlg::StatusLine() const { return FStatusText->text(); }

void TTagMapDlg::setStatus(const QString& text) { FStatusText->setText(text); }

bool TTagMapDlg::Execute()
{
    FormShow();
    return exec() == QDialog::Accepted;
}

void TTagMapDlg::FormShow()
{
    if (!FBoundsLoaded && SettingsIniOpen()) {
        TDialogBounds bounds(*this);
        LoadFormBounds(SettingsIni(), bounds, QString(), geometry().left(), geometry().top());
        FBoundsLoaded = true;
    }
    const auto current = CurrentFrameTable();
    FEdit = current ? std::make_shared<TFrameTable>(*current) : std::make_shared<TFrameTable>();
    fillGrid();
    JvSpinEditTXXXCount->setValue(FEdit->CountTXXX);
    JvSpinEditWXXXCount->setValue(FEdit->CountWXXX);
    // The box editors take the colour of the table's in-place editors.
    const QColor background = ColorToQColor(CurrentOptions()->EditCtrlColor);
    for (QWidget* w : std::initializer_list<QWidget*>{JvComboBoxAtom, EditAtom}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, background);
        pal.setColor(QPalette::Button, background);
        pal.setColor(QPalette::Text, ReadableOn(background, pal.color(QPalette::Text)));
        pal.setColor(QPalette::ButtonText, ReadableOn(background, pal.color(QPalette::ButtonText)));
        w->setPalette(pal);
    }
    setStatus(StatusText);
}

void TTagMapDlg::fillGrid()
{
    TVkStrGrid& g = *StrGridFrames;
    TGridUpdateLock lock(g);
    const TFrameTable& table = *FEdit;
    g.HideEditor();
    g.SetRowCount(table.RowCount() + 1);
    const QStringList header = kHeader.split(QLatin1Char(','));
    for (int c = 0; c < TFrameTable::ColumnCount; ++c) g.SetCells(c, 0, header.value(c));
    for (int r = 1; r <= table.RowCount(); ++r) {
        const TFrameRow& row = table.Row(r);
        const TTagFrame* frame = row.Frame.get();
        g.SetCells(0, r, frame && frame->ColumnFlag ? QStringLiteral("1") : QStringLiteral("0"));
        g.SetCells(1, r, row.Key);
        g.SetCells(2, r, row.DisplayName);
        g.SetCells(3, r, frame ? ValueKindLabel(frame->ValueKind) +
                                     (IsFrameEditableFor(*frame, nullptr, false) ? QStringLiteral("Read/Write")
                                                                                 : QStringLiteral("Read"))
                               : QString());
        g.SetCells(4, r, row.Description);
        for (int c = mcFlac; c <= mcMp4; ++c) g.SetCells(c, r, row.Cell(c));
    }
    if (g.Row() < 1 || g.Row() >= g.RowCount()) g.SetRow(1);
    if (FFitFixedColumns) {
        fitFixedColumns();
        FFitFixedColumns = false;
    }
}

std::vector<TFrameRowEdit> TTagMapDlg::rowEdits() const
{
    const TVkStrGrid& g = *StrGridFrames;
    std::vector<TFrameRowEdit> edits;
    edits.reserve(size_t(g.RowCount()));
    for (int r = 1; r < g.RowCount(); ++r) {
        TFrameRowEdit e;
        e.Shown = g.Cells(0, r).toInt() != 0;
        e.Description = g.Cells(4, r);
        for (int c = mcFlac; c <= mcMp4; ++c) e.Mapping[size_t(c - mcFlac)] = g.Cells(c, r);
        edits.push_back(std::move(e));
    }
    return edits;
}

void TTagMapDlg::done(int result)
{
    if (!FormCloseQuery(result == QDialog::Accepted)) return;
    QDialog::done(result);
}

bool TTagMapDlg::FormCloseQuery(bool confirmed)
{
    // An open box choice ends first (kept on OK, dropped on Cancel); the
    // dialog stays open and the user closes it again.
    if (!JvComboBoxAtom->isHidden()) {
        if (!confirmed) SetTagOf(JvComboBoxAtom, 9999);
        SetFocusSafe(StrGridFrames);
        endAtomEdit(JvComboBoxAtom);
        return false;
    }
    if (!EditAtom->isHidden()) {
        if (!confirmed) SetTagOf(EditAtom, 9999);
        endAtomEdit(EditAtom);
    }
    if (confirmed && FEdit) {
        StrGridFrames->HideEditor();   // a name being typed goes into its cell
        FEdit->ApplyRowEdits(rowEdits());
        FEdit->CountTXXX = JvSpinEditTXXXCount->value();
        FEdit->CountWXXX = JvSpinEditWXXXCount->value();
        for (int c = 0; c < TFrameTable::ColumnCount; ++c) FEdit->ColWidths[size_t(c)] = StrGridFrames->ColWidths(c);
        // Written into the settings now; they reach the disk when the program ends.
        if (SettingsIniOpen()) FEdit->SaveFrameTable(SettingsIni());
        SetCurrentFrameTable(std::move(FEdit));
    }
    FEdit.reset();
    saveDialogState();
    return true;
}

void TTagMapDlg::saveDialogState()
{
    if (!SettingsIniOpen()) return;
    TMemIniFile& ini = SettingsIni();
    TDialogBounds bounds(*this);
    SaveFormBounds(ini, bounds);
    SaveColWidthsToIni(ini, *StrGridFrames, kFrameList, kColWidthsKey, true);
}

// ------------------------------------------------------------------ the window's command

TTagMapDlg& TagMapDlgOf(QWidget& window)
{
    if (auto* dialog = dynamic_cast<TTagMapDlg*>(window.property(kDialogProperty).value<QObject*>())) return *dialog;
    auto* dialog = new TTagMapDlg(&window);
    window.setProperty(kDialogProperty, QVariant::fromValue(static_cast<QObject*>(dialog)));
    return *dialog;
}

void BindTagMapTheme(TFormMain& form)
{
    TTagTable* table = TTagTable::Of(form);
    if (!table) return;
    table->ShowTagSelectDialog = [&form] { return TagMapDlgOf(form).Execute(); };
    for (const char* name : {"ActionTagSelect", "ActionTagMap"})
        form.Actions->Bind(QLatin1String(name), [table](QObject* sender) { table->ActionTagSelectExecute(sender); });
}
