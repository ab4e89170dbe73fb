/*
 * Builds the conversion dialog's widgets, keeps its controls as the conversion's settings, and
 * shows a live sample of the result for the tag table's current row. The constructor first builds
 * the pages, bottom strip, reference panel and footer. It then fills the grids through
 * buildReferenceRows and the other grid methods, reads the saved settings, wires every control
 * that changes the result to SampleDraw, and finally sizes the window. Settings() gathers the
 * controls into one value, and the wrapper methods hand it, with the placeholder names in FNames,
 * to the free conversion functions of the same names. Of() keeps one dialog per main window, and
 * done() writes the settings back on every close, whatever the result.
 */
#include "ui/convert/convertdlg.h"

#include "controls/hintdrag.h"
#include "controls/texttooltip.h"
#include "controls/vkstrgrid.h"
#include "model/tagconvert/namesfromtags.h"
#include "model/tagconvert/templateexpand.h"
#include "model/taglist.h"
#include "platform/help.h"
#include "platform/memini.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "ui/convert/dialogfooter.h"
#include "ui/convert/radiogroup.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSizeGrip>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Dynamic property on the main window that holds its one dialog; only Of() reads or writes it.
const char* const kDialogProperty = "orvConvertDlg";
// The conversion choices are stored under this section, while kDlgSection below holds only the
// layout value PanelW.
const QString kSection = QStringLiteral("convert");
const QString kDlgSection = QStringLiteral("ConvertDlg");
constexpr int kHelpContext = 1300;
constexpr int kPanelWidth = 159;   // at the designed font; the reference columns may ask for more

// Defaults of the template edits, used both when the pages are built and as ReadSettings'
// fallbacks for absent keys.
const QString kDirTemplate = QStringLiteral("%TPE2|TPE1%\\(%YYYY%) %TALB%");
const QString kFileTemplate = QStringLiteral("%TRCK% %TIT2%");
const QString kFileTemplateTCMP = QStringLiteral("%TRCK% %TIT2% (%TPE2%)");
const QString kDiscPrefix = QStringLiteral("%TPOS%-");

// Items of both number-format radio groups; Settings() passes the chosen index unchanged as
// TrackDigits or DiscDigits, so reordering these items changes what a saved index means.
const QStringList kDigitItems = {QStringLiteral("そのまま"), QStringLiteral("1桁"), QStringLiteral("2桁"),
                                 QStringLiteral("3桁")};

// An edit with its label above it.
QLineEdit* labeledEdit(const QString& label, const QString& text, QWidget* parent, QVBoxLayout* into)
{
    auto* l = new QLabel(label, parent);
    auto* e = new QLineEdit(text, parent);
    l->setBuddy(e);
    into->addWidget(l);
    into->addWidget(e);
    return e;
}

// Plain text, so a tag value or path that looks like markup is shown as typed and never rendered.
QLabel* sampleLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A one-line sample that gives way: a text longer than the room ends in "…"
// and shows whole as its tooltip, so a long file name never widens the dialog.
class TElidingLabel : public QLabel {
public:
    explicit TElidingLabel(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        // The Ignored horizontal policy lets the layout shrink the label below its text width;
        // minimumSizeHint then reports width 0 but keeps QLabel's own height.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Painted here because QLabel would clip rather than elide; the elided string is recomputed
    // from the current width at each paint, so a 180-pixel text in a 100-pixel label shows as much
    // as fits in 100 pixels, ending in "…".
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QRect r = contentsRect();
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
    // Every ToolTip event is consumed, so QLabel's own tooltip never shows; the full text appears
    // only when it is wider than the label, and otherwise any tooltip on screen is hidden.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            if (fontMetrics().horizontalAdvance(text()) > contentsRect().width())
                ShowTextToolTip(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
            else QToolTip::hideText();
            return true;
        }
        return QLabel::event(e);
    }
};

} // namespace

