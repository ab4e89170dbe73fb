// The ID3 conversion on a file's model: the pseudo-key values of every choice,
// and what the save then writes, read back with mutagen; the audio stays
// byte for byte.
#include "model/commands/id3conversion.h"
#include "model/frames/id3framevalues.h"
#include "model/save/savetest.h"

#include <QTemporaryDir>

namespace {

// What mutagen and the bytes say about a saved file: "v2.<minor> enc=<n of
// TIT2> unsync=<0/1> v1=<0/1>", "none" for the version without an ID3v2 tag,
// then the MD5 of the audio frames (the bytes between the tags).
const char* const kInspect = R"(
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
    enc = t['TIT2'].encoding if 'TIT2' in t else -1
    print('v2.%d enc=%d unsync=%d v1=%d' % (t.version[1], enc, 1 if t.f_unsynch else 0, v1))
except ID3NoHeaderError:
    print('none v1=%d' % v1)
print(hashlib.md5(a).hexdigest())
)";

struct Inspection {
    QString tag;
    QString audio;
};

Inspection inspect(const QString& path)
{
    const QStringList lines = QString::fromUtf8(RunPython(QString::fromLatin1(kInspect), {path}).out).split(QChar('\n'));
    return {lines.value(0).trimmed(), lines.value(1).trimmed()};
}

} // namespace

TEST(ID3Conversion, TagStyleByVersionAndID3v1Choice)
{
    const QString old = QStringLiteral("ID3v2.3;v1");
    const struct {
        int version, v1;
        const char* style;
        const char* expected;
    } rows[] = {
        {0, 1, "ID3v2.3", "ID3v2.3;v1"}, {0, 2, "ID3v2.3;v1", "ID3v2.3"},  {0, 1, "ID3v2.3;v1", "ID3v2.3;v1"},
        {1, 0, "ID3v2.3;v1", "Erase;v1"}, {1, 1, "ID3v2.3", "Erase;v1"},   {1, 2, "ID3v2.3;v1", "Erase"},
        {2, 0, "ID3v2.3", "v2.3"},        {3, 0, "ID3v2.3;v1", "v2.4;v1"}, {3, 0, "ID3v2.2", "v2.4"},
        {3, 1, "ID3v2.4", "v2.4;v1"},     {2, 2, "ID3v2.3;v1", "v2.3"},    {0, 1, "", ";v1"},
        // A "v1" at the very start is no ID3v1 mark.
        {0, 2, "v1x", "v1x"},             {0, 1, "v1x", "v1x;v1"},
    };
    for (const auto& r : rows) {
        TID3ConvertChoices c;
        c.Version = r.version;
        c.V1Tag = r.v1;
        EXPECT_EQ(ConvertedTagStyle(QString::fromUtf8(r.style), c), QString::fromUtf8(r.expected))
            << r.version << "/" << r.v1 << " " << r.style;
    }
    bool had = false;
    EXPECT_EQ(RemoveID3v1Mark(old, &had), QStringLiteral("ID3v2.3"));
    EXPECT_TRUE(had);
    EXPECT_EQ(EncodingChoiceValue(3), QStringLiteral("UTF-16BE"));
    EXPECT_EQ(EncodingChoiceValue(5), kID3AutoEncodingText);
    EXPECT_EQ(EncodingChoiceValue(0), QString());
}

TEST_F(SaveTags, ID3ConversionsWriteTheChosenVersionEncodingAndTags)
{
    const struct {
        const char* file;
        TID3ConvertChoices choices;
        const char* expected;
    } rows[] = {
        {"id3v23.mp3", {3, 4, 0, 1}, "v2.4 enc=3 unsync=0 v1=1"},     // v2.4 in UTF-8, ID3v1 added
        {"id3v24_v1.mp3", {2, 2, 0, 2}, "v2.3 enc=1 unsync=0 v1=0"},  // v2.3 in UTF-16, ID3v1 removed
        {"id3v24_v1.mp3", {0, 3, 0, 0}, "v2.4 enc=2 unsync=0 v1=1"},  // UTF-16BE
        {"id3v23.mp3", {0, 1, 1, 0}, "v2.3 enc=0 unsync=1 v1=0"},     // Latin-1, unsynchronised
        {"id3v23.mp3", {2, 4, 0, 0}, "v2.3 enc=1 unsync=0 v1=0"},     // UTF-8 does not exist in v2.3
        {"id3v24_v1.mp3", {1, 0, 0, 0}, "none v1=1"},                  // the ID3v2 tag removed
        {"id3v24_v1.mp3", {1, 0, 0, 2}, "none v1=0"},
    };
    for (const auto& r : rows) {
        QTemporaryDir dir;
        const QString path = CopyFixture(QString::fromLatin1(r.file), dir.path());
        const QString audio = inspect(path).audio;
        ASSERT_FALSE(audio.isEmpty());
        TTagList m(path, false, 0, 0);
        ASSERT_FALSE(ApplyID3Conversion(m, r.choices).isEmpty()) << r.file << " " << r.expected;
        receiver.code = -1;
        ASSERT_TRUE(m.SaveTags()) << r.expected;
        EXPECT_EQ(waitDone(), 1) << r.expected;
        const Inspection after = inspect(path);
        EXPECT_EQ(after.tag, QString::fromLatin1(r.expected)) << r.file;
        EXPECT_EQ(after.audio, audio) << r.expected;
    }
}

TEST_F(SaveTags, ID3ConversionLeavesOtherFilesAndEqualValuesAlone)
{
    QTemporaryDir dir;
    TTagList flac(CopyFixture(QStringLiteral("tagged.flac"), dir.path()), false, 0, 0);
    EXPECT_TRUE(ApplyID3Conversion(flac, {3, 4, 1, 1}).isEmpty());
    EXPECT_EQ(flac.EditFlags.load(), 0);

    TTagList mp3(CopyFixture(QStringLiteral("id3v24_v1.mp3"), dir.path()), false, 0, 0);
    ASSERT_TRUE(mp3.Values("Tag_Style").contains(QLatin1String("v1")));
    // Add an ID3v1 tag to a file that has one, switch off an unsynchronisation it does not have.
    EXPECT_TRUE(ApplyID3Conversion(mp3, {0, 0, 2, 1}).isEmpty());
    EXPECT_EQ(mp3.EditFlags.load(), 0);

    mp3.SetEditFlag(BeingWritten);
    EXPECT_TRUE(ApplyID3Conversion(mp3, {3, 0, 0, 0}).isEmpty());
    mp3.ClearEditFlag(BeingWritten);
    EXPECT_EQ(ApplyID3Conversion(mp3, {3, 2, 1, 0}),
              QStringList({"Tag_Style", "ID3v2_Encoding", "ID3v2_Unsync"}));
}
