/*
 * Builds the non-modal find and replace dialog, stores its histories, options and width in the
 * settings ini, and keeps the search range FState.Range in step with the table's selection. The
 * constructor builds the controls, then FormCreate loads the settings and sets FCreated, which
 * WriteSettings needs before it stores anything. ShowFindReplace shows the dialog. Showing runs
 * FormShow, which takes the range from the selection, and FormActivate then turns a range of one
 * cell or none into the whole table, as each later window activation does again. done clears the
 * range, and a property on the form lets Of find the dialog.
 */
#include "ui/findreplace/formfindreplace.h"

#include "common/recentlist.h"
#include "controls/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "model/table/cellkeys.h"
#include "platform/help.h"
#include "platform/memini.h"
#include "settings/sectionrows.h"
#include "settings/settingsini.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Global, not per dialog: once FormShow sets it, no later show of any find dialog moves the
// window.
bool DialogPlaced = false;

namespace {

// Name of the property on the main window that holds this dialog; Of reads it and the destructor
// clears it.
const char* const kDialogProperty = "orvFindReplace";
const QString kSection = QStringLiteral("FindReplace");
const QString kFindStrings = QStringLiteral("FindStrings");
const QString kReplaceStrings = QStringLiteral("ReplaceStrings");
// Passed to AddToMruList as the limit for each history box.
constexpr int kHistoryMax = 32;
// Used both as the dialog's HelpContext property and for F1 in keyPressEvent.
constexpr int kHelpContext = 1190;
// Designed sizes (pixels for a font 13 pixels high).
constexpr int kClientWidth = 508;
constexpr int kMinWidth = 486;
constexpr int kButtonColumn = 132;
constexpr int kPlaceOffset = 24;

// The box's entries in order, as they are saved and compared.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

QComboBox* historyBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // The history changes only when the focus leaves the box (ComboBoxStrExit).
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumContentsLength(8);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Completing from the history must not change the letter case of what is typed.
    if (QCompleter* c = box->completer()) c->setCaseSensitivity(Qt::CaseSensitive);
    return box;
}

} // namespace

