/*
 * Creates one set of cell editor widgets on the main window, loads the one that ChooseCellEditor
 * picks for the current cell, sizes it and places it over that cell, and writes the result back
 * through TCellEditing. ActionEditCellExecute opens an editor after committing any edit still
 * open; load fills it, and size and StrGridMP3TopLeftChanged set its size and place. Commit and
 * Cancel end the edit through close, which hides the editor and gives the focus back to the table.
 * FOpen, FClosing, FActive and the edit's column, rows, frame and node are shared by these steps;
 * FClosing stops the focus and hide events raised during a close from starting a second commit.
 * The event filter on the editors and on the table sends keys, input method text, and hide and
 * resize events to their handlers, and BindEditorsTheme creates the instance and chains it into
 * the table's, the window's and the tabs' callbacks.
 */
#include "ui/editors/celleditors.h"

#include "controls/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/editing/editorsizing.h"
#include "model/editing/gridvalues.h"
#include "model/editing/timetext.h"
#include "model/frames/editability.h"
#include "model/frames/framevalueclass.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "model/undo/undoredo.h"
#include "platform/dialogs.h"
#include "platform/graphics.h"
#include "settings/optionstore.h"
#include "tag/id3/id3helpers.h"
#include "tag/id3/id3types.h"
#include "tag/mp4/atomtable.h"
#include "ui/edit/celledit.h"
#include "ui/editors/maskedit.h"
#include "ui/main/formmain.h"
#include "ui/options/colourpanel.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyle>
#include <QToolButton>
#include <stdexcept>

namespace {

// Name of the window property that holds this instance, so that Of can find it from the form
// alone.
const char* const kEditorsProperty = "orvCellEditors";
// Cell text separates values with CR LF; the editors show these as the delimiter option or as
// plain line breaks.
const QString kCrLf = QStringLiteral("\r\n");

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// One edit in one piece of code: whatever happens while writing, the editor closes.
struct TCloseGuard {
    // Run by the destructor, so the editor closes when the block ends, whether the write succeeded
    // or threw; the error box appears only after that.
    std::function<void()> Close;
    ~TCloseGuard() { Close(); }
};

// A one-line editor holds a line break only when text was pasted into it. The
// line break that ends every copied cell and row is no part of the value: kept,
// it would become an empty last value, or a line break at the end of a name.
QString withoutFinalLineBreaks(QString text)
{
    // Only trailing CR and LF characters go: "a\r\nb\r\n" becomes "a\r\nb", and the inner break
    // stays.
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) --end;
    text.truncate(end);
    return text;
}

} // namespace

TCellEditors::TCellEditors(TFormMain& form, TTagTable& table, TCellEditing& editing)
    : QObject(&form), FForm(form), FTable(table), FEditing(editing)
{
    form.setProperty(kEditorsProperty, QVariant::fromValue<QObject*>(this));
    createEditors();
    setupSubGrids();
    // Any focus move in the application is seen, so moving the focus out of the editor commits the
    // edit.
    connect(qApp, &QApplication::focusChanged, this, &TCellEditors::focusChanged);
}

TCellEditors::~TCellEditors() = default;

TCellEditors* TCellEditors::Of(const TFormMain& form)
{
    // Gives null when no instance was registered on this form, because an absent property yields a
    // null QObject pointer.
    return static_cast<TCellEditors*>(form.property(kEditorsProperty).value<QObject*>());
}

