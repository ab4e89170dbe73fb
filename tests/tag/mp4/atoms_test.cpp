#include "atombuilder.h"

#include "platform/streams.h"
#include "tag/mp4/atoms.h"

#include <gtest/gtest.h>

namespace {

TEST(Mp4Atoms, HeaderReadsPlainLargeAndToEndSizes)
{
    char type[4];
    TMemoryStream plain(Atom("free", QByteArray(10, 0)));
    EXPECT_EQ(ReadAtomHeader(plain, type), 18u);
    EXPECT_EQ(QByteArray(type, 4), "free");
    EXPECT_EQ(plain.Position(), 8);

    // A 64-bit size: returned, and the stream stays right after the type.
    TMemoryStream large(LargeAtom("mdat", QByteArray(4, 0)) + Atom("moov"));
    EXPECT_EQ(ReadAtomHeader(large, type), 20u);
    EXPECT_EQ(large.Position(), 8);
    large.Seek(20 - 8, soCurrent);
    EXPECT_EQ(ReadAtomHeader(large, type), 8u);
    EXPECT_EQ(QByteArray(type, 4), "moov");

    // Size 0 runs to the end of the stream.
    TMemoryStream toEnd(Atom("ftyp", "M4A ") + Be32(0) + QByteArray("mdat") + QByteArray(100, 0));
    toEnd.SetPosition(12);
    EXPECT_EQ(ReadAtomHeader(toEnd, type), 108u);

    TMemoryStream shortHeader(QByteArray("\0\0\0", 3));
    EXPECT_EQ(ReadAtomHeader(shortHeader, type), 0u);
}

TEST(Mp4Atoms, FindAtomFollowsPathsAndStepsOverFixedFields)
{
    const QByteArray ilst = Atom("ilst", Atom("\xA9nam"));
    const QByteArray file = Atom("ftyp", "M4A ") + Atom("moov", Atom("mvhd", QByteArray(4, 0))
                                                                  + Atom("udta", FullAtom("meta", 0, ilst)));
    TMemoryStream s(file);
    qint64 start = -1;
    EXPECT_EQ(FindAtom(s, "moov.udta.meta.ilst", 0, &start), quint64(ilst.size()));
    EXPECT_EQ(start, file.indexOf("ilst") - 4);
    EXPECT_EQ(s.Position(), start + 8);
    // "meta" as the last component stands after its version and flags.
    EXPECT_GT(FindAtom(s, "moov.udta.meta", 0, &start), 0u);
    EXPECT_EQ(s.Position(), start + 12);

    EXPECT_EQ(FindAtom(s, "moov.trak", 0), 0u);
    EXPECT_EQ(FindAtom(s, "", 0), 0u);
}

TEST(Mp4Atoms, FindAtomNeverReturnsAParentForAMissingChild)
{
    // "meta" of 12 bytes holds nothing: its range is used up.
    TMemoryStream s(Atom("udta", FullAtom("meta", 0)) + Atom("free", QByteArray(20, 0)));
    EXPECT_EQ(FindAtom(s, "udta.meta.ilst", 0), 0u);
    // An empty atom at the very end of its range is not found.
    TMemoryStream last(Atom("moov", Atom("mvhd", QByteArray(4, 0)) + Atom("udta")));
    EXPECT_EQ(FindAtom(last, "moov.udta", 0), 0u);
    // A stored size of 2..7 ends the search.
    TMemoryStream bad(Atom("moov", Be32(5) + QByteArray("xxxx") + Atom("udta", "abcd")));
    EXPECT_EQ(FindAtom(bad, "moov.udta", 0), 0u);
}

TEST(Mp4Atoms, FindAtomCutsAChildToItsParent)
{
    // "udta" claims 1000 bytes inside a 30-byte "moov".
    const QByteArray moov = Atom("moov", Be32(1000) + QByteArray("udta") + QByteArray(14, 0));
    TMemoryStream s(moov + Atom("free", QByteArray(100, 0)));
    EXPECT_EQ(FindAtom(s, "moov.udta", 0), 22u);
    // A largesize child is entered past its 64-bit size field.
    TMemoryStream large(Atom("moov", LargeAtom("udta", Atom("meta", QByteArray(8, 0)))));
    qint64 start = 0;
    EXPECT_EQ(FindAtom(large, "moov.udta.meta", 0, &start), 16u);
    EXPECT_EQ(start, 24);
}

TEST(Mp4Atoms, ChunkOffsetsFromStcoOrCo64)
{
    const QByteArray stco = FullAtom("stco", 0, Be32(3) + Be32(100) + Be32(200) + Be32(300));
    TMemoryStream s(Atom("stbl", stco));
    quint64 offsets[3] = {};
    EXPECT_EQ(ReadChunkOffsets(s, 0, offsets, 1), 3u);
    EXPECT_EQ(offsets[0], 100u);
    EXPECT_EQ(offsets[1], 0u);

    // An "stco" of exactly 12 bytes is passed over for "co64".
    const QByteArray co64 = FullAtom("co64", 0, Be32(2) + Be64(0x100000000ull) + Be64(7));
    TMemoryStream wide(Atom("stbl", FullAtom("stco", 0) + co64));
    bool is64 = false;
    EXPECT_EQ(ReadChunkOffsets(wide, 0, offsets, 3, &is64), 2u);
    EXPECT_TRUE(is64);
    EXPECT_EQ(offsets[0], 0x100000000ull);
    EXPECT_EQ(offsets[1], 7u);

    // A count larger than the table's room is cut to what is there.
    TMemoryStream lying(Atom("stbl", FullAtom("stco", 0, Be32(0xFFFFFFFF) + Be32(5))));
    EXPECT_EQ(ReadChunkOffsets(lying, 0, offsets, 3), 1u);
    TMemoryStream none(Atom("stbl", Atom("stsz", QByteArray(12, 0))));
    EXPECT_EQ(ReadChunkOffsets(none, 0, nullptr, 0), 0u);
}

TEST(Mp4Atoms, ChapterTimeText)
{
    EXPECT_EQ(FormatChapterTime(3723004), "01:02:03.004");
    EXPECT_EQ(FormatChapterTime(360000000), "100:00:00.000");
    EXPECT_EQ(FormatChapterTime(0), "00:00:00.000");
}

} // namespace
