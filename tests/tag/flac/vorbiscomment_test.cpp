/*
 * Exercises the Vorbis comment block: reading a payload, encoding it back, looking values up and
 * writing them by name lists, tracks and modes, and joining or splitting repeated names. Most
 * cases use Block, a comment object tied to a detached metadata item, so Comments can be filled
 * directly and read back through CommentsOf. The last two load real files to see how an embedded
 * or neighbouring cue sheet becomes CueList and is written into the comments.
 */
#include "flactestutil.h"
#include "platform/exceptions.h"
#include "support/testsupport.h"
#include "tag/flac/tagflac.h"
#include "tag/flac/vorbiscomment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A comment block on its own, without a file behind it.
struct Block {
    // item is declared first so it is built before vc, which is given its address.
    flacMETADATA_BLOCK item{nullptr};
    flacMETADATA_BLOCK_VORBIS_COMMENT vc{&item};
    explicit Block(const QStringList& comments = {})
    {
        for (const QString& c : comments) vc.Comments.Add(c);
    }
};

QStringList CommentsOf(const flacMETADATA_BLOCK_VORBIS_COMMENT& vc)
{
    return vc.Comments.ToQStringList();
}

} // namespace

TEST(VorbisComment, EmptyBlockEncodesToElevenBytes)
{
    Block b;
    b.vc.VendorString = "abc";
    b.vc.Encode();
    // Vendor length 3 as four little-endian bytes, the three vendor bytes, then a zero comment
    // count: 4 + 3 + 4 = 11.
    EXPECT_EQ(b.vc.Payload.Bytes(), QByteArray("\3\0\0\0abc\0\0\0\0", 11));
}

TEST(VorbisComment, LineFeedsBecomeCrLfAndEmptyValuesAreDropped)
{
    Block b;
    // Reading turns a bare LF into CRLF and drops both the empty value and the entry without '=',
    // so only two comments are encoded back.
    const QByteArray payload = VorbisPayload("vendor", {"COMMENT=a\nb", "TITLE=", "junk", "ARTIST=x"});
    TMemoryStream s(payload);
    b.vc.Read(s, payload.size());
    EXPECT_EQ(b.vc.VendorString, QString("vendor"));
    EXPECT_EQ(b.vc.Comments.Values("comment"), QString("a\r\nb"));
    b.vc.Encode();
    EXPECT_EQ(b.vc.Payload.Bytes(), VorbisPayload("vendor", {"COMMENT=a\r\nb", "ARTIST=x"}));
}

TEST(VorbisComment, CommentRunningPastThePayloadRaises)
{
    Block b;
    // Cutting two bytes leaves the last comment shorter than its declared length, which Read
    // reports as EReadError.
    const QByteArray payload = VorbisPayload("v", {"TITLE=x"}).chopped(2);
    TMemoryStream s(payload);
    EXPECT_THROW(b.vc.Read(s, payload.size()), EReadError);
}

TEST(VorbisComment, NameListsAndTracks)
{
    Block b({"ALBUM ARTIST=aa", "TITLE=disc", "cue_track03_TITLE=three"});
    // Names are tried in list order, so once ALBUMARTIST exists it wins; a track first looks for
    // its cue_trackNN_ entry and falls back to the plain name, as track 2 does; an empty list
    // gives a null string.
    EXPECT_EQ(b.vc.GetValue("ALBUMARTIST|ALBUM ARTIST", 0), QString("aa"));
    b.vc.Comments.Add("ALBUMARTIST=first");
    EXPECT_EQ(b.vc.GetValue("ALBUMARTIST|ALBUM ARTIST", 0), QString("first"));
    EXPECT_EQ(b.vc.GetValue("TITLE", 3), QString("three"));
    EXPECT_EQ(b.vc.GetValue("TITLE", 2), QString("disc"));
    EXPECT_EQ(b.vc.GetValue("", 0), QString());
}

