/*
 * Tests how MP4 tags become the model's frame values. A loaded fixture, with items added after the
 * load, must map to frame names. Info mode must list the raw item names under their atom-path
 * header. The frame rate must become a whole number of millionths.
 */
#include "model/convert/mp4convert.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "support/testsupport.h"
#include "tag/mp4/tagmp4.h"

#include <cmath>
#include <limits>

class Mp4Convert : public ModelTest {};

TEST_F(Mp4Convert, FixtureItemsBecomeFrameValues)
{
    TVkTagMP4 mp4;
    ASSERT_TRUE(mp4.SetFileName(FixturePath("tagged.m4a")));
    ASSERT_TRUE(mp4.LoadFromFile(0, true));
    // Movement number and count items are added after loading; they must combine into MVIN as
    // "3/12". A second ©ART joins the first with the line-break mark.
    mp4.Tags.Add(QString::fromUtf8("\u00A9mvi=3"));
    mp4.Tags.Add(QString::fromUtf8("\u00A9mvc=12"));
    mp4.Tags.Add(QString::fromUtf8("\u00A9ART=Second"));
    TTagList m;
    m.Kind = 4;
    Mp4ToTagList(m, mp4, false);
    EXPECT_EQ(m.Values("TIT2"), "Fixture Title");
    EXPECT_EQ(m.Values("TALB"), "Fixture Album");
    EXPECT_EQ(m.Values("TPE1"), QString("Fixture Artist") + kLineBreakMark + "Second");
    EXPECT_EQ(m.Values("TCON"), "Rock");
    EXPECT_EQ(m.Values("MVIN"), "3/12");
    EXPECT_EQ(m.Values("Tag_Style"), "MPEG-4(iTunes-style)");
    EXPECT_EQ(m.Values("ChannelMode"), "mono");
    EXPECT_EQ(m.Mp4FrameRate, 0);
    EXPECT_EQ(m.IndexOfName("TCOM"), -1);   // a mapped frame without a value has no line
    mp4.Close();
}

TEST_F(Mp4Convert, InfoModeListsRawItems)
{
    TVkTagMP4 mp4;
    ASSERT_TRUE(mp4.SetFileName(FixturePath("tagged.m4a")));
    ASSERT_TRUE(mp4.LoadFromFile(0, true));
    TTagList m;
    // true selects info mode: raw item names under their atom path, with no mapping to frames.
    Mp4ToTagList(m, mp4, true);
    EXPECT_GE(m.IndexOf("[moov.udta.meta.ilst]"), 0);
    EXPECT_EQ(m.Values(QString::fromUtf8("\u00A9nam")), "Fixture Title");
    EXPECT_EQ(m.IndexOf("[chapter list]"), -1);
    mp4.Close();
}

// The frame rate in millionths, truncated, as its low 32 bits; a rate that a
// damaged file makes too large for 64 bits is no rate at all.
TEST_F(Mp4Convert, FrameRateInMillionths)
{
    struct Case { double fps; qint32 expected; };
    // 30000/1001 fps is 29.97002997…; times a million that truncates to 29970029. 5000 fps gives
    // 5,000,000,000, which only its low 32 bits can hold.
    const Case cases[] = {{25.0, 25000000}, {30000.0 / 1001.0, 29970029}, {0.0, 0},
                          {5000.0, qint32(quint32(5000000000ull))}, {1.8e19, 0}, {1e300, 0},
                          {std::numeric_limits<double>::infinity(), 0}, {std::nan(""), 0}};
    for (const Case& c : cases) {
        TVkTagMP4 mp4;
        // No file is loaded: only FrameRate is set before the conversion.
        mp4.FrameRate = c.fps;
        TTagList m;
        Mp4ToTagList(m, mp4, true);
        EXPECT_EQ(m.Mp4FrameRate, c.expected) << c.fps;
    }
}
