#pragma once
// Choosing a folder in a dialog.
#include <QString>

// Shows a folder chooser with `caption`, starting at `folder` (emptied first
// when it names no existing folder); folders only, no button for making a new
// one. True when the user chose a folder, which then replaces `folder`.
bool SelectFolderDialog(QString& folder, const QString& caption);
