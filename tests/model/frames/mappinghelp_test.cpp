/*
 * Tests the text helpers behind the frame-mapping editor: the type label shown for each value
 * kind, how MP4 freeform box names are shown, opened for editing and cut, the hint text for a box,
 * and the choice list built for one row of the MP4 column. BuildAtomChoice reads the whole column.
 * The boxes other rows hold shape which items it offers, which one it selects and the text it
 * starts with.
 */
#include "model/frames/mappinghelp.h"
#include "model/frames/tagframe.h"

#include <gtest/gtest.h>

TEST(MappingHelp, ValueKindLabels)
{
    // Every label ends in a blank, so a name can follow it directly.
    const std::pair<int, const char*> cases[] = {
        {vkText, "(text) "},  {vkMultiLine, "(text) "}, {vkUserText, "(text) "}, {vkTextList, "(texts) "},
        {vkPairList, "(texts) "}, {vkFlag, "(bool) "}, {vkRating, "(num) "},  {vkDateTime, "(time) "},
        {vkUserUrl, "(URL) "}, {vkPicture, "(bin) "},  {vkTermsOfUse, "(else) "}, {vkUnknownFrame, "(else) "},
        {20, "(xxx) "},
    };
    for (const auto& [kind, label] : cases) EXPECT_EQ(ValueKindLabel(kind), label) << kind;
}

TEST(MappingHelp, FreeformNamesShowEditAndCut)
{
    struct Case { const char* text; const char* shown; const char* start; int selStart; int selLength; };
    const Case cases[] = {
        {"----:com.apple.iTunes:iTunMOVI", ":iTunMOVI", "----:com.apple.iTunes:iTunMOVI", 22, 8},
        {"----:com.apple.iTunes", "com.apple.iTunes", "----:com.apple.iTunes:", 22, 0},
        {"----", "", "----:com.apple.iTunes:", 22, 0},
        {"----::x", ":x", "----::x", 6, 1},
        {"\u00A9nam", "\u00A9nam", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mp4BoxDisplayText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
        // A plain box has no freeform edit start, so only its display text is checked.
        if (!c.start) continue;
        const TFreeformStart s = FreeformEditStart(QString::fromUtf8(c.text));
        EXPECT_EQ(s.Text, QString::fromUtf8(c.start)) << c.text;
        EXPECT_EQ(s.SelStart, c.selStart) << c.text;
        EXPECT_EQ(s.SelLength, c.selLength) << c.text;
    }
    EXPECT_EQ(CutAtBlank("----:com.apple.iTunes:MY NAME"), "----:com.apple.iTunes:MY");
    EXPECT_EQ(CutAtBlank(AtomClearItem), "");
    EXPECT_EQ(FreeformNamePart("----:com.apple.iTunes:MOOD"), "MOOD");
    // Parts may be separated by ';' as well as by ':'.
    EXPECT_EQ(FreeformNamePart("----;mean;NAME"), "NAME");
    EXPECT_EQ(FreeformNamePart("plain"), "plain");
}

TEST(MappingHelp, HelpLinesHintsAndTheChooser)
{
    ASSERT_EQ(AtomHelpList().size(), 46);
    // '|' is shown as a box-drawing bar, followed by the box's help text when the box is known.
    EXPECT_EQ(Mp4BoxHint("\u00A9gen|gnre"), QString::fromUtf8("\u00A9gen\u2502gnre :(str) Genre"));
    EXPECT_EQ(Mp4BoxHint("zzzz"), "zzzz");
    EXPECT_EQ(Mp4BoxHint("----:a:b|c"), QString::fromUtf8("----:a:b\u2502c"));
    // Column of five rows: header, a row holding "cprt", the edited row holding
    // "AART" and a lower row holding "aART" too, and an empty row.
    const QStringList column = {"MP4ボックス名", "cprt", "AART", "aART", ""};
    const TAtomChoice own = BuildAtomChoice(column, 2);
    EXPECT_EQ(own.Items.first(), AtomClearItem);
    EXPECT_EQ(own.Items.size(), 1 + 46 - 1);   // every box but the one another row holds
    EXPECT_TRUE(own.Text.startsWith("aART "));
    // The selected index points at the item equal to the row's own text.
    EXPECT_EQ(own.Items[own.Selected], own.Text);
    const TAtomChoice other = BuildAtomChoice(column, 3);   // the lower holder is not the first
    EXPECT_EQ(other.Items.size(), 1 + 46 - 2);
    // For the lower holder nothing is selected, and its text is the bare box name.
    EXPECT_EQ(other.Selected, 0);
    EXPECT_EQ(other.Text, "aART");
    const TAtomChoice empty = BuildAtomChoice(column, 4);
    EXPECT_EQ(empty.Selected, 0);
    EXPECT_EQ(empty.Text, "");
}
