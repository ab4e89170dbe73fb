// The display options (Ctrl+J) used as a user does: a frame's FLAC name typed
// into the mapping grid and accepted, then a value of that frame typed into
// the table reaches the FLAC file under the new name.
#include "qa2env.h"

#include "model/frames/frametable.h"
#include "ui/convert/id3convertdlg.h"
#include "ui/convert/radiogroup.h"
#include "ui/tagmap/tagmapdlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TEST(Qa2TagMap, AFlacNameSetInTheDialogIsTheNameTheFileGets)
{
    AlbumFolder album;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {album.root});
    ASSERT_TRUE(w.ReadAndShow(album.root, 3));
    // The dialog is fetched before it opens so WhenShown can watch it while Ctrl+J brings it up.
    TTagMapDlg& dlg = TagMapDlgOf(*w.form);
    const bool shown = WhenShown(&dlg, [&] { w.Key(Qt::Key_J, Qt::ControlModifier); }, [&] {
        TVkStrGrid* g = dlg.StrGridFrames;
        // Row 0 is the grid's header, so a frame row must be greater than 0.
        const int row = dlg.EditedTable()->RowOfFrameId("TSOA");
        ASSERT_GT(row, 0);
        g->FocusCell(5, row, true);
        QTest::keyClick(g, Qt::Key_F2);
        QLineEdit* editor = g->InplaceEditor();
        ASSERT_TRUE(editor && editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, "ALBUMSORT");
        // Return commits the in-place editor into the grid cell. Without it, the cell would still
        // hold the old name when OK is clicked.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(g->Cells(5, row), "ALBUMSORT");
        QTest::mouseClick(dlg.JvFooterBtnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(shown);
    EXPECT_FALSE(dlg.isVisible());
    // After OK, the mapping lives in the shared frame table that the later save uses.
    EXPECT_EQ(CurrentFrameTable()->FindTagFrameById("TSOA")->FlacName, "ALBUMSORT");
    w.Activate();

    // The album sort typed into the FLAC file's cell and saved.
    const int col = w.Col("TSOA"), row = w.Row("b.flac");
    // The column must exist past the table's first two columns.
    ASSERT_GT(col, 1);
    w.Click(col, row);
    // Ctrl+E opens the cell editor. If it is missing, the typing below would go elsewhere, hence
    // the assert.
    w.Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(w.form->Edit.CellEditor, nullptr);
    w.Type("Disc, The");
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.table->GetCellText(col, row), "Disc, The");
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    // The save finishes asynchronously; an empty ModifiedFiles list marks its end.
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty());
    // Mutagen is queried by the lower-case key, showing the value reached the FLAC file under the
    // name typed in the dialog.
    EXPECT_EQ(Mutagen(album.Path("b.flac"), "albumsort"), "Disc, The");
    EXPECT_EQ(Mutagen(album.Path("b.flac"), "title"), "Song B");
    EXPECT_EQ(AudioBytesMd5(album.Path("b.flac")), album.audio["b.flac"]);
}

// The ID3 conversion options: the MP3 file turned into ID3v2.4 in UTF-8 with
// an ID3v1 tag added; the other formats are left alone.
TEST(Qa2Id3Convert, AnMp3BecomesV24Utf8WithAV1Tag)
{
    AlbumFolder album;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {album.root});
    ASSERT_TRUE(w.ReadAndShow(album.root, 3));
    // The whole FLAC and M4A files are read first, so the ID3 conversion can be shown to leave
    // them byte for byte the same.
    const QByteArray flacBefore = ReadAll(album.Path("b.flac")), m4aBefore = ReadAll(album.Path("c.m4a"));
    w.Drag(w.Col("TIT2"), 1, w.Col("TIT2"), 3);
    TID3ConvertDlg* d = TID3ConvertDlg::Of(*w.form);
    const bool shown = WhenShown(d, [&] { w.form->Action("ActionID3v2Conv")->trigger(); }, [&] {
        // The conversion applies to the rows selected by the drag above.
        EXPECT_TRUE(d->JvFooterBtnSelected->isDefault());
        ClickRadio(d->RadioGroupVersion2->Button(3));   // v2.4
        ASSERT_TRUE(d->RadioGroupEncode->Button(4)->isEnabled());             // UTF-8 (only v2.4)
        ClickRadio(d->RadioGroupEncode->Button(4));
        ClickRadio(d->RadioGroupV1tag->Button(1));     // add
        QTest::mouseClick(d->JvFooterBtnSelected, Qt::LeftButton);
    });
    ASSERT_TRUE(shown);
    ASSERT_TRUE(PumpUntil([&] {
        return !w.M(w.Row("a.mp3")).IsBeingWritten() && w.form->Files.ModifiedFiles.isEmpty();
    }));
    // The version is polled because the rewrite may land a little after ModifiedFiles empties.
    PumpUntil([&] { return RunPython("from mutagen.id3 import ID3\nimport sys\nprint(ID3(sys.argv[1]).version)",
                                     {album.Path("a.mp3")}).out.trimmed() == "(2, 4, 0)"; });
    EXPECT_TRUE(env.Asked.isEmpty()) << env.Asked.value(0).text.toStdString();
    const ProcessResult id3 = RunPython(
        "from mutagen.id3 import ID3\nimport sys\nt=ID3(sys.argv[1])\n"
        "print(t.version, int(t['TIT2'].encoding), t['TIT2'].text[0], len(t.getall('APIC')))", {album.Path("a.mp3")});
    // In ID3v2 text encoding 3 is UTF-8; the trailing 1 shows the cover survived the conversion.
    EXPECT_EQ(id3.out.trimmed(), "(2, 4, 0) 3 Song A 1");
    const QByteArray mp3 = ReadAll(album.Path("a.mp3"));
    // An ID3v1 tag is the last 128 bytes, starting with "TAG", with a 30-byte title field at
    // offset 3 padded with zero bytes.
    EXPECT_TRUE(mp3.right(128).startsWith("TAG"));
    EXPECT_EQ(mp3.right(128).mid(3, 30), QByteArray("Song A").leftJustified(30, '\0'));
    EXPECT_EQ(AudioBytesMd5(album.Path("a.mp3")), album.audio["a.mp3"]);
    EXPECT_EQ(ReadAll(album.Path("b.flac")), flacBefore);
    EXPECT_EQ(ReadAll(album.Path("c.m4a")), m4aBefore);
}
