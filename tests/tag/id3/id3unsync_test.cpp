// Unsynchronisation as other readers expect it: in ID3v2.4 every frame is
// unsynchronised on its own and its size counts the unsynchronised bytes; in
// ID3v2.3 the whole tag after the header is.
#include "support/testsupport.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Builds the QString from UTF-8 so that the non-ASCII literals below keep their characters.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// After unsynchronisation, a trailing FF gets a zero appended, so a stored body never ends in FF
// and its size includes that extra byte.
QByteArray Unsynchronised(const QByteArray& body)
{
    TMemoryStream in(body), out;
    ApplyUnsyncToStream(in, out, body.size());
    QByteArray b = out.Bytes();
    if (b.endsWith(char(0xFF))) b.append('\0');
    return b;
}

// Encodes v as the four sync-safe bytes that tag and frame headers carry as their size.
QByteArray SyncSafe(quint32 v)
{
    quint8 b[4];
    EncodeSyncSafe(v, b, 4);
    return QByteArray(reinterpret_cast<char*>(b), 4);
}

// A 2.4 frame whose body is stored unsynchronised; `flag` sets the frame's own
// unsynchronisation bit (the header flag alone also means it).
QByteArray Frame24(const char* id, const QByteArray& body, bool flag)
{
    const QByteArray stored = Unsynchronised(body);
    // Header layout: the four-character id, the sync-safe size of the stored body, a zero status
    // byte, then the format byte, where 0x02 is the frame's own unsynchronisation bit.
    return id + SyncSafe(quint32(stored.size())) + QByteArray(1, '\0') + QByteArray(1, flag ? '\x02' : '\0') + stored;
}

QByteArray Utf16Text(const QString& text)
{
    // The leading 01 selects UTF-16 with a mark, and FF FE marks little-endian; the QString's
    // UTF-16 units follow with no terminator.
    QByteArray b("\x01\xFF\xFE", 3);
    b.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return b;
}

