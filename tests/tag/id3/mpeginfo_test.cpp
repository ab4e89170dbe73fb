// MPEG audio information compared with ffprobe on CBR and VBR files of
// MPEG-1, MPEG-2 and MPEG-2.5 (made in the test with ffmpeg).
#include "support/testsupport.h"
#include "tag/id3/mpeginfo.h"

#include <QJsonDocument>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(MPEGInfo, MatchesFfprobe)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("tone.wav");
    // A five-second 440 Hz stereo tone serves as the source for every encode.
    ASSERT_EQ(RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=5",
                                    "-ac", "2", wav}).exitCode, 0);
    // The sample rates cover MPEG-1 (44,100), MPEG-2 (22,050 and 24,000) and MPEG-2.5 (11,025 and
    // 8,000); -q:a gives VBR and -b:a gives CBR.
    struct Case { const char* name; int rate; QStringList codec; int channels; bool vbr; };
    const Case cases[] = {
        {"mpeg1_cbr", 44100, {"-b:a", "128k"}, 2, false},
        {"mpeg1_vbr", 44100, {"-q:a", "6"}, 2, true},
        {"mpeg2_cbr", 22050, {"-b:a", "32k"}, 1, false},
        {"mpeg2_vbr", 24000, {"-q:a", "7"}, 1, true},
        {"mpeg25_vbr", 11025, {"-q:a", "8"}, 1, true},
        {"mpeg25_cbr", 8000, {"-b:a", "8k"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString mp3 = dir.filePath(QString(c.name) + ".mp3");
        QStringList args{"-v", "error", "-y", "-i", wav, "-ar", QString::number(c.rate), "-ac", QString::number(c.channels),
                         "-codec:a", "libmp3lame"};
        args += c.codec;
        args += mp3;
        ASSERT_EQ(RunProcess("ffmpeg", args).exitCode, 0);
        const ProcessResult p = RunProcess("ffprobe", {"-v", "error", "-show_entries", "format=duration,bit_rate:stream=sample_rate,channels",
                                                       "-of", "json", mp3});
        const QJsonObject j = QJsonDocument::fromJson(p.out).object();
        // ffprobe reports these numbers as strings, so they are converted from text.
        const double duration = j["format"].toObject()["duration"].toString().toDouble();
        const int rate = j["streams"].toArray()[0].toObject()["sample_rate"].toString().toInt();

        TFileStream f(mp3, fmOpenRead);
        TVkID3FileInfo info;
        info.Read(f, 0);
        ASSERT_TRUE(info.GetIsValid());
        EXPECT_EQ(info.SamplingRateFrequency(), rate);
        EXPECT_EQ(info.ChannelMode() == mcSingleChannel, c.channels == 1);
        EXPECT_EQ(info.IsVBR(), c.vbr);
        // The length must be within 0.1 s of ffprobe's; LengthInSec is compared with the duration
        // plus 0.05, truncated.
        EXPECT_NEAR(info.LengthInMSec() / 1000.0, duration, 0.1);
        EXPECT_EQ(info.LengthInSec(), int(duration + 0.05));
        // The expected bitrate comes from file size over duration; the 10% tolerance covers bytes
        // that are not audio.
        const double expectedKbps = QFileInfo(mp3).size() * 8.0 / duration / 1000.0;
        EXPECT_NEAR(info.Bitrate(), expectedKbps, expectedKbps * 0.1);
    }
}

TEST(MPEGInfo, HeaderFieldsAndNoAudio)
{
    // FF FB 90 64: MPEG-1 Layer III, 128 kbit/s, 44,100 Hz, joint stereo, no Xing.
    QByteArray audio("\xFF\xFB\x90\x64", 4);
    audio += QByteArray(4000, '\x01');
    TMemoryStream m(audio);
    TVkID3FileInfo info;
    info.Read(m, 0);
    EXPECT_TRUE(info.GetIsValid());
    EXPECT_EQ(info.Bitrate(), 128);
    EXPECT_EQ(info.FrameLengthInBytes(), 418);
    EXPECT_EQ(info.ChannelMode(), mcJointStereo);
    // 4,004 bytes × 8 / 128,000 is 0.25, so the expected length is 0 seconds.
    EXPECT_EQ(info.LengthInSec(), int(audio.size() * 8 / 128000));

    // A sync pair split across the 3,840-byte search chunks is found.
    QByteArray split(3839, '\0');
    split += QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(100, '\x01');
    TMemoryStream s(split);
    info.Read(s, 0);
    EXPECT_EQ(info.HeaderFoundAt(), 3839);

    // No sync pair anywhere: the result is invalid and the length is 0.
    TMemoryStream none(QByteArray(5000, '\x11'));
    info.Read(none, 0);
    EXPECT_FALSE(info.GetIsValid());
    EXPECT_EQ(info.LengthInSec(), 0);

    TMemoryStream badLayer(QByteArray("\xFF\xE9\x90\x64", 4) + QByteArray(100, '\0'));   // layer bits 00
    info.Read(badLayer, 0);
    // The header is found at offset 0 but then rejected, so the info stays invalid.
    EXPECT_EQ(info.HeaderFoundAt(), 0);
    EXPECT_FALSE(info.GetIsValid());
}
