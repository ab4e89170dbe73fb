/*
 * Saves FLAC files through WriteFlacFile and the threaded Save, then checks the result with
 * outside tools. flac -t and a decoded-audio MD5 check the audio; metaflac and mutagen check tags,
 * pictures and block layout. Each test makes a Saved copy of tagged.flac or of hand-edited bytes,
 * loads it with flacReadForSave, changes comments, pictures or the cue sheet, writes, and reloads
 * when it needs the file's new state. The threading test sets a process-wide message target and
 * writer limit, and restores both at its end.
 */
#include "flactestutil.h"
#include "platform/messages.h"
#include "support/testsupport.h"
#include "tag/flac/flacpicture.h"
#include "tag/flac/flacwriter.h"
#include "tag/flac/tagflac.h"
#include "tag/flac/vorbiscomment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A copy of the fixture with its decoded-audio checksum, read for saving.
struct Saved {
    // Lives as long as the Saved object, so the copy and anything written beside it are removed
    // together.
    QTemporaryDir dir;
    QString path;
    QString md5;
    std::unique_ptr<TVkTagFLAC> tag;

    explicit Saved(const QByteArray& bytes = {})
    {
        path = dir.filePath("song.flac");
        // No bytes means the plain fixture; otherwise the given bytes become the file.
        if (bytes.isEmpty()) QFile::copy(FixturePath("tagged.flac"), path);
        else WriteAll(path, bytes);
        // Gives the owner write permission on the copy so the save can write to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Taken before any change, so ExpectAudioIntact compares against the audio as first
        // copied.
        md5 = DecodedAudioMd5(path);
        Reload();
    }
    // Makes a fresh tag object from the file as it now stands; a test needs this after a save to
    // act on the saved state.
    void Reload()
    {
        tag = std::make_unique<TVkTagFLAC>();
        tag->SetFileName(path);
        // ASSERT_TRUE in a void member returns only from Reload, so a failed load is reported but
        // the test goes on.
        ASSERT_TRUE(tag->LoadFromFile(flacReadForSave));
    }
    // The file decodes without error and its audio is what it was.
    void ExpectAudioIntact()
    {
        // flac -t decodes the whole file and gives a nonzero exit code on any error; -s keeps it
        // quiet.
        const ProcessResult t = RunProcess("flac", {"-t", "-s", path});
        EXPECT_EQ(t.exitCode, 0) << t.err.toStdString();
        EXPECT_EQ(DecodedAudioMd5(path), md5);
    }
    QString Metaflac(const QStringList& args)
    {
        // The file path goes after the options, and only standard output is returned.
        return QString::fromUtf8(RunProcess("metaflac", args + QStringList{path}).out);
    }
};

QString Mutagen(const QString& script, const QString& path)
{
    // The prefix opens the file named by argv[1] as f. The script prints its answer, and trimming
    // drops the final newline.
    const ProcessResult r = RunPython("from mutagen.flac import FLAC\nimport sys\nf = FLAC(sys.argv[1])\n" + script, {path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

// Catches the WM_TAGWRITER_DONE events posted by writer threads and records their two parameters;
// other events go to QObject.
class Recorder : public QObject {
public:
    QList<QPair<void*, qintptr>> done;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::Type(WM_TAGWRITER_DONE)) return QObject::event(e);
        auto* m = static_cast<TPostedMessage*>(e);
        // WParam carries the owner pointer given to Save, and LParam the result.
        done.append({m->WParam, m->LParam});
        return true;
    }
};

} // namespace

