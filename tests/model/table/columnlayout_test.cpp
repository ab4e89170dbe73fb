// Column layouts in the settings file (with the ids of earlier versions), the
// rules of capturing a layout, and the filter keys of user frames.
#include "model/support/modelenv.h"
#include "model/table/layoutrules.h"
#include "model/views/columnlayout.h"
#include "model/views/filterkeys.h"
#include "platform/memini.h"

#include <QRegularExpression>

namespace {
QStringList Ids(const TUserTable& t)
{
    QStringList out;
    for (const TColumnEntry& c : t.Columns) out << c.Id;
    return out;
}
QList<int> Widths(const TUserTable& t)
{
    QList<int> out;
    for (const TColumnEntry& c : t.Columns) out << c.Width;
    return out;
}
const QStringList kItems{"TCON", "TPE1", "TPE2", "TALB", "TSOA", "TXXX;PERFORMER", "TXXX;PERFORMER2"};
} // namespace

TEST(ColumnLayout, MissingSectionGivesTheDefaultColumnsKeysAndSort)
{
    TMemIniFile ini{QString()};
    TUserTable t;
    LoadColumnLayout(t, ini, "UserColList_0", false, kItems, 64);
    EXPECT_EQ(t.Columns.size(), 18);
    EXPECT_EQ(Ids(t).mid(0, 4), (QStringList{"", "", "File_Dir", "File_Name"}));
    EXPECT_EQ(t.Columns.last().Id, "chpl");
    EXPECT_EQ(t.Columns[5].Width, 64);
    // "TSOP" is not an item: filter list 2 falls back to TPE2.
    EXPECT_EQ(t.FilterKeys, (std::array<int, 3>{0, 2, 4}));
    EXPECT_EQ(t.SavedSortCol, 0);
}

TEST(ColumnLayout, EarlierIdsWidthsKeysAndSortAreRead)
{
    TMemIniFile ini{QString()};
    ini.WriteString("S", "Items", ",,ID3v2_Version,MPEG_Info,MPEG_Bitrate,MPEG_FrameCount,mpeg_info,IPLS,TIT2");
    ini.WriteString("S", "StrGridMP3ColWidths", "10,0,20,30,x,50");
    ini.WriteString("S", "Key1", "NULL");
    ini.WriteString("S", "Key2", "TXXX;PERFORMER");
    ini.WriteString("S", "Key3", "TXXX");
    ini.WriteString("S", "SortCol", "-5");
    TUserTable t;
    LoadColumnLayout(t, ini, "S", false, kItems, 64);
    EXPECT_EQ(Ids(t), (QStringList{"", "", "Tag_Style", "Codec_Info", "Bitrate", "FrameCount", "mpeg_info", "IPLS", "TIT2"}));
    // A width that is no number and the widths missing at the end take the default.
    EXPECT_EQ(Widths(t), (QList<int>{10, 0, 20, 30, 64, 50, 64, 64, 64}));
    // "NULL" falls back to TCON; a user frame's key finds its own item, and a
    // bare "TXXX" names no user frame (it falls back to TALB).
    EXPECT_EQ(t.FilterKeys, (std::array<int, 3>{0, 5, 3}));
    EXPECT_EQ(t.SavedSortCol, -5);
    // Legacy sections (or files older than 1.1.5.2) also rename IPLS.
    LoadColumnLayout(t, ini, "S", true, kItems, 64);
    EXPECT_EQ(t.Columns[7].Id, "chpl");
}

TEST(ColumnLayout, SaveErasesTheSectionAndRoundTrips)
{
    TMemIniFile ini{QString()};
    ini.WriteString("S", "Old", "gone");
    TUserTable t;
    t.Columns = {{"", 20}, {"", 0}, {"TIT2", 120}, {"TXXX;with, comma", -1}};
    t.FilterKeys = {5, -1, 0};
    t.SavedSortCol = -3;
    SaveColumnLayout(t, ini, "S", [](int i) { return i < 0 ? QStringLiteral("NULL") : kItems[i]; });
    EXPECT_FALSE(ini.ValueExists("S", "Old"));
    EXPECT_EQ(ini.ReadString("S", "Items", ""), ",,TIT2,\"TXXX;with, comma\"");
    EXPECT_EQ(ini.ReadString("S", "StrGridMP3ColWidths", ""), "20,0,120,-1");
    EXPECT_EQ(ini.ReadString("S", "Key1", ""), "TXXX;PERFORMER");
    EXPECT_EQ(ini.ReadString("S", "Key2", ""), "NULL");
    EXPECT_EQ(ini.ReadString("S", "SortCol", ""), "-3");
    TUserTable back;
    LoadColumnLayout(back, ini, "S", false, kItems, 64);
    EXPECT_EQ(back.Columns, t.Columns);
    EXPECT_EQ(back.FilterKeys, (std::array<int, 3>{5, 2, 0}));   // NULL: the TPE2 fallback
    EXPECT_EQ(back.SavedSortCol, -3);
}

TEST(ColumnLayout, CaptureDropsRepeatedIdsAndStoresNoSortAsZero)
{
    QList<TColumnEntry> c{{"", 20}, {"", 0}, {"TIT2", 1}, {"TPE1", 2}, {"tit2", 3}, {"TPE1", 4}};
    RemoveRepeatedColumns(c);
    EXPECT_EQ(c, (QList<TColumnEntry>{{"", 20}, {"", 0}, {"TIT2", 1}, {"TPE1", 2}}));
    EXPECT_EQ(LayoutSortValue(5, true), -5);
    EXPECT_EQ(LayoutSortValue(5, false), 5);
    EXPECT_EQ(LayoutSortValue(-1, true), 0);   // not -1: that would sort by the blank column
}

class FilterKeys : public ModelTest {};

TEST_F(FilterKeys, UserFramesHaveKeysOfTheirOwn)
{
    const auto table = CurrentFrameTable();
    const QStringList items = BuildFilterKeyItems(*table);
    // Every user text frame is an item of its own, under its column key.
    EXPECT_TRUE(items.contains("TXXX;PERFORMER"));
    EXPECT_TRUE(items.contains("TXXX;PRODUCER"));
    // A bare "TXXX" stands for its own row, not for the first user frame.
    if (items.contains("TXXX")) EXPECT_EQ(IndexOfFilterKey(items, "TXXX"), items.indexOf("TXXX"));
    else EXPECT_EQ(IndexOfFilterKey(items, "TXXX"), -1);
    EXPECT_EQ(items.filter(QRegularExpression("^WXXX")).size(), 0);
    // The key stored for an item is the one the tag model holds values under.
    EXPECT_EQ(GetFilterKeyFrameId(*table, items, int(items.indexOf("TXXX;PRODUCER"))), "TXXX;PRODUCER");
    EXPECT_EQ(IndexOfFilterKey(items, "TXXX;PRODUCER"), items.indexOf("TXXX;PRODUCER"));
    // A described frame keeps "id; description"; its stored key is the id.
    const qsizetype comm = items.indexOf(QRegularExpression("^TCOM(; .*)?$"));
    ASSERT_GE(comm, 0);
    EXPECT_EQ(GetFilterKeyFrameId(*table, items, int(comm)), "TCOM");
    EXPECT_EQ(IndexOfFilterKey(items, "TCOM"), comm);
    EXPECT_EQ(GetFilterKeyFrameId(*table, items, -1), "NULL");
    // Keys that never make a filter are left out.
    for (const char* id : {"File_Name", "TIT2", "TRCK", "APIC", "COMM", "USLT"})
        EXPECT_EQ(IndexOfFilterKey(items, id), -1) << id;
}
