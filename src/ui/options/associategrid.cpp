/*
 * Grid for the association table with its own floating editors: a line edit, a modifier combo box
 * and a file-name edit. All three are children of the viewport and stay hidden until a second
 * release on the same cell opens one over that cell. The open editor is held in FOpen, and its
 * cell is encoded in its tag as row * 10 + column. CloseEditor writes the text back. It runs when
 * focus moves to another control of the same window, when another editor opens, or when Return or
 * Escape, caught in eventFilter, sends focus back to the grid.
 */
#include "ui/options/associategrid.h"

#include "common/messagedialogs.h"
#include "controls/messagedialogs.h"
#include "settings/optionlists.h"
#include "ui/main/objecttag.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The Tag of an editor whose edit was cancelled with Escape.
constexpr int kCancelledTag = 9999;
// A cell value that no release produces, so the first release never matches the stored one.
constexpr int kNoCell = -999;
// Shared by all instances and outliving any one grid; ResetLastReleaseCell clears it.
TGridCoord g_lastRelease{kNoCell, kNoCell};

// The program's own file types first; on this system a program is any file.
const QString kProgramFilter = QString::fromUtf16(
    u"すべてのファイル(*);;スクリプト(*.sh *.py *.pl);;実行ファイル(*.exe);;バッチファイル(*.bat *.cmd)");

// True when w is the editor or any widget inside it, such as the line edit or button of the
// file-name edit.
bool inside(const QWidget* w, const QWidget* editor) { return w && editor && (w == editor || editor->isAncestorOf(w)); }

} // namespace

TFilenameEdit::TFilenameEdit(QWidget* parent) : QWidget(parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit, 1);
    FButton->setText(QStringLiteral("…"));
    // ClickFocus keeps the browse button out of the Tab chain, and the focus proxy sends focus
    // given to the whole edit on to its text field.
    FButton->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(FButton);
    setFocusProxy(FEdit);
    BrowseFile = [](QWidget* owner, const QString& current) {
        return QFileDialog::getOpenFileName(owner, QString(), current, kProgramFilter);
    };
    // After browsing, focus goes back to the text field, a widget inside the editor, so the editor
    // stays open.
    connect(FButton, &QToolButton::clicked, this, [this] {
        const QString chosen = BrowseFile ? BrowseFile(this, Text()) : QString();
        if (!chosen.isEmpty()) SetText(chosen);
        FEdit->setFocus();
    });
}

QString TFilenameEdit::Text() const { return FEdit->text(); }
void TFilenameEdit::SetText(const QString& text) { FEdit->setText(text); }

TAssociateGrid::TAssociateGrid(QWidget* parent) : TVkStrGrid(parent)
{
    SetColCount(5);
    SetFixedCols(1);
    SetOptions(DefaultGridOptions | goColSizing | goRowMoving);
    FillMode = fmVertical;
    OnFill = [](TVkGridModel* g, TShiftState shift, TGridRect base, TGridRect range) { g->FillAuto(shift, base, range); };
    OnFillHint = [](TVkGridModel* g, TShiftState shift, TGridRect base, TGridRect range, int col, int row,
                    QString& hint) { g->FillHint(shift, base, range, col, row, hint); };

    Edit1 = new QLineEdit(viewport());
    ComboBox1 = new QComboBox(viewport());
    ComboBox1->addItems(AssociateModifiers());
    JvFilenameEdit1 = new TFilenameEdit(viewport());
    // Each editor, and both inner parts of the file-name edit, gets the event filter, since key
    // events reach the focused inner widget rather than the wrapper.
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(ComboBox1),
                       static_cast<QWidget*>(JvFilenameEdit1)}) {
        w->hide();
        watch(w);
    }
    watch(JvFilenameEdit1->Edit());
    watch(JvFilenameEdit1->Button());
    // Focus is tracked across the whole application so that leaving an editor can close it; the
    // destructor disconnects this.
    connect(qApp, &QApplication::focusChanged, this, &TAssociateGrid::focusChanged);
}

TAssociateGrid::~TAssociateGrid() { disconnect(qApp, nullptr, this, nullptr); }

TGridCoord TAssociateGrid::LastReleaseCell() { return g_lastRelease; }
void TAssociateGrid::ResetLastReleaseCell() { g_lastRelease = {kNoCell, kNoCell}; }

void TAssociateGrid::watch(QWidget* w) { w->installEventFilter(this); }

