// Pictures of the artwork and information panels for a person to look at:
// set ORV_GRAB to a file-name prefix; skipped otherwise.
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "ui/files/filebrowser.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// The fixtures are listed straight from the fixture folder rather than copied, which is safe only
// because nothing here edits or saves them; each picture is taken after a fixed second of event
// pumping, not after a condition.
TEST(PicturesLook, GrabsTheWindowWithAPictureShown)
{
    // The value is joined straight to each file name, so a prefix of "/tmp/run-" saves
    // "/tmp/run-pictures.png" and "/tmp/run-details.png".
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1100, 720);
    form.ActionShowInfoExecute(form.Panes.Info.Header);
    TFolderTree& tree = FileBrowserOf(form)->Tree();
    QList<TTreeNode*> nodes;
    for (const char* f : {"id3v23.mp3", "tagged.flac", "tagged.m4a"}) {
        // Every pass finds the same folder node again, so all three files land under one folder
        // for the fixture directory.
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), FixturePath(QString()));
        nodes << tree.InsertFileNode(folder, f, std::make_unique<TTagList>(FixturePath(f), false, 0, 0), false);
    }
    TTagTable* table = TTagTable::Of(form);
    table->ShowFileList(nodes, false, true);
    QElapsedTimer t;
    // SetRow alone moves the current cell; RowClicked, when set, runs what a real click would,
    // which is what starts the picture load.
    table->Grid().SetRow(2);
    if (table->RowClicked) table->RowClicked();
    t.start();
    while (t.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    form.grab().save(prefix + QStringLiteral("pictures.png"));
    // Capturing after the action toggles the detail view gives a second picture of the same window
    // and row.
    form.Action("ActionShowDetail")->trigger();
    t.restart();
    while (t.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    form.grab().save(prefix + QStringLiteral("details.png"));
}
