/*
 * Tests of TTagList saves in the SaveTags fixture: each test copies a fixture into a temporary
 * folder, edits values with SetTagValue or pictures with ChangePicture and SetPictures, starts the
 * write and waits for its completion with waitDone. Setting receiver.code to -1 before each write
 * lets waitDone tell a new completion from an earlier one; the expectations read 1 after a tag
 * save, 2 after a picture request and 0 when the write was refused or failed. The files are then
 * read back both through the model and through mutagen run by RunPython. DecodedAudioMd5, taken
 * before and after, shows that the audio was left as it was.
 */
#include "model/save/savetest.h"
#include "model/taglist.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

TEST_F(SaveTags, EditedValuesReachEveryFormatAndTheAudioStays)
{
    // The year is not edited and must survive the save (the ID3v2.3 fixture
    // holds it in a TDRC frame only).
    struct Case { const char* file; const char* mutagenKey; const char* yearKey; };
    // Each case names the mutagen key of the album and of the year for its format; the year must
    // still read 2004 afterwards.
    const Case cases[] = {{"id3v23.mp3", "TALB", "TDRC"}, {"tagged.flac", "album", "date"},
                          {"tagged.m4a", "©alb", "©day"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = CopyFixture(c.file, dir.path());
        const QString audio = DecodedAudioMd5(path);
        TTagList m(path, false, 0, 0);
        // Non-Latin text checks that each format's writer stores the value in an encoding that
        // mutagen reads back unchanged.
        QString title = QString::fromUtf8("新しい題名");
        ASSERT_TRUE(m.SetTagValue("TALB", title)) << c.file;
        receiver.code = -1;
        ASSERT_TRUE(m.SaveTags()) << c.file;
        // One completion for the save; EditFlags back at zero shows that the model took the whole
        // write as done.
        EXPECT_EQ(waitDone(), 1) << c.file;
        EXPECT_EQ(m.EditFlags.load(), 0) << c.file;
        EXPECT_EQ(m.Values("TALB"), title) << c.file;
        EXPECT_EQ(mutagenValue(path, QString::fromUtf8(c.mutagenKey)), title) << c.file;
        EXPECT_EQ(mutagenValue(path, QString::fromUtf8(c.yearKey)), "2004") << c.file;
        EXPECT_EQ(DecodedAudioMd5(path), audio) << c.file;
    }
}

TEST_F(SaveTags, RenameNeverReplacesAnotherFile)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    // A file already holds the target name; its five bytes must be the same after the refused
    // rename.
    WriteAll(dir.filePath("taken.mp3"), "other");
    // Any message box that the failed save raises is answered with OK, so the test does not block;
    // the old handler is put back at the end.
    auto old = SetMessageHandler([](const TMessageRequest&) { return int(mrOk); });
    TTagList m(path, false, 0, 0);
    QString name = "taken";
    ASSERT_TRUE(m.SetTagValue("File_Name", name));
    receiver.code = -1;
    // The save is refused outright: SaveTags returns false and no completion arrives, so waitDone
    // reads 0.
    EXPECT_FALSE(m.SaveTags());
    EXPECT_EQ(waitDone(), 0);
    EXPECT_EQ(ReadAll(dir.filePath("taken.mp3")), QByteArray("other"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(m.EditFlags.load() & FileNameEdited);   // the edit stays pending
    // With a free name the same model saves, and FileName follows the file to its new path.
    name = "renamed";
    ASSERT_TRUE(m.SetTagValue("File_Name", name));
    receiver.code = -1;
    EXPECT_TRUE(m.SaveTags());
    EXPECT_EQ(waitDone(), 1);
    EXPECT_EQ(m.FileName, dir.filePath("renamed.mp3"));
    EXPECT_TRUE(QFile::exists(dir.filePath("renamed.mp3")));
    SetMessageHandler(old);
}

TEST_F(SaveTags, AnExternalCueSheetIsWrittenInTheChosenEncodingAfterTheSave)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("tagged.flac", dir.path());   // its sheet is embedded
    SetOptions([](TOptions& o) { o.CueSheet = 3; });                // external, UTF-16LE with BOM
    TTagList m(path, false, 0, 0);
    QString album = "Moved Out";
    ASSERT_TRUE(m.SetTagValue("TALB", album));
    receiver.code = -1;
    ASSERT_TRUE(m.SaveTags());
    ASSERT_EQ(waitDone(), 1);
    // The sheet is written beside the audio under the file's base name.
    const QByteArray cue = ReadAll(dir.filePath("tagged.cue"));
    EXPECT_TRUE(cue.startsWith("\xFF\xFE"));
    // The text after the two-byte order mark is read as UTF-16 code units, half the remaining byte
    // count.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(cue.constData() + 2), (cue.size() - 2) / 2)
                    .contains("Moved Out"));
    EXPECT_EQ(m.Values("TALB"), "Moved Out");
    // The model's Tag_Style value ends by naming the sheet as external.
    EXPECT_TRUE(m.Values("Tag_Style").endsWith("CueSheet(external)"));
}

