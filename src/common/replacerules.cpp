/*
 * Parses replace-rule lists and runs them through the find and replace calls of regfindrep.
 * "[name]" lines open sections, "//" lines are comments, "#" lines set flags, and any other line
 * is a rule whose first two TAB-separated pieces are find text and replacement. walkSection is the
 * single parser: it starts after a header's line index and stops at the next header, while each
 * caller decides what flag lines and rules do.
 */
#include "common/replacerules.h"

#include "platform/strutils.h"

namespace {

enum class TLineKind { Empty, Comment, Header, Flags, Rule };

TLineKind classify(const QString& line)
{
    if (line.isEmpty()) return TLineKind::Empty;
    if (line.startsWith(QStringLiteral("//"))) return TLineKind::Comment;
    // "//" is tested first, so "//[x]" is a comment; "[]" is a header with an empty name.
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') return TLineKind::Header;
    if (line.front() == u'#') return TLineKind::Flags;
    return TLineKind::Rule;
}

// Unknown words give 0 and add nothing; rfMultiLine cannot be named and comes only from the flags
// a section starts with.
RegFindRepFlags keywordBit(const QString& word)
{
    if (SameText(word, QStringLiteral("rfMatchCase"))) return rfMatchCase;
    if (SameText(word, QStringLiteral("rfWholeWord"))) return rfWholeWord;
    if (SameText(word, QStringLiteral("rfRegular"))) return rfRegular;
    return 0;
}

// The options after a flag line. `resetAllowed` false only adds keywords.
RegFindRepFlags applyFlagLine(const QString& line, RegFindRepFlags flags, bool resetAllowed)
{
    TStringList words;
    SplitBySeparator(line.mid(1), words, QStringLiteral("|"));
    // SplitBySeparator always yields at least one piece. Text before the first "|" resets the
    // flags when allowed: after "#rfRegular", "#rfMatchCase" drops rfRegular, while
    // "#|rfMatchCase" adds to it.
    if (resetAllowed && !Trim(words[0]).isEmpty()) flags = rfMultiLine;
    for (int i = 0; i < words.Count(); ++i) flags |= keywordBit(Trim(words[i]));
    return flags;
}

struct TRule {
    QString find;
    QString replacement;
};

// A rule line's find text and replacement; false when it has no TAB.
bool splitRule(const QString& line, TRule& rule)
{
    TStringList pieces;
    SplitBySeparator(line, pieces, QStringLiteral("\t"));
    // A line without TAB is skipped; pieces past the second, such as the notes in the sample, are
    // ignored.
    if (pieces.Count() < 2) return false;
    rule = {pieces[0], pieces[1]};
    return true;
}

// Walks the section of `headerIndex`, handing each flag line and each rule line
// (with at least two pieces) to the callbacks.
template <typename OnFlags, typename OnRule>
void walkSection(const TStringList& lines, int headerIndex, OnFlags onFlags, OnRule onRule)
{
    // A headerIndex of -1 walks from the first line up to the first header.
    for (int i = std::max(headerIndex + 1, 0); i < lines.Count(); ++i) {
        const QString& line = lines[i];
        switch (classify(line)) {
        case TLineKind::Empty:
        case TLineKind::Comment:
            break;
        case TLineKind::Header:
            return;
        case TLineKind::Flags:
            onFlags(line);
            break;
        case TLineKind::Rule: {
            TRule rule;
            if (splitRule(line, rule)) onRule(rule);
            break;
        }
        }
    }
}

void loadList(TStringList& lines, const QString& fileName)
{
    lines.LoadFromFile(fileName, true);
}

} // namespace

TStringList DefaultScriptReplaceLines()
{
    TStringList lines;
    lines.Add(QStringLiteral("[スクリプト置換のサンプル]"));
    lines.Add(QStringLiteral("#rfRegular | rfMatchCase"));
    lines.Add(QStringLiteral("(\\S)/\t$1 /\t\t/の前に空白を追加"));
    lines.Add(QStringLiteral("/(\\S)\t/ $1\t\t/の後に空白を追加"));
    lines.Add(QStringLiteral("^\\((.+?)\\)$\t$1\t行頭、行末の () を削除"));
    return lines;
}

