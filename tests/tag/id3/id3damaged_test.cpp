// Damaged ID3v2 tags found by fuzzing the reader: each is reported as an error
// (or read as far as it is sound), never crashes, and never makes the reader
// take more memory than the file could hold.
#include "platform/exceptions.h"
#include "support/testsupport.h"
#include "tag/id3/id3controller.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The process's peak resident memory so far, in kilobytes.
long PeakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Ten bytes of ID3v2 header: version, flags and a sync-safe size.
QByteArray Header(quint8 major, quint8 flags, quint32 size)
{
    QByteArray h("ID3");
    h += char(major);
    h += char(0);
    h += char(flags);
    for (int shift : {21, 14, 7, 0}) h += char((size >> shift) & 0x7F);
    return h;
}

struct DamagedTag {
    const char* name;
    QByteArray bytes;
    bool raises;
};

void PrintTo(const DamagedTag& c, std::ostream* os) { *os << c.name; }

class ID3Damaged : public ::testing::TestWithParam<DamagedTag> {};

TEST_P(ID3Damaged, ReportedWithinTheFilesSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.mp3");
    const DamagedTag& c = GetParam();
    WriteAll(path, c.bytes);
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    const long before = PeakMemoryKb();
    if (c.raises) EXPECT_THROW(tag.Open(), Exception);
    else EXPECT_NO_THROW(tag.Open());
    // Sizes in the tag are held against the file: a file of a few bytes never
    // costs more than a little memory (each test runs in a process of its own).
    EXPECT_LT(PeakMemoryKb() - before, 32 * 1024);
    EXPECT_EQ(ReadAll(path), c.bytes);
}

const QByteArray kFrames = QByteArray("TIT2") + QByteArray("\0\0\0\x03\0\0", 6) + QByteArray("\0ab", 3);

INSTANTIATE_TEST_SUITE_P(
    Tags, ID3Damaged,
    ::testing::Values(
        // A header claiming the largest size a tag can have, in a file of a few bytes.
        DamagedTag{"HugeSize23", Header(3, 0, 0x0FFFFFFF) + kFrames, true},
        DamagedTag{"HugeSize24", Header(4, 0, 0x0FFFFFFF) + kFrames, true},
        DamagedTag{"HugeSizeUnsync23", Header(3, 0x80, 0x0FFFFFFF) + kFrames, true}),
    [](const ::testing::TestParamInfo<DamagedTag>& info) { return std::string(info.param.name); });

} // namespace