TEST(VorbisComment, SetValueWritesPerTrackOnlyWithACueSheet)
{
    Block b;
    // Without a cue sheet, or with an empty one, a track value overwrites the plain name; once the
    // sheet has a line, track 3 gets its own cue_track03_ entry and TITLE=y stays.
    b.vc.SetValue("TITLE", "x", 3, 0);
    EXPECT_EQ(CommentsOf(b.vc), QStringList({"TITLE=x"}));
    b.vc.CueList = std::make_unique<TVkCueList>();
    b.vc.SetValue("TITLE", "y", 3, 0);
    EXPECT_EQ(CommentsOf(b.vc), QStringList({"TITLE=y"}));   // an empty sheet is no sheet
    b.vc.CueList->Add("FILE \"a.wav\" WAVE");
    b.vc.SetValue("TITLE", "z", 3, 0);
    EXPECT_EQ(CommentsOf(b.vc), QStringList({"TITLE=y", "cue_track03_TITLE=z"}));
}

TEST(VorbisComment, SetValueModes)
{
    // As the cases show, mode 2 writes the first name and removes the others, 1 replaces the first
    // and keeps the rest, 3 updates a name already present or else creates the first, and 0
    // updates present names and appends missing ones.
    const struct { int mode; QStringList before; QStringList after; } cases[] = {
        {2, {"A=1", "B=2"}, {"A=n"}},
        {1, {"A=1", "B=2"}, {"A=n", "B=2"}},
        {3, {"B=2"}, {"B=n"}},
        {3, {}, {"A=n"}},
        {0, {"B=2"}, {"B=n", "A=n"}},
    };
    for (const auto& c : cases) {
        Block b(c.before);
        b.vc.SetValue("A|B", "n", 0, c.mode);
        EXPECT_EQ(CommentsOf(b.vc), c.after) << c.mode;
    }
}

TEST(VorbisComment, JoinAndSplitMultiValues)
{
    struct Case {
        QStringList comments;
        const char* joiner;
        QStringList joined;
    };
    const Case cases[] = {
        {{"ARTIST=x", "Artist=y", "TITLE=t", "ALBUM=a", "ALBUM="}, ";", {"ARTIST=x;y", "TITLE=t", "ALBUM=a;"}},
        {{"ALBUM=", "=junk", "album=a", "ALBUM=b"}, ";", {"album=a;b"}},
        // without a joiner a later value replaces the earlier one, and an empty one drops it
        {{"A=x", "B=1", "a=y"}, "", {"A=y", "B=1"}},
        {{"A=x", "B=1", "A=", "a=y"}, "", {"B=1", "a=y"}},
        // a second sheet stays a comment of its own
        {{"cueSheet=S1", "TITLE=t", "CUESHEET=S2", "title=u"}, ";", {"cueSheet=S1", "TITLE=t;u", "CUESHEET=S2"}},
    };
    for (const Case& c : cases) {
        Block b(c.comments);
        b.vc.JoinMultiValues(c.joiner);
        EXPECT_EQ(CommentsOf(b.vc), c.joined) << c.comments.join('|').toStdString();
    }
    // One name many times over: every value, in order.
    QStringList many{"TITLE=t"};
    QStringList values;
    for (int i = 0; i < 5000; ++i) {
        many << QStringLiteral("ARTIST=%1").arg(i);
        values << QString::number(i);
    }
    Block m(many);
    m.vc.JoinMultiValues("; ");
    EXPECT_EQ(CommentsOf(m.vc), QStringList({"TITLE=t", "ARTIST=" + values.join("; ")}));

    // Splitting trims the space after the joiner, drops the nameless entry, leaves names in keep
    // unsplit at line breaks, and here returns the entries in name order.
    Block s({"TITLE=t", "ARTIST=x; y", "COMMENT=line1\r\nline2", "=junk"});
    TStringList keep;
    keep.Add("COMMENT");
    s.vc.SplitMultiValues(";", &keep);
    EXPECT_EQ(CommentsOf(s.vc), QStringList({"ARTIST=x", "ARTIST=y", "COMMENT=line1\r\nline2", "TITLE=t"}));
    Block s2({"COMMENT=line1\r\nline2", "cue_track01_LYRICS=a\nb"});
    // With no keep list, both CRLF and a bare LF split a value into lines, per-track names
    // included.
    s2.vc.SplitMultiValues(";", nullptr);
    EXPECT_EQ(CommentsOf(s2.vc), QStringList({"COMMENT=line1", "COMMENT=line2", "cue_track01_LYRICS=a",
                                              "cue_track01_LYRICS=b"}));
}

