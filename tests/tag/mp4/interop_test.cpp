// Files written by independent tools (ffmpeg, mutagen, AtomicParsley) read with
// the values those tools report.
#include "mp4fixture.h"

#include "support/testsupport.h"
#include "tag/mp4/atoms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString C = QStringLiteral("\u00A9");

class Mp4Interop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixes the default locale so that locale-dependent text can be compared with the English
        // strings the tests expect.
        QLocale::setDefault(QLocale(QLocale::English));
        // An ASSERT in SetUp stops the test before any file is made in a directory that does not
        // exist.
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) { return dir.filePath(name); }

    // A short AAC file made by ffmpeg, optionally with chapters and video.
    QString MakeAudio(const QString& name, const QStringList& extraInputs = {}, const QStringList& extraArgs = {})
    {
        const QString out = Path(name);
        // Four seconds of a 44100 Hz sine wave. Extra inputs go before the codec options and extra
        // arguments after them, just before the output path.
        QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=4"};
        args << extraInputs << "-c:a" << "aac" << "-b:a" << "32k" << extraArgs << out;
        const ProcessResult r = RunProcess("ffmpeg", args);
        // A failed encode is only recorded, so the test continues with the path and the later load
        // reports the problem.
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return out;
    }

    QJsonObject Probe(const QString& path)
    {
        const ProcessResult r = RunProcess(
            "ffprobe", {"-v", "error", "-show_streams", "-show_chapters", "-show_format", "-of", "json", path});
        EXPECT_EQ(r.exitCode, 0);
        // Output that is not valid JSON gives a null document, whose object() is empty, so later
        // lookups find nothing.
        return QJsonDocument::fromJson(r.out).object();
    }

    QTemporaryDir dir;
};

