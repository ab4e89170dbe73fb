#pragma once
// Which in-place editor suits a cell of the tag table, and what it is loaded
// with. The decision depends on the column's frame, the row file's kind and
// track count and a few options; it needs no widget, so the editors' code
// only shows what the choice says.
#include <QString>
#include <QStringList>

class TTagFrame;
class TTagList;
struct TOptions;

enum class TCellEditorKind {
    Edit,        // one-line text (the fallback)
    Memo,        // several lines
    Bool,        // "いいえ" / "はい"
    Spin,        // a whole number
    Stars,       // rating as 0 to 5 stars
    Mask4,       // four digits: year, day and month, hour and minute
    DateTime,    // masked date and time
    Genre,       // editable genre list
    MediaKind,   // MP4 media kind list
    PairGrid,    // name = value rows (people lists, chapters)
    TrackGrid,   // one value per track of a multi-track file
};

// Hints of the editors (the keys they take).
extern const QString HintSingleValue;   // Enter commits, Tab and arrows move
extern const QString HintMultiValue;    // Ctrl/Shift/Alt+Enter adds a line
extern const QString HintSubGrid;
extern const QString HintStep;
extern const QString HintGenre;

// Date-time masks of the masked editor.
extern const QString MaskTimeStamp;     // "9999-99-99T99:99:99"
extern const QString MaskFileTime;      // "9999/99/99 99:99:99"
extern const QString MaskChapterTime;   // "99:99:99.999"
extern const QString MaskFourDigits;    // "9999"

struct TEditorChoice {
    TCellEditorKind Kind = TCellEditorKind::Edit;
    // What the editor shows (one value per line for the memo, the mask's
    // text for the masked editors) and so what an untouched editor gives back.
    QString Text;
    int MaxLength = 0;              // text editors: 0 no limit
    bool BothScrollBars = false;    // memo: horizontal too (no wrapping)
    QString EditHint;               // hint of the one-line editor
    bool SubEditMultiValue = false; // sub-grid editors take several values
    int ItemIndex = -1;             // Bool: the item; MediaKind: -1 when the text is no item
    qint64 Number = 0;              // Spin
    qint64 SpinMax = 0;             // Spin: 0 no limit
    int Stars = 0;                  // Stars
    QString Mask;                   // Mask4, DateTime
    // Grids: headings of row 0 and the rows below it (column 0, column 1).
    QString Heading0, Heading1;
    QStringList Names, Values;
    int FrameRateTag = 0;           // chapter lists: frames per second x 1000, else 0
    int TrackCount = 0;             // TrackGrid: tracks of the file
    bool Switchable = false;        // TrackGrid: one common value or one per track
    bool MultiLine = false;         // TrackGrid: the values may hold line breaks
};

// The editor for a cell holding `text`. `mediaKinds` are the items of the
// media-kind list (the empty item first).
TEditorChoice ChooseCellEditor(const TTagFrame& frame, const TTagList& model, const QString& text,
                               const TOptions& options, const QStringList& mediaKinds);

// The text read as a whole number (a leading sign allowed), 0 when it is not one.
qint64 IntegerValue(const QString& text);
