// The filter header in the window: lists built from the opened folder, clicks
// cascading down to the table, back and forward through the views.
#include "filterlibrary.h"

#include "controls/vkstrgrid.h"
#include "ui/filters/filterviews.h"
#include "ui/main/objecttag.h"

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QListWidget>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <mutex>

namespace {

QStringList Texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

void ClickItem(QListWidget* list, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->scrollToItem(found[0]);
    Click(list->viewport(), list->visualItemRect(found[0]).center(), mods);
}

const QList<TaggedFile> kFiles{
    {"a.mp3", "Rock", "Alice", "X", "one"},
    {"b.mp3", "Jazz", "Bob", "Y", "two"},
    {"c.mp3", "rock", "Carol", "Y", "three"},
    {"d.mp3", "", "Alice;Bob", "Z", "four"},
};

} // namespace

TEST(FilterHeader, ClicksCascadeToTheTableAndHistorySteps)
{
    FilterLibrary lib(kFiles);
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFilterViews* views = TFilterViews::Of(form);
    ASSERT_NE(views, nullptr);
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    QListWidget* genre = form.Panes.ListBoxFilter[0];
    QListWidget* artist = form.Panes.ListBoxFilter[1];
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 4; }));

    EXPECT_EQ(views->BoxKey(0), "TCON");
    EXPECT_EQ(form.Panes.ComboBoxFilter[1]->toolTip(), "TSOP TPE1 TSO2 TPE2");
    EXPECT_EQ(Texts(genre), QStringList({" すべて(3項目)", "Jazz", "Rock", "(未定義)"}));
    EXPECT_EQ(Texts(artist), QStringList({" すべて(3項目)", "Alice", "Bob", "Carol"}));

    ClickItem(genre, "Jazz");
    EXPECT_EQ(Texts(artist), QStringList({" すべて(1項目)", "Bob"}));
    EXPECT_EQ(ShownNames(form), QStringList({"b.mp3"}));

    ClickItem(genre, "Rock", Qt::ControlModifier);   // "rock" and "Rock" are one item
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3", "b.mp3", "c.mp3"}));
    ClickItem(artist, "Alice");
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3"}));

    // A multi-value file is under both of its artists; the kept selection "Alice" shows it.
    ClickItem(genre, "(未定義)");
    EXPECT_EQ(Texts(artist), QStringList({" すべて(2項目)", "Alice", "Bob"}));
    EXPECT_EQ(ShownNames(form), QStringList({"d.mp3"}));
    ClickItem(artist, "Bob");   // the same rows: no new view
    EXPECT_EQ(ShownNames(form), QStringList({"d.mp3"}));

    // Back: the view before (Alice among the rock and jazz files), lists as they were.
    QAction* back = form.Action("ActionViewBack");
    QAction* fwd = form.Action("ActionViewFwd");
    ASSERT_TRUE(back->isEnabled());
    EXPECT_FALSE(fwd->isEnabled());
    const int entries = views->History().Count();
    EXPECT_EQ(entries, 5);
    back->trigger();
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3"}));
    EXPECT_EQ(views->SelectedItems(0), QList<int>({1, 2}));
    EXPECT_EQ(Texts(artist)[views->SelectedItems(1).value(0)], "Alice");
    back->trigger();
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(views->History().Count(), entries);   // stepping records nothing
    EXPECT_TRUE(fwd->isEnabled());
    fwd->trigger();
    fwd->trigger();
    EXPECT_EQ(ShownNames(form), QStringList({"d.mp3"}));
    EXPECT_FALSE(fwd->isEnabled());

    // The back menu lists earlier views newest first, "&0 " before the caption.
    views->PopupActionBarVHistoryBFPopup(false);
    QAction* first = form.findChild<QAction*>("VHistoryB0");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->text().startsWith("&0 ")) << first->text().toStdString();
    EXPECT_TRUE(first->toolTip().endsWith("/music - Jazz;Rock - Alice - すべて")) << first->toolTip().toStdString();
    EXPECT_FALSE(first->toolTip().startsWith("/"));

    // A new view after stepping back drops the later ones.
    back->trigger();
    ClickItem(genre, "Jazz");
    EXPECT_FALSE(fwd->isEnabled());
    views->ClearAllViewHistoryClick();
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(fwd->isEnabled());
}

