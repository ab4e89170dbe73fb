/*
 * Checks how typed search text is normalised and split into upper-case words. It also checks when
 * a new search only narrows the old one. Search over filter sources is tested in And and Or mode,
 * limited to some keys and stopped early.
 */
#include "model/filters/filterthreads.h"
#include "model/filters/searchwords.h"
#include "model/taglist.h"

#include <gtest/gtest.h>

TEST(SearchWords, NormalisesSpacesSelectionAndCase)
{
    const struct {
        QString text;
        int selStart, selLength;
        QString normal;
        QStringList words;
    } cases[] = {
        {"  abc  ", 0, 0, "abc", {"ABC"}},
        {"foo\u3000bar", 0, 0, "foo bar", {"FOO", "BAR"}},
        {"a  b", 0, 0, "a  b", {"A", "B"}},
        {"search more", 6, 5, "search", {"SEARCH"}},   // only the text before the selection
        {"whole", 0, 5, "whole", {"WHOLE"}},            // a selection from 0 counts whole
        {"\t\u3000 ", 0, 0, "", {}},
        {"ｒｏｃｋ", 0, 0, "ｒｏｃｋ", {"ＲＯＣＫ"}},          // full-width letters upper-cased as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeSearchText(c.text, c.selStart, c.selLength), c.normal) << c.text.toStdString();
        EXPECT_EQ(SearchWords(c.normal), c.words) << c.text.toStdString();
    }
}

// The arguments are the new text with its word count, then the old text with its count, then And
// mode. In Or mode, adding a word widens the result, so only an extended word with the same count
// narrows.
TEST(SearchWords, NarrowingRules)
{
    // And: any extension narrows; Or: only with the same number of words.
    EXPECT_TRUE(SearchNarrows("ab", 1, "a", 1, true));
    EXPECT_TRUE(SearchNarrows("a b", 2, "a", 1, true));
    EXPECT_FALSE(SearchNarrows("a b", 2, "a", 1, false));
    EXPECT_TRUE(SearchNarrows("ab", 1, "a", 1, false));
    EXPECT_FALSE(SearchNarrows("b", 1, "a", 1, true));
    EXPECT_FALSE(SearchNarrows("a", 1, "", 0, true));
}

TEST(SearchWords, SearchMatchesAnyOrAllWordsIgnoringCase)
{
    std::vector<std::unique_ptr<TTagList>> models;
    std::vector<TFilterSource> files;
    for (const QStringList& lines : {QStringList{"TIT2=Blue Sky", "TPE1=Nova"}, QStringList{"TIT2=blue moon"},
                                     QStringList{"TPE1=NOVA"}}) {
        auto m = std::make_unique<TTagList>();
        for (const QString& l : lines) m->Add(l);
        files.push_back({TNodeHandle{quint64(models.size() + 1)}, m.get()});
        models.push_back(std::move(m));
    }
    // Node 9 has no model and appears in no result.
    files.push_back({TNodeHandle{9}, nullptr});   // a node without a model is skipped
    TStringList words;
    words.Add("BLUE");
    words.Add("NOVA");
    const auto ids = [](const THandleList& l) {
        QList<quint64> out;
        for (TNodeHandle h : l) out << h.Id;
        return out;
    };
    // In And mode only file 1 holds both words. In Or mode case is ignored, so "blue moon" and
    // "NOVA" match too.
    EXPECT_EQ(ids(TThreadIncSearch::Search(files, words, true, nullptr, {})), QList<quint64>({1}));
    EXPECT_EQ(ids(TThreadIncSearch::Search(files, words, false, nullptr, {})), QList<quint64>({1, 2, 3}));
    TStringList keys;
    keys.Add("TPE1");
    keys.Add("");
    // Limited to TPE1, only the files whose artist holds a word remain. A stop callback that
    // returns true gives an empty result.
    EXPECT_EQ(ids(TThreadIncSearch::Search(files, words, false, &keys, {})), QList<quint64>({1, 3}));
    EXPECT_TRUE(TThreadIncSearch::Search(files, words, false, nullptr, [] { return true; }).isEmpty());
}
