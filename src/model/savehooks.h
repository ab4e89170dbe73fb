#pragma once
// What a save needs of the program around the tag model: dropping the file's
// tag-cache entry and keeping the folder tree and the table in step after a
// rename or move. The main window installs these; the save runs them on the
// main thread. Unset hooks do nothing.
#include <QString>
#include <functional>

class TTagList;

struct TSaveHooks {
    std::function<void(const QString& path)> DropCacheEntry;
    // The file node's text becomes the new file name.
    std::function<void(TTagList& model, const QString& newName)> RenameNode;
    // Re-files the node under the new folder; returns the node that now owns the model.
    std::function<void*(TTagList& model, const QString& target)> MoveFileNode;
    // Repaints the file's status cell (it now shows the being-written mark).
    std::function<void(TTagList& model)> RepaintStatus;
};

void SetSaveHooks(const TSaveHooks& hooks);
const TSaveHooks& SaveHooks();
