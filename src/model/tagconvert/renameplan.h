#pragma once
// Checking the names made from tags for a set of files before anything is
// stored: each file gets its new path and a verdict. A file is only moved or
// renamed when its new path is its own: inside its present folder, not taken by
// an existing file, and not wanted by another file of the set (both such files
// are reported and neither is changed).
#include <QList>
#include <QString>
#include <functional>

class TTagList;
class TTemplateNames;
struct TConvertSettings;
struct TOptions;

enum class TNameTarget { Folder, FileName };

enum class TNameVerdict {
    Change,         // the file may take its new path
    Unchanged,      // the new path is the present one
    EmptyName,      // the templates gave no name
    OutsideFolder,  // the new path would leave the file's folder
    TargetExists,   // another file or folder has that path already
    SameTarget,     // another file of the set would get the same path
};

struct TNameChange {
    QString OldPath;
    QString NewFolder;    // without a final "/"
    QString NewName;      // without the extension
    QString NewPath;      // folder, name and extension
    TNameVerdict Verdict = TNameVerdict::Unchanged;
    int OtherIndex = -1;  // for SameTarget: the first other file that wants the path
};

// Whether a path is taken on disk; the default asks the file system.
using TPathExists = std::function<bool(const QString&)>;

// One change per file, in the order of `files`.
QList<TNameChange> PlanNameChanges(const QList<const TTagList*>& files, TNameTarget target,
                                   const TConvertSettings& settings, const TTemplateNames& names,
                                   const TOptions& options, const TPathExists& exists = {});
