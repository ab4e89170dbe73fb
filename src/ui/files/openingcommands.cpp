// The open commands, the folder history commands and the deferred start-up.
#include "common/pathutils.h"
#include "controls/uistateini.h"
#include "model/workers/threadcheckdeadlink.h"
#include "platform/memini.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "tag/mp4/atomtable.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeView>

namespace {
// The settings file keeps the last picked folder under History, and the reopen list with its
// Enabled flag under LastFolders.
const QString kHistory = QStringLiteral("History");
const QString kLastFolder = QStringLiteral("lastFolder");
const QString kLastFolders = QStringLiteral("LastFolders");
} // namespace

void TFileBrowser::ActionOpenFolderExecute(QObject*)
{
    // The last picked folder seeds the dialog; it stays empty when the settings file is not open.
    QString folder = SettingsIniOpen() ? SettingsIni().ReadString(kHistory, kLastFolder, QString()) : QString();
    // When a ChooseFolder hook is set, it replaces the dialog and writes the choice into folder.
    // Otherwise the folder dialog is shown, and a cancel gives an empty path.
    const bool chosen = ChooseFolder ? ChooseFolder(folder) : [&] {
        const QString dir = QFileDialog::getExistingDirectory(&FForm, QStringLiteral("フォルダーを選択"), folder);
        folder = dir;
        return !dir.isEmpty();
    }();
    // Both checks are needed, because a hook may report success with an empty path.
    if (chosen && !folder.isEmpty()) OpenPath(folder, false, true, false);
}

void TFileBrowser::ActionOpenFilesExecute(QObject*)
{
    // The filter comes in "text|patterns|text|patterns" form; QtFileDialogFilters turns each pair
    // into a Qt "text (patterns)" entry.
    const QString filter = BuildOpenFilesFilter(CurrentOptions()->Extension, QStringLiteral("対応するファイル"));
    const QStringList files = ChooseFiles ? ChooseFiles(filter) : [&] {
        QFileDialog dialog(&FForm);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setNameFilters(QtFileDialogFilters(filter));
        // A cancelled dialog gives an empty list, so nothing is added.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }();
    if (!files.isEmpty()) AddPaths(files, false);
}

void TFileBrowser::ActionReOpenExecute(QObject* sender)
{
    // The hint holds the whole path (the caption may be shortened).
    auto* action = qobject_cast<QAction*>(sender);
    if (!action) return;
    const QString path = action->statusTip();
    if (!path.isEmpty()) OpenPath(path, false, true, false);
}

void TFileBrowser::ActionDelHistoryAllExecute(QObject*)
{
    FHistory.Clear();
}

void TFileBrowser::ActionDelHistoryDeadlinkExecute(QObject*)
{
    TThreadCheckDeadlink::THost host;
    host.Context = this;
    // The check thread reports the folders it could not find, and they are dropped from the
    // history.
    host.RemoveDead = [this](const QStringList& dead) { FHistory.RemoveEntries(dead); };
    TThreadCheckDeadlink::Start(FHistory.Items(), true, host);
}

void TFileBrowser::CheckFolderHistory()
{
    const QStringList paths = FHistory.Items();
    QAction* deadlink = FForm.Action(QStringLiteral("ActionDelHistoryDeadlink"));
    // With an empty history there is nothing to test, so the command that deletes dead entries is
    // disabled at once.
    if (paths.isEmpty()) {
        deadlink->setEnabled(false);
        return;
    }
    TThreadCheckDeadlink::THost host;
    host.Context = this;
    // paths is captured by value because the history may change while the thread runs; the mask's
    // bits follow this snapshot's order.
    host.ReportDead = [this, paths](quint64 mask) {
        const QList<QAction*>& actions = FForm.Files.ReOpenActions;
        // Bit i of mask stands for paths[i], so at most 64 entries are marked. For example, mask
        // 0b101 disables the first and third reopen items.
        for (int i = 0; i < actions.size() && i < paths.size() && i < 64; ++i) {
            // Only entries that still show the tested folder take the result.
            if (i < FHistory.Count() && FHistory[i] == paths[i]) actions[i]->setEnabled(!(mask & (quint64(1) << i)));
        }
        // The command that deletes dead entries is enabled only when at least one tested folder
        // was reported missing.
        FForm.Action(QStringLiteral("ActionDelHistoryDeadlink"))->setEnabled(mask != 0);
    };
    TThreadCheckDeadlink::Start(paths, true, host);
}

void TFileBrowser::DeferredStartUp()
{
    FTreeView->clearSelection();
    // A CommandLine hook can supply the arguments; otherwise the process arguments are used, minus
    // the program name at index 0.
    const QStringList args = CommandLine ? CommandLine() : QCoreApplication::arguments().mid(1);
    QStringList paths;
    for (const QString& arg : args) {
        // This switch only turns on extended MP4 atoms; it is not opened as a path.
        if (arg == QLatin1String("/mp4promode")) {
            SetMP4ExtendedAtoms(true);
            continue;
        }
        const QString path = ToLongPathName(arg);
        const QFileInfo info(path);
        // Arguments that name neither an existing file nor an existing folder are dropped without
        // notice.
        if (!path.isEmpty() && (info.isFile() || info.isDir())) paths << path;
    }
    if (!paths.isEmpty()) AddPaths(paths, false);

    QAction* lastFolders = FForm.Menus.MLastFolders;
    if (SettingsIniOpen() && lastFolders) {
        TMemIniFile& ini = SettingsIni();
        // Reopening the saved folders defaults to on when the setting is missing.
        lastFolders->setChecked(ini.ReadBool(kLastFolders, QStringLiteral("Enabled"), true));
        if (lastFolders->isChecked()) {
            TStringList folders;
            LoadStringsFromIni(ini, folders, kLastFolders);
            // The saved folders are opened in their stored order.
            for (int i = 0; i < folders.Count(); ++i) OpenPath(folders[i], true, true, false);
        }
    }
    // Selection handling is attached only after the command-line paths and the saved folders have
    // been opened.
    AttachSelectionHandling(true);
}
