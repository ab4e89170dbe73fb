// New folders and names reach the disk through the save: files opened from a
// folder of fixture copies are converted, saved, and found under their new
// paths with their bytes unchanged; a name another file has is never taken.
#include "convertenv.h"
#include "support/testsupport.h"
#include "ui/files/filebrowser.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives an empty array, which never equals a 32-byte SHA-256 digest,
// so a missing path fails the comparisons below.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(ConvertSave, NewNamesAndFoldersAreTakenAtTheSaveAndNeverOverwrite)
{
    QTemporaryDir dir;
    // Two MP3 fixtures and one FLAC get plain names, so the renames below are easy to trace.
    for (const auto& [fixture, name] : {std::pair{"id3v23.mp3", "one.mp3"}, std::pair{"tagged.flac", "two.flac"},
                                        std::pair{"id3v24_v1.mp3", "three.mp3"}})
        CopyFixtureTo(fixture, dir.filePath(name));
    ConvertEnv e;
    TFileBrowser* browser = FileBrowserOf(*e.form);
    browser->OpenPath(dir.path(), false, false, false);
    // The folder is read on a worker, so the test pumps events until reading has stopped and all
    // three files are in the tree.
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading() && e.tree->FileCount() == 3; }));
    QList<TTreeNode*> files;
    e.tree->CollectChildFileNodes(e.tree->RootNode(), files);
    // The conversion actions work on the table's rows, so the files are shown there first.
    e.table->ShowFileList(files, false, false);
    QApplication::processEvents();

    TTagList* one = nullptr;
    TTagList* two = nullptr;
    TTagList* three = nullptr;
    for (TTreeNode* n : files) {
        if (n->Text == "one.mp3") one = n->Data();
        if (n->Text == "two.flac") two = n->Data();
        if (n->Text == "three.mp3") three = n->Data();
    }
    ASSERT_TRUE(one && two && three);
    // "three" would take a name that a file on disk has already.
    QFile taken(dir.filePath("Taken.mp3"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("not audio");
    taken.close();
    // SetValues changes the tags in memory only, so the audio bytes on disk stay as the fixtures
    // were.
    one->SetValues("TIT2", "First");   // as read, not an edit: the file keeps its tags
    two->SetValues("TIT2", "Second");
    three->SetValues("TIT2", "Taken");
    // These digests are taken before any conversion; matching them after the save shows the files
    // were moved, not rewritten.
    const QByteArray before[] = {Digest(one->FileName), Digest(two->FileName)};

    // RunWith opens the dialog, runs the script in it and clicks All; with the disc-number option
    // off, each file name is just its title plus its extension.
    e.RunWith("ActionToFilename", [](TConvertDlg& d) {
        d.LabeledEditFileName->setText("%TIT2%");
        d.CheckBoxAddTPOS->setChecked(false);
    }, &TConvertDlg::JvFooterBtnAll);
    // Only the clash with the existing file asks the user, and the question names the file that
    // could not be renamed.
    ASSERT_EQ(e.env.Asked.size(), 1);
    EXPECT_TRUE(e.env.Asked[0].text.contains("three.mp3"));
    // The backslash in the template acts as a folder separator: "Sub\%TIT2%" with title "First"
    // gives dir/Sub/First/.
    e.RunWith("ActionToDirName", [](TConvertDlg& d) { d.LabeledEditDirName->setText("Sub\\%TIT2%"); },
              &TConvertDlg::JvFooterBtnAll);
    EXPECT_EQ(one->Values("File_Dir"), dir.path() + "/Sub/First/");

    e.Run("ActionSave");
    // The save runs on a worker thread; it is done when that thread is gone and no file is left
    // marked as modified.
    ASSERT_TRUE(PumpUntil([&] { return e.form->Workers.SaveThread == nullptr && e.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_EQ(Digest(dir.path() + "/Sub/First/First.mp3"), before[0]);
    EXPECT_EQ(Digest(dir.path() + "/Sub/Second/Second.flac"), before[1]);
    EXPECT_FALSE(QFile::exists(dir.filePath("one.mp3")));
    EXPECT_FALSE(QFile::exists(dir.filePath("two.flac")));
    // The taken name was left alone; the file moved with its own name.
    EXPECT_TRUE(QFile::exists(dir.path() + "/Sub/Taken/three.mp3"));
    // Comparing with the hash of the bytes written above shows the existing file kept its content.
    EXPECT_EQ(Digest(dir.filePath("Taken.mp3")), QCryptographicHash::hash("not audio", QCryptographicHash::Sha256));
    EXPECT_EQ(one->FileName, dir.path() + "/Sub/First/First.mp3");
}

TEST(ConvertSave, NamesFromTagsNeverMakeHiddenFilesOrFolders)
{
    QTemporaryDir dir;
    CopyFixtureTo("id3v23.mp3", dir.filePath("one.mp3"));
    ConvertEnv e;
    TFileBrowser* browser = FileBrowserOf(*e.form);
    browser->OpenPath(dir.path(), false, false, false);
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading() && e.tree->FileCount() == 1; }));
    QList<TTreeNode*> files;
    e.tree->CollectChildFileNodes(e.tree->RootNode(), files);
    e.table->ShowFileList(files, false, false);
    QApplication::processEvents();
    TTagList* one = files.value(0)->Data();
    // Both tags try to climb out of the folder with "../" steps.
    one->SetValues("TIT2", "../../escape");
    one->SetValues("TPE1", "../../evil");
    const QByteArray before = Digest(one->FileName);

    e.RunWith("ActionToFilename", [](TConvertDlg& d) {
        d.LabeledEditFileName->setText("%TIT2%");
        d.CheckBoxAddTPOS->setChecked(false);
    }, &TConvertDlg::JvFooterBtnAll);
    e.RunWith("ActionToDirName", [](TConvertDlg& d) { d.LabeledEditDirName->setText("%TPE1%"); },
              &TConvertDlg::JvFooterBtnAll);
    e.Run("ActionSave");
    ASSERT_TRUE(PumpUntil([&] { return e.form->Workers.SaveThread == nullptr && e.form->Files.ModifiedFiles.isEmpty(); }));
    // The expected names show that the result stays directly under dir, with no upward step and no
    // leading dot.
    EXPECT_EQ(Digest(dir.path() + "/_-..-evil/_-..-escape.mp3"), before);
    // Listing with QDir::Hidden would also show dot-files, so exactly one entry proves nothing
    // hidden was made and one.mp3 left the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"_-..-evil"});
}