#include "model/pictures.h"

TEST_F(SaveTags, PicturesAreAddedListedAndRemovedInEveryFormat)
{
    // Every fixture starts with one picture; the same add, reorder and remove steps run in each
    // format.
    for (const char* file : {"id3v23.mp3", "tagged.flac", "tagged.m4a"}) {
        QTemporaryDir dir;
        const QString path = CopyFixture(file, dir.path());
        const QString audio = DecodedAudioMd5(path);
        TTagList m(path, false, 0, 0);
        QList<TPictureListItem> before;
        m.GetPictures(before);
        ASSERT_EQ(before.size(), 1) << file;
        EXPECT_FALSE(before[0].Picture.isNull()) << file;

        receiver.code = -1;
        // The back cover is appended after the existing picture, so it is found at index 1.
        ASSERT_TRUE(m.ChangePicture(FixturePath("cover.jpg"), 4, "Cover (back)", -1)) << file;
        EXPECT_EQ(waitDone(), 2) << file;
        QList<TPictureListItem> after;
        m.GetPictures(after);
        ASSERT_EQ(after.size(), 2) << file;
        // The added picture's bytes come back identical, and its MIME type comes from the JPEG
        // file.
        EXPECT_EQ(after[1].Data, ReadAll(FixturePath("cover.jpg"))) << file;
        EXPECT_EQ(after[1].MimeText, "image/jpeg") << file;

        std::swap(after[0], after[1]);   // reorder and write the list back
        receiver.code = -1;
        // Writing a list back replaces the file's pictures in the list's order, so the new cover
        // is now first.
        ASSERT_TRUE(m.SetPictures(&after)) << file;
        EXPECT_EQ(waitDone(), 2) << file;
        QList<TPictureListItem> reordered;
        m.GetPictures(reordered);
        ASSERT_EQ(reordered.size(), 2) << file;
        EXPECT_EQ(reordered[0].Data, ReadAll(FixturePath("cover.jpg"))) << file;

        receiver.code = -1;
        // A null list removes every picture while the text frames stay, as the TIT2 check shows.
        ASSERT_TRUE(m.SetPictures(nullptr)) << file;
        EXPECT_EQ(waitDone(), 2) << file;
        QList<TPictureListItem> none;
        m.GetPictures(none);
        EXPECT_TRUE(none.isEmpty()) << file;
        EXPECT_EQ(m.Values("TIT2"), "Fixture Title") << file;   // the other tags stay
        EXPECT_EQ(DecodedAudioMd5(path), audio) << file;
        EXPECT_FALSE(m.IsBeingWritten()) << file;
    }
}

