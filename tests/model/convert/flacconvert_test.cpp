// FLAC files with cue sheets through the tag model and back, checked with
// metaflac.
#include "model/convert/flacconvert.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "platform/codepage.h"
#include "support/testsupport.h"
#include "tag/flac/flacwriter.h"
#include "tag/flac/tagflac.h"

#include <QTemporaryDir>

namespace {

class FlacConvert : public ModelTest {
protected:
    QTemporaryDir dir;

    // The fixture with its comments replaced by `comments` (NAME=value).
    QString Make(const QString& name, const QStringList& comments)
    {
        const QString path = CopyFixture("tagged.flac", dir.path());
        const QString target = dir.filePath(name);
        QFile::rename(path, target);
        QStringList args{"--remove-all-tags"};
        for (const QString& c : comments) args << "--set-tag=" + c;
        args << target;
        const ProcessResult r = RunProcess("metaflac", args);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return target;
    }

    static QStringList Comments(const QString& path)
    {
        const ProcessResult r = RunProcess("metaflac", {"--export-tags-to=-", path});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }

    // Reads the file into a model, lets `edit` change it and saves it as the
    // write dispatch does.
    static void Save(const QString& path, const std::function<void(TTagList&)>& edit)
    {
        TTagList model(path, false, 0, 0);
        edit(model);
        TVkTagFLAC flac;
        flac.SetFileName(path);
        ASSERT_TRUE(flac.LoadFromFile(1));
        ASSERT_TRUE(TagListToFlac(model, flac, 1));
        FlacWaitForWriters(20000);
        model.KeptFormatObject = nullptr;
    }
};

const QString threeTracks = QStringLiteral("FILE \"a.flac\" WAVE\r\n"
                                           "  TRACK 01 AUDIO\r\n    TITLE \"T1\"\r\n    INDEX 01 00:00:00\r\n"
                                           "  TRACK 02 AUDIO\r\n    TITLE \"T2\"\r\n    INDEX 01 00:00:30\r\n"
                                           "  TRACK 03 AUDIO\r\n    TITLE \"T3\"\r\n    INDEX 01 00:00:60\r\n");

} // namespace

// Every track's own comments are rewritten on a save, not only the first
// track's: a single artist replaces all three, and the titles and gains that
// live in the sheet leave the comments of every track.
TEST_F(FlacConvert, ASaveReachesTheCommentsOfEveryTrackOfAnEmbeddedSheet)
{
    const QString path = Make("three.flac", {"CUESHEET=" + threeTracks, "cue_track01_ARTIST=A1", "cue_track02_ARTIST=B1",
                                             "cue_track03_ARTIST=C1", "cue_track02_TITLE=Old two",
                                             "cue_track03_REPLAYGAIN_TRACK_GAIN=-1.00 dB", "ALBUM=Disc"});
    const QString audio = DecodedAudioMd5(path);
    {
        TTagList before(path, false, 0, 0);
        ASSERT_EQ(before.TrackCount, 3);
        ASSERT_EQ(before.Values("TPE1"), "A1\r\nB1\r\nC1");
    }
    Save(path, [](TTagList& m) {
        QString artist = "Solo";
        ASSERT_TRUE(m.SetTagValue("TPE1", artist));
    });
    QStringList comments = Comments(path);
    comments.removeIf([](const QString& c) { return c.startsWith("CUESHEET=", Qt::CaseInsensitive) || !c.contains('='); });
    comments.sort();
    EXPECT_EQ(comments, QStringList({"ALBUM=Disc", "ARTIST=Solo"}));
    TTagList after(path, false, 0, 0);
    EXPECT_EQ(after.Values("TPE1"), "Solo");
    EXPECT_EQ(after.Values("TIT2"), "T1\r\nT2\r\nT3");
    EXPECT_EQ(DecodedAudioMd5(path), audio);

    // Per-track lines go to every track and the disc value leaves.
    Save(path, [](TTagList& m) {
        QString artists = "X\r\nY\r\nZ";
        ASSERT_TRUE(m.SetTagValue("TPE1", artists));
    });
    comments = Comments(path);
    EXPECT_TRUE(comments.contains("cue_track03_ARTIST=Z"));
    EXPECT_FALSE(comments.contains("ARTIST=Solo"));
    EXPECT_EQ(TTagList(path, false, 0, 0).Values("TPE1"), "X\r\nY\r\nZ");
}

// A value with more lines than the sheet has tracks stays whole: it is no
// list of track values, and comments of tracks that do not exist would lose
// every line past the last track.
TEST_F(FlacConvert, AValueWithMoreLinesThanTracksIsKeptWhole)
{
    const QString path = Make("three.flac", {"CUESHEET=" + threeTracks, "ALBUM=Disc"});
    const QString audio = DecodedAudioMd5(path);
    const QString text = "one\r\ntwo\r\nthree\r\nfour\r\nfive";
    Save(path, [&](TTagList& m) {
        QString comment = text;
        ASSERT_TRUE(m.SetTagValue("COMM", comment));
    });
    for (const QString& c : Comments(path)) {
        EXPECT_FALSE(c.startsWith("cue_track0")) << c.toStdString();
        EXPECT_FALSE(c.contains("REM COMMENT")) << c.toStdString();
    }
    // With a sheet, line breaks inside one value read as the line-break mark.
    QString whole = text;
    whole.replace("\r\n", LineBreakMark);
    EXPECT_EQ(TTagList(path, false, 0, 0).Values("COMM"), whole);
    Save(path, [](TTagList& m) {
        QString album = "Again";
        ASSERT_TRUE(m.SetTagValue("TALB", album));
    });
    EXPECT_EQ(TTagList(path, false, 0, 0).Values("COMM"), whole);
    EXPECT_TRUE(Comments(path).contains("COMMENT=one\r"));
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}