void ListRuleSections(TStringList& names, const TStringList& lines, int maximum)
{
    names.Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines[i];
        if (classify(line) != TLineKind::Header) continue;
        // The object carries the header's line index, the headerIndex that the section readers
        // take; a maximum of 0 or less lists every section.
        names.AddObject(line.mid(1, line.size() - 2), reinterpret_cast<void*>(qintptr(i)));
        if (maximum > 0 && names.Count() >= maximum) return;
    }
}

int RunReplaceRules(QString& text, const TStringList& lines, int headerIndex, bool countOnly)
{
    // Flag lines apply in order, so each rule runs with the flags set by the lines above it.
    RegFindRepFlags flags = rfMultiLine;
    int total = 0;
    bool ran = false;
    walkSection(
        lines, headerIndex, [&](const QString& line) { flags = applyFlagLine(line, flags, true); },
        [&](const TRule& rule) {
            if (rule.find.isEmpty()) return;
            total += countOnly ? CountMatches(text, rule.find, flags)
                               : ReplaceAllMatches(text, rule.find, rule.replacement, flags);
            ran = true;
        });
    // In replace mode -1 tells that no rule with a find text ran, apart from 0 replacements;
    // counting returns the total, even 0.
    return countOnly || ran ? total : -1;
}

void SplitBySeparator(const QString& text, TStringList& parts, const QString& separator)
{
    parts.Clear();
    if (separator.isEmpty()) {
        parts.Add(text);
        return;
    }
    // n separators give n+1 pieces, empty ones kept: "a\t\tb" gives "a", "" and "b".
    qsizetype start = 0;
    qsizetype at;
    while ((at = text.indexOf(separator, start)) >= 0) {
        parts.Add(text.mid(start, at - start));
        start = at + separator.size();
    }
    parts.Add(text.mid(start));
}

void ListRuleSectionsFromFile(TStringList& names, const QString& fileName, int maximum)
{
    TStringList lines;
    loadList(lines, fileName);
    ListRuleSections(names, lines, maximum);
}

RegFindRepFlags ReadRuleSection(TStringList& finds, TStringList& replacements, const TStringList& lines, int headerIndex)
{
    finds.Clear();
    replacements.Clear();
    // Flag lines here only add keywords, never reset; rules with an empty find text are kept,
    // unlike in RunReplaceRules.
    RegFindRepFlags flags = rfMultiLine;
    walkSection(
        lines, headerIndex, [&](const QString& line) { flags = applyFlagLine(line, flags, false); },
        [&](const TRule& rule) {
            finds.Add(rule.find);
            replacements.Add(rule.replacement);
        });
    return flags;
}

RegFindRepFlags ReadRuleSectionFromFile(TStringList& finds, TStringList& replacements, const QString& fileName,
                                        int headerIndex)
{
    TStringList lines;
    loadList(lines, fileName);
    return ReadRuleSection(finds, replacements, lines, headerIndex);
}

int ReplaceByLists(QString& text, const TStringList& finds, const TStringList& replacements, RegFindRepFlags flags)
{
    int total = 0;
    // Pairs go by index up to the shorter list, each replacing in the text the earlier pairs left.
    for (int j = 0; j < finds.Count() && j < replacements.Count(); ++j)
        total += ReplaceAllMatches(text, finds[j], replacements[j], flags);
    return total;
}

int RunReplaceRulesOnStrings(TStringList& strings, const TStringList& lines, int headerIndex, bool countOnly)
{
    QString text;
    // Every string gets an LF, so ["a","b"] becomes "a\nb\n"; splitting leaves a trailing empty
    // piece, dropped while the text still ends in LF, and the strings are rebuilt only on a
    // positive result.
    for (int i = 0; i < strings.Count(); ++i) text += strings[i] + u'\n';
    const int result = RunReplaceRules(text, lines, headerIndex, countOnly);
    if (result > 0) {
        QStringList split = text.split(u'\n');
        if (text.endsWith(u'\n')) split.removeLast();
        strings.Clear();
        strings.AddStrings(split);
    }
    return result;
}

QString SectionRulesText(const TStringList& lines, int headerIndex)
{
    // Keeps flag lines as written and rules as find TAB replacement, dropping comments, blank
    // lines, notes and rules without a find text.
    TStringList effective;
    walkSection(
        lines, headerIndex, [&](const QString& line) { effective.Add(line); },
        [&](const TRule& rule) {
            if (!rule.find.isEmpty()) effective.Add(rule.find + u'\t' + rule.replacement);
        });
    return effective.Text();
}
