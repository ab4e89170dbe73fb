/*
 * Checks the MP4 item table and the lookups built on it. These are data-type codes by atom name,
 * field names in both directions, tag-name tests, media-kind names and numbers, brand
 * descriptions, and the ftyp test on files. The extended-atom switch is process-wide, so the
 * fixture turns it off after every test and each test starts with it off.
 */
#include "platform/stringlist.h"
#include "tag/mp4/atomtable.h"
#include "tag/mp4/brands.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace {

const QString C = QStringLiteral("\u00A9");

// The extended-atom switch is process-wide: every test leaves it off.
class Mp4AtomTable : public ::testing::Test {
protected:
    void TearDown() override { SetMP4ExtendedAtoms(false); }
};

TEST_F(Mp4AtomTable, DataTypesByAtom)
{
    EXPECT_EQ(MP4AtomTableCount(), 69);
    EXPECT_EQ(GetMP4AtomDataType(C + "ART"), 1);
    EXPECT_EQ(GetMP4AtomDataType("covr"), 13);
    EXPECT_EQ(GetMP4AtomDataType("tmpo"), 2021);
    EXPECT_EQ(GetMP4AtomDataType("plID"), 8021);
    // A known atom can have data type 0, which differs from the -1 returned for names not in the
    // table.
    EXPECT_EQ(GetMP4AtomDataType("gnre"), 0);
    // Lookup is case-sensitive: "©art" is not found although "©ART" is.
    EXPECT_EQ(GetMP4AtomDataType(C + "art"), -1);
    EXPECT_EQ(GetMP4AtomDataType("EndOfList"), -1);
    const char bytes[4] = {char(0xA9), 'n', 'a', 'm'};
    // A raw 4-byte name whose first byte is 0xA9 matches the same entry as the QString form.
    EXPECT_EQ(GetMP4AtomDataType(bytes), 1);
    // Turning the raw bytes into a name maps the 0xA9 byte to the © character.
    EXPECT_EQ(MP4AtomNameFromBytes(bytes), C + "nam");
}

TEST_F(Mp4AtomTable, ExtendedAtomsOnlyInExtendedMode)
{
    EXPECT_EQ(GetMP4AtomDataType("apID"), -1);
    EXPECT_FALSE(IsMP4TagName("apID"));
    SetMP4ExtendedAtoms(true);
    EXPECT_EQ(GetMP4AtomDataType("apID"), 1);
    EXPECT_TRUE(IsMP4TagName("apID"));
    EXPECT_EQ(GetMP4AtomDataType("xid "), 1);
    // gshh has an index only while extended mode is on; after switching off, the lookup gives -1
    // again.
    EXPECT_EQ(GetMP4AtomIndex("gshh"), 67);
    SetMP4ExtendedAtoms(false);
    EXPECT_EQ(GetMP4AtomIndex("gshh"), -1);
}

TEST_F(Mp4AtomTable, FieldNamesBothWays)
{
    EXPECT_EQ(GetMP4AtomFieldName("trkn"), "track");
    EXPECT_EQ(GetMP4AtomFieldName("disk"), "disc");
    EXPECT_EQ(GetMP4AtomFieldName("aART"), "");
    EXPECT_EQ(GetMP4AtomFieldName("zzzz"), "");
    // Both "TotalTracks" and the track field map to the trkn atom.
    EXPECT_EQ(GetMP4FieldNameAtom("TotalTracks"), "trkn");
    EXPECT_EQ(GetMP4FieldNameAtom("genre"), C + "gen");
    EXPECT_EQ(GetMP4FieldNameAtom("Artist"), C + "ART");
    EXPECT_EQ(GetMP4FieldNameAtom("nothing"), "");
}

TEST_F(Mp4AtomTable, TagNames)
{
    EXPECT_TRUE(IsMP4TagName("----"));
    EXPECT_TRUE(IsMP4TagName("chpl"));
    // Only the bare "----" counts as a tag name, not a full freeform name with mean and name
    // parts.
    EXPECT_FALSE(IsMP4TagName("----:com.apple.iTunes:MOOD"));
    EXPECT_TRUE(IsMP4TagName(C + "nam"));
}

TEST_F(Mp4AtomTable, MediaKinds)
{
    TStringList names;
    names.Add("first");
    ListMP4MediaKindNames(names);
    // The kinds are appended after the existing "first" entry, so 9 lines means 8 kinds, and the
    // first kind is at index 1.
    ASSERT_EQ(names.Count(), 9);
    EXPECT_EQ(names[1], "Home Video");
    EXPECT_EQ(names[8], "Ringtone");
    EXPECT_EQ(GetMP4MediaKindNumber("Movie"), 9);
    // Name lookup is case-sensitive, and an unknown name gives 0.
    EXPECT_EQ(GetMP4MediaKindNumber("movie"), 0);
    EXPECT_EQ(GetMP4MediaKindNumber("Home Video"), 0);
    EXPECT_EQ(GetMP4MediaKindNumber("end of list"), 0);
    EXPECT_EQ(GetMP4MediaKindName(9), "Movie");
    // An unknown kind number gives an empty name.
    EXPECT_EQ(GetMP4MediaKindName(9999), "");
}

TEST(Mp4Brands, Descriptions)
{
    const struct {
        const char* brand;
        const char* text;
    } cases[] = {
        {"M4A ", "iTunes AAC-LC (.M4A) Audio"},
        {"isom", "MP4 Base Media v1"},
        {"mp42", "MP4 v2 [ISO 14496-14]"},
        {"qt  ", "Apple QuickTime (.MOV/QT)"},
        {"3gp6", "3GPP Release 6 Basic Profile"},
        {"JP2 ", "JPEG 2000 Image (.JP2) [ISO 15444-1 ]"},
        {"MP42", "unknown"},
        {"m4a ", "unknown"},
        {"M4A\0", "unknown"},
    };
    // Brands match on their exact four bytes: a different case or a trailing NUL gives "unknown".
    for (const auto& c : cases) EXPECT_EQ(GetMP4BrandDescription(c.brand), QString::fromLatin1(c.text)) << c.brand;
}

TEST(Mp4Brands, FileTypeAtomTest)
{
    QTemporaryDir dir;
    const QString shortFile = dir.filePath("short.m4a");
    // A 7-byte file is too short to hold an atom header, so the test fails on it.
    WriteAll(shortFile, "1234ftp");
    EXPECT_FALSE(HasMP4FileTypeAtom(shortFile));
    EXPECT_TRUE(HasMP4FileTypeAtom(FixturePath("tagged.m4a")));
}

} // namespace