TEST(FlacWriter, ChangedCommentsFitInPlace)
{
    Saved s;
    const qint64 size = QFileInfo(s.path).size();
    const qint64 offset = s.tag->AudioOffset;
    // An en dash and Japanese letters check that the comment is stored as UTF-8.
    s.tag->VorbisComment->SetValue("TITLE", QString::fromUtf8("Neuer Titel – 新しい"), 0, 0);
    // An empty value removes GENRE, as checked below.
    s.tag->VorbisComment->SetValue("GENRE", "", 0, 0);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    // The changes fit in the existing padding, so file size and audio offset stay the same.
    EXPECT_EQ(QFileInfo(s.path).size(), size);
    EXPECT_EQ(s.tag->AudioOffset, offset);
    // A successful write clears Modified.
    EXPECT_FALSE(s.tag->Modified);
    s.ExpectAudioIntact();
    const QString tags = s.Metaflac({"--export-tags-to=-"});
    EXPECT_TRUE(tags.contains(QString::fromUtf8("TITLE=Neuer Titel – 新しい"))) << tags.toStdString();
    EXPECT_FALSE(tags.contains("GENRE="));
    EXPECT_EQ(Mutagen("print(f['title'][0])", s.path), QString::fromUtf8("Neuer Titel – 新しい"));
    // The seek table stays; the padding ends the metadata.
    const QString list = s.Metaflac({"--list"});
    EXPECT_TRUE(list.contains("SEEKTABLE"));
    EXPECT_TRUE(list.lastIndexOf("type: 1 (PADDING)") > list.lastIndexOf("type: 6 (PICTURE)"));
}

TEST(FlacWriter, GrowthPastThePaddingRewritesTheWholeFile)
{
    Saved s;
    // 20000 characters are more than the fixture's padding can take, so the whole file must be
    // rewritten.
    const QString big(20000, QChar('x'));
    s.tag->VorbisComment->SetValue("LYRICS", big, 0, 0);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    const qint64 size = QFileInfo(s.path).size();
    // The rewritten file is rounded up to a multiple of 4096. The expected padding is at least
    // 12289 (3 × 4096 + 1) and at most 16384 bytes.
    EXPECT_EQ(size % 4096, 0);
    EXPECT_GE(s.tag->PaddingTotal, 12289);
    EXPECT_LE(s.tag->PaddingTotal, 16384);
    // The tag's FileSize is brought up to date by the write.
    EXPECT_EQ(s.tag->FileSize, size);
    s.ExpectAudioIntact();
    EXPECT_EQ(Mutagen("print(len(f['lyrics'][0]))", s.path), QString("20000"));
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"song.flac"}));
    // The next small change fits in place again.
    s.Reload();
    // One hundred more characters fit in the new padding, so the size stays the same.
    s.tag->VorbisComment->SetValue("LYRICS", QString(20100, QChar('x')), 0, 0);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    EXPECT_EQ(QFileInfo(s.path).size(), size);
    s.ExpectAudioIntact();
}

TEST(FlacWriter, TooMuchSpareRoomShrinksTheFile)
{
    Saved s;
    // Writes a large comment first, then clears it, which leaves far more spare room than the file
    // needs.
    s.tag->VorbisComment->SetValue("LYRICS", QString(40000, QChar('x')), 0, 0);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    s.Reload();
    s.tag->VorbisComment->SetValue("LYRICS", "", 0, 0);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    // A file under 40000 bytes shows the lyrics' room was given back instead of kept as padding.
    EXPECT_LT(QFileInfo(s.path).size(), 40000);
    s.ExpectAudioIntact();
}

TEST(FlacWriter, PictureAddedAndRemoved)
{
    Saved s;
    const QByteArray jpg = ReadAll(FixturePath("cover.jpg"));
    // The picture got here ends up as the file's second picture (pictures[1] below), after the
    // fixture's own.
    flacMETADATA_BLOCK_PICTURE* pic = s.tag->GetPicture(0);
    pic->SetGraphic(jpg);
    pic->PictureType = 4;
    pic->Description = QString::fromUtf8("Rückseite");
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    s.ExpectAudioIntact();
    EXPECT_EQ(Mutagen("p = f.pictures[1]\nprint(p.type, p.mime, p.desc, p.width, p.height, len(p.data))", s.path),
              QString::fromUtf8("4 image/jpeg Rückseite 16 16 %1").arg(jpg.size()));
    const ProcessResult exported = RunProcess(
        "metaflac", {"--block-type=PICTURE", "--list", s.path});
    EXPECT_TRUE(QString::fromUtf8(exported.out).contains("MIME type: image/jpeg"));

    s.Reload();
    EXPECT_EQ(s.tag->GetPictureInfo().count('\n'), 1);
    // Removes every picture; mutagen then counts none.
    s.tag->DeletePictures();
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    s.ExpectAudioIntact();
    EXPECT_EQ(Mutagen("print(len(f.pictures))", s.path), QString("0"));
}

