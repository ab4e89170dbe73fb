/*
 * Checks that a file's path is split into disc, track, title, artist and album fields, and that
 * SetTagsFromPath writes those fields into the tag model with undo records. The split helper joins
 * the five fields with '|' so each case compares one string. The Store flags on settings choose
 * which fields are written.
 */
#include "tagconvertenv.h"
#include "model/tagconvert/pathfields.h"
#include "model/undo/undoredo.h"

namespace {

class PathFields : public TagConvertTest {
protected:
    QString split(const QString& path)
    {
        const TPathFields f = SplitPathToFields(path, settings);
        // The tables read disc|track|title|artist|album in this order, so an empty field shows as
        // two bars side by side.
        return QStringList{f.Disc, f.Track, f.Title, f.Artist, f.Album}.join(QChar('|'));
    }
};

} // namespace

TEST_F(PathFields, SplitTable)
{
    // disc | track | title | artist | album
    struct Case { const char* path; int disc, track; bool under; const char* expected; };
    // The digit counts re-pad what the name holds: with disc 2 and track 1, "1-05" becomes disc
    // "01" and track "5", so a count of 1 drops a leading zero. The underscore flag decides
    // whether '_' reads as a blank or as a mark after the number, which is why "01_My Song" splits
    // differently in the two cases.
    const Case cases[] = {
        {"/music/Artist/Album/1-05 Song", 0, 0, true, "1|05|Song|Artist|Album"},
        {"/music/Artist/Album/1-05 Song", 2, 1, true, "01|5|Song|Artist|Album"},
        {"/m/A/B/05 Song", 0, 0, true, "|05|Song|A|B"},
        {"/m/A/B/105 Song", 0, 0, true, "|105|Song|A|B"},
        {"/m/A/B/Song Title", 0, 0, true, "||Song Title|A|B"},
        {"/m/A/B/0 Intro", 0, 0, true, "||0 Intro|A|B"},
        {"/m/A/B/A-01 Song", 0, 0, true, "|01|Song|A|B"},
        // Digits closed by a mark number the track (not the disc).
        {"/m/A/B/05. Song", 0, 0, true, "|05|Song|A|B"},
        {"/m/A/B/01_Song", 0, 0, false, "|01|Song|A|B"},
        {"/m/My_Artist/B/01_My_Song", 0, 0, true, "|01|My Song|My Artist|B"},
        {"/m/A/B/01_My Song", 0, 0, false, "01||Song|A|B"},
        {"/m/A/B/Song", 0, 0, true, "||Song|A|B"},
        {"/m/A/B/ Song", 0, 0, true, "|| Song|A|B"},
        {"/a.mp3", 0, 0, true, "||a.mp3||"},
        {"/Album/07 夜明け", 0, 2, true, "|07|夜明け||Album"},
        {"/m/Artist:X/Album?/2-3 曲 名", 3, 2, true, "002|03|曲 名|Artist:X|Album?"},
    };
    for (const auto& c : cases) {
        settings.DiscDigits = c.disc;
        settings.TrackDigits = c.track;
        settings.UnderscoreAsBlank = c.under;
        EXPECT_EQ(split(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
    }
}

TEST_F(PathFields, StoresTheChosenFieldsOfThePendingPathAsUndoItems)
{
    // The pending move and rename count, not the path on disk.
    reset({"File_Dir=/music/Artist/Album/", "File_Name=2-07 Night_Song", "TIT2=old", "TPOS=1/2", "TRCK=3",
           "TPE1=Someone"});
    TUndoRedo undo;
    settings.StoreArtist = true;
    // The path is taken from the File_Dir and File_Name entries rather than FileName. "2-07
    // Night_Song" gives disc 2, track 07 and title "Night Song". Title, disc and track are stored
    // without being switched on here, so their flags start on; album starts off.
    EXPECT_TRUE(SetTagsFromPath(tags, settings, UndoStore(undo)));
    EXPECT_EQ(tags.Values("TPOS"), "2");
    EXPECT_EQ(tags.Values("TRCK"), "07");
    EXPECT_EQ(tags.Values("TIT2"), "Night Song");
    EXPECT_EQ(tags.Values("TPE1"), "Artist");
    EXPECT_EQ(tags.Values("TALB"), "");   // not chosen
    // One undo item for each changed frame: TPOS, TRCK, TIT2 and TPE1.
    EXPECT_EQ(undo.UndoList().size(), 4u);

    // Nothing new the second time; every box off stores nothing.
    EXPECT_FALSE(SetTagsFromPath(tags, settings, UndoStore(undo)));
    // After the first run the frames already hold the path's values, so the repeat returns false.
    // With every Store flag off, even a changed TIT2 is left alone.
    settings.StoreTitle = settings.StoreDisc = settings.StoreTrack = settings.StoreArtist = false;
    tags.SetValues("TIT2", "x");
    EXPECT_FALSE(SetTagsFromPath(tags, settings, UndoStore(undo)));
    EXPECT_EQ(undo.UndoList().size(), 4u);
}

TEST_F(PathFields, FieldsThePathDoesNotGiveKeepTheirValues)
{
    // No disc prefix and no artist folder: TPOS and TPE1 stay.
    reset({"File_Dir=/Album/", "File_Name=05 Song", "TPOS=1/2", "TPE1=Someone", "TRCK=1"});
    TUndoRedo undo;
    settings.StoreArtist = settings.StoreAlbum = true;
    // "05 Song" has no disc prefix, and only one folder sits above the file, which is read as the
    // album. So TPOS and TPE1 keep their values even with StoreArtist on.
    EXPECT_TRUE(SetTagsFromPath(tags, settings, UndoStore(undo)));
    EXPECT_EQ(tags.Values("TPOS"), "1/2");
    EXPECT_EQ(tags.Values("TPE1"), "Someone");
    EXPECT_EQ(tags.Values("TRCK"), "05");
    EXPECT_EQ(tags.Values("TALB"), "Album");
}
