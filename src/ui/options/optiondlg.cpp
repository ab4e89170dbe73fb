// The options dialog as a window: its frame, the page tree, showing, OK,
// Cancel and closing, the end-of-run save, and the handlers of its controls.
// The pages themselves are built in optionpages*.cpp.
#include "ui/options/optiondlg.h"

#include "common/messagedialogs.h"
#include "common/programinfo.h"
#include "platform/exceptions.h"
#include "platform/memini.h"
#include "settings/settingsplace.h"
#include "ui/options/associategrid.h"
#include "ui/options/colourpanel.h"
#include "ui/convert/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QString::fromUtf16(u"オプション設定ダイアログ");
const QString kNoMultiNotice = QString::fromUtf16(
    u"次回の保存から有効です。\n\n既存ファイルのフォーマットを変更させるには、\nいったんタグを変更して変更フラグを立ててください");
const QString kMoveFailed = QString::fromUtf16(u"設定ファイルを移動できません。\n");

// The designed sizes were made for a font 13 pixels high.
int designed(const QWidget* w, int pixels) { return pixels * w->fontMetrics().height() / 13; }

// The range of the delimiter's character code.
constexpr int kDelimCodeMin = 0x21;
constexpr int kDelimCodeMax = 0xFEFC;
constexpr int kDesignDelimCode = 0x23CE;

} // namespace

QString ShownDelimiter(const QString& text)
{
    // The code box starts at the design's delimiter; a first character with
    // another code it can show takes the place of the whole text.
    if (text.isEmpty()) return text;
    const int code = text.at(0).unicode();
    if (code == kDesignDelimCode || code < kDelimCodeMin || code > kDelimCodeMax) return text;
    return text.left(1);
}

