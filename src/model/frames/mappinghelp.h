#pragma once
// What the tag-mapping dialog shows and offers beside the frame table itself:
// the value-kind labels of its type column, the help lines of the MP4 boxes
// (which the box chooser lists and the hints show), the chooser's items for a
// row, how a freeform MP4 name is shown and where its editor starts.
#include <QString>
#include <QStringList>
#include <cstdint>

// The label of a value kind in the type column ("(text) " ...), with its trailing blank.
QString ValueKindLabel(int32_t kind);

// The help lines of the MP4 boxes ("©nam :(str) Title"), sorted ignoring case.
const QStringList& AtomHelpList();
// The box name a help line stands for: the part before its first blank.
QString AtomHelpName(const QString& line);
// The first help line of the box `name` (its line begins with it, case-sensitive); empty when none.
QString AtomHelpLineOf(const QString& name);

// The chooser's first item, which clears the cell.
extern const QString AtomClearItem;

// The box chooser of one row: "(Clear)", then the help line of every box that
// no row of the column holds, and the row's own box. `column` is the MP4
// column's texts, indexed by grid row (row 0 the header). `Selected` is the
// item of the row's own box (0 when it holds none that the list knows).
struct TAtomChoice {
    QStringList Items;
    int Selected = 0;
    QString Text;   // the chooser's text: the row's own help line, else the cell's text
};
TAtomChoice BuildAtomChoice(const QStringList& column, int row);

// A freeform name begins with "----".
bool IsFreeformName(const QString& text);
// What the MP4 column shows: a freeform name as a colon and its name
// ("----:com.apple.iTunes:iTunMOVI" as ":iTunMOVI"), other texts as they are.
QString Mp4BoxDisplayText(const QString& text);
// The hint of an MP4 cell: the help line of its box (a freeform name or an
// unknown box: the text itself), every "|" shown as a box-drawing bar.
QString Mp4BoxHint(const QString& text);

// Where the freeform editor starts: the text completed to "----:mean:" and
// the part selected (the name after the second colon), or the caret at the end.
struct TFreeformStart {
    QString Text;
    int SelStart = 0;
    int SelLength = 0;
};
TFreeformStart FreeformEditStart(const QString& text);
// The text an editor hands back for the MP4 column: cut before its first blank.
QString CutAtBlank(const QString& text);
// The name part of a freeform text: after its last ":" or ";" (the whole text without either).
QString FreeformNamePart(const QString& text);