TFormFindReplace::TFormFindReplace(TFormMain& form, TTagTable& table, TCellEditing& editing)
    : QDialog(&form, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FForm(form), FTable(table), FEditing(editing), FTableAlive(&table)
{
    setObjectName(QStringLiteral("FormFindReplace"));
    setModal(false);
    setProperty("HelpContext", kHelpContext);
    // Registers the dialog on the form so Of can find it; the controls are built before FormCreate
    // fills them.
    form.setProperty(kDialogProperty, QVariant::fromValue<QObject*>(this));
    buildControls();
    FormCreate();
}

TFormFindReplace::~TFormFindReplace()
{
    // Hidden while whole: hiding takes the focus from a text box, whose
    // editing-finished handler must not run in the base class's destructor.
    hide();
    if (SettingsIniOpen()) WriteSettings();
    ReleaseRegExpEngine();
    // Cleared only while the property still names this dialog.
    if (FForm.property(kDialogProperty).value<QObject*>() == this) FForm.setProperty(kDialogProperty, QVariant());
}

TFormFindReplace* TFormFindReplace::Of(const TFormMain& form)
{
    // Null when no dialog is registered on the form.
    return static_cast<TFormFindReplace*>(form.property(kDialogProperty).value<QObject*>());
}

int TFormFindReplace::designed(int pixels) const
{
    // Scales a size designed for a 13-pixel font by the current font height, with integer
    // division: at 14 pixels, 132 becomes 1848/13 = 142.
    return pixels * fontMetrics().height() / 13;
}

// ------------------------------------------------------------------ building

void TFormFindReplace::buildControls()
{
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Only the left column stretches; the button column keeps its fixed width.
    outer->addLayout(left, 1);
    outer->addLayout(right);

    auto* findLabel = new QLabel(QStringLiteral("検索文字列(&S)"));
    auto* replaceLabel = new QLabel(QStringLiteral("置換文字列(&E)"));
    // Both labels take the wider label's width so the two boxes start at the same x.
    const int labelWidth = std::max(findLabel->sizeHint().width(), replaceLabel->sizeHint().width());
    auto textRow = [&](QWidget*& panel, QLabel* label, QComboBox*& box) {
        panel = new QWidget(this);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        box = historyBox(panel);
        label->setBuddy(box);
        label->setFixedWidth(labelWidth);
        row->addWidget(label);
        row->addWidget(box, 1);
        left->addWidget(panel);
    };
    // textRow creates the panel and its box and hands both back through the references, so these
    // members are set here.
    textRow(PanelFind1, findLabel, ComboBoxFindStr);
    textRow(PanelReplace1, replaceLabel, ComboBoxReplaceStr);

    PanelOption1 = new QWidget(this);
    auto* options = new QHBoxLayout(PanelOption1);
    options->setContentsMargins(0, 0, 0, 0);
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(1);
    CheckBoxMatchCase = new QCheckBox(QStringLiteral("大文字･小文字を区別する(&C)"));
    CheckBoxWholeWord = new QCheckBox(QStringLiteral("単語単位で探す(&W)"));
    CheckBoxRegular = new QCheckBox(QStringLiteral("正規表現を使用する(&R)"));
    CheckBoxIgnoreKana = new QCheckBox(QStringLiteral("カタカナとひらがなを同一視(&K)"));
    CheckBoxIgnoreZen = new QCheckBox(QStringLiteral("全角と半角を同一視(&Z)"));
    for (QCheckBox* b : {CheckBoxMatchCase, CheckBoxWholeWord, CheckBoxRegular, CheckBoxIgnoreKana, CheckBoxIgnoreZen})
        boxes->addWidget(b);
    // Regular expressions are switched on only once the engine answers (FormCreate).
    CheckBoxRegular->setEnabled(false);
    CheckBoxIgnoreKana->setEnabled(false);
    CheckBoxIgnoreZen->setEnabled(false);
    options->addLayout(boxes, 1);
    auto* direction = new QGroupBox(QStringLiteral("検索する方向"), PanelOption1);
    auto* directionRow = new QHBoxLayout(direction);
    RadioGroupUpDown = new QButtonGroup(this);
    auto* up = new QRadioButton(QStringLiteral("上へ(&U)"), direction);
    auto* down = new QRadioButton(QStringLiteral("下へ(&D)"), direction);
    // Id 0 is up and id 1 is down; ButtonFindClick steps +1 for id 1 and -1 otherwise, and down is
    // checked at the start.
    RadioGroupUpDown->addButton(up, 0);
    RadioGroupUpDown->addButton(down, 1);
    down->setChecked(true);
    directionRow->addWidget(up);
    directionRow->addWidget(down);
    options->addWidget(direction, 0, Qt::AlignTop);
    left->addWidget(PanelOption1);
    left->addStretch(1);

    ButtonFind = new QPushButton(QStringLiteral("次を検索(&F)"), this);
    // The default button, so Enter in a text box runs find.
    ButtonFind->setDefault(true);
    PanelReplace2 = new QWidget(this);
    auto* replaceButtons = new QVBoxLayout(PanelReplace2);
    replaceButtons->setContentsMargins(0, 0, 0, 0);
    ButtonReplace = new QPushButton(QStringLiteral("置換して次へ(&N)"), PanelReplace2);
    ButtonReplaceAll = new QPushButton(QStringLiteral("すべて置換(&A)"), PanelReplace2);
    replaceButtons->addWidget(ButtonReplace);
    replaceButtons->addWidget(ButtonReplaceAll);
    ButtonCancel = new QPushButton(QStringLiteral("閉じる"), this);
    const int column = designed(kButtonColumn);
    for (QWidget* w : {static_cast<QWidget*>(ButtonFind), PanelReplace2, static_cast<QWidget*>(ButtonCancel)})
        w->setFixedWidth(column);
    right->addWidget(ButtonFind);
    right->addWidget(PanelReplace2);
    right->addStretch(1);
    right->addWidget(ButtonCancel);

    // Copy, cut and paste of the dialog: its own keys act on its text boxes
    // and never reach the window's commands of the same keys.
    auto action = [this](const char* name, QKeySequence::StandardKey key, void (TFormFindReplace::*run)()) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        addAction(a);
        return a;
    };
    ActionCopy = action("ActionCopy", QKeySequence::Copy, &TFormFindReplace::ActionCopyExecute);
    ActionPaste = action("ActionPaste", QKeySequence::Paste, &TFormFindReplace::ActionPasteExecute);
    ActionCut = action("ActionCut", QKeySequence::Cut, &TFormFindReplace::ActionCutExecute);

    connect(ButtonFind, &QPushButton::clicked, this, [this] { ButtonFindClick(0); });
    connect(ButtonReplace, &QPushButton::clicked, this, [this] { ButtonReplaceClick(0); });
    connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] { ButtonReplaceAllClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any of the three regular-expression options works out again which options are enabled.
    for (QCheckBox* b : {CheckBoxRegular, CheckBoxIgnoreKana, CheckBoxIgnoreZen})
        connect(b, &QCheckBox::toggled, this, [this] { CheckBoxRegularClick(); });
    // Every option change is saved at once; WriteSettings ignores calls made while FormCreate is
    // still loading.
    for (QCheckBox* b : {CheckBoxMatchCase, CheckBoxWholeWord, CheckBoxRegular, CheckBoxIgnoreKana, CheckBoxIgnoreZen})
        connect(b, &QCheckBox::toggled, this, [this] { WriteSettings(); });
    // Editing the find text makes the next find start from the saved cell.
    connect(ComboBoxFindStr, &QComboBox::editTextChanged, this, [this] { ComboBoxFindStrChange(); });
    // Leaving a text box is what moves its text into the history.
    for (QComboBox* box : {ComboBoxFindStr, ComboBoxReplaceStr})
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { ComboBoxStrExit(box); });
}