TEST_F(SaveTags, ReorderedPicturesKeepTheirDescriptions)
{
    // Read back by mutagen: each picture's type and description, in file order.
    const auto described = [](const QString& path) {
        // FLAC keeps its pictures in f.pictures and ID3 keeps them as APIC frames; both give a
        // type and a description for each picture in file order.
        return QString::fromUtf8(RunPython("import mutagen,sys\nf=mutagen.File(sys.argv[1])\n"
                                           "p=f.pictures if hasattr(f,'pictures') else f.tags.getall('APIC')\n"
                                           "print('|'.join('%d:%s'%(x.type,x.desc) for x in p))",
                                           {path})
                                     .out)
            .trimmed();
    };
    for (const char* file : {"id3v23.mp3", "tagged.flac"}) {
        QTemporaryDir dir;
        const QString path = CopyFixture(file, dir.path());
        TTagList m(path, false, 0, 0);
        const QString original = described(path);
        // The fixture's own picture has type 3, so the type-4 Sleeve added next differs from it in
        // both type and description.
        ASSERT_TRUE(original.startsWith("3:")) << file;
        receiver.code = -1;
        ASSERT_TRUE(m.ChangePicture(FixturePath("cover.jpg"), 4, "Sleeve", -1)) << file;
        ASSERT_EQ(waitDone(), 2) << file;
        QList<TPictureListItem> list;
        m.GetPictures(list);
        ASSERT_EQ(list.size(), 2) << file;
        EXPECT_EQ(list[1].Description, "Sleeve") << file;
        std::swap(list[0], list[1]);
        receiver.code = -1;
        ASSERT_TRUE(m.SetPictures(&list)) << file;
        ASSERT_EQ(waitDone(), 2) << file;
        // After the swap the file holds Sleeve first, followed by the original entry with its type
        // and description unchanged.
        EXPECT_EQ(described(path), "4:Sleeve|" + original) << file;
        // A further front cover described as its type's name is a picture of its own.
        receiver.code = -1;
        // This third picture shares type 3 with the original, yet it must be appended rather than
        // merged into it.
        ASSERT_TRUE(m.ChangePicture(FixturePath("cover.jpg"), 3, "Cover (front)", -1)) << file;
        ASSERT_EQ(waitDone(), 2) << file;
        EXPECT_EQ(described(path), "4:Sleeve|" + original + "|3:Cover (front)") << file;
    }
}

TEST_F(SaveTags, AFolderSpelledWithOtherLettersIsAnotherFolder)
{
    QTemporaryDir dir;
    // Two spellings that differ only in case name two folders on a case-sensitive file system,
    // which this test expects the temporary folder to be on.
    QDir(dir.path()).mkpath("Album");
    const QString path = CopyFixture("id3v23.mp3", dir.filePath("Album"));
    WriteAll(dir.filePath("Album/notes.txt"), "stay");
    TTagList m(path, false, 0, 0);
    QString folder = dir.filePath("album") + "/";
    // File_Dir takes a folder with a trailing slash; the title edit rides along in the same save.
    ASSERT_TRUE(m.SetTagValue("File_Dir", folder));
    QString title = "Moved";
    ASSERT_TRUE(m.SetTagValue("TIT2", title));
    receiver.code = -1;
    ASSERT_TRUE(m.SaveTags());
    EXPECT_EQ(waitDone(), 1);
    // FileName follows the move into the newly made lower-case folder.
    EXPECT_EQ(m.FileName, dir.filePath("album/id3v23.mp3"));
    EXPECT_TRUE(QFile::exists(dir.filePath("album/id3v23.mp3")));
    EXPECT_EQ(ReadAll(dir.filePath("Album/notes.txt")), QByteArray("stay"));   // the old folder is left alone
    EXPECT_FALSE(QFile::exists(dir.filePath("album/notes.txt")));
    EXPECT_EQ(m.Values("TIT2"), "Moved");
}

