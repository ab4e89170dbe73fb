/*
 * Checks the replace-rule list format: sections opened by a "[name]" header line, "#" flag lines
 * whose words set the match options of the rules after them, and rules written as find TAB
 * replacement. Two helpers turn a QStringList into a TStringList and run the section at index 0 on
 * a copy of a text, so each case yields the count and the changed text together. The tests cover
 * listing section names with the line index of each header, running a section by that index,
 * count-only runs, splitting on separators, reading a section into parallel find and replacement
 * lists, and loading a list from a file.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/replacerules.h"
#include "platform/exceptions.h"

namespace {

TStringList listOf(const QStringList& lines)
{
    return TStringList::FromQStringList(lines);
}

// Runs the first section of `lines` on `text`; returns the result and the text.
std::pair<int, QString> run(const QStringList& lines, const QString& text, bool countOnly = false)
{
    // Works on a copy so the caller's text stays as given; the int is the replacement count, or -1
    // when a normal run finds no rule in the section.
    QString t = text;
    const int r = RunReplaceRules(t, listOf(lines), 0, countOnly);
    return {r, t};
}

TEST(ReplaceRules, RunsTheSampleList)
{
    const TStringList lines = DefaultScriptReplaceLines();
    ASSERT_EQ(lines.Count(), 5);
    TStringList names;
    ListRuleSections(names, lines, 10);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], QStringLiteral("スクリプト置換のサンプル"));
    EXPECT_EQ(names.ObjectInt(0), 0);

    QString text = QStringLiteral("AC/DC/Queen");
    EXPECT_EQ(RunReplaceRules(text, lines, 0, false), 4);
    EXPECT_EQ(text, QStringLiteral("AC / DC / Queen"));
    text = QStringLiteral("(Live at Budokan)");
    // Count-only mode reports how many matches there are and leaves the text as it was.
    EXPECT_EQ(RunReplaceRules(text, lines, 0, true), 1);
    EXPECT_EQ(text, QStringLiteral("(Live at Budokan)"));
    EXPECT_EQ(RunReplaceRules(text, lines, 0, false), 1);
    EXPECT_EQ(text, QStringLiteral("Live at Budokan"));
}

TEST(ReplaceRules, FlagLinesSetTheOptionsOfTheRulesAfterThem)
{
    const QString text = QStringLiteral("a.c abc A.C");
    // Each case runs on "a.c abc A.C": plain matching takes "." literally and ignores case, so it
    // hits "a.c" and "A.C"; with rfRegular "." matches any char, so "abc" is hit too; rfMatchCase
    // then spares "A.C".
    struct Case {
        QStringList lines;
        QString result;
    } cases[] = {
        {{"[s]", "a.c\tX"}, "X abc X"},                                    // plain, any case
        {{"[s]", "#rfRegular", "a.c\tX"}, "X X X"},
        {{"[s]", "#rfRegular", "#rfMatchCase", "a.c\tX"}, "X abc A.C"},    // the second line starts again
        {{"[s]", "#rfRegular", "#|rfMatchCase", "a.c\tX"}, "X X A.C"},     // an empty first word adds
        {{"[s]", "#rfRegular", "#", "a.c\tX"}, "X X X"},
        {{"[s]", "#RFREGULAR", "a.c\tX"}, "X X X"},
        {{"[s]", "#rfRegular", "#rfRegular, rfMatchCase", "a.c\tX"}, "X abc X"},   // one word, no keyword
        {{"[s]", "# rfRegular | rfMatchCase ", "a.c\tX"}, "X X A.C"},
    };
    for (const Case& c : cases) {
        QStringList lines;
        for (const QString& l : c.lines) lines.append(l);
        // The joined lines name the failing case in the message.
        EXPECT_EQ(run(lines, text).second, c.result) << lines.join(u'|').toStdString();
    }
}

TEST(ReplaceRules, ReadsOnlyWhatIsARule)
{
    // Comments, blank lines, lines without TAB and empty find texts are no rules.
    EXPECT_EQ(run({"[s]", "// only a comment", "", " //x", "\tb", "no tab"}, "x b"), std::make_pair(-1, QStringLiteral("x b")));
    // With countOnly a section without rules gives 0, not the -1 of a normal run.
    EXPECT_EQ(run({"[s]", "// only a comment"}, "x", true), std::make_pair(0, QStringLiteral("x")));
    // A rule that matches nothing gives 0, which sets it apart from a section with no rules.
    EXPECT_EQ(run({"[s]", "q\tr"}, "x"), std::make_pair(0, QStringLiteral("x")));
    // A third TAB field is ignored, and a rule with an empty find text is skipped.
    EXPECT_EQ(run({"[s]", "a\tb\tnote", "\tz"}, "aXa"), std::make_pair(2, QStringLiteral("bXb")));
    // Replacements are not searched again: each "a" becomes "aa" once, giving a count of 2.
    EXPECT_EQ(run({"[s]", "a\taa"}, "aXa"), std::make_pair(2, QStringLiteral("aaXaa")));
    // An empty replacement deletes the matches and still counts them.
    EXPECT_EQ(run({"[s]", "a\t"}, "aXa"), std::make_pair(2, QStringLiteral("X")));
    // A blank after "]" makes no header: the section goes on.
    EXPECT_EQ(run({"[s]", "[t] ", "a\tb"}, "a"), std::make_pair(1, QStringLiteral("b")));
    // An invalid expression replaces nothing; the next rule still runs.
    EXPECT_EQ(run({"[s]", "#rfRegular", "(\tx", "b\tc"}, "ab"), std::make_pair(1, QStringLiteral("ac")));
    // The next header ends the section.
    EXPECT_EQ(run({"[s]", "a\tb", "[t]", "b\tc"}, "a"), std::make_pair(1, QStringLiteral("b")));
    QString t = QStringLiteral("a");
    // Index 1 is a rule line, not a header, so nothing runs: -1 normally and 0 when only counting.
    EXPECT_EQ(RunReplaceRules(t, listOf({"[s]", "a\tb"}), 1, false), -1);
    EXPECT_EQ(RunReplaceRules(t, listOf({"[s]", "a\tb"}), 1, true), 0);
}

TEST(ReplaceRules, ListsAtMostTheMaximumOfSections)
{
    QStringList lines;
    // Once "[]" is put in front at index 0, header "[si]" lands at index 2i+1, e.g. "[s8]" at 17
    // and "[s9]" at 19.
    for (int i = 0; i < 11; ++i) lines << QStringLiteral("[s%1]").arg(i) << QStringLiteral("s%1\tx").arg(i);
    // An empty header "[]" still opens a section, which is listed with an empty name.
    lines.prepend(QStringLiteral("[]"));
    TStringList names;
    ListRuleSections(names, listOf(lines), 10);
    // The cap of 10 keeps "[]" and s0 to s8 and drops s9 and s10.
    ASSERT_EQ(names.Count(), 10);
    EXPECT_EQ(names[0], QString());
    EXPECT_EQ(names[9], QStringLiteral("s8"));
    EXPECT_EQ(names.ObjectInt(9), 17);
    // A cap of 0 lists all 12 headers.
    ListRuleSections(names, listOf(lines), 0);
    EXPECT_EQ(names.Count(), 12);
    // The section of "s9" ends at the header of "s10".
    QString text = QStringLiteral("s9 s10");
    // 19 is the line index of "[s9]", so only its rule "s9\tx" runs.
    EXPECT_EQ(RunReplaceRules(text, listOf(lines), 19, false), 1);
    EXPECT_EQ(text, QStringLiteral("x s10"));
}

TEST(ReplaceRules, SplitsAtEverySeparator)
{
    auto split = [](const QString& text, const QString& sep) {
        TStringList parts;
        SplitBySeparator(text, parts, sep);
        return parts.ToQStringList();
    };
    // Adjacent separators yield an empty part, a trailing one an empty last part, an empty text
    // one empty part, and a separator may be longer than one char.
    EXPECT_EQ(split(QStringLiteral("a||b"), QStringLiteral("|")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(split(QStringLiteral("a|"), QStringLiteral("|")), (QStringList{"a", ""}));
    EXPECT_EQ(split(QString(), QStringLiteral("|")), (QStringList{""}));
    EXPECT_EQ(split(QStringLiteral("a<>b<>"), QStringLiteral("<>")), (QStringList{"a", "b", ""}));
}

TEST(ReplaceRules, ListHelpers)
{
    const TStringList lines = listOf({"[s]", "// note", "#rfRegular", "#rfMatchCase", "\\d\tN\tdigits", "\tempty",
                                      "x\ty", "[t]", "#rfWholeWord"});
    TStringList finds, replacements;
    // The returned options include rfMultiLine although no flag line names it, and reading stops
    // at "[t]", so rfWholeWord is not taken.
    EXPECT_EQ(ReadRuleSection(finds, replacements, lines, 0), rfMultiLine | rfRegular | rfMatchCase);
    // Unlike a run, reading keeps the rule with the empty find text; each third TAB field is
    // dropped.
    EXPECT_EQ(finds.ToQStringList(), (QStringList{"\\d", "", "x"}));
    EXPECT_EQ(replacements.ToQStringList(), (QStringList{"N", "empty", "y"}));

    // The text keeps the flag and rule lines joined by CR LF and drops the comment, the empty-find
    // rule and each third field.
    EXPECT_EQ(SectionRulesText(lines, 0), QStringLiteral("#rfRegular\r\n#rfMatchCase\r\n\\d\tN\r\nx\ty\r\n"));

    QString text = QStringLiteral("a1x2");
    // Two digits plus one "x" make 3 replacements with the options passed in.
    EXPECT_EQ(ReplaceByLists(text, finds, replacements, rfRegular | rfMultiLine), 3);
    EXPECT_EQ(text, QStringLiteral("aNyN"));

    TStringList strings = listOf({"a1", "b2"});
    // Each string is run on its own and the counts add: one end-anchored digit in each gives 2.
    EXPECT_EQ(RunReplaceRulesOnStrings(strings, listOf({"[s]", "#rfRegular", "\\d$\t!"}), 0, false), 2);
    EXPECT_EQ(strings.ToQStringList(), (QStringList{"a!", "b!"}));
    // A section whose rule matches nothing leaves the strings as they are and returns 0.
    EXPECT_EQ(RunReplaceRulesOnStrings(strings, listOf({"[s]", "q\tr"}), 0, false), 0);
    EXPECT_EQ(strings.ToQStringList(), (QStringList{"a!", "b!"}));
}

TEST(ReplaceRules, ReadsListFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rules.txt"));
    // The file is written with SaveToFile and read back by the FromFile variants.
    listOf({"[one]", "#rfRegular", "a+\tb", "[two]"}).SaveToFile(file);
    TStringList names, finds, replacements;
    ListRuleSectionsFromFile(names, file, 0);
    EXPECT_EQ(names.ToQStringList(), (QStringList{"one", "two"}));
    // Section index 0 is the "[one]" header line, and reading stops at "[two]".
    EXPECT_EQ(ReadRuleSectionFromFile(finds, replacements, file, 0), rfMultiLine | rfRegular);
    EXPECT_EQ(finds.ToQStringList(), QStringList{"a+"});
    // A file that cannot be opened raises EFOpenError instead of giving an empty list.
    EXPECT_THROW(ListRuleSectionsFromFile(names, dir.filePath(QStringLiteral("missing.txt")), 0), EFOpenError);
}

} // namespace