void TCellEditors::createEditors()
{
    QWidget* parent = &FForm;
    Edit1 = new QLineEdit(parent);
    Memo1 = new QPlainTextEdit(parent);
    Memo1->setTabChangesFocus(false);
    ComboBoxBool = new QComboBox(parent);
    // takeValue stores the current index, so "いいえ" is 0 (cleared as empty) and "はい" is 1.
    ComboBoxBool->addItems({QStringLiteral("いいえ"), QStringLiteral("はい")});
    ComboBoxBool->setToolTip(HintStep);
    JvComboBoxGenre = new QComboBox(parent);
    JvComboBoxGenre->setEditable(true);
    // Typed names that are not in the list are not added to it; takeValue reads the current text
    // anyway.
    JvComboBoxGenre->setInsertPolicy(QComboBox::NoInsert);
    JvComboBoxGenre->setMaxVisibleItems(16);
    JvComboBoxGenre->setToolTip(HintGenre);
    // Typing completes to the first genre that begins with what was typed.
    JvComboBoxGenre->setCompleter(new QCompleter(JvComboBoxGenre->model(), JvComboBoxGenre));
    JvComboBoxGenre->completer()->setCompletionMode(QCompleter::InlineCompletion);
    JvComboBoxGenre->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    JvComboBoxStik = new QComboBox(parent);
    TStringList kinds;
    ListMP4MediaKindNames(kinds);
    // The empty first item makes index 0 mean that no media kind is set; the names start at index
    // 1.
    JvComboBoxStik->addItem(QString());
    for (int i = 0; i < kinds.Count(); ++i) JvComboBoxStik->addItem(kinds[i]);
    JvComboBoxStik->setToolTip(HintStep);
    JvSpinEdit1 = new QLineEdit(parent);
    // An optional minus and at most 18 digits, which stays within qlonglong, so takeValue's
    // toLongLong fails only on an empty text or a lone "-".
    JvSpinEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,18}")), JvSpinEdit1));
    // With the input method off, only keys typed directly reach the validator.
    JvSpinEdit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    JvSpinEdit1->setToolTip(HintStep);
    JvTrackBarPOPM = new QSlider(Qt::Horizontal, parent);
    // Zero to five stars; takeValue turns the count into a rating with StarCountToPopmRating.
    JvTrackBarPOPM->setRange(0, 5);
    JvTrackBarPOPM->setTickPosition(QSlider::TicksBelow);
    JvTrackBarPOPM->setToolTip(HintSingleValue);
    MaskEdit4 = new TMaskEdit(parent);
    MaskEdit4->SetMask(MaskFourDigits);
    MaskEdit4->setToolTip(HintSingleValue);
    PanelDateTime = new QWidget(parent);
    auto* row = new QHBoxLayout(PanelDateTime);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    MaskEditDateTime = new TMaskEdit(PanelDateTime);
    MaskEditDateTime->SetMask(MaskTimeStamp);
    SpinUp = new QToolButton(PanelDateTime);
    SpinUp->setArrowType(Qt::UpArrow);
    SpinDown = new QToolButton(PanelDateTime);
    SpinDown->setArrowType(Qt::DownArrow);
    // The buttons never take the focus, so a click leaves the caret in the date field, where
    // StepDateTimePart reads it.
    for (QToolButton* b : {SpinUp, SpinDown}) b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(MaskEditDateTime, 1);
    row->addWidget(SpinUp);
    row->addWidget(SpinDown);
    PanelDateTime->setToolTip(HintStep);
    // While the panel is not shown, the date field counts as not visible, and the buttons step
    // SubTimeEdit instead.
    connect(SpinUp, &QToolButton::clicked, this, [this] { StepDateTimePart(MaskEditDateTime->isVisible() ? MaskEditDateTime : SubTimeEdit, 1); });
    connect(SpinDown, &QToolButton::clicked, this, [this] { StepDateTimePart(MaskEditDateTime->isVisible() ? MaskEditDateTime : SubTimeEdit, -1); });

    // Each editor starts hidden, and this object filters its events, so keys, hides and resizes
    // reach eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Memo1, ComboBoxBool, JvComboBoxGenre, JvComboBoxStik, JvSpinEdit1,
                                                      JvTrackBarPOPM, MaskEdit4, PanelDateTime, MaskEditDateTime}) {
        w->hide();
        w->installEventFilter(this);
    }
    PanelDateTime->show();   // shown through its parent's visibility: the panel itself decides
    PanelDateTime->hide();
    // The field itself stays shown, so it appears whenever the panel does.
    MaskEditDateTime->show();
    // The genre box's own line edit receives the keys, so it is filtered as well.
    if (QLineEdit* line = JvComboBoxGenre->lineEdit()) line->installEventFilter(this);
}

// ------------------------------------------------------------------ opening

static bool canEditRowRange(const TTagFrame* frame)
{
    // The file name and the track number always write only their own row; other fields may write a
    // whole selected range.
    return frame && frame->Id != QLatin1String("File_Name") && frame->FrameID != fiTrackNum;
}