TEST(VorbisComment, SplitKeepsTheEmbeddedSheetEntry)
{
    // The embedded sheet entry survives with an empty value, placed after the split titles.
    Block b({"cueSheet=FILE x", "TITLE=a;b"});
    b.vc.SplitMultiValues(";", nullptr);
    EXPECT_EQ(CommentsOf(b.vc), QStringList({"TITLE=a", "TITLE=b", "cueSheet="}));
}

TEST(VorbisComment, EmbeddedSheetWinsOverCueFileAndIsWrittenBack)
{
    QTemporaryDir dir;
    const QString flac = dir.filePath("a.flac");
    // The neighbouring a.cue names another WAV, yet CueList holds the lines of the CUESHEET
    // comment.
    WriteAll(dir.filePath("a.cue"), "FILE \"other.wav\" WAVE\r\n");
    WriteAll(flac, "fLaC"
                       + FlacBlock(0, StreamInfo(44100, 2, 16, 100))
                       + FlacBlock(4, VorbisPayload("v", {"CUESHEET=FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n"}), true));
    TVkTagFLAC tag;
    tag.SetFileName(flac);
    ASSERT_TRUE(tag.LoadFromFile(flacReadTags));
    ASSERT_TRUE(tag.VorbisComment->CueList);
    EXPECT_EQ(tag.VorbisComment->CueList->ToQStringList(), QStringList({"FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO"}));
    tag.VorbisComment->CueList->SetValue("TITLE", "Album");
    tag.VorbisComment->Encode();
    // Encoding writes CueList back into the comment with CRLF line ends and the new TITLE line
    // first.
    EXPECT_EQ(tag.VorbisComment->Comments.Values("cuesheet"),
              QString("TITLE \"Album\"\r\nFILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"));
    EXPECT_TRUE(tag.VorbisComment->Payload.Bytes().endsWith("TRACK 01 AUDIO"));
}

TEST(VorbisComment, ExternalSheetBecomesEmbeddedAndItsFileGoesOnlyAfterTheSave)
{
    QTemporaryDir dir;
    const QString flac = dir.filePath("a.flac");
    const QString cue = dir.filePath("a.cue");
    // A cue file starting with a UTF-8 byte-order mark, beside a file with no embedded sheet, is
    // read into CueList, and its two TRACK lines give the track count.
    WriteAll(cue, "\xEF\xBB\xBF" "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n  TRACK 02 AUDIO\r\n");
    WriteAll(flac, "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 16, 100)) + FlacBlock(4, VorbisPayload("v", {}), true));
    TVkTagFLAC tag;
    tag.SetFileName(flac);
    ASSERT_TRUE(tag.LoadFromFile(flacReadTags));
    ASSERT_TRUE(tag.VorbisComment->CueList);
    tag.VorbisComment->CueList->GetValue("TITLE");
    EXPECT_EQ(tag.GetTrackCount(), 2);
    // Making the sheet embedded copies it into the comment on Encode, while the cue file stays
    // until ApplyCueFileChanges removes it.
    tag.VorbisComment->SetCueSheetExternal(false);
    EXPECT_TRUE(QFile::exists(cue));   // held back until the save succeeds
    tag.VorbisComment->Encode();
    EXPECT_TRUE(tag.VorbisComment->Comments.Values("cueSheet").contains("TRACK 02 AUDIO"));
    EXPECT_TRUE(tag.VorbisComment->ApplyCueFileChanges());
    EXPECT_FALSE(QFile::exists(cue));
}