// The order matters: the grid setup registers the template edits as drop targets, so they must
// already exist; ReadSettings uses the reference grid's widths and the user grid; connectSample
// comes last, so the loading's setText calls do not each recompute the sample.
TConvertDlg::TConvertDlg(TFormMain& form) : QDialog(&form), FForm(form)
{
    setWindowTitle(QStringLiteral("タグの変換設定ダイアログ"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(500, 460);
    buildLayout();
    buildReferenceRows();
    buildChooserItems();
    setUpUserGrid();
    // With no settings file open, an empty ini is read, so every control takes the default that
    // ReadSettings names for it.
    if (SettingsIniOpen()) ReadSettings(SettingsIni());
    else ReadSettings(TMemIniFile(QString()));
    connectSample();
    // The designed size, or more where the font needs it: the pages keep
    // their natural width beside the reference panel's.
    ensurePolished();   // the pages' sizes with the fonts and style they will show with
    // Example: pages needing 320, handle 6, panel 159 and margins 4+4 give 493, so the width
    // becomes the largest of 501, sizeHint and 493.
    const QMargins m = layout()->contentsMargins();
    const QWidget* pages = Splitter1->widget(0);
    const int needed = qMax(pages->sizeHint().width(), pages->minimumSizeHint().width()) + Splitter1->handleWidth() +
                       FPanelWidth + m.left() + m.right();
    resize(std::max({501, sizeHint().width(), needed}), qMax(447, sizeHint().height()));
}

// These five are exactly the edits that buildReferenceRows registered through registerDropTarget.
TConvertDlg::~TConvertDlg()
{
    // The drag targets name the edits by address: none may outlive them.
    for (QLineEdit* e : {LabeledEditDirName, LabeledEditDirNameTCMP, LabeledEditFileName, LabeledEditFileNameTCMP,
                         EditUser})
        UnregisterHintDragTarget(e);
}

// The dialog is parented to the form, so it is deleted with the form; later calls return the same
// object, which keeps the controls' state between uses.
TConvertDlg* TConvertDlg::Of(TFormMain& form)
{
    // Only this function stores the property, and always with a TConvertDlg, which is what the
    // static_cast relies on.
    auto* dlg = static_cast<TConvertDlg*>(form.property(kDialogProperty).value<QObject*>());
    if (!dlg) {
        dlg = new TConvertDlg(form);
        form.setProperty(kDialogProperty, QVariant::fromValue<QObject*>(dlg));
    }
    return dlg;
}

// ------------------------------------------------------------------ layout

void TConvertDlg::buildLayout()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheetToDirName = buildDirPage();
    TabSheetToFileName = buildFilePage();
    TabSheetFromFileName = buildFromNamePage();
    TabSheetUser = buildUserPage();
    // SampleDraw and the other page checks compare currentWidget() with these page pointers, not
    // with tab indexes.
    PageControl1->addTab(TabSheetToDirName, QStringLiteral("フォルダ名作成"));
    PageControl1->addTab(TabSheetToFileName, QStringLiteral("ファイル名作成"));
    PageControl1->addTab(TabSheetFromFileName, QStringLiteral("ファイル名から"));
    PageControl1->addTab(TabSheetUser, QStringLiteral("ユーザー定義"));

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(PageControl1, 1);
    leftLayout->addWidget(buildBottomStrip());

    // The pages stretch while the reference panel keeps its width; with collapsing off, the panel
    // cannot be dragged down to nothing.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setHandleWidth(6);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(left);
    Splitter1->addWidget(buildReferencePanel());
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    auto* grip = new QHBoxLayout;
    grip->addStretch();
    grip->addWidget(new QSizeGrip(this));

    auto* main = new QVBoxLayout(this);
    // No bottom margin, because the size-grip row sits at the dialog's bottom edge.
    main->setContentsMargins(4, 4, 4, 0);
    main->addWidget(Splitter1, 1);
    main->addWidget(buildFooter());
    main->addLayout(grip);

    // F1 and the Help button both lead to FormHelp.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { FormHelp(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

QWidget* TConvertDlg::buildDirPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    LabeledEditDirName = labeledEdit(QStringLiteral("通常"), kDirTemplate, page, l);
    LabeledEditDirNameTCMP = labeledEdit(QStringLiteral("コンピレーションの一部(iTunes)の時"), kDirTemplate, page, l);
    CheckBoxSpaceDir = new QCheckBox(QStringLiteral("スペースを _(アンダースコア)に置き換える"), page);
    l->addWidget(CheckBoxSpaceDir);
    l->addStretch();
    return page;
}

QWidget* TConvertDlg::buildFilePage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    LabeledEditFileName = labeledEdit(QStringLiteral("通常"), kFileTemplate, page, l);
    LabeledEditFileNameTCMP =
        labeledEdit(QStringLiteral("コンピレーションの一部(iTunes)の時"), kFileTemplateTCMP, page, l);
    auto* prefix = new QHBoxLayout;
    CheckBoxAddTPOS = new QCheckBox(QStringLiteral("TPOSに値があれば先頭に付加する"), page);
    EditFileNameTPOS = new QLineEdit(kDiscPrefix, page);
    prefix->addWidget(CheckBoxAddTPOS);
    prefix->addWidget(EditFileNameTPOS, 1);
    l->addLayout(prefix);
    CheckBoxSpace = new QCheckBox(QStringLiteral("スペースを _(アンダースコア)に置き換える"), page);
    l->addWidget(CheckBoxSpace);
    auto* max = new QHBoxLayout;
    auto* maxLabel = new QLabel(QStringLiteral("最大文字数(拡張子除く)"), page);
    JvSpinEditFileNameMaxLen = new QSpinBox(page);
    // The range comes from TConvertSettings; a value outside it, here or read from the settings
    // file, is clamped by the spin box.
    JvSpinEditFileNameMaxLen->setRange(TConvertSettings::MinFileNameLength, TConvertSettings::MaxFileNameLength);
    JvSpinEditFileNameMaxLen->setValue(64);
    maxLabel->setBuddy(JvSpinEditFileNameMaxLen);
    max->addWidget(maxLabel);
    max->addWidget(JvSpinEditFileNameMaxLen);
    max->addStretch();
    l->addLayout(max);
    l->addStretch();
    // Keeps the prefix edit enabled only while its box is ticked; see ReadSettings for the case
    // where no signal fires.
    connect(CheckBoxAddTPOS, &QCheckBox::toggled, EditFileNameTPOS, &QWidget::setEnabled);
    return page;
}

