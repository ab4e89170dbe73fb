#pragma once
// TCellEditors: the in-place editors of the tag table and the one session
// that owns an open edit. The edit command opens the editor that suits the
// cell (model/editing/editorchoice.h), places it over the cell and focuses
// it; the session then ends in exactly one of two ways, each explicit:
// Commit (Enter, Tab, arrows, the focus leaving the editor, the table
// scrolling the cell away, a tab switch, closing the window, the editor
// hidden by others) writes the value over the edit's rows as one undo
// group, Cancel (Escape) writes nothing. An editor the user left unchanged
// writes nothing either, so opening and leaving never rewrites a value.
//
// List values are edited in sub-grids (name = value rows, one row per track)
// whose cells have their own small editors (subgrids.cpp).
#include "controls/gridtypes.h"
#include "model/editing/editorchoice.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QToolButton;
class QWidget;
class TCellEditing;
class TFormMain;
class TMaskEdit;
class TTreeNode;
class TTagTable;
class TVkStrGrid;

class TCellEditors : public QObject {
public:
    TCellEditors(TFormMain& form, TTagTable& table, TCellEditing& editing);
    ~TCellEditors() override;

    static TCellEditors* Of(const TFormMain& form);

    // ---- the session ------------------------------------------------------
    void ActionEditCellExecute(QObject* sender);
    // Writes the open edit (if the user changed it) and closes it; true when
    // no edit is open afterwards.
    bool Commit();
    // Closes the open edit without writing.
    void Cancel();
    bool IsOpen() const { return FOpen; }
    // The open editor (the panel for the date-time editor), null when none.
    QWidget* ActiveEditor() const { return FOpen ? FActive : nullptr; }
    TCellEditorKind Kind() const { return FChoice.Kind; }
    // Re-places the open editor over its cell (the table scrolled or its
    // font changed); a cell scrolled out of view commits the edit.
    void StrGridMP3TopLeftChanged();
    // A typed or composed text starts an edit with it (input methods).
    bool StartWithText(const QString& text);
    // Every in-place editor and sub-grid takes the table's font (and the
    // sub-grids its row height), so an edited text keeps the size it had in its cell.
    void ApplyTableFont();
    // Puts the close button of an open sub-grid in the top right corner of
    // the grid's cells, as big as its text needs (left of a scroll bar).
    void PlaceCloseButton() const;

    // ---- the editors -------------------------------------------------------
    QLineEdit* Edit1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* ComboBoxBool = nullptr;
    QComboBox* JvComboBoxGenre = nullptr;
    QComboBox* JvComboBoxStik = nullptr;
    QLineEdit* JvSpinEdit1 = nullptr;
    QSlider* JvTrackBarPOPM = nullptr;
    TMaskEdit* MaskEdit4 = nullptr;
    QWidget* PanelDateTime = nullptr;
    TMaskEdit* MaskEditDateTime = nullptr;
    QToolButton* SpinUp = nullptr;
    QToolButton* SpinDown = nullptr;
    TVkStrGrid* StrGridDbl = nullptr;
    TVkStrGrid* StrGrid1 = nullptr;
    QToolButton* SpeedButtonClose = nullptr;
    // Cell editors inside the sub-grids.
    QLineEdit* Edit2 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QComboBox* SubGenre = nullptr;
    TMaskEdit* SubTimeEdit = nullptr;

    // ---- date-time stepping -------------------------------------------------
    // Steps the part of the date-time editor under its caret.
    void StepDateTimePart(TMaskEdit* edit, int step);
    // Frames per second x 1000 of the chapter list being edited (0: none).
    int FrameRateTag() const { return FChoice.FrameRateTag; }

    // ---- sub-grids (subgrids.cpp) ----------------------------------------------
    // Opens the cell editor on a sub-grid cell (-1: the current one); the control focused, or null.
    QWidget* BeginSubGridEdit(TVkStrGrid* grid, int col, int row);
    // Writes the open sub-cell editor back into its cell and hides it.
    void EndSubGridEdit();
    QWidget* OpenSubEditor() const;
    // Inserts an empty row before the current row of the pair list and makes it current.
    void InsertRow2Click();
    // Row heights and height of the per-track grid (a collapsed multi-line value shows five lines).
    void SizePerTrackGrid();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void createEditors();
    QWidget* load(const TTagFrame& frame);
    QString takeValue();
    void size(const TTagFrame& frame);
    void close();
    void focusChanged(QWidget* old, QWidget* now);
    bool contains(QWidget* w) const;
    bool editorKey(QObject* watched, QKeyEvent* k);
    bool subEditorKey(QWidget* editor, QKeyEvent* k);
    bool subGridKey(TVkStrGrid* grid, QKeyEvent* k);
    void moveAfterCommit(int dCol, int dRow);
    void resizeBy(QWidget* w, int step, bool height);
    // sub-grids
    void setupSubGrids();
    void fillPairGrid();
    void fillTrackGrid();
    void sizeSubGrid(TVkStrGrid* grid, const TTagFrame& frame, int cellW, int maxW, int maxH);
    void toggleTrackRows();
    void drawTrackCell(int col, int row, const QRect& rect, TGridDrawState state);
    void convertChapterTimes();
    QStringList column(TVkStrGrid* grid, int col) const;

    TFormMain& FForm;
    TTagTable& FTable;
    TCellEditing& FEditing;
    TEditorChoice FChoice;
    QPointer<QWidget> FActive;
    // The field and the file the open edit is for: the table may change under
    // the editor (a column hidden, columns rearranged) before the edit ends.
    const TTagFrame* FEditFrame = nullptr;
    const TTreeNode* FEditNode = nullptr;
    QString FStartText;       // the cell's text when the edit opened
    QString FUntouched;       // what the editor gave back before the user changed anything
    bool FOpen = false;
    bool FClosing = false;
    int FSubCol = -1, FSubRow = -1;   // the sub-cell the sub-editor edits
    QPointer<TVkStrGrid> FSubGrid;
    int FLastUpCol = -999, FLastUpRow = -999;
};

// Creates the editors of the window and binds the edit command (BindThemes,
// after the editing part).
void BindEditorsTheme(TFormMain& form);