QWidget* TAssociateGrid::ShowAssociateEditor(int col, int row)
{
    // Fixed header rows give no editor. Column 0, the fixed handle column, falls to the default
    // case.
    if (row < FixedRows()) return nullptr;
    // The editor is made one pixel larger on each side so it covers the cell's grid lines. It
    // grows in height when the cell is shorter than the editor's size hint.
    QRect r = CellRect(col, row).adjusted(-1, -1, 1, 1);
    const QString text = Cells(col, row);
    QWidget* editor = nullptr;
    switch (col) {
    case 1:
    case 4:
        Edit1->setText(text);
        editor = Edit1;
        break;
    case 2:
        // Matching is exact but case-insensitive; text not in the list gives index -1, an empty
        // selection.
        ComboBox1->setCurrentIndex(ComboBox1->findText(text, Qt::MatchFixedString));
        editor = ComboBox1;
        break;
    case 3:
        JvFilenameEdit1->SetText(text);
        editor = JvFilenameEdit1;
        break;
    default: return nullptr;
    }
    // A different open editor is closed first, so its text reaches its own cell; reopening the
    // same editor writes nothing back.
    if (FOpen && FOpen != editor) CloseEditor();
    if (r.height() < editor->sizeHint().height()) r.setHeight(editor->sizeHint().height());
    editor->setGeometry(r);
    // The tag encodes the cell: row 7, column 3 gives 73, which CloseEditor splits back into 73 /
    // 10 = 7 and 73 % 10 = 3.
    SetTagOf(editor, row * 10 + col);
    FOpen = editor;
    editor->show();
    editor->raise();
    SetFocusSafe(editor == JvFilenameEdit1 ? JvFilenameEdit1->Edit() : editor);
    // An empty row always follows the rows in use.
    if (Row() == RowCount() - 1) {
        SetRowCount(RowCount() + 1);
        ClearRow(RowCount() - 1);
    }
    return editor;
}

void TAssociateGrid::CloseEditor()
{
    QWidget* editor = FOpen;
    if (!editor) return;
    // FOpen is cleared before the write-back, so a focus change caused by writing or hiding cannot
    // close the editor a second time.
    FOpen = nullptr;
    const int tag = TagOf(editor);
    const int row = tag / 10, col = tag % 10;
    // A cancelled editor carries tag 9999, which decodes to column 9, so nothing is written. A row
    // at or past the row count is also skipped.
    if (col <= 4) {
        QString text;
        if (editor == Edit1) text = Edit1->text();
        else if (editor == ComboBox1) text = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
        else text = JvFilenameEdit1->Text();
        if (row < RowCount()) SetCells(col, row, text);
    }
    editor->hide();
}

void TAssociateGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TVkStrGrid::MouseUp(Button, Shift, X, Y);
    const TGridCoord cell = MouseToCell(X, Y);
    // A release on the same cell as the previous release opens that cell's editor; a first click
    // only selects. The cell is stored after the check, so two releases on column 2, row 5 open
    // the modifier list.
    if (cell == g_lastRelease) ShowAssociateEditor(cell.X, cell.Y);
    g_lastRelease = cell;
}

void TAssociateGrid::KeyDown(int& Key, TShiftState Shift)
{
    // Ctrl+V and Ctrl+X use tab-separated clipboard text. Key is set to 0 so the base grid does
    // not handle them again.
    if ((Shift & ssCtrl) && Key == Qt::Key_V) {
        PasteFromClipboard(QChar('\t'), false, true, false, true, true, true);
        Key = 0;
        return;
    }
    if ((Shift & ssCtrl) && Key == Qt::Key_X) {
        CutToClipboard(QChar('\t'), false, true);
        Key = 0;
        return;
    }
    TVkStrGrid::KeyDown(Key, Shift);
}

bool TAssociateGrid::editKeyDown(int key)
{
    // Escape marks the editor as cancelled. Both keys then move focus to the grid, and
    // focusChanged closes the editor.
    if (key == Qt::Key_Escape) {
        if (FOpen) SetTagOf(FOpen, kCancelledTag);
        setFocus();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        setFocus();
        return true;
    }
    return false;
}

bool TAssociateGrid::eventFilter(QObject* watched, QEvent* e)
{
    // Enter and Escape belong to the editor, not to the dialog's buttons.
    if (FOpen && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        const bool own = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
        // Accepting ShortcutOverride makes the key arrive as an ordinary KeyPress at the watched
        // widget.
        if (own && e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        // While the combo box's popup list is showing, these keys go to the list, so Return picks
        // an item and Escape closes the list.
        if (own && !(watched == ComboBox1 && static_cast<QComboBox*>(watched)->view()->isVisible()))
            return editKeyDown(key);
    }
    return TVkStrGrid::eventFilter(watched, e);
}

void TAssociateGrid::focusChanged(QWidget* old, QWidget* now)
{
    // Leaving the editor for another control of the dialog closes it; a popup
    // of its own (the list, the file dialog) or another window does not.
    if (!FOpen || !inside(old, FOpen) || !now || inside(now, FOpen)) return;
    // Focus moving to another window, such as the file dialog, leaves the editor open.
    if (now->window() != window()) return;
    CloseEditor();
}
