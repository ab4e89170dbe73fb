/*
 * Checks user conversion rows, each holding an on switch, a target frame and a template.
 * ApplyUserConversions expands each enabled row's template into its target frame and adds an undo
 * item for each frame it changes. One undo history serves every call within a test, so counts add
 * up.
 */
#include "tagconvertenv.h"
#include "model/tagconvert/userconversions.h"
#include "model/undo/undoredo.h"

namespace {

class UserConversions : public TagConvertTest {
protected:
    bool apply() { return ApplyUserConversions(tags, settings, names, UndoStore(undo)); }
    TUndoRedo undo;
};

} // namespace

TEST(UserRowSwitch, OnlyIntegersAboveZeroAreOn)
{
    // The switch is read as a whole number, leading blanks allowed; anything not above zero is
    // off.
    for (const char* on : {"1", "2", " 3"}) EXPECT_TRUE(IsUserRowOn(on)) << on;
    for (const char* off : {"0", "", "-1", "yes", "1.5"}) EXPECT_FALSE(IsUserRowOn(off)) << off;
    // The frame ID is the leading word of the target text.
    EXPECT_EQ(UserRowFrameId("TSOA AlbumSortOrder(v2.4&iTunes)"), "TSOA");
    EXPECT_EQ(UserRowFrameId("TSOA"), "TSOA");
}

TEST_F(UserConversions, DefaultRowMakesTheAlbumSortOrder)
{
    reset({"TALB=Album", "TDRC=2020-07-04"});
    settings.UserRows = {{"1", DefaultUserRowTarget, DefaultUserRowTemplate}};
    EXPECT_TRUE(apply());
    EXPECT_EQ(tags.Values("TSOA"), "(2020-07) Album");
    EXPECT_EQ(undo.UndoList().size(), 1u);
    EXPECT_FALSE(apply());   // the same value again is no change
}

TEST_F(UserConversions, RowsRunInOrderAndSeeEarlierStores)
{
    reset({"TALB=Album", "TIT2=Title", "TCOM=old"});
    settings.UserRows = {
        {"1", "TIT2", "%TALB%"},
        {"1", "TCOM Composer", "%TIT2%"},
        {"0", "TPE1", "off"},
        {"-1", "TPE1", "also off"},
        {"word", "TPE1", "off too"},
        {"1", "", "no target"},
        {"1", "ZZZZ", "unknown frame"},
        {"1", "File_Name", "%TIT2%"},   // names come only from the name conversions
        {"1", "File_Dir", "/tmp"},
        {"1", "TPE2", ""},              // an empty template empties the frame
    };
    tags.SetValues("TPE2", "band");
    // Three undo items: TIT2, TCOM and TPE2. Rows with no target, an unknown frame or a File_
    // field store nothing. TCOM reads the TIT2 the first row just set, so rows run top to bottom
    // on the live model.
    EXPECT_TRUE(apply());
    EXPECT_EQ(tags.Values("TIT2"), "Album");
    EXPECT_EQ(tags.Values("TCOM"), "Album");
    EXPECT_EQ(tags.Values("TPE1"), "");
    EXPECT_EQ(tags.Values("TPE2"), "");
    EXPECT_EQ(tags.Values("File_Name"), "");
    EXPECT_EQ(tags.Values("File_Dir"), "");
    EXPECT_EQ(undo.UndoList().size(), 3u);
}

TEST_F(UserConversions, AllRowsOffStoreNothing)
{
    reset({"TALB=Album"});
    settings.UserRows = {{"0", DefaultUserRowTarget, DefaultUserRowTemplate}, {"", "TIT2", "x"}};
    EXPECT_FALSE(apply());
    EXPECT_TRUE(undo.UndoList().empty());
}