QWidget* TCellEditors::load(const TTagFrame& frame)
{
    const TEditorChoice& c = FChoice;
    const auto options = CurrentOptions();
    switch (c.Kind) {
    case TCellEditorKind::Edit:
        // A MaxLength of 0 or less means the field sets no limit, and 32767 * 16 = 524272
        // characters is used.
        Edit1->setMaxLength(c.MaxLength > 0 ? c.MaxLength : 32767 * 16);
        // CR LF between values shows as the delimiter: with a delimiter of ";", "a\r\nb" appears
        // as "a;b".
        Edit1->setText(QString(c.Text).replace(kCrLf, options->Delimiter));
        Edit1->setCursorPosition(0);
        Edit1->setToolTip(c.EditHint);
        return Edit1;
    case TCellEditorKind::Memo: {
        Memo1->setPlainText(QString(c.Text).replace(kCrLf, QStringLiteral("\n")));
        // With both scroll bars the lines do not wrap and scroll sideways instead.
        Memo1->setLineWrapMode(c.BothScrollBars ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        Memo1->setToolTip(HintMultiValue);
        QTextCursor cur = Memo1->textCursor();
        cur.movePosition(QTextCursor::Start);
        Memo1->setTextCursor(cur);
        return Memo1;
    }
    case TCellEditorKind::Bool:
        // Any other index shows no selection (-1), and takeValue then reads "-1".
        ComboBoxBool->setCurrentIndex(c.ItemIndex == 0 || c.ItemIndex == 1 ? c.ItemIndex : -1);
        return ComboBoxBool;
    case TCellEditorKind::Spin:
        JvSpinEdit1->setText(QString::number(c.Number));
        return JvSpinEdit1;
    case TCellEditorKind::Stars:
        JvTrackBarPOPM->setValue(c.Stars);
        return JvTrackBarPOPM;
    case TCellEditorKind::Mask4:
        MaskEdit4->SetEditText(c.Text);
        return MaskEdit4;
    case TCellEditorKind::DateTime:
        MaskEditDateTime->SetMask(c.Mask);
        MaskEditDateTime->SetEditText(c.Text);
        // The panel is returned as the editor, but ActionEditCellExecute gives the focus to the
        // date field inside it.
        return PanelDateTime;
    case TCellEditorKind::Genre:
        JvComboBoxGenre->clear();
        // The list is reloaded from the window's genre list on every edit.
        JvComboBoxGenre->addItems(FForm.GenreList);
        JvComboBoxGenre->setEditText(c.Text);
        return JvComboBoxGenre;
    case TCellEditorKind::MediaKind:
        JvComboBoxStik->setCurrentIndex(c.ItemIndex);
        return JvComboBoxStik;
    case TCellEditorKind::PairGrid:
        fillPairGrid();
        return StrGridDbl;
    case TCellEditorKind::TrackGrid:
        fillTrackGrid();
        return StrGrid1;
    }
    Q_UNUSED(frame);
    return Edit1;
}

void TCellEditors::ActionEditCellExecute(QObject*)
{
    // An open edit is written first; if a commit is already running, Commit returns false and no
    // new edit starts.
    if (FOpen && !Commit()) return;
    TVkStrGrid& g = FTable.Grid();
    const int col = g.Col(), row = g.Row();
    const TTagFrame* frame = FTable.GetColumnFrame(col);
    // A fixed row, a row past the end or a column without a frame opens nothing.
    if (row < g.FixedRows() || row >= g.RowCount() || !frame) return;
    TTagList* model = FTable.GetRowTagList(row);
    // A field that cannot be edited for this file opens nothing, so a typed character is dropped.
    if (!model || !IsFrameEditableFor(*frame, model, false)) return;
    // A current cell the user scrolled out of view comes back into view
    // first: an editor has no place over a cell that is not shown.
    const QRect shown = g.CellRect(col, row);
    if (shown.width() <= 0 || shown.height() <= 0) g.FocusCell(col, row, false);

    // The starting text feeds ChooseCellEditor now and TakeDateTimeValue at commit.
    FStartText = FTable.GetCellText(col, row);
    QStringList kinds;
    for (int i = 0; i < JvComboBoxStik->count(); ++i) kinds << JvComboBoxStik->itemText(i);
    FChoice = ChooseCellEditor(*frame, *model, FStartText, *CurrentOptions(), kinds);
    FActive = load(*frame);
    FEditFrame = frame;
    FEditNode = FTable.RowNode(row);
    FForm.Edit.EditCol = col;
    FForm.Edit.EditRow = row;
    const TGridRect sel = g.Selection();
    if (canEditRowRange(frame)) {
        // The range runs from the current row to the far end of the selection: with rows 5 to 9
        // selected, the cursor on 5 gives EditEndRow 9 and the cursor on 9 gives 5.
        FForm.Edit.EditEndRow = sel.Top == row ? sel.Bottom : sel.Top;
    } else {
        FForm.Edit.EditEndRow = row;
        // The selection shrinks to the current row, so it shows exactly what will be written.
        g.SetSelection(GridRect(sel.Left, row, sel.Right, row));
    }
    FOpen = true;
    FForm.Edit.CellEditor = FActive;
    // The untouched value is read back from the loaded editor, so Commit compares two editor
    // readings, and an edit that changes nothing writes nothing.
    FUntouched = takeValue();
    size(*frame);
    const QColor background = ColorToQColor(CurrentOptions()->EditCtrlColor);
    // Every text field, the sub-editors included, gets the option's background and a text colour
    // readable on it.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Memo1, MaskEdit4, MaskEditDateTime, JvSpinEdit1, Edit2, Memo2, SubTimeEdit}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, background);
        pal.setColor(QPalette::Text, ReadableOn(background, pal.color(QPalette::Text)));
        w->setPalette(pal);
    }
    // Placing the editor may find the cell out of view and end the edit at once.
    StrGridMP3TopLeftChanged();
    if (!FOpen) return;   // placing it found the cell out of view: the edit ended
    g.Hint.clear();
    FActive->show();
    FActive->raise();
    if (FChoice.Kind == TCellEditorKind::PairGrid || FChoice.Kind == TCellEditorKind::TrackGrid) {
        // The value column fills what the grid shows.
        auto* sub = static_cast<TVkStrGrid*>(FActive.data());
        // A vertical scroll bar takes its width off the room: a 300-pixel grid with 1-pixel
        // frames, a 16-pixel bar and a 40-pixel first column gives 300 - 2 - 16 - 1 - 40 = 241.
        const bool scrolls = sub->verticalScrollBar()->maximum() > 0;
        const int client = sub->width() - 2 * sub->frameWidth() -
                           (scrolls ? sub->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sub) : 0);
        // The value column is never narrower than 20 pixels.
        sub->SetColWidths(1, qMax(20, client - 1 - sub->ColWidths(0)));
        SpeedButtonClose->setParent(FActive);
        PlaceCloseButton();
        SpeedButtonClose->show();
        SpeedButtonClose->raise();
        // Undo stays off while a sub grid is open; the UpdateUndoActions call in Commit and Cancel
        // turns it on again by its lists.
        FForm.Action(QStringLiteral("ActionUndo"))->setEnabled(false);
    }
    SetFocusSafe(FChoice.Kind == TCellEditorKind::DateTime ? MaskEditDateTime : FActive.data());
}

