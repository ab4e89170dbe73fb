// A table of 3,000 files used as a user uses it: scrolled to its end, a cell
// typed far down, a column filled down, undone and redone, a find and replace
// over every title, sorted and narrowed by a filter list, and saved. No edit
// is lost on the way and what is saved is what the table shows.
#include "qa8env.h"

#include "ui/findreplace/formfindreplace.h"

#include <QComboBox>
#include <QCheckBox>
#include <QScrollBar>

namespace {

constexpr int kFiles = 3000;


} // namespace

TEST(Qa8BigTable, EditsFillsReplacesSortsAndFiltersAreAllSaved)
{
    BigSession session(kFiles);
    ASSERT_TRUE(session.Open());
    E2eWindow& w = *session.window;
    const int title = w.Col("TIT2"), album = w.Col("TALB"), artist = w.Col("TPE1");

    // Scrolled to the end with the keys; a title typed far down.
    w.Click(title, 1);
    w.Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.grid->Row(), kFiles);
    w.Key(Qt::Key_PageUp);
    const int far = w.grid->Row();
    ASSERT_LT(far, kFiles);
    ASSERT_GE(far, w.grid->TopRow());
    Grab(w.form, "qa8_bottom");
    const QString farName = w.table->RowNode(far)->Text;
    TypeInto(w, title, far, "Far Down");
    EXPECT_EQ(w.table->GetCellText(title, far), "Far Down");

    // Back at the top, the artist typed into row 1 and filled down over
    // 1,510 rows reached by scrolling and a Shift-click; undone and redone.
    w.Key(Qt::Key_Home, Qt::ControlModifier);
    TypeInto(w, artist, 1, "Everybody");
    MoveAndClick(w, artist, 1);
    w.grid->SetTopRow(1500);
    QApplication::processEvents();
    MoveAndClick(w, artist, 1510, Qt::ShiftModifier);
    ASSERT_EQ(SelectionOf(w), QStringLiteral("rows 1-1510 cols %1").arg(artist));
    w.Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w.Column("TPE1").count("Everybody"), 1510);
    EXPECT_EQ(w.form->Files.ModifiedFiles.size(), 1511);
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Column("TPE1").count("Everybody"), 1);
    EXPECT_EQ(w.form->Files.ModifiedFiles.size(), 2);
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.Column("TPE1").count("Everybody"), 1510);
    Grab(w.form, "qa8_filled");

    // Every title replaced but the one typed far down.
    TFormFindReplace* dlg = TFormFindReplace::Of(*w.form);
    w.Click(title, 5);
    w.Key(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(dlg->isVisible());
    Retype(dlg->ComboBoxFindStr, "Song ");
    Retype(dlg->ComboBoxReplaceStr, "Track ");
    if (dlg->CheckBoxRegular->isChecked()) QTest::mouseClick(dlg->CheckBoxRegular, Qt::LeftButton);
    session.env.Asked.clear();
    QTest::mouseClick(dlg->ButtonReplaceAll, Qt::LeftButton);
    EXPECT_EQ(AskedTexts(session.env), QStringLiteral("%1 個置換しました").arg(kFiles - 1));
    EXPECT_EQ(w.Column("TIT2").count("Track "), kFiles - 1);
    QTest::mouseClick(dlg->ButtonCancel, Qt::LeftButton);
    w.Activate();

    // Sorted by title: the edits follow their files.
    ClickSortMark(w, title);
    EXPECT_EQ(w.table->GetCellText(title, 1), "Far Down");
    EXPECT_EQ(w.table->RowNode(1)->Text, farName);
    EXPECT_EQ(w.table->GetCellText(title, kFiles), "Track 02999");

    // Narrowed to one disc, an album typed there, the filter cleared.
    QListWidget* list = FilterListWith(w, "Disc 4");
    ASSERT_NE(list, nullptr);
    ClickFilterRow(list, list->row(list->findItems("Disc 4", Qt::MatchExactly)[0]));
    ASSERT_TRUE(PumpUntil([&] { return w.grid->RowCount() == kFiles / 10 + 1; }, 120000)) << w.grid->RowCount();
    w.Activate();
    w.grid->SetTopRow(1);
    TypeInto(w, album, 3, "Filtered Edit");
    const QString filteredName = w.table->RowNode(3)->Text;
    Grab(w.form, "qa8_filtered");
    ClickFilterRow(list, 0);
    ASSERT_TRUE(PumpUntil([&] { return w.grid->RowCount() == kFiles + 1; }, 120000)) << w.grid->RowCount();
    w.Activate();
    EXPECT_EQ(w.table->GetCellText(album, w.Row(filteredName)), "Filtered Edit");
    EXPECT_EQ(w.form->Files.ModifiedFiles.size(), kFiles);

    // Saved: what the table showed is in the files, the audio untouched.
    session.env.Asked.clear();
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return w.form->Workers.SaveThread == nullptr; }, 300000));
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }, 60000));
    EXPECT_TRUE(session.env.Asked.isEmpty()) << AskedTexts(session.env).toStdString();
    EXPECT_EQ(Mutagen(session.big.root + "/" + farName, "TIT2"), "Far Down");
    EXPECT_EQ(Mutagen(session.big.root + "/" + filteredName, "TALB"), "Filtered Edit");
    // Sorted by album at the fill, discs 0 to 4 were rows 1 to 1,500 and the
    // first ten files of disc 5 (5, 15, ..., 95) rows 1,501 to 1,510.
    for (const int i : {0, 7, 5, 2995, 2999}) {
        EXPECT_EQ(Mutagen(session.big.Path(i), "TIT2"), QStringLiteral("Track %1").arg(i, 5, 10, QChar('0'))) << i;
        EXPECT_EQ(Mutagen(session.big.Path(i), "TPE1"), i % 10 < 5 || i == 5 ? "Everybody" : QStringLiteral("Band %1").arg(i % 10))
            << i;
    }
    EXPECT_EQ(DecodedAudioMd5(session.big.Path(7)), session.big.audio);
}