// ------------------------------------------------------------------ life of the dialog

void TFormFindReplace::FormCreate()
{
    // A fresh search state, so neither range nor mode survives from before.
    FState = TFindReplace();
    // The width comes from the design size and the height from the layout's hint.
    resize(designed(kClientWidth), sizeHint().height());
    setMinimumWidth(designed(kMinWidth));
    if (SettingsIniOpen()) {
        const TMemIniFile& ini = SettingsIni();
        QStringList finds, replaces;
        LoadStringsFromIni(ini, finds, kFindStrings);
        LoadStringsFromIni(ini, replaces, kReplaceStrings);
        ComboBoxFindStr->addItems(finds);
        ComboBoxReplaceStr->addItems(replaces);
        // The histories are loaded but the boxes start empty; signals are blocked so clearing the
        // find text does not count as an edit.
        for (QComboBox* box : {ComboBoxFindStr, ComboBoxReplaceStr}) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
        // A stored width is never taken below the minimum width.
        resize(std::max(ini.ReadInteger(kSection, QStringLiteral("Width"), width()), minimumWidth()), height());
        CheckBoxMatchCase->setChecked(ini.ReadBool(kSection, QStringLiteral("MatchCase"), false));
        CheckBoxWholeWord->setChecked(ini.ReadBool(kSection, QStringLiteral("WholeWord"), false));
        CheckBoxRegular->setChecked(ini.ReadBool(kSection, QStringLiteral("Regular"), false));
        CheckBoxIgnoreKana->setChecked(ini.ReadBool(kSection, QStringLiteral("IgnoreKana"), false));
        CheckBoxIgnoreZen->setChecked(ini.ReadBool(kSection, QStringLiteral("IgnoreZen"), false));
    }
    // The regular box stays disabled unless the engine is available; CheckBoxRegularClick then
    // sets the other options to match the regular box.
    CheckBoxRegular->setEnabled(IsRegExpAvailable());
    CheckBoxRegularClick();
    FCreated = true;
}

void TFormFindReplace::WriteSettings() const
{
    // Nothing is written before FormCreate finishes or while no settings file is open.
    if (!FCreated || !SettingsIniOpen()) return;
    TMemIniFile& ini = SettingsIni();
    SaveStringsToIni(ini, itemsOf(ComboBoxFindStr), kFindStrings, false);
    SaveStringsToIni(ini, itemsOf(ComboBoxReplaceStr), kReplaceStrings, false);
    ini.WriteInteger(kSection, QStringLiteral("Width"), width());
    ini.WriteBool(kSection, QStringLiteral("MatchCase"), CheckBoxMatchCase->isChecked());
    ini.WriteBool(kSection, QStringLiteral("WholeWord"), CheckBoxWholeWord->isChecked());
    ini.WriteBool(kSection, QStringLiteral("Regular"), CheckBoxRegular->isChecked());
    ini.WriteBool(kSection, QStringLiteral("IgnoreKana"), CheckBoxIgnoreKana->isChecked());
    ini.WriteBool(kSection, QStringLiteral("IgnoreZen"), CheckBoxIgnoreZen->isChecked());
}

