#pragma once
// Finding and replacing over the cells of the tag table, without widgets:
// where a find step starts, the order in which it visits the search range
// (forward or back, wrapping once around), which cells it tests, and replacing
// one cell or every cell of the range. The table is reached through
// TFindCells; the matching itself is the matching engine's (regfindrep.h).
#include "common/regfindrep.h"
#include "model/findreplace/searchrange.h"

#include <QString>

// Where the next find step starts.
enum TFindStart {
    fsSavedCell = 0,    // the cell the table remembered as current, examined first
    fsRangeStart = 1,   // the first cell of the range
    fsNextCell = 2,     // the cell after the current cell in the search direction
};

// The dialog's option boxes.
struct TFindOptions {
    bool MatchCase = false;
    bool WholeWord = false;    // counts also while the box is disabled by Regular
    bool Regular = false;
    bool IgnoreKana = false;   // counts only with Regular
    bool IgnoreZen = false;    // counts only with Regular
};

// The flag byte of the options; rfMultiLine is always set.
RegFindRepFlags FindFlags(const TFindOptions& options);

// What a find or replace needs of the table.
class TFindCells {
public:
    virtual ~TFindCells() = default;
    // The text the table shows in a cell.
    virtual QString ShownText(int col, int row) = 0;
    // Whether the cell's value may be changed (its column's frame is editable
    // for the row's file, which is not being saved).
    virtual bool CanReplace(int col, int row) = 0;
    // Stores a text into a cell with its undo item; true when the value changed.
    virtual bool Store(int col, int row, const QString& text) = 0;
};

// The index at which a find step begins to walk `range`: the first cell for
// fsRangeStart; otherwise found from the start cell's key: the cell itself
// (fsSavedCell) or the one after it in the direction `step` (+1 or -1,
// fsNextCell, wrapping), and for a cell outside the range the nearest range
// cell behind it in that direction (the first cell when it lies before the
// range, the last when it lies after). -1 for an empty range.
int FindStartIndex(const TSearchRange& range, TFindStart start, int startKey, int step);

// Whether the shown text of a cell matches (CR LF counted as one LF).
bool CellTextMatches(const QString& shownText, const QString& pattern, RegFindRepFlags flags);

// The state of the find and replace dialog and its steps.
class TFindReplace {
public:
    int Mode = 0;   // 0 find, 1 replace
    TSearchRange Range;
    TFindStart FindStart = fsSavedCell;

    // One find step from the current cell (`savedKey`: the table's remembered
    // cell, used for fsSavedCell) in direction `step`: walks the range once,
    // wrapping, and returns the key of the first matching cell, -1 when none
    // matches or the range is empty. In replace mode only cells that may be
    // replaced are tested. Afterwards the next step starts behind the current cell.
    int FindStep(TFindCells& cells, const QString& pattern, RegFindRepFlags flags, int step, int currentKey,
                 int savedKey);

    // Replaces every match in one cell and stores the result; the number of
    // replacements stored (0 when nothing matched or the store refused).
    static int ReplaceInCell(TFindCells& cells, int col, int row, const QString& pattern, const QString& replacement,
                             RegFindRepFlags flags);

    // Replaces in every cell of the range that may be replaced; the number of
    // replacements stored. The caller ends the undo group.
    int ReplaceAll(TFindCells& cells, const QString& pattern, const QString& replacement, RegFindRepFlags flags);
};