QWidget* TConvertDlg::buildFromNamePage()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    auto* heading = new QLabel(QStringLiteral("サンプル"), page);
    g->addWidget(heading, 0, 1);
    // Pointers to the member pointers let one loop create each check box with its sample label;
    // `on` is only the default until ReadSettings runs.
    const struct {
        QCheckBox** box;
        QLabel** label;
        const char* caption;
        bool on;
    } rows[] = {
        {&CheckBoxTIT2, &LabelTIT2, "曲名(TIT2)を置換する", true},
        {&CheckBoxTPOS, &LabelTPOS, "ディスク番号(TPOS)を置換する", true},
        {&CheckBoxTRCK, &LabelTRCK, "トラック番号(TRCK)を置換する", true},
        {&CheckBoxTPE1, &LabelTPE1, "Artist名(TPE1)を置換する", false},
        {&CheckBoxTALB, &LabelTALB, "Album名(TALB)を置換する", false},
    };
    int r = 1;
    for (const auto& row : rows) {
        *row.box = new QCheckBox(QString::fromUtf8(row.caption), page);
        (*row.box)->setChecked(row.on);
        *row.label = new TElidingLabel(page);
        // Boxes go in column 0 and samples in column 1; the column stretch gives the samples the
        // remaining width, and the last row stretch pushes the rows to the top.
        g->addWidget(*row.box, r, 0);
        g->addWidget(*row.label, r, 1);
        ++r;
    }
    CheckBoxUnder = new QCheckBox(QStringLiteral("_(アンダースコア)をスペースに置き換える"), page);
    CheckBoxUnder->setChecked(true);
    g->addWidget(CheckBoxUnder, r, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(r + 1, 1);
    return page;
}

QWidget* TConvertDlg::buildUserPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(2, 2, 2, 2);
    StrGridUserConv = new TVkStrGrid(page);
    StrGridUserConv->setObjectName(QStringLiteral("StrGridUserConv"));
    StrGridUserConv->Name = QStringLiteral("StrGridUserConv");
    // The chooser and the edit are children of the grid's viewport, so placeEditors can set them
    // to cell rectangles in viewport coordinates.
    JvComboBoxUser = new QComboBox(StrGridUserConv->viewport());
    JvComboBoxUser->setObjectName(QStringLiteral("JvComboBoxUser"));
    EditUser = new QLineEdit(StrGridUserConv->viewport());
    EditUser->setObjectName(QStringLiteral("EditUser"));
    l->addWidget(StrGridUserConv);
    return page;
}

