/*
 * Shows a modal, non-native chooser for existing folders over the active window and writes the
 * chosen path back into the caller's string, which is left as it is on cancel.
 */
#include "controls/folderdialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

bool SelectFolderDialog(QString& folder, const QString& caption)
{
    if (!QFileInfo(folder).isDir()) folder.clear();
    QFileDialog dialog(QApplication::activeWindow(), caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    // ReadOnly hides the button for making a new folder.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    // A dialog accepted with nothing selected counts as a cancel, and `folder` keeps its original
    // value or, when it named no folder, stays cleared.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    folder = dialog.selectedFiles().first();
    return true;
}