TEST_F(SaveTags, MovesGoOnlyToPlainAbsoluteFoldersAndTidyOnlyTheOldOne)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("outer/old");
    const QString path = CopyFixture("id3v23.mp3", dir.filePath("outer/old"));
    // A hidden file that must follow the audio into the new folder.
    WriteAll(dir.filePath("outer/old/.folder-info"), "left over");
    auto old = SetMessageHandler([](const TMessageRequest&) { return int(mrOk); });
    TTagList m(path, false, 0, 0);
    // A relative folder and one that climbs out through '..' are both refused: no completion, the
    // file stays where it was, and File_Dir reads the old folder again.
    for (const QString& wrong : {QString("relative/"), dir.filePath("outer/old/../../escape/")}) {
        const std::string label = wrong.toStdString();
        QString folder = wrong;
        ASSERT_TRUE(m.SetTagValue("File_Dir", folder)) << label;
        receiver.code = -1;
        EXPECT_FALSE(m.SaveTags()) << label;
        EXPECT_EQ(waitDone(), 0) << label;
        EXPECT_TRUE(QFile::exists(path)) << label;
        EXPECT_EQ(m.Values("File_Dir"), dir.filePath("outer/old") + "/") << label;
    }
    // The refused move did not even create the folder it named.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape")));
    QString folder = dir.filePath("new") + "/";
    ASSERT_TRUE(m.SetTagValue("File_Dir", folder));
    receiver.code = -1;
    // A plain absolute folder is accepted and created.
    ASSERT_TRUE(m.SaveTags());
    EXPECT_EQ(waitDone(), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("new/id3v23.mp3")));
    EXPECT_EQ(ReadAll(dir.filePath("new/.folder-info")), QByteArray("left over"));   // the hidden file follows
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("outer/old")));                      // the emptied folder goes
    EXPECT_TRUE(QFileInfo(dir.filePath("outer")).isDir());                           // nothing above it
    SetMessageHandler(old);
}

TEST_F(SaveTags, AModelReadFromTheCacheSavesTheLineBreaksAParsedOneSaves)
{
    // The tag cache keeps every line break inside a value as CR LF. A model
    // read from it and one parsed from the file are saved with the same edit
    // of another value: the lyrics come out the same (an MP3 keeps the bare
    // LF of the file, the other formats write line breaks as CR LF; an MP4
    // keeps a lone CR, which is no line break to every reader).
    struct Case { const char* file; const char* lyricsKey; const char* lyrics; const char* saved; };
    // Lyrics are written here as escaped text and turned into real CR and LF before they are
    // stored; saved is the repr that mutagen prints afterwards.
    const Case cases[] = {{"id3v23.mp3", "USLT::eng", "one\\ntwo", "'one\\ntwo'"},
                          {"tagged.flac", "lyrics", "one\\ntwo", "'one\\r\\ntwo'"},
                          {"tagged.m4a", "\u00a9lyr", "one\\ntwo", "'one\\r\\ntwo'"},
                          {"tagged.m4a", "\u00a9lyr", "one\\rtwo\\r\\nthree", "'one\\rtwo\\r\\nthree'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lyrics);
        const QString key = QString::fromUtf8(c.lyricsKey);
        // Each case is saved once from a model parsed from the file and once from a model rebuilt
        // from its cache record.
        for (const bool fromCache : {false, true}) {
            QTemporaryDir dir;
            const QString path = CopyFixture(c.file, dir.path());
            // MP3 lyrics go into a USLT frame of an ID3v2.3 tag; the other formats set the key
            // directly.
            const QString setLyrics = path.endsWith(".mp3")
                ? "import sys\nfrom mutagen.id3 import ID3,USLT\nt=ID3(sys.argv[1]);t.delall('USLT');"
                  "t.add(USLT(encoding=3,lang='eng',desc='',text=sys.argv[3]));t.save(v2_version=3)"
                : "import sys,mutagen\nf=mutagen.File(sys.argv[1]);f[sys.argv[2]]=[sys.argv[3]];f.save()";
            const QString lyrics = QString::fromUtf8(c.lyrics).replace("\\r", "\r").replace("\\n", "\n");
            // The arguments are the path, the lyrics key and the lyrics text, in the order in
            // which the scripts read sys.argv.
            ASSERT_EQ(RunPython(setLyrics, {path, key, lyrics}).exitCode, 0);
            const QString audio = DecodedAudioMd5(path);
            auto m = std::make_unique<TTagList>(path, false, 0, 0);
            if (fromCache) {
                TMemoryStream record;
                m->SaveToCacheStream(record);
                record.Seek(0, soBeginning);
                // The record is read from its start, with the parsed model's file age and size, so
                // that it matches the file on disk.
                m = TTagList::CreateFromCache(path, record, m->FileAgeAtRead, m->FileSize);
                ASSERT_TRUE(m->FromCache);
            }
            QString edited = "Edited";
            // Only the album is edited; the lyrics must come out the same as from the parsed
            // model.
            ASSERT_TRUE(m->SetTagValue("TALB", edited));
            receiver.code = -1;
            ASSERT_TRUE(m->SaveTags());
            ASSERT_EQ(waitDone(), 1);
            // repr keeps CR and LF visible, so the expected strings can tell them apart.
            EXPECT_EQ(RunPython("import mutagen,sys; f=mutagen.File(sys.argv[1]); v=f[sys.argv[2]]; "
                                "print(repr(str(v.text if hasattr(v,'text') else v[0])))", {path, key}).out.trimmed(),
                      c.saved) << (fromCache ? "from the cache" : "parsed");
            EXPECT_EQ(DecodedAudioMd5(path), audio);
        }
    }
}

TEST_F(SaveTags, AfterASaveTheModelKnowsTheFilesNewSize)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    const QString audio = DecodedAudioMd5(path);
    TTagList m(path, false, 0, 0);
    const qint64 before = m.FileSize;
    // 40000 characters need more room than the tag has, so the tag grows and the file size must
    // change.
    QString comment(40000, QChar('c'));   // more than the tag's padding holds
    ASSERT_TRUE(m.SetTagValue("TIT3", comment));
    receiver.code = -1;
    ASSERT_TRUE(m.SaveTags());
    ASSERT_EQ(waitDone(), 1);
    const qint64 after = QFileInfo(path).size();
    ASSERT_NE(after, before);
    // Both the FileSize field and the File_Size value show the size on disk after the write.
    EXPECT_EQ(m.FileSize, after);
    EXPECT_EQ(m.Values("File_Size"), QString::number(after));
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}