QWidget* TConvertDlg::buildBottomStrip()
{
    auto* strip = new QWidget(this);
    auto* l = new QHBoxLayout(strip);
    l->setContentsMargins(0, 2, 0, 2);
    RadioGroupTPOS = new TRadioGroup(QStringLiteral("ディスク番号"), kDigitItems, strip);
    RadioGroupTRCK = new TRadioGroup(QStringLiteral("トラック番号"), kDigitItems, strip);
    RadioGroupTPOS->SetItemIndex(0);
    RadioGroupTRCK->SetItemIndex(0);
    l->addWidget(RadioGroupTPOS);
    l->addWidget(RadioGroupTRCK);

    auto* right = new QVBoxLayout;
    auto* delim = new QHBoxLayout;
    auto* delimLabel = new QLabel(QStringLiteral("%DATE%タグ区切り文字"), strip);
    LabeledEditDateDelim = new QLineEdit(QStringLiteral("-"), strip);
    // Six wide letters are enough for a short delimiter and keep the edit from taking the strip's
    // width.
    LabeledEditDateDelim->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
    delimLabel->setBuddy(LabeledEditDateDelim);
    delim->addWidget(delimLabel);
    delim->addWidget(LabeledEditDateDelim);
    delim->addStretch();
    right->addLayout(delim);
    auto* sampleBox = new QGroupBox(QStringLiteral("サンプル"), strip);
    auto* sl = new QVBoxLayout(sampleBox);
    LabelSample = sampleLabel(sampleBox);
    LabelSample->setObjectName(QStringLiteral("LabelSample"));
    LabelSample->setWordWrap(true);
    LabelSample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelSample->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A whole new folder path can take more lines than the box has room for:
    // the sample scrolls instead of losing its last lines at the box's edge.
    auto* sampleScroll = new QScrollArea(sampleBox);
    sampleScroll->setObjectName(QStringLiteral("ScrollSample"));
    sampleScroll->setFrameShape(QFrame::NoFrame);
    // Word wrap handles the width, and a resizable widget lets the label follow the scroll area's
    // width, so only vertical scrolling is needed.
    sampleScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sampleScroll->setWidgetResizable(true);
    sampleScroll->setWidget(LabelSample);
    sl->addWidget(sampleScroll);
    right->addWidget(sampleBox, 1);
    l->addLayout(right, 1);
    return strip;
}

QWidget* TConvertDlg::buildReferencePanel()
{
    // Kept as a member so WriteSettings can fall back to its width.
    Panel4 = new QWidget(this);
    auto* l = new QVBoxLayout(Panel4);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("参照フレーム"), Panel4));
    StrGridRef = new TVkStrGrid(Panel4);
    StrGridRef->setObjectName(QStringLiteral("StrGridRef"));
    StrGridRef->Name = QStringLiteral("StrGridRef");
    l->addWidget(StrGridRef, 1);
    return Panel4;
}

QWidget* TConvertDlg::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* l = new QHBoxLayout(footer);
    l->setContentsMargins(0, 4, 0, 4);
    JvFooterBtnHelp = new QPushButton(QStringLiteral("ヘルプ(&H)"), footer);
    JvFooterBtnAll = new QPushButton(QStringLiteral("すべて(&A)"), footer);
    JvFooterBtnSelected = new QPushButton(QStringLiteral("選択範囲(&S)"), footer);
    JvFooterBtnCancel = new QPushButton(QStringLiteral("キャンセル"), footer);
    l->addWidget(JvFooterBtnHelp);
    l->addStretch();
    l->addWidget(JvFooterBtnAll);
    l->addWidget(JvFooterBtnSelected);
    l->addWidget(JvFooterBtnCancel);
    // No footer button becomes the default just by taking focus; FormShow gives the focus
    // explicitly.
    for (QPushButton* b : {JvFooterBtnHelp, JvFooterBtnAll, JvFooterBtnSelected, JvFooterBtnCancel})
        b->setAutoDefault(false);
    connect(JvFooterBtnHelp, &QPushButton::clicked, this, [this] { FormHelp(); });
    // These results tell the caller which rows to convert: all, the selected ones, or none.
    connect(JvFooterBtnAll, &QPushButton::clicked, this, [this] { done(ResultAll); });
    connect(JvFooterBtnSelected, &QPushButton::clicked, this, [this] { done(ResultSelected); });
    connect(JvFooterBtnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    return footer;
}