void TCellEditors::PlaceCloseButton() const
{
    auto* grid = qobject_cast<TVkStrGrid*>(SpeedButtonClose->parentWidget());
    if (!grid) return;
    // A button never shown has no size of its own yet.
    SpeedButtonClose->resize(SpeedButtonClose->sizeHint());
    const QRect cells = grid->viewport()->geometry();
    // The button sits in the top right corner of the cell area.
    SpeedButtonClose->move(cells.left() + cells.width() - SpeedButtonClose->width(), cells.top());
}

bool TCellEditors::StartWithText(const QString& text)
{
    // The editor opens when it is not open yet; the return value says whether one is open.
    if (!FOpen) ActionEditCellExecute(nullptr);
    // An empty text keeps the loaded value; the input method handler clears it itself.
    if (!FOpen || text.isEmpty()) return FOpen;
    // Only the one-line edit, the memo and the genre box take the text; other editors open with
    // their loaded value.
    if (FActive == Edit1) {
        Edit1->setText(text);
        Edit1->setCursorPosition(int(text.size()));
    } else if (FActive == Memo1) {
        Memo1->setPlainText(text);
        Memo1->moveCursor(QTextCursor::End);
    } else if (FActive == JvComboBoxGenre) {
        JvComboBoxGenre->setEditText(text);
    }
    return true;
}

// ------------------------------------------------------------------ sizing and placing

void TCellEditors::ApplyTableFont()
{
    const TVkStrGrid& table = FTable.Grid();
    const QFont& font = table.Font;
    // The date-time panel passes the font on to its fields and buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Memo1, JvComboBoxGenre, JvComboBoxStik, PanelDateTime,
                                                      MaskEdit4, JvSpinEdit1, ComboBoxBool, Edit2, Memo2, SubGenre,
                                                      SubTimeEdit})
        w->setFont(font);
    // The headings are at least as high as the close button that sits in
    // their right corner, so it covers no cell below them.
    const int button = SpeedButtonClose->sizeHint().height();
    for (TVkStrGrid* g : {StrGridDbl, StrGrid1}) {
        g->setFont(font);   // the grid's own font follows its widget's
        g->Canvas.Font = font;
        g->SetDefaultRowHeight(table.DefaultRowHeight());
        // The heading row is raised to the button's height whenever the default row height is
        // smaller.
        if (g->DefaultRowHeight() < button) g->SetRowHeights(0, button);
    }
}

void TCellEditors::size(const TTagFrame& frame)
{
    TVkStrGrid& g = FTable.Grid();
    const QFontMetrics fm(g.font());
    const TTextMeasure measure = [&fm](const QString& s) { return fm.horizontalAdvance(s); };
    // The cell plus one pixel on each side, so the editor covers the grid lines.
    const QRect cell = g.CellRect(FForm.Edit.EditCol, FForm.Edit.EditRow).adjusted(-1, -1, 1, 1);
    const int cellW = cell.width();
    // Half the window's width less 10, and half of its height after 64: an 800x600 window gives
    // 390 and 268.
    const int maxW = FForm.width() / 2 - 10, maxH = (FForm.height() - 64) / 2;
    const int lineH = fm.height();
    const int sbW = g.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &g);
    QWidget* w = FActive;
    // Only ever widens, so an editor is never narrower than the cell.
    auto grow = [w](int width) { if (w->width() < width) w->resize(width, w->height()); };
    w->resize(cellW, w->sizeHint().height());
    switch (FChoice.Kind) {
    case TCellEditorKind::Memo: {
        const QStringList lines = Memo1->toPlainText().split(QChar('\n'));
        // List and URL fields measure their own lines with a ten-X sample, other memos a seventy-X
        // sample; cellW and maxW are passed as the bounds.
        const int width = frame.ValueKind == vkTextList || frame.ValueKind == vkUrl
                              ? MeasureWidestItem(&lines, QString(10, QChar('X')), measure, 0, cellW, maxW)
                              : MeasureWidestItem(nullptr, QString(70, QChar('X')), measure, 0, cellW, maxW);
        Memo1->resize(width, MemoHeight(int(lines.size()), lineH, maxH));
        break;
    }
    // Room for the text plus ten X, never wider than maxW.
    case TCellEditorKind::Edit: grow(qMin(measure(Edit1->text() + QString(10, QChar('X'))), maxW)); break;
    case TCellEditorKind::DateTime: grow(measure(MaskEditDateTime->text() + QStringLiteral("XX")) + 2 * SpinUp->sizeHint().width()); break;
    case TCellEditorKind::Mask4: grow(measure(QStringLiteral("1234")) + 12); break;
    // Widens by the editor's own height.
    case TCellEditorKind::Spin: grow(cellW + JvSpinEdit1->height()); break;
    case TCellEditorKind::Stars: grow(79); break;
    case TCellEditorKind::Bool: grow(measure(QStringLiteral("いいえ")) + sbW + 4 + 16); break;
    case TCellEditorKind::Genre:
        grow(qMax(measure(FForm.WidestGenre), measure(JvComboBoxGenre->currentText())) + sbW + 4 + 16);
        break;
    case TCellEditorKind::MediaKind: grow(cellW + sbW + 4); break;
    case TCellEditorKind::PairGrid: sizeSubGrid(StrGridDbl, frame, cellW, maxW, maxH); break;
    case TCellEditorKind::TrackGrid: sizeSubGrid(StrGrid1, frame, cellW, maxW, maxH); break;
    }
}