TEST(FlacWriter, EmbeddedCueSheetIsWrittenAndTheCueFileGoesAfterwards)
{
    Saved s;
    const QString cue = s.dir.filePath("song.cue");
    // The fixture embeds a sheet; drop it and use an external one instead.
    s.tag->VorbisComment->SetCueSheetExternal(true);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    // Written after the save and before Reload, so the reload finds song.cue beside the file.
    WriteAll(cue, "FILE \"song.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
                  "    INDEX 01 00:00:50\r\n");
    s.Reload();
    ASSERT_TRUE(s.tag->VorbisComment->CueList);
    TVkCueList& sheet = *s.tag->VorbisComment->CueList;
    // Two CRLF-separated values make per-track titles.
    sheet.SetValue("TITLE", "One\r\nTwo\r\n");
    sheet.SetCommandValue("FILE", "song.flac", true);
    // Back into the file: the save embeds the sheet and then removes song.cue.
    s.tag->VorbisComment->SetCueSheetExternal(false);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    EXPECT_FALSE(QFile::exists(cue));
    s.ExpectAudioIntact();
    const QString sheetText = Mutagen("print(f['cuesheet'][0])", s.path);
    EXPECT_TRUE(sheetText.contains("FILE \"song.flac\" WAVE")) << sheetText.toStdString();
    EXPECT_TRUE(sheetText.contains("TITLE \"Two\"")) << sheetText.toStdString();
    s.Reload();
    EXPECT_EQ(s.tag->VorbisComment->CueList->GetValue("TITLE"), "One\r\nTwo\r\n");
    // The track count comes from the embedded sheet's two tracks.
    EXPECT_EQ(s.tag->GetTrackCount(), 2);
}

TEST(FlacWriter, ExternalCueFileIsWrittenOnlyAfterTheSave)
{
    Saved s;
    const QString cue = s.dir.filePath("song.cue");
    s.tag->VorbisComment->SetCueSheetExternal(true);
    s.tag->VorbisComment->CueList->SetValue("TITLE", "Album");
    // Only asks for the write; the next line shows the cue file does not appear until the save.
    s.tag->VorbisComment->RequestCueFileWrite();
    EXPECT_FALSE(QFile::exists(cue));
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    ASSERT_TRUE(QFile::exists(cue));
    EXPECT_TRUE(ReadAll(cue).contains("TITLE \"Album\""));
    // With the sheet external, the file holds no CUESHEET comment.
    EXPECT_TRUE(Mutagen("print('cuesheet' in f)", s.path) == "False");
}

TEST(FlacWriter, ACueFileThatCannotBeWrittenFailsTheSave)
{
    Saved s;
    // A folder with the sheet's name makes writing the cue file fail.
    QDir(s.dir.path()).mkdir("song.cue");   // a folder where the sheet should go
    s.tag->VorbisComment->SetCueSheetExternal(true);
    s.tag->VorbisComment->CueList->SetValue("TITLE", "Album");
    s.tag->VorbisComment->RequestCueFileWrite();
    // The failed cue file fails the whole save, and the audio is still intact.
    EXPECT_FALSE(WriteFlacFile(*s.tag));
    s.ExpectAudioIntact();
}