void TConvertDlg::connectSample()
{
    // textChanged also fires on programmatic setText, so loading settings or placing the user
    // editor redraws the sample too.
    for (QLineEdit* e : {LabeledEditDirName, LabeledEditDirNameTCMP, LabeledEditFileName, LabeledEditFileNameTCMP,
                         EditFileNameTPOS, LabeledEditDateDelim, EditUser})
        connect(e, &QLineEdit::textChanged, this, [this] { SampleDraw(); });
    connect(JvSpinEditFileNameMaxLen, &QSpinBox::valueChanged, this, [this] { SampleDraw(); });
    // clicked fires only for user clicks, not for setChecked, so ReadSettings changes no sample
    // through these boxes.
    for (QCheckBox* c : {CheckBoxSpaceDir, CheckBoxAddTPOS, CheckBoxSpace, CheckBoxUnder})
        connect(c, &QCheckBox::clicked, this, [this] { SampleDraw(); });
    RadioGroupTPOS->Clicked = [this] { SampleDraw(); };
    RadioGroupTRCK->Clicked = [this] { SampleDraw(); };
}

// ------------------------------------------------------------------ the conversion

TConvertSettings TConvertDlg::Settings() const
{
    // Rebuilt from the controls at every call, so each expansion sees the current edits; UserRows
    // reads the grid, which the user editors keep up to date.
    TConvertSettings s;
    s.DateDelimiter = LabeledEditDateDelim->text();
    s.TrackDigits = RadioGroupTRCK->ItemIndex();
    s.DiscDigits = RadioGroupTPOS->ItemIndex();
    s.DirName = LabeledEditDirName->text();
    s.DirNameCompilation = LabeledEditDirNameTCMP->text();
    s.SpaceToUnderscoreInDir = CheckBoxSpaceDir->isChecked();
    s.FileName = LabeledEditFileName->text();
    s.FileNameCompilation = LabeledEditFileNameTCMP->text();
    s.AddDiscPrefix = CheckBoxAddTPOS->isChecked();
    s.DiscPrefix = EditFileNameTPOS->text();
    s.FileNameMaxLength = JvSpinEditFileNameMaxLen->value();
    s.SpaceToUnderscore = CheckBoxSpace->isChecked();
    s.StoreTitle = CheckBoxTIT2->isChecked();
    s.StoreDisc = CheckBoxTPOS->isChecked();
    s.StoreTrack = CheckBoxTRCK->isChecked();
    s.StoreArtist = CheckBoxTPE1->isChecked();
    s.StoreAlbum = CheckBoxTALB->isChecked();
    s.UnderscoreAsBlank = CheckBoxUnder->isChecked();
    s.UserRows = UserRows();
    return s;
}

QString TConvertDlg::ExpandTemplate(const QString& templateText, const TTagList& tags) const
{
    // The global qualifier calls the free function of the same name, not this member again.
    return ::ExpandTemplate(templateText, tags, Settings(), FNames);
}

QString TConvertDlg::MakeFolderName(const TTagList& tags) const
{
    return ::MakeFolderName(tags, Settings(), FNames, *CurrentOptions());
}

QString TConvertDlg::MakeFileName(const TTagList& tags) const
{
    return ::MakeFileName(tags, Settings(), FNames, *CurrentOptions());
}

TPathFields TConvertDlg::SplitPathToFields(const QString& path) const
{
    return ::SplitPathToFields(path, Settings());
}

