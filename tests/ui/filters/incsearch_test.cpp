// The incremental search box in the window: narrowing as the user types,
// and/or, clearing, the history of texts, typing while a folder is read.
#include "filterlibrary.h"

#include "ui/filters/filterviews.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Three files whose values split the searches below: "blue" is in two albums, "bob" is one artist,
// and no file holds "zzz".
const QList<TaggedFile> kFiles{
    {"a.mp3", "Rock", "Alice", "Blue Sky", "Morning"},
    {"b.mp3", "Jazz", "Bob", "Blue Moon", "Evening"},
    {"c.mp3", "Pop", "Carol", "Red", "Noon"},
};

// Gives the box focus first, then sends the keys to its line edit, where a user's typing lands.
void Type(TFormMain& form, const QString& text)
{
    QComboBox* box = form.Panes.JvComboBoxIncSearch;
    box->setFocus();
    KeyClicks(box->lineEdit(), text);
}

// True once the filter views report no search worker running, so the table shows the finished
// result.
bool Idle(TFormMain& form)
{
    return PumpUntil([&] { return !TFilterViews::Of(form)->SearchWorkerRunning(); });
}

} // namespace

TEST(IncSearch, TypingNarrowsAndClearingShowsTheBaseAgain)
{
    FilterLibrary lib(kFiles);
    FormMainEnv env;
    TFormMain& form = env.Create();
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 3; }));
    form.Panes.ComboBoxKeys->setCurrentIndex(0);   // every tag

    Type(form, "blue");
    ASSERT_TRUE(Idle(form));
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3", "b.mp3"}));
    EXPECT_EQ(form.SearchSort.IncSearchText, "blue");

    // Ideographic space: two words; And needs both (not in one value).
    Type(form, QString(QChar(0x3000)) + "BOB");
    // The box now holds "blue", an ideographic space and "BOB". With And, only b.mp3 has both:
    // artist Bob and album Blue Moon.
    ASSERT_TRUE(Idle(form));
    EXPECT_EQ(ShownNames(form), QStringList({"b.mp3"}));
    EXPECT_EQ(form.SearchSort.IncSearchWordCount, 2);

    // Or: the whole base list again.
    form.Panes.ComboBoxAndOr->setCurrentIndex(1);
    // Switching to Or reruns the search without any typing. a.mp3 matches "blue" alone, and c.mp3
    // matches neither word.
    ASSERT_TRUE(Idle(form));
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3", "b.mp3"}));

    // No match: an empty table; clearing shows the base list.
    form.Panes.JvComboBoxIncSearch->setEditText("zzz");
    ASSERT_TRUE(Idle(form));
    EXPECT_TRUE(form.Files.ShownFiles.isEmpty());
    // A text of spaces only counts as no search: the base list and an empty stored text are
    // checked at once, without waiting.
    form.Panes.JvComboBoxIncSearch->setEditText("  ");
    EXPECT_EQ(ShownNames(form).size(), 3);
    EXPECT_TRUE(form.SearchSort.IncSearchText.isEmpty());
}

TEST(IncSearch, EnterRecordsTheTextAtTheTopOfAtMost32)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QComboBox* box = form.Panes.JvComboBoxIncSearch;
    TFilterViews* views = TFilterViews::Of(form);
    // 33 distinct texts against a limit of 32 drop "text 0" and leave "text 32" on top. "TEXT 5"
    // then lifts the existing "text 5" to the top in its stored spelling.
    for (int i = 0; i < 33; ++i) {
        box->setEditText(QStringLiteral("text %1").arg(i));
        views->JvComboBoxIncSearchExit();
    }
    box->setEditText("TEXT 5");
    views->JvComboBoxIncSearchExit();
    ASSERT_EQ(box->count(), 32);
    EXPECT_EQ(box->itemText(0), "text 5");
    EXPECT_EQ(box->itemText(1), "text 32");
    EXPECT_EQ(box->findText("text 0"), -1);
    ASSERT_TRUE(Idle(form));
}

TEST(IncSearch, TypingWhileAFolderIsReadSearchesWhatIsShown)
{
    FilterLibrary shown(kFiles, "shown");
    QList<TaggedFile> many;
    // 400 files give the reading enough work that typing starts while it runs, which the last
    // check confirms.
    for (int i = 0; i < 400; ++i) many.append({QStringLiteral("m%1.mp3").arg(i, 3, 10, QChar('0')), "Rock", "Alice", "", ""});
    FilterLibrary big(many, "big");
    FormMainEnv env;
    TFormMain& form = env.Create();
    ASSERT_NE(OpenAndSelect(form, shown.root), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 3; }));
    form.Panes.ComboBoxKeys->setCurrentIndex(0);

    TFileBrowser* browser = FileBrowserOf(form);
    browser->OpenPath(big.root, false, false, true);
    const bool readingWhileTyping = browser->Opening().IsReading();
    Type(form, "alice");
    QApplication::processEvents();
    // "x" makes "alicex" and the backspace returns to "alice", so the search is redone twice while
    // the big folder is read.
    Type(form, "x");
    form.Panes.JvComboBoxIncSearch->lineEdit()->backspace();
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    ASSERT_TRUE(Idle(form));
    // Only a.mp3 of the three shown files has artist Alice, and none of the 400 files appears.
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3"}));
    EXPECT_TRUE(readingWhileTyping);
}
