#pragma once
// Replace-rule lists: a text the user writes with named sections of find and
// replace rules, run by the script-replace commands.
//
//   [section name]          a header starts a section (no blank after "]")
//   // comment              ignored, as are empty lines
//   #rfRegular | rfMatchCase
//                           options for the rules after it: keywords rfMatchCase,
//                           rfWholeWord and rfRegular (any ASCII case), "|"
//                           between them; a non-empty first word starts again
//                           from no options, an empty one ("#|rfMatchCase")
//                           adds to the options in force
//   find<TAB>replace<TAB>comment
//                           a rule; a line without TAB or with an empty find
//                           text is no rule
#include <QString>

#include "common/regfindrep.h"
#include "platform/stringlist.h"

// The list the options start with: one sample section of three rules.
TStringList DefaultScriptReplaceLines();

// Fills `names` with the section names in list order, each with its header's
// line index as the item's object; at most `maximum` names when it is above 0.
void ListRuleSections(TStringList& names, const TStringList& lines, int maximum);

// Runs the section whose header is line `headerIndex` on `text`: each rule in
// turn replaces all its matches (or, with `countOnly`, counts them). Returns the
// total; in replace mode -1 when the section holds no rule.
int RunReplaceRules(QString& text, const TStringList& lines, int headerIndex, bool countOnly);

// Fills `parts` with the pieces of `text` between the occurrences of
// `separator` (non-empty); n separators give n + 1 pieces, empty ones included.
void SplitBySeparator(const QString& text, TStringList& parts, const QString& separator);

// ListRuleSections on a list file; raises the file error when it cannot be read.
void ListRuleSectionsFromFile(TStringList& names, const QString& fileName, int maximum);

// The rules of one section as two lists (every line of at least two pieces,
// empty find texts included); returns every option any flag line names.
RegFindRepFlags ReadRuleSection(TStringList& finds, TStringList& replacements, const TStringList& lines, int headerIndex);
RegFindRepFlags ReadRuleSectionFromFile(TStringList& finds, TStringList& replacements, const QString& fileName,
                                        int headerIndex);

// Replaces by the pairs of two lists in turn with one set of options; returns the
// total.
int ReplaceByLists(QString& text, const TStringList& finds, const TStringList& replacements, RegFindRepFlags flags);

// RunReplaceRules on the lines of `strings` as one text joined by LF; the lines
// change only when something was replaced.
int RunReplaceRulesOnStrings(TStringList& strings, const TStringList& lines, int headerIndex, bool countOnly);

// The effective lines of a section: its flag lines and its rules as find, TAB,
// replacement; every line followed by CR LF.
QString SectionRulesText(const TStringList& lines, int headerIndex);