void TConvertDlg::SampleDraw()
{
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return;
    int row = table->Grid().Row();
    // With the table's cursor on the header, or at 0, the sample uses the first data row.
    if (row <= 0) row = 1;
    const TTagList* tags = table->GetRowTagList(row);
    // When the table has no such row, the sample keeps its previous text.
    if (!tags) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheetToDirName) {
        LabelSample->setText(MakeFolderName(*tags));
    } else if (page == TabSheetToFileName) {
        LabelSample->setText(MakeFileName(*tags));
    } else if (page == TabSheetFromFileName) {
        // This page shows the path itself as the sample and each split field next to its check
        // box.
        const QString path = PendingPathOf(*tags);
        const TPathFields f = SplitPathToFields(path);
        LabelSample->setText(path);
        LabelTIT2->setText(f.Title);
        LabelTPOS->setText(f.Disc);
        LabelTRCK->setText(f.Track);
        LabelTPE1->setText(f.Artist);
        LabelTALB->setText(f.Album);
    } else if (page == TabSheetUser) {
        // While the editor is over a row its text is used; otherwise the current grid row's
        // template. On the header row, or with neither, the sample is left as it was.
        if (EditUser->isVisible() && FEditorRow > 0)
            LabelSample->setText(ExpandTemplate(EditUser->text(), *tags));
        else if (StrGridUserConv->Row() >= StrGridUserConv->FixedRows())
            LabelSample->setText(ExpandTemplate(StrGridUserConv->Cells(2, StrGridUserConv->Row()), *tags));
    }
}

// ------------------------------------------------------------------ settings

void TConvertDlg::ReadSettings(const TMemIniFile& ini)
{
    // Default width example: alias column 70 and description shown at 120 give 70+120+24 = 214,
    // which beats kPanelWidth.
    const int panel = ini.ReadInteger(kDlgSection, QStringLiteral("PanelW"),
                                      qMax(kPanelWidth, StrGridRef->ColWidths(0) + FRefDescriptionShown + 24));
    // width() here is the dialog's width before its first showing; showEvent applies FPanelWidth
    // again once the splitter has a width of its own.
    FPanelWidth = qMax(40, panel);
    Splitter1->setSizes({qMax(100, width() - panel), FPanelWidth});
    auto text = [&](QLineEdit* e, const char* key, const QString& def) {
        e->setText(ini.ReadString(kSection, QString::fromLatin1(key), def));
    };
    auto box = [&](QCheckBox* c, const char* key, bool def) {
        c->setChecked(ini.ReadBool(kSection, QString::fromLatin1(key), def));
    };
    text(LabeledEditDirName, "DirName", kDirTemplate);
    text(LabeledEditDirNameTCMP, "DirNameTCMP", kDirTemplate);
    box(CheckBoxSpaceDir, "CheckBoxSpaceDir", false);
    text(LabeledEditFileName, "FileName", kFileTemplate);
    text(LabeledEditFileNameTCMP, "FileNameTCMP", kFileTemplateTCMP);
    text(EditFileNameTPOS, "FileNameTPOS", kDiscPrefix);
    box(CheckBoxAddTPOS, "CheckBoxAddTPOS", true);
    // Set explicitly, because setChecked with an unchanged state emits no toggled, and the enabled
    // state would then not match the box.
    EditFileNameTPOS->setEnabled(CheckBoxAddTPOS->isChecked());
    box(CheckBoxSpace, "CheckBoxSpace", false);
    JvSpinEditFileNameMaxLen->setValue(ini.ReadInteger(kSection, QStringLiteral("MaxLen"), 64));
    RadioGroupTRCK->SetItemIndex(ini.ReadInteger(kSection, QStringLiteral("RadioGroupTRCK"), 0));
    RadioGroupTPOS->SetItemIndex(ini.ReadInteger(kSection, QStringLiteral("RadioGroupTPOS"), 0));
    text(LabeledEditDateDelim, "DateDelim", QStringLiteral("-"));
    box(CheckBoxTIT2, "CheckBoxTIT2", true);
    box(CheckBoxTPOS, "CheckBoxTPOS", true);
    box(CheckBoxTRCK, "CheckBoxTRCK", true);
    box(CheckBoxTPE1, "CheckBoxTPE1", false);
    box(CheckBoxTALB, "CheckBoxTALB", false);
    box(CheckBoxUnder, "CheckBoxUnder", true);
    // Puts the editors on the grid's current row and fills them from it, so they show the loaded
    // rows.
    loadUserRows(ini);
    StrGridUserConvClick();
}