TEST_F(SaveTags, AnMp3WithoutAnID3v2TagGetsOneForItsPicture)
{
    QTemporaryDir dir;
    // plain.mp3 carries no ID3v2 tag, so the picture needs a new one.
    const QString path = CopyFixture("plain.mp3", dir.path());
    const QString audio = DecodedAudioMd5(path);
    TTagList m(path, false, 0, 0);
    receiver.code = -1;
    ASSERT_TRUE(m.ChangePicture(FixturePath("cover.jpg"), 3, "Cover (front)", -1));
    EXPECT_EQ(waitDone(), 2);
    // mutagen prints the tag's minor version, the MIME type, the picture type, the description and
    // the data length; version 3 means an ID3v2.3 tag was created.
    const ProcessResult r = RunPython("import mutagen.id3,sys\n"
                                      "t=mutagen.id3.ID3(sys.argv[1]); p=t.getall('APIC')[0]\n"
                                      "print(t.version[1], p.mime, int(p.type), p.desc, len(p.data))\n",
                                      {path});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(),
              QString("3 image/jpeg 3 Cover (front) %1").arg(QFileInfo(FixturePath("cover.jpg")).size()));
    EXPECT_EQ(DecodedAudioMd5(path), audio);

    // Deleting every picture of a file without a tag writes no empty tag.
    QTemporaryDir other;
    const QString untouched = CopyFixture("plain.mp3", other.path());
    const QByteArray bytes = ReadAll(untouched);
    TTagList bare(untouched, false, 0, 0);
    receiver.code = -1;
    // The request still completes with 2, yet the file's bytes must not change.
    ASSERT_TRUE(bare.SetPictures(nullptr));
    EXPECT_EQ(waitDone(), 2);
    EXPECT_EQ(ReadAll(untouched), bytes);
}

TEST_F(SaveTags, APictureThatCannotBeWrittenIsReportedAsAFailure)
{
    for (const char* file : {"id3v23.mp3", "tagged.flac", "tagged.m4a"}) {
        QTemporaryDir dir;
        const QString path = CopyFixture(file, dir.path());
        TTagList m(path, false, 0, 0);
        // The file is deleted after the model has read it, so the write has nothing to open.
        QFile::remove(path);   // gone from the disk under the model
        receiver.code = -1;
        // The request fails at once: it returns false, no completion arrives, the file is not
        // created again, and BeingWritten is not left set.
        EXPECT_FALSE(m.ChangePicture(FixturePath("cover.jpg"), 3, "Cover (front)", -1)) << file;
        EXPECT_EQ(waitDone(), 0) << file;
        EXPECT_FALSE(QFile::exists(path)) << file;
        EXPECT_FALSE(m.IsBeingWritten()) << file;
    }
}