void TFormFindReplace::ShowFindReplace(int mode)
{
    FState.Mode = mode;
    const bool replace = mode == 1;
    PanelReplace1->setVisible(replace);
    PanelReplace2->setVisible(replace);
    setWindowTitle(replace ? QStringLiteral("置換") : QStringLiteral("検索"));
    // The height follows what the mode shows; only the width is the user's.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    layout()->invalidate();
    layout()->activate();
    setFixedHeight(layout()->totalSizeHint().height());
    // Checked before show(), so FormActivate runs only for a dialog that was hidden; one already
    // shown only comes to the front.
    const bool wasHidden = !isVisible();
    show();
    raise();
    activateWindow();
    // Showing runs FormShow; the activation rules follow at once, whether or
    // not the window system reports the activation later (they are idempotent).
    if (wasHidden) FormActivate();
    // Find next and find previous follow the now visible dialog.
    updateWindowActions();
}

void TFormFindReplace::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only shows made by the program run FormShow; spontaneous ones from the window system do not
    // reset the range.
    if (!e->spontaneous()) FormShow();
}

void TFormFindReplace::FormShow()
{
    if (!DialogPlaced) {
        move(FForm.frameGeometry().topLeft() + QPoint(kPlaceOffset, kPlaceOffset));
        DialogPlaced = true;
    }
    // Each show takes the range afresh from the selection and sets FindStart to the range start;
    // the grid cursor goes to the range's first cell.
    FState.FindStart = fsRangeStart;
    FState.Range.Assign(selectedCells());
    if (!FState.Range.IsEmpty()) {
        int col = 0, row = 0;
        SplitCellKey(FState.Range.KeyAt(0), col, row);
        TVkStrGrid& g = FTable.Grid();
        g.SetCol(col);
        g.SetRow(row);
    }
    // The find text is selected so that typing replaces it.
    ComboBoxFindStr->lineEdit()->selectAll();
    SetFocusSafe(ComboBoxFindStr);
}