TEST(FlacWriter, MetaflacTagsAndPicturesReadHere)
{
    Saved s;
    const QString png = FixturePath("cover.png");
    // Three metaflac runs: remove all pictures; replace the tags with two ARTIST values and a
    // UTF-8 title; import the PNG as type 3 with the description Front.
    for (const QStringList& args : {QStringList{"--remove", "--block-type=PICTURE"},
                                    QStringList{"--remove-all-tags", "--set-tag=ARTIST=Erste", "--set-tag=ARTIST=Zweite",
                                                QString::fromUtf8("--set-tag=TITLE=日本語")},
                                    QStringList{"--import-picture-from=3|image/png|Front|16x16x24|" + png}})
        ASSERT_EQ(RunProcess("metaflac", args + QStringList{s.path}).exitCode, 0) << args.join(' ').toStdString();
    s.Reload();
    flacMETADATA_BLOCK_VORBIS_COMMENT& vc = *s.tag->VorbisComment;
    EXPECT_EQ(vc.GetValue("TITLE", 0), QString::fromUtf8("日本語"));
    // The two ARTIST comments become one value joined by "; ".
    vc.JoinMultiValues("; ");
    EXPECT_EQ(vc.GetValue("ARTIST", 0), QString("Erste; Zweite"));
    // After the removal the imported PNG is the only picture in the file.
    flacMETADATA_BLOCK_PICTURE* pic = s.tag->GetPicture(1);
    EXPECT_EQ(pic->Description, QString("Front"));
    EXPECT_EQ(pic->PictureType, 3u);
    EXPECT_EQ(pic->PictureData(), ReadAll(png));
}

TEST(FlacWriter, UnmodelledBlocksAreKeptByteForByte)
{
    // An APPLICATION block and a block of reserved type 9 placed before the padding.
    QByteArray bytes = ReadAll(FixturePath("tagged.flac"));
    // Starts after the 4-byte "fLaC" marker and follows the block lengths. The loop stops at the
    // block that carries the last-block flag, so pos is that block's start and the insert goes
    // just before it.
    int pos = 4;
    for (;;) {
        const int len = (quint8(bytes[pos + 1]) << 16) | (quint8(bytes[pos + 2]) << 8) | quint8(bytes[pos + 3]);
        if (quint8(bytes[pos]) & 0x80) break;
        pos += 4 + len;
    }
    // An APPLICATION block (type 2) with the 4-byte ID "TEST".
    const QByteArray app = FlacBlock(2, "TEST" + QByteArray("application data"));
    const QByteArray unknown = FlacBlock(9, QByteArray("\x01\x02\x03\x00\xff", 5));
    bytes.insert(pos, app + unknown);
    Saved s(bytes);
    // A change this large forces a full rewrite, so both blocks must be copied across.
    s.tag->VorbisComment->SetValue("LYRICS", QString(20000, QChar('y')), 0, 0);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    const QByteArray after = ReadAll(s.path);
    EXPECT_TRUE(after.contains(app));
    EXPECT_TRUE(after.contains(unknown));
    s.ExpectAudioIntact();
}

// The fixture with its metadata blocks (type, payload) changed by `change`.
QByteArray FixtureWithBlocks(const std::function<void(QList<QPair<int, QByteArray>>&)>& change)
{
    // Splits the fixture into (type, payload) pairs, dropping the last-block flag from the type.
    // After the loop, pos points at the audio.
    const QByteArray bytes = ReadAll(FixturePath("tagged.flac"));
    QList<QPair<int, QByteArray>> blocks;
    int pos = 4;
    for (bool last = false; !last;) {
        const int len = (quint8(bytes[pos + 1]) << 16) | (quint8(bytes[pos + 2]) << 8) | quint8(bytes[pos + 3]);
        last = quint8(bytes[pos]) & 0x80;
        blocks.append({quint8(bytes[pos]) & 0x7F, bytes.mid(pos + 4, len)});
        pos += 4 + len;
    }
    change(blocks);
    QByteArray out = "fLaC";
    // The last-block flag is set again on whatever block ends the list, so change may add, remove
    // or reorder blocks.
    for (int i = 0; i < blocks.size(); ++i) out += FlacBlock(blocks[i].first, blocks[i].second, i == blocks.size() - 1);
    return out + bytes.mid(pos);
}