TEST_F(SaveTags, PictureRequestsWhileAWriteRunsAreRefusedWithoutAMessage)
{
    // A file that takes pictures, so that only the running write refuses them.
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    const QByteArray bytes = ReadAll(path);
    TTagList m(path, false, 0, 0);
    QList<TPictureListItem> items;
    m.GetPictures(items);
    ASSERT_EQ(items.size(), 1);
    // BeingWritten set on the model makes it look busy to the three picture requests below.
    m.SetEditFlag(BeingWritten);
    receiver.code = -1;
    EXPECT_FALSE(m.SetPictures(&items));
    EXPECT_FALSE(m.SetPictures(nullptr));
    EXPECT_FALSE(m.ChangePicture(FixturePath("cover.jpg"), 4, "Cover (back)", -1));
    // Events are let through for 200 ms; any message the requests had posted would have changed
    // receiver.code.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(receiver.code, -1);   // the running write's message is the only one
    EXPECT_EQ(ReadAll(path), bytes);

    // Once that write has ended, the same request is carried out.
    m.ClearEditFlag(BeingWritten);
    receiver.code = -1;
    ASSERT_TRUE(m.ChangePicture(FixturePath("cover.jpg"), 4, "Cover (back)", -1));
    EXPECT_EQ(waitDone(), 2);
    QList<TPictureListItem> after;
    m.GetPictures(after);
    EXPECT_EQ(after.size(), 2);
}

TEST_F(SaveTags, EmptyingTheMovementRemovesIndexAndCount)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("tagged.m4a", dir.path());
    QDir(dir.path()).mkpath("x");
    // The second copy, in folder x, will hold only a movement count with no index.
    const QString lonely = CopyFixture("tagged.m4a", dir.filePath("x"));
    const auto addMovement = [](const QString& file, const char* atoms) {
        return RunPython(QStringLiteral("import mutagen.mp4,sys; f=mutagen.mp4.MP4(sys.argv[1]); %1; f.save()")
                             .arg(QString::fromLatin1(atoms)),
                         {file})
            .exitCode;
    };
    // The first copy gets movement index 3 and count 12, which the model shows as MVIN 3/12.
    ASSERT_EQ(addMovement(path, "f['\\xa9mvi']=[3]; f['\\xa9mvc']=[12]"), 0);
    ASSERT_EQ(addMovement(lonely, "f['\\xa9mvc']=[12]"), 0);
    const auto atoms = [](const QString& file) {
        return QString::fromUtf8(RunPython("import mutagen.mp4,sys; f=mutagen.mp4.MP4(sys.argv[1]); "
                                           "print(sorted(k for k in f if k in ('\\xa9mvi','\\xa9mvc')))",
                                           {file})
                                     .out)
            .trimmed();
    };
    const QString audio = DecodedAudioMd5(path);
    TTagList m(path, false, 0, 0);
    ASSERT_EQ(m.Values("MVIN"), "3/12");
    QString empty;
    // An empty MVIN value removes both atoms from the file and the MVIN name from the model.
    ASSERT_TRUE(m.SetTagValue("MVIN", empty));
    receiver.code = -1;
    ASSERT_TRUE(m.SaveTags());
    ASSERT_EQ(waitDone(), 1);
    // The atoms script prints a sorted list of the movement atoms present, so [] means that
    // neither is left.
    EXPECT_EQ(atoms(path), "[]");
    EXPECT_EQ(m.IndexOfName("MVIN"), -1);
    EXPECT_EQ(DecodedAudioMd5(path), audio);

    // A count without an index shows no value; saving another edit keeps it.
    TTagList n(lonely, false, 0, 0);
    EXPECT_EQ(n.IndexOfName("MVIN"), -1);
    QString album = "Other";
    ASSERT_TRUE(n.SetTagValue("TALB", album));
    receiver.code = -1;
    ASSERT_TRUE(n.SaveTags());
    ASSERT_EQ(waitDone(), 1);
    EXPECT_EQ(atoms(lonely), QString::fromUtf8("['©mvc']"));
}