TOptionDlg::TOptionDlg(TOptionDlgHost host, QWidget* parent) : QDialog(parent), FHost(std::move(host))
{
    setObjectName(QStringLiteral("OptionDlg"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(designed(this, 476), designed(this, 446));

    auto* outer = new QVBoxLayout(this);
    const int border = designed(this, 8);
    outer->setContentsMargins(border, border, border, border);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setHandleWidth(border);
    Splitter->setChildrenCollapsible(false);
    JvTreeView1 = new QTreeWidget(Splitter);
    JvTreeView1->setObjectName(QStringLiteral("JvTreeView1"));
    JvTreeView1->setHeaderHidden(true);
    JvTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvTreeView1->setMouseTracking(true);
    JvTreeView1->setMinimumWidth(designed(this, 60));
    PageControl1 = new QStackedWidget(Splitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setMinimumSize(designed(this, 360), designed(this, 300));
    Splitter->setStretchFactor(1, 1);
    outer->addWidget(Splitter, 1);

    auto* footer = new QHBoxLayout;
    ButtonHelp = new QPushButton(QString::fromUtf16(u"ヘルプ(&H)"), this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonCancel = new QPushButton(QString::fromUtf16(u"キャンセル"), this);
    ButtonOK->setDefault(true);
    footer->addWidget(ButtonHelp);
    footer->addStretch(1);
    footer->addWidget(ButtonOK);
    footer->addWidget(ButtonCancel);
    outer->addLayout(footer);

    for (int i = 0; i < kOptionPageCount; ++i) FPages.append(nullptr);
    for (int i = 0; i < kOptionPageCount; ++i) FPageHelp.append(0);
    buildFilePages();
    buildAssociatePage();
    buildTagPages();
    buildViewPages();
    buildColourPage();
    buildOtherPage();
    for (QWidget* page : std::as_const(FPages)) PageControl1->addWidget(page);
    buildTree();
    connectHandlers();
    // The designed minimum grows where a page needs more, so that no page's
    // controls are squeezed over each other (a rule grid keeps all its rows).
    PageControl1->setMinimumSize(PageControl1->minimumSize().expandedTo(PageControl1->minimumSizeHint()));
    setMinimumSize(minimumSize().expandedTo(outer->totalMinimumSize()));
    // Tab goes from the page tree through the shown page's controls to the
    // footer's buttons (the pages were built after the footer): the buttons
    // follow the last control that can take the focus.
    QWidget* last = previousInFocusChain();
    while (last != this && last->focusPolicy() == Qt::NoFocus) last = last->previousInFocusChain();
    QWidget::setTabOrder(last, ButtonHelp);
    QWidget::setTabOrder(ButtonHelp, ButtonOK);
    QWidget::setTabOrder(ButtonOK, ButtonCancel);

    // The settings file may be kept beside the program only where its folder is writable.
    const QString exe = FHost.ExePath ? FHost.ExePath() : GetExePath();
    JvCheckBoxIniSameDir->setEnabled(CanKeepSettingsBesideProgram(exe));
    JvCheckBoxUseMediaInfo->setEnabled(!FHost.MediaInfoAvailable || FHost.MediaInfoAvailable());

    JvTreeView1->expandAll();
    // The tree is at least as wide as its longest caption.
    JvTreeView1->resizeColumnToContents(0);
    const int treeWidth = qMax(designed(this, 141),
                               JvTreeView1->columnWidth(0) + 2 * JvTreeView1->frameWidth() + fontMetrics().height());
    const TOptionDialogState design{designed(this, 701), designed(this, 447), treeWidth, 0};
    const TOptionDialogState state =
        FHost.Settings ? ReadOptionDialogState(FHost.Settings(), design, kOptionPageCount) : design;
    resize(state.Width, state.Height);
    Splitter->setSizes({state.LeftWidth, qMax(1, state.Width - state.LeftWidth)});
    SetActivePage(state.LastPageIdx);

    ShowOptions(*CurrentOptions());
    // The delimiter as its controls show it is the one the end of the run stores.
    PublishControls();
    FLoaded = ControlOptions();
}

TOptionDlg::~TOptionDlg() = default;

QWidget* TOptionDlg::addPage(TOptionPage page, const QString& caption, int helpContext)
{
    auto* w = new QWidget;
    w->setObjectName(caption);
    w->setWindowTitle(caption);
    FPages[page] = w;
    FPageHelp[page] = helpContext;
    return w;
}

void TOptionDlg::buildTree()
{
    const auto node = [this](QTreeWidgetItem* parent, const QString& text) {
        auto* item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(JvTreeView1, {text});
        return item;
    };
    const auto page = [this](TOptionPage p) { return FPages[p]->windowTitle(); };
    QTreeWidgetItem* root = node(nullptr, QString::fromUtf16(u"オプション"));
    node(root, page(opFiles));
    node(root, page(opAssociate));
    QTreeWidgetItem* replace = node(root, QString::fromUtf16(u"置換"));
    node(replace, page(opReplace));
    node(replace, page(opScript));
    node(root, page(opGenre));
    QTreeWidgetItem* tags = node(root, page(opTagKinds));
    node(tags, page(opID3v2));
    node(tags, page(opFlacCue));
    node(tags, page(opMP4));
    QTreeWidgetItem* view = node(root, page(opView));
    node(view, page(opColors));
    node(root, page(opOther));
}

void TOptionDlg::connectHandlers()
{
    connect(JvTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { JvTreeView1Change(node); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        ButtonOKClick();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &TOptionDlg::reject);
    const auto help = [this] {
        if (FHost.ShowHelp) FHost.ShowHelp(FHelpContext);
    };
    connect(ButtonHelp, &QPushButton::clicked, this, help);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, help);

    for (QPushButton* b : {ButtonUnderlineColor, ButtonStripedColor, ButtonStripedColor2, ButtonReadOnlyColor,
                           ButtonReadOnlyBkColor, ButtonFindColor, ButtonGenreNumColor, ButtonCommonColor,
                           ButtonEditCtrlColor, ButtonDetailColor, ButtonPicBackColor})
        connect(b, &QPushButton::clicked, this, [this, b] { ButtonColorClick(b); });
    for (TColourPanel* p : {JvPanelUnderlineColor, JvPanelStripedColor, JvPanelStripedColor2, JvPanelReadOnlyColor,
                            JvPanelFindColor, JvPanelGenreNumColor, JvPanelCommonColor, JvPanelEditCtrlColor,
                            JvPanelDetailColor, JvPanelPicBackColor})
        connect(p, &TColourPanel::Clicked, this, [this, p] { ButtonColorClick(p); });

    connect(JvCheckBoxReadOnlyBkColor, &QCheckBox::clicked, this, [this] { JvCheckBoxReadOnlyBkColorClick(); });
    connect(JvCheckBoxGenreNumColor, &QCheckBox::clicked, this, [this] { JvCheckBoxReadOnlyBkColorClick(); });
    connect(JvCheckBoxUseHistory, &QCheckBox::clicked, this, [this] { JvCheckBoxUseHistoryClick(); });
    connect(CheckBoxEditMTIME, &QCheckBox::clicked, this, [this] { CheckBoxEditMTIMEClick(); });
    connect(CheckBoxEditMTIMEnc, &QCheckBox::clicked, this, [this] { CheckBoxEditMTIMEClick(); });
    // Only the user's changes of these two raise the notice: loading sets them silently.
    RadioGroupFLACWriteKeys->Clicked = [this] { JvCheckBoxNoMultiClick(); };
    connect(JvCheckBoxNoMultiMP4, &QCheckBox::clicked, this, [this] { JvCheckBoxNoMultiClick(); });
    RadioGroupPOPMedit->Clicked = [this] { RadioGroupPOPMeditClick(); };
    connect(EditDelim, &QLineEdit::textEdited, this, [this] { EditDelimChange(); });
    connect(JvSpinEditDelim, &QSpinBox::valueChanged, this, [this] { JvSpinEditDelimChange(); });

    // Linked controls: enabled exactly while their box is checked.
    CheckBoxEditMTIMEnc->setEnabled(CheckBoxEditMTIME->isChecked());
    connect(CheckBoxEditMTIME, &QCheckBox::toggled, CheckBoxEditMTIMEnc, &QWidget::setEnabled);
    const auto genreLinked = [this](bool on) {
        ButtonGenreNumColor->setEnabled(on);
        JvPanelGenreNumColor->setEnabled(on);
    };
    genreLinked(JvCheckBoxGenreNumColor->isChecked());
    connect(JvCheckBoxGenreNumColor, &QCheckBox::toggled, this, genreLinked);

    // The two switches are the main window's actions, shown here.
    const auto bindSwitch = [this](QCheckBox* box, QAction* action) {
        if (!action) return;
        box->setText(action->text());
        connect(box, &QCheckBox::clicked, action, [action](bool on) { action->setChecked(on); });
        connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
    };
    bindSwitch(JvCheckBoxSortInfo, FHost.SortInfoAction);
    bindSwitch(JvCheckBoxExtractInfo, FHost.ExtractInfoAction);
    if (QAction* a = FHost.TagSelectAction) {
        Button1->setText(a->text());
        Button1->setEnabled(a->isEnabled());
        connect(a, &QAction::changed, Button1, [this, a] { Button1->setEnabled(a->isEnabled()); });
        connect(Button1, &QPushButton::clicked, a, &QAction::trigger);
    } else {
        Button1->setEnabled(false);
    }
}

// ------------------------------------------------------------------ pages

int TOptionDlg::ActivePageIndex() const { return PageControl1->currentIndex(); }

void TOptionDlg::SetActivePage(int index)
{
    if (index < 0 || index >= kOptionPageCount) index = 0;
    PageControl1->setCurrentIndex(index);
    FHelpContext = FPageHelp[index];
    selectNodeOfPage();
}

void TOptionDlg::selectNodeOfPage()
{
    // The first node, in the order the tree shows them, that names the page shown.
    const QString shown = FPages[ActivePageIndex()]->windowTitle();
    for (QTreeWidgetItemIterator it(JvTreeView1); *it; ++it) {
        if ((*it)->text(0) == shown) {
            if (JvTreeView1->currentItem() != *it) JvTreeView1->setCurrentItem(*it);
            return;
        }
    }
}

void TOptionDlg::JvTreeView1Change(QTreeWidgetItem* node)
{
    if (!node) return;
    for (int i = 0; i < FPages.size(); ++i) {
        if (FPages[i]->windowTitle() == node->text(0)) {
            SetActivePage(i);
            return;
        }
    }
}

// ------------------------------------------------------------------ values

TOptions TOptionDlg::ControlOptions() const
{
    TOptions o = *CurrentOptions();
    FBindings.Store(o);
    return o;
}

void TOptionDlg::ShowOptions(const TOptions& options)
{
    FBindings.Load(options);
    // Setting the delimiter by code runs its change handler, as typing does.
    EditDelimChange();
    if (FHost.SortInfoAction) FHost.SortInfoAction->setChecked(options.SortInfoTabs);
    if (FHost.ExtractInfoAction) FHost.ExtractInfoAction->setChecked(options.ExtractionInfoTabs);
}

void TOptionDlg::PublishControls() { PublishOptions(ControlOptions()); }

void TOptionDlg::showNotices(const QList<int>& notices)
{
    for (int n : notices) MessageDlgAtCursor(OptionNoticeText(n), mtConfirmation, mbOK, mbOK, 0);
}

void TOptionDlg::recordSwitches()
{
    FSortInfoLoaded = JvCheckBoxSortInfo->isChecked();
    FExtractInfoLoaded = JvCheckBoxExtractInfo->isChecked();
}

// ------------------------------------------------------------------ life

void TOptionDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TOptionDlg::FormShow()
{
    // What others changed since the last show (the switches in the menu, the
    // tag mapping's line-break fields) is shown as it is now.
    ShowOptions(*CurrentOptions());
    recordSwitches();
    FLoaded = ControlOptions();

    for (TColourPanel* p : {JvPanelUnderlineColor, JvPanelPicBackColor}) p->SetFontColor(ReadableTextColor(p->Color()));

    FIniSameDirTag = -1;
    if (JvCheckBoxIniSameDir->isEnabled() && FHost.Settings) {
        const QString exe = FHost.ExePath ? FHost.ExePath() : GetExePath();
        const bool beside = SettingsBesideProgram(exe, FHost.Settings().FileName());
        JvCheckBoxIniSameDir->setChecked(beside);
        FIniSameDirTag = beside ? 1 : 0;
    }

    selectNodeOfPage();

    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    LabelUndoCount->setText(locale.toString(FHost.UndoCount ? FHost.UndoCount() : 0));
    EditDelimChange();
}

void TOptionDlg::ButtonOKClick()
{
    StrGridAssociate->CloseEditor();
    const TOptions o = ControlOptions();
    PublishOptions(o);
    if (FHost.Settings) {
        TMemIniFile& ini = FHost.Settings();
        // The table's rows follow the new height correction.
        if (o.DeltaHeight != ini.ReadInteger(kSectionStrGridMP3, QStringLiteral("deltaHeight"), -1) &&
            FHost.ApplyTableFont)
            FHost.ApplyTableFont();
        SaveOptions(ini, o);
    }
    FLoaded = o;
    recordSwitches();
    if (FHost.SetUnderlineColor) FHost.SetUnderlineColor(o.UnderlineColor);
}

void TOptionDlg::ButtonCancelClick()
{
    StrGridAssociate->CloseEditor();
    TOptions o = ControlOptions();
    // What the settings file may not hold comes back as last loaded or saved
    // (a missing key keeps the value it is given; the line-break fields are
    // not read from the settings here at all).
    o.Extension = FLoaded.Extension;
    o.ScriptReplace = FLoaded.ScriptReplace;
    o.WidthMin = FLoaded.WidthMin;
    o.WidthMax = FLoaded.WidthMax;
    o.DetailColor = FLoaded.DetailColor;
    o.PicBackColor = FLoaded.PicBackColor;
    o.CrLfFLAC = FLoaded.CrLfFLAC;
    QList<int> notices;
    if (FHost.Settings) notices = LoadOptions(FHost.Settings(), o);
    // The switches are written the moment they change, so their last loaded
    // or saved state is the one kept here.
    o.SortInfoTabs = FSortInfoLoaded;
    o.ExtractionInfoTabs = FExtractInfoLoaded;
    ShowOptions(o);
    PublishOptions(o);
    FLoaded = o;
    showNotices(notices);
}

void TOptionDlg::reject()
{
    if (!FClosingByBox) ButtonCancelClick();
    QDialog::reject();
}

void TOptionDlg::closeEvent(QCloseEvent* e)
{
    // The close box keeps what the controls hold: no reload.
    FClosingByBox = true;
    QDialog::closeEvent(e);
    FClosingByBox = false;
}

void TOptionDlg::done(int result)
{
    StrGridAssociate->CloseEditor();
    PublishControls();
    FormClose();
    QDialog::done(result);
}

void TOptionDlg::FormClose()
{
    // The place of the settings file follows the box whenever it changed since the show.
    if (!JvCheckBoxIniSameDir->isEnabled() || FIniSameDirTag < 0 || !FHost.Settings) return;
    const bool beside = JvCheckBoxIniSameDir->isChecked();
    if (int(beside) == FIniSameDirTag) return;
    FIniSameDirTag = beside;
    try {
        MoveSettingsFile(FHost.Settings(), FHost.ExePath ? FHost.ExePath() : GetExePath(), beside);
    } catch (const Exception& e) {
        MessageDlg(kMoveFailed + e.Message, mtError, mbOK);
    } catch (const std::exception& e) {
        MessageDlg(kMoveFailed + QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

TOptionDialogState TOptionDlg::WindowState() const
{
    TOptionDialogState s;
    s.Width = width();
    s.Height = height();
    s.LeftWidth = Splitter->sizes().value(0);
    s.LastPageIdx = ActivePageIndex();
    return s;
}

// ------------------------------------------------------------------ handlers

void TOptionDlg::JvCheckBoxUseHistoryClick()
{
    if (!JvCheckBoxUseHistory->isChecked() || !CheckBoxEditMTIME->isChecked()) return;
    showNotices({onEditMTIMEDisabled});
    CheckBoxEditMTIME->setChecked(false);
    CheckBoxEditMTIMEnc->setChecked(false);
}

void TOptionDlg::CheckBoxEditMTIMEClick()
{
    if (!JvCheckBoxUseHistory->isChecked() || !CheckBoxEditMTIME->isChecked()) return;
    showNotices({onUseHistoryDisabled});
    JvCheckBoxUseHistory->setChecked(false);
}

void TOptionDlg::JvCheckBoxNoMultiClick() { MessageDlgCentered(kNoMultiNotice, mtInformation, mbOK, this, 0); }

void TOptionDlg::JvCheckBoxReadOnlyBkColorClick()
{
    PublishControls();
    if (FHost.RepaintTable) FHost.RepaintTable();
}

void TOptionDlg::RadioGroupPOPMeditClick()
{
    PublishControls();
    if (FHost.RepaintColumn) FHost.RepaintColumn(QStringLiteral("POPM"));
}

void TOptionDlg::EditDelimChange()
{
    const QString text = EditDelim->text();
    if (text.isEmpty()) return;
    const int code = text.at(0).unicode();
    // A character the spin edit cannot show leaves both as they are, rather
    // than putting another character in its place.
    if (code == JvSpinEditDelim->value() || code < kDelimCodeMin || code > kDelimCodeMax) return;
    {
        const QSignalBlocker block(JvSpinEditDelim);
        JvSpinEditDelim->setValue(code);
    }
    JvSpinEditDelimChange();
}

void TOptionDlg::JvSpinEditDelimChange()
{
    const QString text(QChar(char16_t(JvSpinEditDelim->value())));
    if (EditDelim->text() == text) return;
    EditDelim->setText(text);
    EditDelimChange();
}

TColourPanel* TOptionDlg::panelOf(QObject* sender) const
{
    if (auto* panel = qobject_cast<TColourPanel*>(sender)) return panel;
    const QList<QPair<QObject*, TColourPanel*>> map = {
        {ButtonUnderlineColor, JvPanelUnderlineColor}, {ButtonStripedColor, JvPanelStripedColor},
        {ButtonStripedColor2, JvPanelStripedColor2},   {ButtonReadOnlyColor, JvPanelReadOnlyColor},
        {ButtonReadOnlyBkColor, JvPanelReadOnlyColor}, {ButtonFindColor, JvPanelFindColor},
        {ButtonGenreNumColor, JvPanelGenreNumColor},   {ButtonCommonColor, JvPanelCommonColor},
        {ButtonEditCtrlColor, JvPanelEditCtrlColor},   {ButtonDetailColor, JvPanelDetailColor},
        {ButtonPicBackColor, JvPanelPicBackColor},
    };
    for (const auto& [button, panel] : map)
        if (button == sender) return panel;
    return nullptr;
}

void TOptionDlg::ButtonColorClick(QObject* sender)
{
    TColourPanel* panel = panelOf(sender);
    if (!panel) return;
    const bool text = sender == ButtonReadOnlyColor || sender == JvPanelReadOnlyColor ||
                      panel == JvPanelGenreNumColor || panel == JvPanelCommonColor;
    TColor color = text ? panel->FontColor() : panel->Color();
    const bool chosen = FHost.ChooseColor ? FHost.ChooseColor(color, this) : [&] {
        const QColor c = QColorDialog::getColor(ColorToQColor(color), this);
        if (c.isValid()) color = QColorToColor(c);
        return c.isValid();
    }();
    if (!chosen) return;
    if (text) panel->SetFontColor(color);
    else panel->SetColor(color);
    if (!text && (panel == JvPanelUnderlineColor || panel == JvPanelPicBackColor))
        panel->SetFontColor(ReadableTextColor(color));

    // Where the main window shows the colour, it shows the new one at once.
    PublishControls();
    if (panel == JvPanelStripedColor || panel == JvPanelStripedColor2 || panel == JvPanelReadOnlyColor ||
        panel == JvPanelGenreNumColor) {
        if (FHost.RepaintTable) FHost.RepaintTable();
    } else if (panel == JvPanelUnderlineColor) {
        if (FHost.SetUnderlineColor) FHost.SetUnderlineColor(color);
    } else if (panel == JvPanelPicBackColor) {
        if (FHost.SetPictureBackColor) FHost.SetPictureBackColor(color);
    }
}

QWidget* TOptionDlg::ShowAssociateEditor(int col, int row) { return StrGridAssociate->ShowAssociateEditor(col, row); }