QByteArray FixtureWithBlockAfterComments(const QByteArray& block)
{
    return FixtureWithBlocks([&](QList<QPair<int, QByteArray>>& blocks) {
        for (int i = 0; i < blocks.size(); ++i)
            if (blocks[i].first == 4) {
                // block is a whole block with its header: its first byte gives the type and mid(4)
                // strips the 4-byte header.
                blocks.insert(i + 1, {quint8(block[0]) & 0x7F, block.mid(4)});
                return;
            }
    });
}

TEST(FlacWriter, ASecondCommentBlockJoinsTheFirstAndTheSaveWritesOne)
{
    // Other readers take the first block (metaflac, mutagen) or add up both
    // (ffprobe): the file's values are the first block's plus what only the
    // second holds, and after a save every reader sees the same single block.
    Saved s(FixtureWithBlockAfterComments(FlacBlock(
        4, VorbisPayload("other", {"TITLE=Second", "album=Fixture Album", "ALBUM=Only here", "ARTIST=Fixture Artist"}))));
    // The vendor string comes from the first block, not "other".
    EXPECT_EQ(s.tag->VorbisComment->VendorString, QString("reference libFLAC 1.4.2 20221022"));
    // Right after loading, before any change, the tag is already marked modified.
    EXPECT_TRUE(s.tag->Modified);
    s.tag->VorbisComment->JoinMultiValues("; ");
    EXPECT_EQ(s.tag->VorbisComment->GetValue("TITLE", 0), QString("Fixture Title; Second"));
    EXPECT_EQ(s.tag->VorbisComment->GetValue("ALBUM", 0), QString("Fixture Album; Only here"));
    EXPECT_EQ(s.tag->VorbisComment->GetValue("ARTIST", 0), QString("Fixture Artist"));
    s.tag->VorbisComment->SetValue("GENRE", "Jazz", 0, 0);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    s.ExpectAudioIntact();
    EXPECT_EQ(s.Metaflac({"--list", "--block-type=VORBIS_COMMENT"}).count("type: 4"), 1);
    EXPECT_EQ(Mutagen("print('|'.join(f['title'] + f['album'] + f['genre']))", s.path),
              QString("Fixture Title; Second|Fixture Album; Only here|Jazz"));

    // A block repeated whole adds nothing, and a save leaves one.
    const QByteArray first = [] {
        TVkTagFLAC t;
        QTemporaryDir d;
        QFile::copy(FixturePath("tagged.flac"), d.filePath("a.flac"));
        t.SetFileName(d.filePath("a.flac"));
        t.LoadFromFile(flacReadTags);
        return FlacBlock(4, t.VorbisComment->Payload.Bytes());
    }();
    Saved twice(FixtureWithBlockAfterComments(first));
    // The repeated block adds no comments, so the count stays 8.
    EXPECT_EQ(twice.tag->VorbisComment->Comments.Count(), 8);
    ASSERT_TRUE(WriteFlacFile(*twice.tag));
    twice.ExpectAudioIntact();
    EXPECT_EQ(twice.Metaflac({"--list", "--block-type=VORBIS_COMMENT"}).count("type: 4"), 1);
}