void TConvertDlg::WriteSettings(TMemIniFile& ini)
{
    const QList<int> sizes = Splitter1->sizes();
    // When the splitter reports no second size, the panel's own width is stored instead.
    ini.WriteInteger(kDlgSection, QStringLiteral("PanelW"), sizes.value(1, Panel4->width()));
    auto text = [&](QLineEdit* e, const char* key) {
        const QString k = QString::fromLatin1(key);
        // An emptied template gives the built-in one at the next start.
        if (e->text().isEmpty()) ini.DeleteKey(kSection, k);
        else ini.WriteString(kSection, k, e->text());
    };
    auto box = [&](QCheckBox* c, const char* key) { ini.WriteBool(kSection, QString::fromLatin1(key), c->isChecked()); };
    text(LabeledEditDirName, "DirName");
    text(LabeledEditDirNameTCMP, "DirNameTCMP");
    text(LabeledEditFileName, "FileName");
    text(LabeledEditFileNameTCMP, "FileNameTCMP");
    text(EditFileNameTPOS, "FileNameTPOS");
    box(CheckBoxSpaceDir, "CheckBoxSpaceDir");
    box(CheckBoxAddTPOS, "CheckBoxAddTPOS");
    box(CheckBoxSpace, "CheckBoxSpace");
    ini.WriteInteger(kSection, QStringLiteral("MaxLen"), JvSpinEditFileNameMaxLen->value());
    ini.WriteInteger(kSection, QStringLiteral("RadioGroupTRCK"), RadioGroupTRCK->ItemIndex());
    ini.WriteInteger(kSection, QStringLiteral("RadioGroupTPOS"), RadioGroupTPOS->ItemIndex());
    // Unlike the templates, the delimiter is written even when empty; its key is never deleted.
    ini.WriteString(kSection, QStringLiteral("DateDelim"), LabeledEditDateDelim->text());
    box(CheckBoxTIT2, "CheckBoxTIT2");
    box(CheckBoxTPOS, "CheckBoxTPOS");
    box(CheckBoxTRCK, "CheckBoxTRCK");
    box(CheckBoxTPE1, "CheckBoxTPE1");
    box(CheckBoxTALB, "CheckBoxTALB");
    box(CheckBoxUnder, "CheckBoxUnder");
    saveUserRows(ini);
}

// ------------------------------------------------------------------ form events

void TConvertDlg::FormShow()
{
    // Focus goes to the chosen button only when it can take it; otherwise the focus stays where Qt
    // puts it.
    QPushButton* def = ChooseDefaultButton(FForm, JvFooterBtnAll, JvFooterBtnSelected);
    if (def->isEnabled() && def->isVisible()) def->setFocus();
    // The from-name page has no template edit to insert into, so the reference list is disabled
    // there.
    StrGridRef->setEnabled(PageControl1->currentWidget() != TabSheetFromFileName);
    placeEditors();
    SampleDraw();
}

void TConvertDlg::FormHelp()
{
    CloseHelpWindow();
    ShowHelpContext(kHelpContext);
}

void TConvertDlg::PageControl1Change()
{
    SampleDraw();
    StrGridRef->setEnabled(PageControl1->currentWidget() != TabSheetFromFileName);
}

void TConvertDlg::PageControl1Resize()
{
    // The template edits keep their margins through the pages' layouts; the
    // user grid's editors follow their cells.
    placeEditors();
}

void TConvertDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The splitter had no width of its own when the settings gave the panel's
    // width; at the first showing it has, and the panel gets what was asked.
    if (!FPanelPlaced) {
        FPanelPlaced = true;
        const int total = Splitter1->width() - Splitter1->handleWidth();
        // When the splitter is no wider than the asked width, its own split is kept.
        if (total > FPanelWidth) Splitter1->setSizes({total - FPanelWidth, FPanelWidth});
    }
    // Runs at every showing, so the focus, the editors and the sample are refreshed each time the
    // dialog reopens.
    FormShow();
}

void TConvertDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Keeps the user grid's floating editors over their cells when the dialog's size changes.
    PageControl1Resize();
}

void TConvertDlg::done(int result)
{
    // The settings object is written to disk when the program ends; keeping it
    // up to date at every close saves the same choices the program ends with.
    if (SettingsIniOpen()) WriteSettings(SettingsIni());
    QDialog::done(result);
}

// Escape and the close button come here, so they also pass through done, which writes the
// settings, and give ResultCancel.
void TConvertDlg::reject() { done(ResultCancel); }