TEST_F(Mp4Interop, ItemsWrittenByMutagen)
{
    const QString file = MakeAudio("mutagen.m4a");
    // The script gets the audio file, the JPEG and the PNG as argv[1] to argv[3], and writes text,
    // number, flag, freeform and cover items.
    const ProcessResult r = RunPython(R"PY(
import sys
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm, AtomDataType
m = MP4(sys.argv[1])
m["\xa9nam"] = ["Title \u65e5\u672c"]
m["\xa9ART"] = ["Artist A", "Artist B"]
m["\xa9alb"] = ["Album"]
m["\xa9gen"] = ["Jazz"]
m["trkn"] = [(3, 12)]
m["disk"] = [(1, 2)]
m["tmpo"] = [120]
m["cpil"] = True
m["rtng"] = [4]
m["stik"] = [9]
m["\xa9lyr"] = ["line one\nline two"]
m["----:com.apple.iTunes:MOOD"] = [b"calm"]
m["----:org.example:BLOB"] = [MP4FreeForm(b"\x01\x02", dataformat=AtomDataType.IMPLICIT)]
m["covr"] = [MP4Cover(open(sys.argv[2], "rb").read(), imageformat=MP4Cover.FORMAT_JPEG),
             MP4Cover(open(sys.argv[3], "rb").read(), imageformat=MP4Cover.FORMAT_PNG)]
m.save()
)PY",
                                      {file, FixturePath("cover.jpg"), FixturePath("cover.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    auto tag = LoadMp4(file);
    const TStringList& t = tag->Tags;
    EXPECT_EQ(t.Values(C + "nam"), QString::fromUtf8("Title 日本"));
    EXPECT_EQ(t.Values(C + "alb"), "Album");
    EXPECT_EQ(t.Values(C + "gen"), "Jazz");
    // The trkn and disk number pairs read back as "number/total".
    EXPECT_EQ(t.Values("trkn"), "3/12");
    EXPECT_EQ(t.Values("disk"), "1/2");
    EXPECT_EQ(t.Values("tmpo"), "120");
    EXPECT_EQ(t.Values("cpil"), "1");
    EXPECT_EQ(t.Values("rtng"), "4");
    // The stik number 9 reads back as its kind name, matching the media-kind table.
    EXPECT_EQ(t.Values("stik"), "Movie");
    // A line feed inside the lyrics reads back as CR LF.
    EXPECT_EQ(t.Values(C + "lyr"), "line one\r\nline two");
    EXPECT_EQ(t.Values("----:com.apple.iTunes:MOOD"), "calm");
    // A freeform item of a non-text class keeps its line (its bytes are the
    // writer's business) but gives no text.
    EXPECT_GE(t.IndexOfName("----:org.example:BLOB"), 0);
    // Two artists: two lines under one name, joined on request.
    tag->JoinMultiValues(";");
    EXPECT_EQ(tag->Tags.Values(C + "ART"), "Artist A;Artist B");

    // Covers are kept in stored order: class 13 holds the JPEG and class 14 the PNG, byte for
    // byte.
    ASSERT_EQ(tag->PictureCount(), 2);
    EXPECT_EQ(tag->Pictures[0]->DataType, 13);
    EXPECT_EQ(tag->Pictures[0]->Data.Bytes(), ReadAll(FixturePath("cover.jpg")));
    EXPECT_EQ(tag->Pictures[1]->DataType, 14);
    EXPECT_EQ(tag->Pictures[1]->Data.Bytes(), ReadAll(FixturePath("cover.png")));
    // Each picture contributes its MIME type and byte count, and the entries are joined by
    // newlines.
    EXPECT_EQ(tag->GetPictureInfoText(), "(image/jpeg) 225 bytes\n(image/png) 101 bytes");
}

TEST_F(Mp4Interop, ItemsWrittenByAtomicParsley)
{
    const QString file = MakeAudio("ap.m4a");
    const ProcessResult r = RunProcess(
        "AtomicParsley",
        {file, "--overWrite", "--title", "AP Title", "--artist", "AP Artist", "--tracknum", "5/9", "--disk", "2/3",
         "--genre", "Rock", "--bpm", "98", "--compilation", "true", "--advisory", "explicit", "--stik", "TV Show",
         "--artwork", FixturePath("cover.png"), "--rDNSatom", "free text", "name=NOTE", "domain=org.example"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData() << r.out.constData();

    auto tag = LoadMp4(file);
    const TStringList& t = tag->Tags;
    EXPECT_EQ(t.Values(C + "nam"), "AP Title");
    EXPECT_EQ(t.Values(C + "ART"), "AP Artist");
    EXPECT_EQ(t.Values("trkn"), "5/9");
    EXPECT_EQ(t.Values("disk"), "2/3");
    // A standard genre name is stored as the "gnre" number (Rock = 17 + 1).
    EXPECT_EQ(t.Values("gnre"), "(17)");
    EXPECT_EQ(t.Values("tmpo"), "98");
    EXPECT_EQ(t.Values("cpil"), "1");
    EXPECT_EQ(t.Values("rtng"), "4");   // "Explicit Content"
    EXPECT_EQ(t.Values("stik"), "TV Show");
    EXPECT_EQ(t.Values("----:org.example:NOTE"), "free text");
    ASSERT_EQ(tag->PictureCount(), 1);
    EXPECT_EQ(tag->Pictures[0]->DataType, 14);
    EXPECT_EQ(tag->Pictures[0]->Data.Bytes(), ReadAll(FixturePath("cover.png")));
}

TEST_F(Mp4Interop, ChaptersAndStreamInformationAgreeWithFfprobe)
{
    const QString meta = Path("chapters.txt");
    // Four chapters in millisecond time units; the third title has a non-ASCII character to test
    // UTF-8.
    WriteAll(meta, QString::fromUtf8(";FFMETADATA1\n"
                                     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Intro\n"
                                     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Middle part\n"
                                     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=3000\nEND=3250\ntitle=Fin é\n"
                                     "[CHAPTER]\nTIMEBASE=1/1000\nSTART=3250\nEND=4000\ntitle=Coda\n")
                           .toUtf8());
    // Metadata and chapters are taken from input 1, the metadata file, not from the sine source.
    const QString file = MakeAudio("chapters.m4a", {"-i", meta}, {"-map_metadata", "1", "-map_chapters", "1"});
    const QJsonObject probe = Probe(file);

    bool loaded = false;
    // The load reports success through the out flag, so a failed load stops here rather than
    // producing empty chapters.
    auto tag = LoadMp4(file, 0, true, &loaded);
    ASSERT_TRUE(loaded);
    const QJsonArray chapters = probe["chapters"].toArray();
    ASSERT_EQ(tag->Chapters.Count(), chapters.size());
    for (int i = 0; i < chapters.size(); ++i) {
        const QJsonObject c = chapters[i].toObject();
        // ffprobe gives start times as second strings; "1.500000" rounds to 1500 ms and formats as
        // "00:00:01.500".
        const quint32 ms = quint32(qRound(c["start_time"].toString().toDouble() * 1000));
        EXPECT_EQ(tag->Chapters[i], FormatChapterTime(ms) + "=" + c["tags"].toObject()["title"].toString());
    }
    // The chpl tag value is the whole chapter list as text.
    EXPECT_EQ(tag->Tags.Values("chpl"), tag->Chapters.Text());
    EXPECT_NE(tag->ChapterTrackId, 0u);
    // Both must be non-zero, so the chapters come from a chapter track with its data located.
    EXPECT_NE(tag->ChapterDataOffset, 0u);

    // The first stream is taken as the audio stream, and the next line checks that.
    const QJsonObject audio = probe["streams"].toArray()[0].toObject();
    EXPECT_EQ(audio["codec_type"].toString(), "audio");
    EXPECT_EQ(tag->SamplingRateText, audio["sample_rate"].toString() + "Hz");
    EXPECT_EQ(tag->Channels, quint32(audio["channels"].toInt()));
    // Index 1 of DurationMs and Bitrate holds audio and index 0 holds video. They are compared
    // within 1 ms and 2 bit/s of ffprobe.
    EXPECT_NEAR(tag->DurationMs[1], audio["duration"].toString().toDouble() * 1000, 1.0);
    EXPECT_NEAR(double(tag->Bitrate[1]), audio["bit_rate"].toString().toDouble(), 2.0);
    EXPECT_EQ(tag->GetPlayLength(), 4u);
    // Four seconds reads as 4 in whole seconds and as "0:04" in text.
    EXPECT_EQ(tag->GetDurationText(), "0:04");
    EXPECT_EQ(tag->CodecInfoText, "iTunes AAC-LC (.M4A) Audio");

    // Load mode 1, which prepares a save, reads the same chapters.
    auto quick = LoadMp4(file, 1);
    EXPECT_EQ(quick->Tags.Values("chpl"), tag->Tags.Values("chpl"));
    // The chapter data position and size must be the same in both modes.
    EXPECT_EQ(quick->ChapterDataOffset, tag->ChapterDataOffset);
    EXPECT_EQ(quick->ChapterDataSize, tag->ChapterDataSize);
}

TEST_F(Mp4Interop, VideoTrackSizeFrameRateAndDurations)
{
    const QString file = Path("video.mp4");
    // A 64x48 test pattern at 25 fps plus 48 kHz stereo audio; -shortest ends the file with the
    // shorter stream.
    const ProcessResult r = RunProcess(
        "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=2", "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "mpeg4", "-c:a", "aac", "-ac", "2",
                   "-shortest", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray streams = Probe(file)["streams"].toArray();
    QJsonObject video, audio;
    // Any stream whose codec_type is not "video" is stored as the audio one.
    for (const auto& s : streams) (s.toObject()["codec_type"] == "video" ? video : audio) = s.toObject();

    auto tag = LoadMp4(file);
    // The codec text joins the brand description, the frame size and the frame rate.
    EXPECT_EQ(tag->CodecInfoText, "MP4 Base Media v1 64x48 fps:25");
    EXPECT_DOUBLE_EQ(tag->FrameRate, 25.0);
    EXPECT_NEAR(tag->DurationMs[0], video["duration"].toString().toDouble() * 1000, 1.0);
    EXPECT_NEAR(tag->DurationMs[1], audio["duration"].toString().toDouble() * 1000, 1.0);
    EXPECT_EQ(tag->Channels, 2u);
    EXPECT_EQ(tag->SamplingRateText, "48000Hz");
    EXPECT_NEAR(double(tag->Bitrate[0]), video["bit_rate"].toString().toDouble(), 2.0);
    // Only the "a:" prefix of the bitrate text is checked.
    EXPECT_TRUE(tag->GetBitrateText().startsWith("a:")) << tag->GetBitrateText().toStdString();
}

} // namespace