TEST(FilterHeader, TheAllItemShowsWholeInAListOfLatinValues)
{
    FilterLibrary lib(kFiles);
    FormMainEnv env;
    TFormMain& form = env.Create();
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    QListWidget* artist = form.Panes.ListBoxFilter[1];
    ASSERT_TRUE(PumpUntil([&] { return artist->count() == 4; }));
    // Items are as high as the Japanese line of " すべて(3項目)" needs,
    // though every other item is Latin.
    const int japanese = QFontMetrics(artist->font()).boundingRect(artist->item(0)->text()).height();
    for (int i = 0; i < artist->count(); ++i)
        EXPECT_GE(artist->visualItemRect(artist->item(i)).height(), japanese) << i;
}

TEST(FilterHeader, AKeyNameWiderThanItsBoxEndsInAnEllipsis)
{
    // Records the text the box hands its style to draw.
    struct RecordingStyle : QProxyStyle {
        mutable QString Label;
        void drawControl(ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override
        {
            if (const auto* c = qstyleoption_cast<const QStyleOptionComboBox*>(o); c && e == CE_ComboBoxLabel)
                Label = c->currentText;
            QProxyStyle::drawControl(e, o, p, w);
        }
    } style;
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(640, 480);
    QApplication::processEvents();
    QComboBox* box = form.Panes.ComboBoxFilter[1];
    box->setStyle(&style);
    const QString name = box->currentText();
    ASSERT_GT(box->fontMetrics().horizontalAdvance(name), box->width());
    (void)box->grab();
    box->setStyle(nullptr);
    EXPECT_TRUE(style.Label.endsWith(QChar(0x2026))) << style.Label.toStdString();
    EXPECT_TRUE(name.startsWith(style.Label.chopped(1)));
    EXPECT_LT(box->fontMetrics().horizontalAdvance(style.Label), box->width());
}

TEST(FilterHeader, ListsBelowFollowTheSelectionKeptAboveThem)
{
    // A click in a list builds the lists below it over its files; a list
    // whose kept selection narrows them passes fewer files further down.
    FilterLibrary lib(kFiles);
    FormMainEnv env;
    TFormMain& form = env.Create();
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 4; }));
    QListWidget* genre = form.Panes.ListBoxFilter[0];
    QListWidget* artist = form.Panes.ListBoxFilter[1];
    ASSERT_GE(form.Panes.ComboBoxFilter[2]->currentIndex(), 0);
    ClickItem(artist, "Alice");
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3", "d.mp3"}));
    ClickItem(genre, "Rock");
    EXPECT_EQ(Texts(artist), QStringList({" すべて(2項目)", "Alice", "Carol"}));
    EXPECT_EQ(Texts(form.Panes.ListBoxFilter[2])[0], " すべて(1項目)");
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3"}));
    ClickItem(artist, " すべて(2項目)");
    EXPECT_EQ(ShownNames(form), QStringList({"a.mp3", "c.mp3"}));
}

TEST(FilterHeader, KeyChangeHiddenHeaderAndDeferredRefresh)
{
    FilterLibrary lib(kFiles);
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFilterViews* views = TFilterViews::Of(form);
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 4; }));
    QListWidget* genre = form.Panes.ListBoxFilter[0];
    ClickItem(genre, "Jazz");
    ASSERT_EQ(ShownNames(form), QStringList({"b.mp3"}));

    // Another key for list 2: rebuilt from list 1's selection with the all item selected.
    QComboBox* key2 = form.Panes.ComboBoxFilter[1];
    const int albumIndex = key2->findText("TALB", Qt::MatchStartsWith);
    ASSERT_GE(albumIndex, 0);
    key2->setCurrentIndex(albumIndex);
    EXPECT_EQ(Texts(form.Panes.ListBoxFilter[1]), QStringList({" すべて(1項目)", "Y"}));
    EXPECT_EQ(views->SelectedItems(1), QList<int>({0}));

    // An edit of a genre: list 1 is rebuilt in the background keeping its selection; the table stays.
    TTreeNode* b = form.Files.ShownFiles.value(0);
    ASSERT_NE(b, nullptr);
    {
        std::unique_lock lock(b->Data()->Lock);
        b->Data()->SetValues("TCON", "Blues");
    }
    SetTagOf(form.Panes.TimerUpdateFilter, 1);
    form.Panes.TimerUpdateFilter->start();
    ASSERT_TRUE(PumpUntil([&] { return Texts(genre).contains("Blues"); }));
    EXPECT_EQ(views->PendingLevel(), 99);
    EXPECT_EQ(ShownNames(form), QStringList({"b.mp3"}));
    EXPECT_EQ(views->SelectedItems(0), QList<int>({0}));   // "Jazz" is gone: the all item

    // Hiding the header shows the base list; showing it again restores its height.
    QAction* show = form.Action("ActionShowHeader");
    const int height = form.Panes.JvPanelHeader->height();
    show->trigger();
    EXPECT_FALSE(form.Panes.JvPanelHeader->isVisible());
    EXPECT_EQ(ShownNames(form).size(), 4);
    show->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form.Panes.JvPanelHeader->isVisible());
    EXPECT_EQ(form.Panes.JvPanelHeader->height(), height);
}

