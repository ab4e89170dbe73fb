#pragma once
// Replacing the program and its companion files with newer copies from the
// folder of latest builds. A running program's file can be replaced on Linux:
// each newer file is copied completely into a staging file beside its target
// and then renamed over it, so a failed copy leaves the old file in place.
// Nothing is run: the new program starts when the user next starts it. No shell
// script and no elevation are involved; a folder the user may not write to
// makes the update fail.
#include <QString>

// In-house files handled beside the program (empty names: none).
struct TInHouseFiles {
    QString RetiredTool;    // deleted from the program's folder when present
    QString Tool;           // copied when the build copy is newer
    QString Library;        // copied when newer (or missing locally); starts an update by itself
};
void SetInHouseFiles(const TInHouseFiles& files);

// Updates from the located build folder; true when newer files were copied.
bool UpdateFromBuildShare(const QString& subFolder, bool restart, bool helpFiles);
// The same from a given folder of latest builds for a given program file.
bool UpdateFromBuildFolder(const QString& latestFolder, const QString& programPath, const QString& subFolder,
                           bool helpFiles);
