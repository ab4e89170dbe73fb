#pragma once
// The road of one value from the user to a file's tag model: the table's own
// conversions of a typed value, the checks that refuse what the field cannot
// hold, and the store with its undo item.
#include <QString>
#include <QStringList>

class TTagFrame;
class TTagList;
class TUndoRedo;
struct TOptions;

// What the tag table makes of a typed value before storing it: blanks
// (U+0020) trimmed at both ends, cut to the MP4 length limit (never inside a
// surrogate pair), a star text turned into the rating number in star mode, a
// genre name turned into its code when the file keeps its genre as a code.
QString PrepareCellValue(const TTagFrame& frame, const TTagList& model, const QString& value,
                         const TOptions& options);

// Checks a value for the key of a file and brings it into the form the field
// keeps (date separators of a time stamp). Returns the message that tells
// the user why the value cannot be stored, or an empty text when it can.
QString CheckTagValue(const QString& key, const TTagList& model, QString& value);

// Stores a value under the frame's key with an undo item. Refused, with no
// change: no model or frame, a frame the file cannot hold or being saved, a
// value that fails CheckTagValue, a value the model refuses; an equal value is
// no change either and pushes nothing. `message` receives the reason for a
// refusal the user should hear (empty for the silent ones). True when the
// model changed.
bool StoreTagValueWithUndo(TUndoRedo& store, TTagList* model, const TTagFrame* frame, const QString& value,
                           QString* message = nullptr);

// The columns whose values the model changed along with a stored value of
// `frameId` (the date parts and the time stamp, the two original-year forms,
// the two people-list forms): the table reads them anew.
QStringList RelatedColumnKeys(const QString& frameId);