TEST_F(SaveTags, AnExternalSheetTheCodePageCannotHoldFailsTheSaveBeforeAnythingIsWritten)
{
    // The code page is switched to CP1252 for this test and restored at the end.
    const TAnsiCodePage codePage = AnsiCodePage();
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    QTemporaryDir dir;
    const QString path = CopyFixture("tagged.flac", dir.path());   // its sheet is embedded
    const QByteArray bytes = ReadAll(path);
    const QString audio = DecodedAudioMd5(path);
    SetOptions([](TOptions& o) { o.CueSheet = 5; });                // external, in the code page
    TTagList m(path, false, 0, 0);
    QString album = QString::fromUtf8("日本のアルバム");
    ASSERT_TRUE(m.SetTagValue("TALB", album));
    receiver.code = -1;
    // The result of SaveTags is not checked; the missing completion and the unchanged bytes show
    // that nothing was written, not even the audio file.
    m.SaveTags();
    EXPECT_EQ(waitDone(), 0);
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_FALSE(QFile::exists(dir.filePath("tagged.cue")));
    // An album that CP1252 can hold lets the same model save, and the sheet then carries it as a
    // single-byte code page string.
    album = QString::fromUtf8("Café");
    ASSERT_TRUE(m.SetTagValue("TALB", album));
    receiver.code = -1;
    m.SaveTags();
    EXPECT_EQ(waitDone(), 1);
    EXPECT_TRUE(ReadAll(dir.filePath("tagged.cue")).contains("Caf\xE9"));
    EXPECT_EQ(DecodedAudioMd5(path), audio);
    SetAnsiCodePage(codePage);
}

TEST_F(SaveTags, TheId3v1CopyKeepsTheValuesOfAListApart)
{
    QTemporaryDir dir;
    // This fixture carries an ID3v2.4 tag and an ID3v1 tag at the end of the file.
    const QString path = CopyFixture("id3v24_v1.mp3", dir.path());
    const QString audio = DecodedAudioMd5(path);
    TTagList m(path, false, 0, 0);
    // CR LF separates the values of a list; both the artist and the genre here hold two values.
    QString artist = "Alpha\r\nBeta", genre = "Rock\r\nPop";
    ASSERT_TRUE(m.SetTagValue("TPE1", artist));
    ASSERT_TRUE(m.SetTagValue("TCON", genre));
    receiver.code = -1;
    ASSERT_TRUE(m.SaveTags());
    ASSERT_EQ(waitDone(), 1);
    // The ID3v1 tag is the file's last 128 bytes: "TAG", a 30-byte title, then the 30-byte artist
    // from offset 33, with the genre number in the final byte.
    const QByteArray v1 = ReadAll(path).right(128);
    ASSERT_TRUE(v1.startsWith("TAG"));
    // The two artists are joined with "/" and the field's zero padding is cut off.
    EXPECT_EQ(v1.mid(33, 30).split('\0').first(), QByteArray("Alpha/Beta"));
    EXPECT_EQ(quint8(v1.at(127)), 17);   // Rock, the first genre
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}