TEST(FlacWriter, ASecondBlocksOtherCueSheetIsKeptBehindTheFilesSheet)
{
    // The first block's sheet is the file's sheet; a different one in a second
    // block is kept as a comment of its own through a save (ffprobe shows it),
    // until the sheet is moved out of the file.
    const QByteArray other = "FILE \"other.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Other\"\r\n    INDEX 01 00:00:00";
    Saved s(FixtureWithBlockAfterComments(FlacBlock(4, VorbisPayload("other", {"CUESHEET=" + other, "GENRE=Pop"}))));
    flacMETADATA_BLOCK_VORBIS_COMMENT& vc = *s.tag->VorbisComment;
    ASSERT_TRUE(vc.CueList);
    const QString sheet = vc.CueList->Text();
    // The file's sheet comes from the first block and names tagged.flac.
    EXPECT_TRUE(sheet.contains("tagged.flac"));
    vc.JoinMultiValues("; ");
    vc.SetValue("DATE", "2005", 0, 0);
    // Join, set and split, as the program's save does.
    vc.SplitMultiValues("; ", nullptr);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    s.ExpectAudioIntact();
    const auto sheets = [&] {
        return Mutagen("print('|'.join(x.replace('\\r\\n', '/') for x in f['cuesheet']))", s.path);
    };
    const QString slashed = QString::fromUtf8(other).replace("\r\n", "/");
    // The file's sheet is written without its last line break.
    EXPECT_EQ(sheets().toStdString(), (sheet.trimmed().replace("\r\n", "/") + "|" + slashed).toStdString());
    s.Reload();
    ASSERT_TRUE(s.tag->VorbisComment->CueList);
    // Reloading gives the same sheet text as before the save.
    EXPECT_EQ(s.tag->VorbisComment->CueList->Text(), sheet);

    // Moved out of the file, no sheet stays behind to take the first's place.
    s.tag->VorbisComment->SetCueSheetExternal(true);
    s.tag->VorbisComment->RequestCueFileWrite();
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    // After the move, neither sheet is left in the file.
    EXPECT_EQ(Mutagen("print(len(f.get('cuesheet', [])))", s.path), "0");
    s.ExpectAudioIntact();
}

TEST(FlacWriter, CommentsThatAreNoUtf8KeepTheirBytesUntilChanged)
{
    // Bytes that are no UTF-8 (a Latin-1 letter, a stray byte, a cut-short
    // sequence) read with replacement characters. A save, which joins, sets and
    // splits the values as the program's save does, writes the comments left
    // alone as they were; a changed one is written as the new text.
    const QList<QByteArray> comments{"TITLE=Caf\xE9", "ARTIST=Good", "COMMENT=bad \xFF end", "ALBUM=\xC3"};
    Saved s(FixtureWithBlocks([&](QList<QPair<int, QByteArray>>& blocks) {
        for (auto& b : blocks)
            if (b.first == 4) b.second = VorbisPayload("vendor", comments);
    }));
    flacMETADATA_BLOCK_VORBIS_COMMENT& vc = *s.tag->VorbisComment;
    // The bad byte reads as U+FFFD.
    EXPECT_EQ(vc.GetValue("TITLE", 0), QString("Caf\uFFFD"));
    vc.JoinMultiValues("; ");
    vc.SetValue("COMMENT", "changed", 0, 0);
    // Setting the same text again still keeps the original bytes, as the output's "TITLE=Caf\xE9"
    // shows.
    vc.SetValue("TITLE", vc.GetValue("TITLE", 0), 0, 0);   // the same text set again
    vc.SetValue("GENRE", "Jazz", 0, 0);
    vc.SplitMultiValues("; ", nullptr);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    s.ExpectAudioIntact();
    // --no-utf8-convert makes metaflac print the stored bytes unchanged.
    const ProcessResult r = RunProcess("metaflac", {"--export-tags-to=-", "--no-utf8-convert", s.path});
    QList<QByteArray> lines = r.out.trimmed().split('\n');
    // Sorted, so the check does not depend on comment order.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QList<QByteArray>{"ALBUM=\xC3", "ARTIST=Good", "COMMENT=changed", "GENRE=Jazz", "TITLE=Caf\xE9"}));
}

TEST(FlacWriter, FileChangedSinceReadIsLeftAlone)
{
    Saved s;
    s.tag->VorbisComment->SetValue("TITLE", "x", 0, 0);
    // The file grows after the read, so WriteFlacFile refuses and leaves the new bytes alone.
    QByteArray changed = ReadAll(s.path) + "more";
    WriteAll(s.path, changed);
    EXPECT_FALSE(WriteFlacFile(*s.tag));
    EXPECT_EQ(ReadAll(s.path), changed);
    // A tag with no file name also fails.
    TVkTagFLAC noName;
    EXPECT_FALSE(WriteFlacFile(noName));
}

