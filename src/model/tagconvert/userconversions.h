#pragma once
// The user's conversion rows: each row that is on gives the frame it names
// its template expanded for the file ("TSOA" from "(%YYYYMM%) %TALB%").
#include "model/tagconvert/tagstore.h"

#include <QString>

class TTagList;
class TTemplateNames;
struct TConvertSettings;

// Whether a row's switch text is on: an integer above 0. The dialog draws the
// switch by this same test, so a row that shows ticked is a row that runs.
bool IsUserRowOn(const QString& switchText);

// The frame id of a row's target: its text up to the first blank.
QString UserRowFrameId(const QString& target);

// Whether a user row may write the frame: the file's path and name keys
// (File_Dir, File_Name, File_Ext) are made only by the folder and file-name
// conversions, which keep new names inside the file's folder and never take
// another file's name.
bool IsUserRowTarget(const QString& frameId);

// Evaluates the rows that are on, top to bottom, for one file. Each store
// changes the model at once, so a later row sees what an earlier one stored.
// A row with no target, or a target the frame table does not know or a user
// row may not write, stores nothing. True when any store changed the model.
bool ApplyUserConversions(TTagList& tags, const TConvertSettings& settings, const TTemplateNames& names,
                          const TStoreTagValue& store);

// The target and template of the row a fresh settings file starts with: the
// album sort order made of the recording month and the album.
inline const QString DefaultUserRowTarget = QStringLiteral("TSOA AlbumSortOrder(v2.4&iTunes)");
inline const QString DefaultUserRowTemplate = QStringLiteral("(%YYYYMM%) %TALB%");