bool TFormFindReplace::event(QEvent* e)
{
    // The window's parts go before its dialogs when it is taken down.
    if (!FTableAlive) return QDialog::event(e);
    switch (e->type()) {
    case QEvent::WindowActivate:
        // Activation applies the range rules again only while the dialog is shown.
        if (isVisible()) FormActivate();
        FTable.Grid().InvalidateGrid();   // the range is drawn differently while the dialog is active
        break;
    case QEvent::WindowDeactivate:
        FTable.Grid().InvalidateGrid();
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

QList<int> TFormFindReplace::selectedCells() const
{
    return FTable.GetSelectedCells(false);
}

void TFormFindReplace::fillWholeTable()
{
    const TVkStrGrid& g = FTable.Grid();
    // The range covers every cell outside the fixed columns and rows.
    FState.Range.FillAll(g.FixedCols(), g.ColCount(), g.FixedRows(), g.RowCount());
}

void TFormFindReplace::FormActivate()
{
    // A selection of three cells or more becomes the range; a smaller one is cleared from the
    // table and leaves the range as it was.
    const QList<int> copy = selectedCells();
    if (copy.size() >= 3) FState.Range.Assign(copy);
    else FTable.ClearSelectionLists();
    // A range of one cell or none becomes the whole table, searched from the saved cell. After
    // selecting 5 cells the range is those 5; after selecting 2 with an empty range, it is the
    // whole table.
    if (FState.Range.Count() <= 1) {
        FTable.ClearSelectionLists();
        fillWholeTable();
        FTable.Grid().InvalidateGrid();
        FState.FindStart = fsSavedCell;
    }
}

void TFormFindReplace::done(int result)
{
    // The range is cleared and the settings written before the base class hides the dialog; the
    // actions are updated afterwards, once it is no longer visible.
    FormClose();
    QDialog::done(result);
    updateWindowActions();
}

void TFormFindReplace::FormClose()
{
    // An empty range makes the next find from the window run FormActivate again.
    FState.Range.Clear();
    FTable.Grid().InvalidateGrid();
    WriteSettings();
    // The focus goes back to the main window.
    FForm.raise();
    FForm.activateWindow();
}

void TFormFindReplace::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The text boxes reach the right edge through the layout; the width is kept.
    if (isVisible()) WriteSettings();
}

void TFormFindReplace::keyPressEvent(QKeyEvent* e)
{
    // F1 without modifiers opens this dialog's help topic instead of reaching QDialog.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        ShowHelpContext(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFormFindReplace::updateWindowActions() const
{
    const bool visible = isVisible();
    // Only actions that have been bound are touched.
    for (const char* name : {"ActionFindNext", "ActionFindPrev"})
        if (FForm.Actions->IsBound(QLatin1String(name))) FForm.Action(QLatin1String(name))->setEnabled(visible);
}

// ------------------------------------------------------------------ range, options, histories

bool TFormFindReplace::IsCellInSearchRange(int col, int row) const
{
    // Cells are looked up by their combined key.
    return FState.Range.Contains(MakeCellKey(col, row));
}

QString TFormFindReplace::RegexLibraryVersion() const
{
    return RegFindRepVersion();
}

RegFindRepFlags TFormFindReplace::Flags() const
{
    TFindOptions o;
    o.MatchCase = CheckBoxMatchCase->isChecked();
    o.WholeWord = CheckBoxWholeWord->isChecked();
    o.Regular = CheckBoxRegular->isChecked();
    o.IgnoreKana = CheckBoxIgnoreKana->isChecked();
    o.IgnoreZen = CheckBoxIgnoreZen->isChecked();
    return FindFlags(o);
}

void TFormFindReplace::CheckBoxRegularClick()
{
    // Regular expressions exclude whole-word matching, and only they allow the kana and width
    // options.
    const bool regular = CheckBoxRegular->isChecked();
    CheckBoxWholeWord->setEnabled(!regular);
    CheckBoxIgnoreKana->setEnabled(regular);
    CheckBoxIgnoreZen->setEnabled(regular);
}

void TFormFindReplace::ComboBoxStrExit(QComboBox* box)
{
    TStringList items;
    for (const QString& s : itemsOf(box)) items.Add(s);
    // AddToMruList works on a copy of the entries and returns the text to put back in the box.
    const QString text = AddToMruList(items, box->currentText(), kHistoryMax);
    // When the result has the same entries in the same order, the box is left untouched.
    if (items.Count() == box->count()) {
        bool same = true;
        for (int i = 0; i < items.Count() && same; ++i) same = items[i] == box->itemText(i);
        if (same) return;
    }
    // Moving entries never changes what the box shows, nor counts as an edit.
    const QSignalBlocker block(box);
    // The cursor position is kept across the rebuild so the user's place in the text stays.
    const int cursor = box->lineEdit()->cursorPosition();
    box->clear();
    for (int i = 0; i < items.Count(); ++i) box->addItem(items[i]);
    // No entry is selected; the edit text is set directly instead.
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->lineEdit()->setCursorPosition(cursor);
    WriteSettings();
}

void TFormFindReplace::SelectionRectAdded()
{
    // Acts only while shown, with exactly one selection rectangle and a range in use.
    if (!isVisible() || FForm.Selection.SelRects.size() != 1 || FState.Range.IsEmpty()) return;
    const TGridRect sel = FTable.Grid().Selection();
    // A one-cell selection keeps the range; a larger one drops it, and the next find rebuilds it
    // through FormActivate.
    if (sel.Left == sel.Right && sel.Top == sel.Bottom) return;
    FState.Range.Clear();
    FTable.Grid().InvalidateGrid();
}

QComboBox* TFormFindReplace::focusedBox() const
{
    // A box counts as focused when it or its line edit has the focus; with neither, the clipboard
    // commands do nothing.
    for (QComboBox* box : {ComboBoxFindStr, ComboBoxReplaceStr})
        if (box->hasFocus() || box->lineEdit()->hasFocus()) return box;
    return nullptr;
}