TEST(FlacWriter, PicturesOnlyReadCannotBeSaved)
{
    Saved s;
    const QByteArray before = ReadAll(s.path);
    TVkTagFLAC tag;
    tag.SetFileName(s.path);
    // A tag loaded with pictures only is refused for saving, and the file is left as it was.
    ASSERT_TRUE(tag.LoadFromFile(flacReadPictures));
    EXPECT_FALSE(WriteFlacFile(tag));
    EXPECT_EQ(ReadAll(s.path), before);
}

TEST(FlacWriter, ThreadPostsResultAndLimitOneAdmitsEveryWriterInTurn)
{
    Recorder rec;
    // Done messages from writer threads go to rec.
    SetMainWindowTarget(&rec);
    SetFlacWriterLimit(1);
    EXPECT_EQ(SetFlacWriterLimit(0), 0);
    EXPECT_EQ(SetFlacWriterLimit(10), 10);
    // The calls with 0 and 10 return those numbers, yet the limit read back is still 1.
    EXPECT_EQ(GetFlacWriterLimit(), 1);
    std::vector<std::unique_ptr<Saved>> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(std::make_unique<Saved>());
        // Each file gets a different length, all needing a full rewrite.
        files.back()->tag->VorbisComment->SetValue("LYRICS", QString(20000 + i, QChar('z')), 0, 0);
    }
    Saved failing;
    // Removing the file makes its save fail.
    QFile::remove(failing.path);
    // The owner pointer comes back as WParam, and 2 comes back as the result of a successful save.
    for (auto& f : files) f->tag->Save(f.get(), 2);
    failing.tag->Save(&failing, 1);
    // Waits up to 30 seconds for every writer thread to finish.
    FlacWaitForWriters(30000);
    EXPECT_EQ(GetFlacWriterCount(), 0);
    // Delivers the posted done events to rec now.
    QCoreApplication::sendPostedEvents(&rec);
    ASSERT_EQ(rec.done.size(), 6);
    // The removed file reports 0; the five others report 2.
    for (const auto& [owner, result] : rec.done) EXPECT_EQ(result, owner == &failing ? 0 : 2);
    for (auto& f : files) f->ExpectAudioIntact();
    EXPECT_FALSE(QFile::exists(failing.path));
    // Restores the writer limit to 3 and clears the message target.
    SetFlacWriterLimit(3);
    SetMainWindowTarget(nullptr);
    QCoreApplication::processEvents();   // lets the finished threads free themselves
}

TEST(FlacWriter, ASeekTableWithAPartPointLosesItSoOtherReadersStillReadTheFile)
{
    // Such a table is readable to libFLAC only as the last block; the save
    // puts the padding last, so the part point goes.
    const QByteArray points = Be(0, 4) + Be(0, 4) + Be(0, 4) + Be(0, 4) + Be(4096, 2);
    Saved s(FixtureWithBlocks([&](QList<QPair<int, QByteArray>>& blocks) {
        for (int i = blocks.size() - 1; i >= 0; --i)
            if (blocks[i].first == 1 || blocks[i].first == 3) blocks.removeAt(i);
        blocks.append({3, points + "part point"});
    }));
    // Before the save, metaflac can still read the file, since the table is last.
    ASSERT_EQ(RunProcess("metaflac", {"--list", s.path}).exitCode, 0);
    s.tag->VorbisComment->SetValue("TITLE", "x", 0, 0);
    ASSERT_TRUE(WriteFlacFile(*s.tag));
    s.ExpectAudioIntact();
    const ProcessResult list = RunProcess("metaflac", {"--list", "--block-type=SEEKTABLE", s.path});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("seek points: 1")) << list.out.toStdString();
    // The saved table holds just the whole point, without the extra bytes.
    EXPECT_TRUE(ReadAll(s.path).contains(FlacBlock(3, points)));
}
