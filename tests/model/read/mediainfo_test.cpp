// The codec text of the media-information library for a video file, checked
// with the library's own command-line reader.
#include "model/mediainfo.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "support/testsupport.h"

#include <QTemporaryDir>

class MediaInformation : public ModelTest {};

// Current library versions fill only the "Format" fields: the video part
// still names its codec and profile, each stream by the names it has.
TEST_F(MediaInformation, AVideoFileNamesItsVideoAndAudioCodecs)
{
    StartMediaInfo();
    if (!MediaInfoLoaded()) GTEST_SKIP() << "no media-information library";
    QTemporaryDir dir;
    const QString path = dir.filePath("v.mp4");
    ASSERT_EQ(RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1",
                                    "-f", "lavfi", "-i", "sine=duration=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest",
                                    path})
                  .exitCode,
              0);
    auto cli = [&](const QString& report) {
        const ProcessResult r = RunProcess("mediainfo", {"--Inform=" + report, path});
        return QString::fromUtf8(r.out).trimmed();
    };
    const QString video = cli("Video;%Format%"), profile = cli("Video;%Format_Profile%"), audio = cli("Audio;%Format%");
    ASSERT_FALSE(video.isEmpty());
    TTagList m;
    ASSERT_TRUE(ReadMediaInfo(m, path));
    const QString codec = m.Values("Codec_Info");
    EXPECT_TRUE(codec.startsWith(video + " " + profile + " 64x48(")) << codec.toStdString();
    EXPECT_TRUE(codec.contains("25.000 FPS")) << codec.toStdString();
    EXPECT_TRUE(codec.endsWith(" / " + audio)) << codec.toStdString();
    ShutdownTagIO();
}