// A sheet beside the file saved under "same as the original" keeps its
// encoding and byte-order mark.
TEST_F(FlacConvert, AnExternalSheetKeepsItsEncodingUnderTheSameAsOriginalOption)
{
    const TAnsiCodePage oldPage = AnsiCodePage();
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    SetOptions([](TOptions& o) { o.CueSheet = 0; });
    const QString sheet = QString::fromUtf8("TITLE \"Café\"\r\n") + threeTracks;
    auto utf16be = [](const QString& text) {
        QByteArray b;
        for (QChar ch : text) b += QByteArray() + char(ch.unicode() >> 8) + char(ch.unicode() & 0xFF);
        return b;
    };
    const QString title = QString::fromUtf8("TITLE \"Café Neu\"");
    // Each file's bytes, and what the saved file must start with and hold.
    struct Case { const char* name; QByteArray bytes; QByteArray head; QByteArray title; };
    const Case cases[] = {
        {"utf16be", "\xFE\xFF" + utf16be(sheet), "\xFE\xFF", utf16be(title)},
        {"utf8bom", "\xEF\xBB\xBF" + sheet.toUtf8(), "\xEF\xBB\xBF", title.toUtf8()},
        {"cp1252", sheet.toLatin1(), "PERFORMER", title.toLatin1()},
        {"utf8", sheet.toUtf8(), "PERFORMER", title.toUtf8()},
    };
    for (const Case& c : cases) {
        const QString path = Make(QString(c.name) + ".flac", {"ARTIST=A"});
        const QString cue = dir.filePath(QString(c.name) + ".cue");
        WriteAll(cue, c.bytes);
        ASSERT_EQ(TTagList(path, false, 0, 0).Values("TALB"), QString::fromUtf8("Café")) << c.name;
        Save(path, [](TTagList& m) {
            QString album = QString::fromUtf8("Café Neu");
            ASSERT_TRUE(m.SetTagValue("TALB", album));
        });
        const QByteArray written = ReadAll(cue);
        EXPECT_TRUE(written.startsWith(c.head)) << c.name << " " << written.left(16).toHex().constData();
        EXPECT_TRUE(written.contains(c.title)) << c.name;
        EXPECT_EQ(TTagList(path, false, 0, 0).Values("TALB"), QString::fromUtf8("Café Neu")) << c.name;
    }
    SetAnsiCodePage(oldPage);
}

// A track number written as millions gives no track slots: the sheet reads
// as one track, whether it lies beside the file or in its comments.
TEST_F(FlacConvert, HugeTrackNumbersInASheetAreNoTracks)
{
    for (const char* number : {"3000000", "2147483647"}) {
        const QString sheet = QStringLiteral("TITLE \"Disc\"\r\nFILE \"a.flac\" WAVE\r\n  TRACK %1 AUDIO\r\n"
                                             "    TITLE \"Big\"\r\n    INDEX 01 00:00:00\r\n")
                                  .arg(number);
        const QString embedded = Make(QString("e%1.flac").arg(number), {"CUESHEET=" + sheet, "ARTIST=A"});
        const QString beside = Make(QString("b%1.flac").arg(number), {"ARTIST=A"});
        WriteAll(dir.filePath(QString("b%1.cue").arg(number)), sheet.toUtf8());
        WriteAll(dir.filePath(QString("c%1.cue").arg(number)), sheet.toUtf8());
        for (const QString& path : {embedded, beside, dir.filePath(QString("c%1.cue").arg(number))}) {
            TTagList m(path, false, 0, 0);
            EXPECT_EQ(m.TrackCount, 1) << path.toStdString();
            EXPECT_EQ(m.Values("TRCK"), "1") << path.toStdString();
            EXPECT_EQ(m.Values("TALB"), "Disc") << path.toStdString();
        }
    }
}

// A sheet without a TRACK line (here one whose only track line is damaged)
// holds no track's title or gain: a save keeps them as comments instead of
// moving them into the sheet, where they would be lost.
TEST_F(FlacConvert, ASheetWithoutTracksKeepsTheTitleAndGainAsComments)
{
    const QString sheet = QStringLiteral("FILE \"a.flac\" WAVE\r\n  MRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    const QString path = Make("notrack.flac", {"CUESHEET=" + sheet, "TITLE=Song", "REPLAYGAIN_TRACK_GAIN=-3.00 dB", "ARTIST=A"});
    const QString audio = DecodedAudioMd5(path);
    ASSERT_EQ(TTagList(path, false, 0, 0).Values("TIT2"), "Song");
    Save(path, [](TTagList& m) {
        QString artist = "B";
        ASSERT_TRUE(m.SetTagValue("TPE1", artist));
    });
    const QStringList comments = Comments(path);
    EXPECT_TRUE(comments.contains("TITLE=Song")) << comments.join('|').toStdString();
    EXPECT_TRUE(comments.contains("REPLAYGAIN_TRACK_GAIN=-3.00 dB", Qt::CaseInsensitive)) << comments.join('|').toStdString();
    Save(path, [](TTagList& m) {
        QString title = "New";
        ASSERT_TRUE(m.SetTagValue("TIT2", title));
    });
    EXPECT_EQ(TTagList(path, false, 0, 0).Values("TIT2"), "New");
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}