void TCellEditors::StrGridMP3TopLeftChanged()
{
    if (!FOpen || !FActive) return;
    TVkStrGrid& g = FTable.Grid();
    const QRect cell = g.CellRect(FForm.Edit.EditCol, FForm.Edit.EditRow);
    if (cell.width() <= 0) {
        SetFocusSafe(&g);   // out of view: the focus change commits
        // If the table could not take the focus, the commit runs here.
        if (FOpen) Commit();
        return;
    }
    TEditorPlacement p;
    p.Cell = cell;
    p.Editor = FActive->size();
    p.TableClient = g.viewport()->size();
    p.DefaultRowHeight = g.DefaultRowHeight();
    if (FActive == Memo1) p.Shape = TEditorPlacement::Memo;
    else if (FActive == StrGridDbl) p.Shape = TEditorPlacement::SubGrid;
    else if (FActive == StrGrid1) p.Shape = TEditorPlacement::TrackGrid;
    // Sub grids also pass their heading height and first column width to PlaceEditor.
    if (auto* sub = qobject_cast<TVkStrGrid*>(FActive.data())) {
        p.GridHeaderHeight = sub->RowHeights(0);
        p.TrackNumberWidth = sub->ColWidths(0);
    }
    const QPoint inTable = PlaceEditor(p);
    // PlaceEditor works in viewport coordinates; the result is mapped to the window and kept
    // inside it.
    const QPoint inForm = g.viewport()->mapTo(&FForm, inTable);
    FActive->move(KeepInside(inForm, FActive->size(), FForm.size()));
}

void TCellEditors::resizeBy(QWidget* w, int step, bool height)
{
    // Width grows freely but shrinks only from 65 pixels up; height changes only for editors
    // taller than 1.1 lines and shrinks only above 64 pixels.
    if (!height) {
        if (step > 0 || w->width() >= 65) w->resize(w->width() + step, w->height());
    } else if (w->height() > 1.1 * Edit1->sizeHint().height() && (step > 0 || w->height() > 64)) {
        w->resize(w->width(), w->height() + step);
    }
}

// ------------------------------------------------------------------ committing

QString TCellEditors::takeValue()
{
    const auto options = CurrentOptions();
    QString v;
    switch (FChoice.Kind) {
    case TCellEditorKind::Edit: v = options->ReplaceWithDelimiter(withoutFinalLineBreaks(Edit1->text()), kCrLf); break;
    case TCellEditorKind::Memo: {
        const QString text = Memo1->toPlainText().replace(QChar('\n'), kCrLf);
        const TTagFrame* frame = FTable.GetColumnFrame(FForm.Edit.EditCol);
        const TTagList* model = FTable.GetRowTagList(FForm.Edit.EditRow);
        // Multi-line fields keep their line breaks; others pass through the delimiter replacement.
        v = frame && IsMultiLineFrame(*frame, model) ? text : options->ReplaceWithDelimiter(text, kCrLf);
        break;
    }
    case TCellEditorKind::Bool: v = QString::number(ComboBoxBool->currentIndex()); break;
    case TCellEditorKind::Spin: {
        bool number = false;
        const QString text = withoutFinalLineBreaks(JvSpinEdit1->text());
        text.toLongLong(&number);
        v = number ? text : QString::number(FChoice.Number);   // no number: no change
        break;
    }
    case TCellEditorKind::Stars: v = QString::number(StarCountToPopmRating(JvTrackBarPOPM->value())); break;
    case TCellEditorKind::Mask4: v = MaskEdit4->EditText(); break;
    case TCellEditorKind::DateTime: v = TakeDateTimeValue(MaskEditDateTime->EditText(), FStartText); break;
    case TCellEditorKind::Genre: {
        // A completed name takes the list's spelling ("ja" completed to "Jazz").
        v = withoutFinalLineBreaks(JvComboBoxGenre->currentText());
        const int item = JvComboBoxGenre->findText(v, Qt::MatchFixedString);
        if (item >= 0) v = JvComboBoxGenre->itemText(item);
        break;
    }
    case TCellEditorKind::MediaKind: v = JvComboBoxStik->currentText(); break;
    case TCellEditorKind::PairGrid: v = TakePairs(column(StrGridDbl, 0), column(StrGridDbl, 1)); break;
    case TCellEditorKind::TrackGrid: {
        const TTagFrame* frame = FTable.GetColumnFrame(FForm.Edit.EditCol);
        // Only titles and track numbers pass keep to TakeTrackValues.
        const bool keep = frame && (frame->FrameID == fiTitle || frame->FrameID == fiTrackNum);
        v = TakeTrackValues(column(StrGrid1, 1), keep);
        break;
    }
    }
    // 0 means "not set" only where the editor offers no other way to say so.
    const bool zeroIsEmpty = FChoice.Kind == TCellEditorKind::Bool || FChoice.Kind == TCellEditorKind::Spin ||
                             FChoice.Kind == TCellEditorKind::Stars;
    // A "0" from these editors clears the field: "いいえ" in the yes-no box, a spin value of 0, or no
    // stars.
    if (zeroIsEmpty && v == QLatin1String("0")) v.clear();
    return v;
}