namespace {
void RightClick(QWidget* w, QPoint pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void ClickEntry(QListWidget* abc, const QString& text)
{
    const QList<QListWidgetItem*> found = abc->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    Click(abc->viewport(), abc->visualItemRect(found[0]).center());
}

QStringList SelectedTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
}
} // namespace

// The first-letter jump list of a list longer than its box: a right click
// opens it (one entry per first letter, either case), a letter scrolls the
// box to its first item leaving the selection and the table alone, the first
// entry chooses the all item; entering the table closes it; near the right
// edge it opens to the left of the mouse.
TEST(FilterHeader, JumpListScrollsToALetterOrChoosesAll)
{
    const QStringList artists{"Anna", "abel", "Bea", "bob", "Cid", "Cora", "Dan", "Eve", "Finn", "Gus", "Hal",
                              "Ivy", "Jo", "Kim", "Lou", "Max", "Ned", "Oz", "Pat", "Quin", "Ray", "Sam",
                              "Tom", "Uma", "Val", "Wes", "Xia", "Yul", "Zed"};
    QList<TaggedFile> files;
    for (int i = 0; i < artists.size(); ++i)
        files.append({QStringLiteral("t%1.mp3").arg(i, 2, 10, QChar('0')), i % 2 ? "Rock" : "Jazz", artists[i],
                      artists[i] + " LP", "song"});
    FilterLibrary lib(files);
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1000, 700);
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == artists.size(); }));
    QListWidget* genre = form.Panes.ListBoxFilter[0];
    QListWidget* artist = form.Panes.ListBoxFilter[1];
    QListWidget* album = form.Panes.ListBoxFilter[2];
    QListWidget* abc = form.Panes.ListBoxABC;
    ASSERT_EQ(artist->count(), artists.size() + 1);

    // Every genre fits: no jump list.
    RightClick(genre->viewport(), QPoint(10, 5));
    EXPECT_FALSE(abc->isVisible());

    ClickItem(artist, "Cid");
    const QStringList shown = ShownNames(form);
    ASSERT_EQ(shown, QStringList({"t04.mp3"}));
    RightClick(artist->viewport(), QPoint(20, 10));
    ASSERT_TRUE(abc->isVisible());
    QStringList entries;
    for (int i = 0; i < abc->count(); ++i) entries << abc->item(i)->text();
    EXPECT_EQ(entries.mid(0, 4), QStringList({" すべて", "A", "B", "C"}));
    EXPECT_EQ(entries.size(), 27) << entries.join(",").toStdString();
    EXPECT_EQ(abc->item(2)->data(Qt::UserRole).toInt(), 3);   // B: "Bea", the first of Bea and bob

    ClickEntry(abc, "K");
    EXPECT_FALSE(abc->isVisible());
    EXPECT_EQ(artist->item(artist->indexAt(QPoint(2, 2)).row())->text(), "Kim");
    EXPECT_EQ(SelectedTexts(artist), QStringList({"Cid"}));
    EXPECT_EQ(ShownNames(form), shown);

    RightClick(artist->viewport(), QPoint(20, 10));
    ASSERT_TRUE(abc->isVisible());
    ClickEntry(abc, " すべて");
    EXPECT_FALSE(abc->isVisible());
    EXPECT_EQ(SelectedTexts(artist), QStringList({artist->item(0)->text()}));
    EXPECT_EQ(ShownNames(form).size(), artists.size());
    EXPECT_EQ(artist->indexAt(QPoint(2, 2)).row(), 0);

    // Entering the table closes an open jump list.
    RightClick(artist->viewport(), QPoint(20, 10));
    ASSERT_TRUE(abc->isVisible());
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(form.Panes.StrGridMP3, &focusIn);
    EXPECT_FALSE(abc->isVisible());

    // Near the right edge of the window it opens to the left of the mouse.
    const QPoint edge(album->viewport()->width() - 3, 10);
    RightClick(album->viewport(), edge);
    ASSERT_TRUE(abc->isVisible());
    const QPoint mouse = abc->parentWidget()->mapFromGlobal(album->viewport()->mapToGlobal(edge));
    EXPECT_LE(abc->geometry().right(), mouse.x());
    EXPECT_LE(abc->geometry().right(), abc->parentWidget()->width());
}

