// The ID3 conversion from its action on files opened from disk (the dialog's
// seam answered by the test): the selected MP3 files are written at once in
// the chosen version and encoding, other files stay, nothing goes on the undo
// list, and the audio stays byte for byte.
#include "support/testsupport.h"
#include "ui/commands/convertcommands.h"
#include "ui/convert/id3convertdlg.h"
#include "ui/convert/radiogroup.h"
#include "ui/edit/editenv.h"

#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

namespace {

// "v2.<minor> enc=<TIT2 encoding> v1=<0/1>" or "none v1=<0/1>", then the MD5
// of the bytes between the tags.
QStringList inspect(const QString& path)
{
    static const char* const script = R"(
import sys, hashlib
from mutagen.id3 import ID3, ID3NoHeaderError
p = sys.argv[1]
d = open(p, 'rb').read()
v1 = 1 if d[-128:-125] == b'TAG' else 0
a = d
if a[:3] == b'ID3':
    n = (a[6] << 21) | (a[7] << 14) | (a[8] << 7) | a[9]
    a = a[10 + n + (10 if a[5] & 0x10 else 0):]
if v1:
    a = a[:-128]
try:
    t = ID3(p, load_v1=False)
    print('v2.%d enc=%d v1=%d' % (t.version[1], t['TIT2'].encoding, v1))
except ID3NoHeaderError:
    print('none v1=%d' % v1)
print(hashlib.md5(a).hexdigest())
)";
    return QString::fromUtf8(RunPython(QString::fromLatin1(script), {path}).out).trimmed().split(QChar('\n'));
}

} // namespace

TEST(ID3ConvertCommand, TheSelectedMp3FilesAreWrittenAtOnceWithoutUndo)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/music";
    for (const auto& [fixture, name] : {std::pair{"id3v23.mp3", "a.mp3"}, std::pair{"id3v24_v1.mp3", "b.mp3"},
                                        std::pair{"id3v23.mp3", "c.mp3"}, std::pair{"tagged.flac", "d.flac"}})
        CopyFixtureTo(fixture, root + "/" + name);
    const QByteArray flacBefore = ReadAll(root + "/d.flac");
    const QStringList audio = {inspect(root + "/a.mp3").value(1), inspect(root + "/b.mp3").value(1)};

    EditEnv e;
    TFileBrowser* browser = FileBrowserOf(*e.form);
    browser->OpenPath(root, false, false, true);
    ASSERT_TRUE(PumpUntil([&] { return e.tree->FileCount() == 4 && !browser->Opening().IsReading(); }));
    QList<TTreeNode*> files;
    for (int i = 0; i < e.tree->RootNode()->Child(0)->ChildCount(); ++i) files << e.tree->RootNode()->Child(0)->Child(i);
    e.table->ShowFileList(files, false, true);
    e.Columns({"File_Name", "Tag_Style", "TIT2"});
    const QStringList names = e.RowNames();
    const auto row = [&](const char* name) { return int(names.indexOf(QString::fromLatin1(name))) + 1; };
    ASSERT_EQ(row("b"), row("a") + 1);

    ASSERT_TRUE(e.Enabled("ActionID3v2Conv"));   // MP3 files are shown
    TID3ConvertChoices wanted{3, 4, 0, 2};   // v2.4 in UTF-8, no ID3v1 tag
    int result = mrConvertSelected;
    int shown = 0;
    TConvertCommands::Of(*e.form)->SetID3ConvertDialog([&](TID3ConvertChoices& c) {
        ++shown;
        c = wanted;
        return result;
    });
    e.Select(2, row("a"), 2, row("b"));
    e.Run("ActionID3v2Conv");
    ASSERT_TRUE(PumpUntil([&] { return e.M(row("a")).EditFlags.load() == 0 && e.M(row("b")).EditFlags.load() == 0; }));
    EXPECT_EQ(inspect(root + "/a.mp3"), QStringList({"v2.4 enc=3 v1=0", audio[0]}));
    EXPECT_EQ(inspect(root + "/b.mp3"), QStringList({"v2.4 enc=3 v1=0", audio[1]}));
    EXPECT_EQ(inspect(root + "/c.mp3").value(0), "v2.3 enc=1 v1=0");
    EXPECT_TRUE(e.editing->UndoRedo().UndoList().empty());
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
    EXPECT_TRUE(e.table->GetCellText(e.Col("Tag_Style"), row("a")).contains("2.4"));

    // Removing the ID3v2 tags asks first; Cancel leaves every file as it is.
    wanted = {1, 0, 0, 0};
    result = mrConvertAll;
    e.env.Answer(mrCancel);
    e.Run("ActionID3v2Conv");
    EXPECT_EQ(inspect(root + "/c.mp3").value(0), "v2.3 enc=1 v1=0");
    e.env.Answer(mrOk);
    e.Run("ActionID3v2Conv");
    ASSERT_TRUE(PumpUntil([&] { return e.M(row("c")).EditFlags.load() == 0; }));
    EXPECT_EQ(inspect(root + "/a.mp3"), QStringList({"none v1=0", audio[0]}));
    EXPECT_EQ(inspect(root + "/c.mp3").value(0), "none v1=0");
    EXPECT_EQ(ReadAll(root + "/d.flac"), flacBefore);
    EXPECT_EQ(shown, 3);

    result = mrConvertCancel;
    e.Run("ActionID3v2Conv");
    EXPECT_EQ(shown, 4);
}

TEST(ID3ConvertCommand, TheDialogsChoicesAreTakenAndAFailedWriteIsReported)
{
    // Made-up files that are not on disk: their writes fail.
    EditEnv e;
    e.AddFile("gone.mp3", {"Tag_Style=ID3v2.3", "TIT2=x"});
    e.AddFile("other.flac", {"TIT2=y"}, 2);
    e.Show({"Tag_Style", "TIT2"});
    ASSERT_TRUE(e.Enabled("ActionID3v2Conv"));
    bool answered = false;
    QTimer::singleShot(0, [&] {
        TID3ConvertDlg* dlg = TID3ConvertDlg::Of(*e.form);
        ASSERT_TRUE(dlg->isVisible());
        dlg->RadioGroupVersion2->SetItemIndex(TID3ConvertDlg::Version24);
        dlg->RadioGroupEncode->SetItemIndex(TID3ConvertDlg::EncodeUtf8);
        answered = true;
        dlg->JvFooterBtnAll->click();
    });
    e.Run("ActionID3v2Conv");
    ASSERT_TRUE(answered);
    EXPECT_EQ(e.M(1).Values("ID3v2_Encoding"), "UTF-8");
    EXPECT_EQ(e.M(1).Values("Tag_Style"), "v2.4");
    EXPECT_TRUE(e.M(2).Values("Tag_Style").isEmpty());   // not an MP3 file
    ASSERT_FALSE(e.env.Asked.isEmpty());
    EXPECT_EQ(e.env.Asked.last().type, mtError);
    EXPECT_TRUE(e.env.Asked.last().text.contains("/music/gone.mp3")) << e.env.Asked.last().text.toStdString();
    EXPECT_FALSE(e.env.Asked.last().text.contains("other.flac"));
}