// Several taggers write the date frames of one ID3v2 version into a tag of
// the other: a save of another value keeps the date and the original year, as
// the frames the tag's version holds.
TEST_F(SaveTags, DateFramesOfTheOtherId3VersionSurviveASave)
{
    // Builds an ID3v2 text frame: the four-letter ID, a size whose only nonzero byte is the last
    // (text length plus one for the encoding byte), two zero flag bytes and encoding byte 0 before
    // the text; the text must stay under 127 bytes for that size to hold in either version.
    const auto frame = [](const char* id, const QByteArray& text) {
        return QByteArray(id) + QByteArray("\0\0\0", 3) + char(text.size() + 1) + QByteArray("\0\0\0", 3) + text;
    };
    // In the v2.4 case the v2.3 frames TYER, TDAT (day, then month) and TIME must merge into TDRC
    // 2001-03-15 14:30:00, and TORY into TDOR; in the v2.3 case TDOR 1998-05-06 must come back as
    // the year 1998.
    const struct {
        char major;
        QByteArray frames;
        const char* date;       // TDRC as mutagen reads it
        const char* original;   // TDOR as mutagen reads it (TORY in ID3v2.3)
    } cases[] = {
        {4, frame("TYER", "2001") + frame("TDAT", "1503") + frame("TIME", "1430") + frame("TORY", "1999"),
         "2001-03-15 14:30:00", "1999"},
        {3, frame("TYER", "2002") + frame("TDOR", "1998-05-06"), "2002", "1998"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.major));
        const QByteArray frames = frame("TIT2", "Title") + c.frames;
        QTemporaryDir dir;
        const QString path = dir.filePath("dated.mp3");
        // The header is "ID3", the major version, a zero revision, zero flags and a size with only
        // its last byte set; in the first case the frames come to 16+15+15+15+15 = 76 bytes, under
        // the 128 that one syncsafe byte can hold.
        WriteAll(path, QByteArray("ID3") + c.major + QByteArray(5, '\0') + char(frames.size()) + frames +
                           ReadAll(FixturePath("plain.mp3")));
        const QString audio = DecodedAudioMd5(path);
        TTagList m(path, false, 0, 0);
        QString album = "New album";
        ASSERT_TRUE(m.SetTagValue("TALB", album));
        receiver.code = -1;
        ASSERT_TRUE(m.SaveTags());
        ASSERT_EQ(waitDone(), 1);
        EXPECT_EQ(mutagenValue(path, "TALB"), album);
        EXPECT_EQ(mutagenValue(path, "TDRC"), c.date);
        EXPECT_EQ(mutagenValue(path, "TDOR"), c.original);
        EXPECT_EQ(DecodedAudioMd5(path), audio);
    }
}

// Taggers differ in the case of MP4 freeform names: two items whose names
// differ only in case stay two items through a save, each with its value.
TEST_F(SaveTags, Mp4FreeformItemsWhoseNamesDifferInCaseStayApart)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("tagged.m4a", dir.path());
    // Given a second argument, the script adds two freeform items whose names differ only in case;
    // it always prints the replay-gain items after the 22-character freeform prefix, sorted so the
    // upper-case name comes first.
    const char* const items = "import sys\nfrom mutagen.mp4 import MP4\nm=MP4(sys.argv[1])\n"
                              "if len(sys.argv) > 2:\n"
                              "  m['----:com.apple.iTunes:replaygain_track_gain']=[b'-5.00 dB']\n"
                              "  m['----:com.apple.iTunes:REPLAYGAIN_TRACK_GAIN']=[b'-6.00 dB']\n"
                              "  m.save()\n"
                              "print('|'.join(k[22:]+'='+b'/'.join(v).decode() for k,v in sorted(m.tags.items()) if k.lower().startswith('----:com.apple.itunes:replay')))\n";
    ASSERT_EQ(RunPython(items, {path, "add"}).exitCode, 0);
    const QByteArray both = "REPLAYGAIN_TRACK_GAIN=-6.00 dB|replaygain_track_gain=-5.00 dB";
    // Both items exist before the model reads the file.
    ASSERT_EQ(RunPython(items, {path}).out.trimmed(), both);
    const QString audio = DecodedAudioMd5(path);
    TTagList m(path, false, 0, 0);
    QString title = "New title";
    ASSERT_TRUE(m.SetTagValue("TIT2", title));
    receiver.code = -1;
    ASSERT_TRUE(m.SaveTags());
    ASSERT_EQ(waitDone(), 1);
    // The title is read back through mutagen's own key for the title atom.
    EXPECT_EQ(mutagenValue(path, QString::fromUtf8("\xc2\xa9" "nam")), title);
    // The save of another value writes both case variants back, each with its own value.
    EXPECT_EQ(RunPython(items, {path}).out.trimmed(), both);
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}