bool TCellEditors::Commit()
{
    if (!FOpen) return true;
    // A nested call during a commit or cancel reports false, so ActionEditCellExecute cannot open
    // a new edit midway.
    if (FClosing) return false;
    FClosing = true;
    QString error;
    {
        TCloseGuard guard{[this] { close(); }};
        try {
            // An open sub-grid cell edit ends before the value is read.
            if (OpenSubEditor()) EndSubGridEdit();
            const QString v = takeValue();
            TVkStrGrid& g = FTable.Grid();
            int col = FForm.Edit.EditCol;
            // The column may have moved since the edit began, so the frame finds it again; a
            // hidden column gives a value below 2.
            if (FTable.GetColumnFrame(col) != FEditFrame) col = FTable.ColumnOfFrame(FEditFrame);
            // The value goes only where the edit began: into its field's column
            // (wherever that column now stands), and not at all when the column
            // was hidden or the file left its row meanwhile.
            const bool placed = col >= 2 && FTable.RowNode(FForm.Edit.EditRow) == FEditNode;
            if (v != FUntouched && placed) {
                // EditRow and EditEndRow may come in either order.
                int top = qMin(FForm.Edit.EditRow, FForm.Edit.EditEndRow);
                int bottom = qMax(FForm.Edit.EditRow, FForm.Edit.EditEndRow);
                // The album's common value, shown once, stands for every row of the album.
                if (FTable.IsCommonValueHiding() && top == bottom && !g.Cells(col, top).isEmpty()) {
                    const int first = FTable.AlbumRowBound(top, false, false);
                    const int last = FTable.AlbumRowBound(top, false, true);
                    // The range widens to the whole album only when the row is the album's first
                    // or the top visible row, where the shared value shows, and the column holds
                    // one common value from first to last.
                    if ((top == first || top == g.TopRow()) && FTable.IsCommonAlbumValue(col, top, first, last)) {
                        top = first;
                        bottom = last;
                    }
                }
                FEditing.SetColumnRange(col, top, bottom, v);
                // Closing the group makes the whole range undo in one step.
                FEditing.UndoRedo().EndUndoGroup();
                g.SetSelection(GridRect(col, bottom, col, top));
            }
            FEditing.UpdateUndoActions();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    FClosing = false;
    if (!error.isEmpty()) MessageDlg(error, mtError, mbOK);
    // Returns true even after an error, because the editor is closed either way.
    return true;
}

void TCellEditors::Cancel()
{
    if (!FOpen) return;
    FClosing = true;
    // An open sub-editor is hidden without writing its text.
    if (QWidget* sub = OpenSubEditor()) sub->hide();
    close();
    FClosing = false;
    FEditing.UpdateUndoActions();
}

void TCellEditors::close()
{
    // Asked while FActive still names the editor: the table takes the focus
    // back only from its own editor. A dialog that closes the editor holds
    // the keys then, but the window still names the editor as its focus:
    // the table takes that over too, or the window would give it to its
    // first widget, the folder tree, once the editor hides.
    const bool hadFocus = FActive && (contains(QApplication::focusWidget()) || contains(FForm.focusWidget()));
    // State is cleared before hiding: eventFilter would otherwise take the editor's Hide event for
    // a hide by others and commit.
    FOpen = false;
    FForm.Edit.CellEditor = nullptr;
    QWidget* active = FActive;
    FActive = nullptr;
    if (active) active->hide();
    if (hadFocus) SetFocusSafe(&FTable.Grid());
    FTable.Grid().InvalidateGrid();
}

// ------------------------------------------------------------------ focus

bool TCellEditors::contains(QWidget* w) const
{
    // Walks up the parents, so child widgets such as the genre box's line edit count as the
    // editor.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p == FActive) return true;
    return false;
}

void TCellEditors::focusChanged(QWidget* old, QWidget* now)
{
    // Nothing happens while no edit is open, during a close, when the focus goes nowhere, or when
    // it moves within the editor.
    if (!FOpen || FClosing || !now || contains(now)) return;
    // Only a move that starts inside the editor ends the edit.
    if (old && !contains(old)) return;
    Commit();
}

// ------------------------------------------------------------------ keys

void TCellEditors::moveAfterCommit(int dCol, int dRow)
{
    TVkStrGrid& g = FTable.Grid();
    const int col = g.Col() + dCol, row = g.Row() + dRow;
    // Past the table's edge the edit is only written, and the current cell stays where it is.
    if (col < g.FixedCols() || col >= g.ColCount() || row < g.FixedRows() || row >= g.RowCount()) {
        Commit();
        return;
    }
    Commit();
    // Commit was refused, so the editor stays open.
    if (FOpen) return;
    // The editor moves on as an arrow key moves the table's current cell: the
    // ranges recorded by the click that began the edit are dropped, or the
    // cell left behind would stay selected and the next command (Delete, a
    // copy, a fill) would act on it as well.
    FTable.ClearSelectionLists();
    g.FocusCell(col, row, true);
    ActionEditCellExecute(nullptr);
}

void TCellEditors::StepDateTimePart(TMaskEdit* edit, int step)
{
    if (!edit) return;
    // When text is selected, the part where the selection starts is stepped.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const QString text = ::StepDateTimePart(edit->EditText(), caret, step, FChoice.FrameRateTag, QDate::currentDate());
    edit->setText(text);
    // The caret stays put, so repeated steps act on the same part.
    edit->setCursorPosition(caret);
}

bool TCellEditors::editorKey(QObject* watched, QKeyEvent* k)
{
    const int key = k->key();
    const Qt::KeyboardModifiers mods = k->modifiers();
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier, shift = mods & Qt::ShiftModifier;
    const bool modifier = ctrl || alt || shift;
    QWidget* e = FActive;
    if (key == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    if (ctrl && (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Semicolon || key == Qt::Key_Minus)) {
        // Ctrl with plus or minus resizes the editor by 4 pixels; with Alt as well, it changes the
        // height instead of the width.
        resizeBy(e, key == Qt::Key_Minus ? -4 : 4, alt);
        return true;
    }
    if (isEnter(key)) {
        // A modified Enter adds a line in the memo, or the delimiter in a multi-value one-line
        // edit or in the genre box; a plain Enter commits.
        if (e == Memo1 && modifier) {
            Memo1->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        // The tool tip marks a multi-value field, because load set it from the choice's EditHint.
        if (e == Edit1 && modifier && Edit1->toolTip() == HintMultiValue) {
            Edit1->insert(CurrentOptions()->Delimiter);
            return true;
        }
        if (e == JvComboBoxGenre && modifier) {
            JvComboBoxGenre->lineEdit()->insert(CurrentOptions()->Delimiter);
            return true;
        }
        Commit();
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Backtab or Shift+Tab moves one column left, Tab one column right.
        moveAfterCommit(key == Qt::Key_Backtab || shift ? -1 : 1, 0);
        return true;
    }
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    if (!upDown) {
        // F in the date panel is swallowed when a frame rate applies; eventFilter converts it on
        // the date field.
        if (e == PanelDateTime && key == Qt::Key_F && FChoice.FrameRateTag > 0) return true;
        return false;
    }
    const int d = key == Qt::Key_Up ? -1 : 1;
    // Plain Up and Down keep their own meaning in the memo and the lists; the spin edit and the
    // date panel step their value.
    if (!ctrl && !alt) {
        if (e == Memo1) return false;
        if (e == ComboBoxBool || e == JvComboBoxStik || e == JvComboBoxGenre) return false;
        if (e == JvSpinEdit1) {
            // Up adds 1 and Down takes 1 off; the result stays within 0 and SpinMax (no upper
            // limit when SpinMax is 0), so with SpinMax 12, Up on 12 stays at 12.
            qint64 n = JvSpinEdit1->text().toLongLong() - d;
            if (n < 0) n = 0;
            if (FChoice.SpinMax > 0 && n > FChoice.SpinMax) n = FChoice.SpinMax;
            JvSpinEdit1->setText(QString::number(n));
            return true;
        }
        if (e == PanelDateTime) {
            // The step is negated, so Up steps the date part up by 1.
            StepDateTimePart(MaskEditDateTime, -d);
            return true;
        }
    }
    // Other editors, and any editor with Ctrl or Alt held, commit and move one row; keys in the
    // sub grids are left to the sub grids.
    if (watched == StrGridDbl || watched == StrGrid1) return false;
    moveAfterCommit(0, d);
    return true;
}

bool TCellEditors::eventFilter(QObject* watched, QEvent* e)
{
    // A scroll bar that comes or goes moves the cells' right edge.
    if (e->type() == QEvent::Resize) {
        if (auto* grid = qobject_cast<TVkStrGrid*>(SpeedButtonClose->parentWidget()); grid && watched == grid->viewport())
            PlaceCloseButton();
        return false;
    }
    if (e->type() == QEvent::Hide && FOpen && !FClosing && watched == FActive) {
        Commit();   // hidden by others (a new view): the edit is kept, not dropped
        return false;
    }
    if (e->type() == QEvent::InputMethod && watched == &FTable.Grid()) {
        auto* im = static_cast<QInputMethodEvent*>(e);
        // Composition typed into the table starts the edit; the editor takes it
        // over. Text that still reaches the table once the editor is open (the
        // input method delivers there until it follows the focus) goes on
        // after what the editor holds, in the order it was typed.
        const bool opening = !FOpen;
        // Opens with an empty text: the loaded value stays, and it is cleared below.
        if (opening) StartWithText(QString());
        // No editor could open, so the composition is swallowed.
        if (!FOpen) return true;
        QWidget* target = FActive == PanelDateTime ? MaskEditDateTime
                          : FActive == JvComboBoxGenre ? JvComboBoxGenre->lineEdit()
                                                       : FActive.data();
        auto* mask = dynamic_cast<TMaskEdit*>(target);
        auto* line = qobject_cast<QLineEdit*>(target);
        auto* memo = qobject_cast<QPlainTextEdit*>(target);
        // Only the text fields take composed text; for other editors it is swallowed.
        if (!mask && !line && !memo) return true;   // a choice list or slider takes no text
        if (opening) {
            if (mask) mask->SetEditText(QString());
            else if (line) line->clear();
            else memo->clear();
        }
        // The event is rebuilt for the editor with the same pre-edit text, attributes and commit
        // string.
        QInputMethodEvent copy(im->preeditString(), im->attributes());
        copy.setCommitString(im->commitString(), im->replacementStart(), im->replacementLength());
        QApplication::sendEvent(target, &copy);
        return true;
    }
    if (e->type() == QEvent::InputMethodQuery && watched == &FTable.Grid()) {
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        // The table reports input method support, so composition can start while the table has the
        // focus.
        if (q->queries() & Qt::ImEnabled) {
            q->setValue(Qt::ImEnabled, true);
            q->accept();
            return true;
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (watched == Edit2 || watched == Memo2 || watched == SubTimeEdit) return subEditorKey(static_cast<QWidget*>(watched), k);
    if (SubGenre && watched == SubGenre->lineEdit()) return subEditorKey(SubGenre, k);
    if (watched == StrGridDbl || watched == StrGrid1) {
        // Keys that the sub grid does not handle go on to the checks below.
        if (subGridKey(static_cast<TVkStrGrid*>(watched), k)) return true;
    }
    if (!FOpen) return false;
    if (watched == MaskEditDateTime && k->key() == Qt::Key_F && FChoice.FrameRateTag > 0) {
        const int caret = MaskEditDateTime->cursorPosition();
        // F converts the time text for the frame rate, and the caret keeps its position.
        MaskEditDateTime->setText(ConvertTimeText(MaskEditDateTime->text(), FChoice.FrameRateTag));
        MaskEditDateTime->setCursorPosition(caret);
        return true;
    }
    return editorKey(watched, k);
}

void BindEditorsTheme(TFormMain& form)
{
    TTagTable* table = TTagTable::Of(form);
    TCellEditing* editing = TCellEditing::Of(form);
    // Nothing is bound when the table or the editing object is missing.
    if (!table || !editing) return;
    // Parented to the window, which owns it and deletes it.
    auto* editors = new TCellEditors(form, *table, *editing);
    form.Actions->Bind(QStringLiteral("ActionEditCell"), [editors](QObject* s) { editors->ActionEditCellExecute(s); });
    form.Hooks.CommitCellEdit = [editors] { editors->Commit(); };
    TVkStrGrid& grid = table->Grid();
    grid.setAttribute(Qt::WA_InputMethodEnabled);
    grid.installEventFilter(editors);
    // The earlier handler runs first, and then the editor follows the scroll.
    grid.OnTopLeftChanged = [editors, previous = grid.OnTopLeftChanged](TGridModel* sender) {
        if (previous) previous(sender);
        editors->StrGridMP3TopLeftChanged();
    };
    form.OnTableFontApplied = [editors, previous = form.OnTableFontApplied] {
        if (previous) previous();
        editors->ApplyTableFont();
        editors->StrGridMP3TopLeftChanged();
    };
    // A tab switch ends the edit first: it is written, not lost.
    if (TVkTabControl* tabs = form.Panes.VkTabControl1) {
        tabs->OnChanging = [editors, previous = tabs->OnChanging](TVkTabControl* sender, bool& allow) {
            // The commit runs before any earlier handler, which may refuse the switch; the edit is
            // written even then.
            editors->Commit();
            if (previous) previous(sender, allow);
        };
    }
}