// Title, artist, album and the TXXX "KEY" as mutagen and ffprobe see them.
QJsonObject MutagenView(const QString& path)
{
    // The script prints one JSON object holding the version, the frame count and each wanted
    // frame's values joined with "/".
    const ProcessResult r = RunPython(R"(
import sys, json
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
out = {"version": "2.%d" % t.version[1], "frames": len(t)}
for k in ("TIT2", "TPE1", "TALB", "TXXX:KEY"):
    if k in t: out[k] = "/".join(str(x) for x in t[k].text)
print(json.dumps(out))
)", {path});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

QJsonObject FfprobeTags(const QString& path)
{
    const ProcessResult r = RunProcess("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // ffprobe nests the tags under format.tags, so both objects are unwrapped.
    return QJsonDocument::fromJson(r.out).object()["format"].toObject()["tags"].toObject();
}

const QString kTitle = S("Tïtle ÿ 日本");   // UTF-16 with FF in its mark and characters
const QString kArtist = S("Artÿ");         // Latin-1 ending in FF

} // namespace

TEST(ID3Unsync, ReadsA24TagWhoseFramesAreUnsynchronisedOneByOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("u.mp3");
    const QByteArray audio = ReadAll(FixturePath("plain.mp3"));
    QByteArray frames = Frame24("TIT2", Utf16Text(kTitle), true)
        + Frame24("TPE1", '\0' + kArtist.toLatin1(), false)            // header flag only
        + Frame24("TALB", QByteArray("\0Album", 6), true);
    // 64 zero bytes of padding follow the frames, and the tag size below counts them.
    frames += QByteArray(64, '\0');
    // A version 4.0 header whose flags byte 0x80 sets tag-wide unsynchronisation, then the
    // sync-safe size of frames plus padding; the audio follows right after.
    WriteAll(path, QByteArray("ID3\x04\x00\x80", 6) + SyncSafe(quint32(frames.size())) + frames + audio);

    // The fixture is what an independent reader expects.
    const QJsonObject before = MutagenView(path);
    // ASSERT stops here if the hand-built fixture is wrong, before the tag reader itself is
    // judged.
    ASSERT_EQ(before["TIT2"].toString(), kTitle);
    ASSERT_EQ(before["TPE1"].toString(), kArtist);

    TVkTagID3v2 tag;
    tag.SetFileName(path);
    tag.Open();
    ASSERT_EQ(tag.GetFrameCount(), 3);
    EXPECT_EQ(TVkID3TextFrame::Find(&tag, fiTitle)->Text(), kTitle);
    EXPECT_EQ(TVkID3SimpleListFrame::Find(&tag, fiLeadArtist)->Text(), kArtist);
    EXPECT_EQ(TVkID3TextFrame::Find(&tag, fiAlbum)->Text(), S("Album"));

    // A save keeps every frame, and other readers read the result.
    TVkID3TextFrame::Find(&tag, fiAlbum)->SetText(S("Albümÿ"));
    tag.Commit();
    const QJsonObject after = MutagenView(path);
    EXPECT_EQ(after["version"].toString(), "2.4");
    EXPECT_EQ(after["TIT2"].toString(), kTitle);
    EXPECT_EQ(after["TPE1"].toString(), kArtist);
    EXPECT_EQ(after["TALB"].toString(), S("Albümÿ"));
    const QJsonObject probe = FfprobeTags(path);
    EXPECT_EQ(probe["title"].toString(), kTitle);
    EXPECT_EQ(probe["artist"].toString(), kArtist);
    EXPECT_EQ(probe["album"].toString(), S("Albümÿ"));
    // The audio bytes after the tag must come through the save unchanged.
    EXPECT_TRUE(ReadAll(path).endsWith(audio));
}

TEST(ID3Unsync, WritesUnsynchronisationPerFrameIn24AndForTheWholeTagIn23)
{
    QTemporaryDir dir;
    // The same four frames are written once as 2.4 and once as 2.3, each into a fresh copy of the
    // fixture.
    for (TVkID3ForceVersion version : {ifv2_4, ifv2_3}) {
        SCOPED_TRACE(int(version));
        const QString path = CopyFixture("plain.mp3", dir.path());
        const QString audio = DecodedAudioMd5(path);
        {
            TVkTagID3v2 tag;
            tag.SetFileName(path);
            tag.SetWriteVersionAs(version);
            tag.SetWriteEncodingAs(ifeUTF_16);
            tag.Open();
            // Setting hfUnsynchronisation before Commit makes the writer unsynchronise its output.
            tag.Header().SetFlags({hfUnsynchronisation});
            TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText(kTitle);
            TVkID3SimpleListFrame::FindOrCreate(&tag, fiLeadArtist)->SetText(kArtist);
            TVkID3TextFrame::FindOrCreate(&tag, fiAlbum)->SetText(S("Album"));
            auto* txxx = TVkID3UserFrame::FindOrCreate(&tag, 0);
            txxx->SetDescription(S("KEY"));
            txxx->SetValue(S("値ÿ"));
            tag.Commit();
        }
        const QByteArray bytes = ReadAll(path);
        // Byte 5 is the tag header's flags byte, and its top bit is the unsynchronisation flag.
        EXPECT_EQ(quint8(bytes[5]) & 0x80, 0x80);
        // The UTF-16 marks were unsynchronised.
        EXPECT_FALSE(bytes.left(bytes.indexOf("TALB") + 30).contains(QByteArray("\xFF\xFE", 2)));
        if (version == ifv2_4) {
            // Past the four-byte id, four-byte size and status byte, the next byte is the format
            // byte, which must carry the frame's own 0x02 bit.
            EXPECT_EQ(bytes.mid(bytes.indexOf("TIT2") + 9, 1), QByteArray("\x02", 1));
        }

        const QJsonObject m = MutagenView(path);
        EXPECT_EQ(m["version"].toString(), version == ifv2_4 ? "2.4" : "2.3");
        // Four frames: title, artist, album and the TXXX entry.
        EXPECT_EQ(m["frames"].toInt(), 4);
        EXPECT_EQ(m["TIT2"].toString(), kTitle);
        EXPECT_EQ(m["TPE1"].toString(), kArtist);
        EXPECT_EQ(m["TALB"].toString(), S("Album"));
        EXPECT_EQ(m["TXXX:KEY"].toString(), S("値ÿ"));
        if (version == ifv2_4) {
            // ffprobe reads 2.4 unsynchronisation per frame.
            const QJsonObject probe = FfprobeTags(path);
            EXPECT_EQ(probe["title"].toString(), kTitle);
            EXPECT_EQ(probe["artist"].toString(), kArtist);
            EXPECT_EQ(probe["KEY"].toString(), S("値ÿ"));
        }
        TVkTagID3v2 back;
        back.SetFileName(path);
        back.Open();
        EXPECT_EQ(back.GetFrameCount(), 4);
        EXPECT_EQ(TVkID3TextFrame::Find(&back, fiTitle)->Text(), kTitle);
        // Decoding the audio again must give the same checksum as before the tag was written.
        EXPECT_EQ(DecodedAudioMd5(path), audio);
    }
}