// Pictures of the header for a look (ORV_GRAB=<prefix>): the lists with a
// sort frame in two columns, and the jump list open.
TEST(FilterHeaderLook, GrabsTheHeader)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    QList<TaggedFile> files;
    for (int i = 0; i < 30; ++i)
        files.append({QStringLiteral("t%1.mp3").arg(i), i % 2 ? "Rock" : "Jazz",
                      QStringLiteral("%1 Artist %2").arg(QChar('A' + i % 12)).arg(i), QStringLiteral("Album %1").arg(i % 7),
                      QStringLiteral("Song %1").arg(i)});
    FilterLibrary lib(files);
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1100, 720);
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 30; }));
    ClickItem(form.Panes.ListBoxFilter[0], "Rock");
    QApplication::processEvents();
    form.grab().save(qEnvironmentVariable("ORV_GRAB") + "filters.png");
    QListWidget* artist = form.Panes.ListBoxFilter[1];
    TFilterViews::Of(form)->ListBoxFilterContextPopup(1, artist->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::processEvents();
    form.grab().save(qEnvironmentVariable("ORV_GRAB") + "jumplist.png");
}

#include "platform/dialogs.h"
#include "support/envguard.h"
#include "ui/table/tagtable.h"

TEST(FilterHeader, DeletedFilesLeaveEveryFilterList)
{
    EnvGuard trash({"XDG_DATA_HOME"});
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    FilterLibrary lib(kFiles);
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFilterViews* views = TFilterViews::Of(form);
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 4; }));
    QListWidget* genre = form.Panes.ListBoxFilter[0];
    QListWidget* artist = form.Panes.ListBoxFilter[1];
    const auto deleteFile = [&](const QString& name) {
        TTagTable* table = TTagTable::Of(form);
        int row = -1;
        for (int r = table->Grid().FixedRows(); r < table->Grid().RowCount(); ++r)
            if (table->RowNode(r) && table->RowNode(r)->Text == name) row = r;
        ASSERT_GE(row, 0) << name.toStdString();
        table->ClearSelectionLists();
        table->SelectCellRange(-1, -1, row, row);
        env.Answer(mrOk);
        form.Actions->Execute("ActionDeleteFile", form.Action("ActionDeleteFile"));
        ASSERT_FALSE(QFile::exists(lib.root + "/" + name));
    };
    const auto fileCount = [&](int box, const QString& text) {
        for (const TFilterItem& i : views->Items(box))
            if (i.Text == text) return int(i.Files->size());
        return -1;
    };

    // The only jazz file: its genre goes, Bob keeps the multi-value file.
    deleteFile("b.mp3");
    EXPECT_EQ(Texts(genre), QStringList({" すべて(2項目)", "Rock", "(未定義)"}));
    EXPECT_EQ(Texts(artist), QStringList({" すべて(3項目)", "Alice", "Bob", "Carol"}));
    EXPECT_EQ(fileCount(0, " すべて(2項目)"), 3);
    EXPECT_EQ(fileCount(1, "Bob"), 1);
    ASSERT_EQ(views->Items(0).size(), genre->count());
    // A file under two artists leaves both.
    deleteFile("d.mp3");
    EXPECT_EQ(Texts(genre), QStringList({" すべて(1項目)", "Rock"}));
    EXPECT_EQ(Texts(artist), QStringList({" すべて(2項目)", "Alice", "Carol"}));
    EXPECT_EQ(fileCount(0, "Rock"), 2);
    EXPECT_EQ(fileCount(1, "Alice"), 1);
    EXPECT_FALSE(genre->selectedItems().isEmpty());
}

TEST(FilterHeader, AnItemsHintShowsItsValueAsTyped)
{
    // A value that looks like markup is shown as typed, not read as markup.
    FilterLibrary lib({{"a.mp3", "Rock", "<b>Cat & Dog", "X", "one"}, {"b.mp3", "Jazz", "Bob", "Y", "two"}});
    FormMainEnv env;
    TFormMain& form = env.Create();
    ASSERT_NE(OpenAndSelect(form, lib.root), nullptr);
    QListWidget* artist = form.Panes.ListBoxFilter[1];
    ASSERT_TRUE(PumpUntil([&] { return artist->count() == 3; })) << Texts(artist).join('|').toStdString();
    const QPoint at = artist->visualItemRect(artist->findItems("<b>Cat & Dog", Qt::MatchExactly).value(0)).center();
    QHelpEvent help(QEvent::ToolTip, at, artist->viewport()->mapToGlobal(at));
    QApplication::sendEvent(artist->viewport(), &help);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), "<b>Cat & Dog (1)");
    QToolTip::hideText();
}
