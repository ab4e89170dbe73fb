/*
 * Tests of the options dialog, each run on an OptionsEnv: the settings lines are handed to the
 * environment, Create publishes the options loaded from them and builds the dialog, and Show runs
 * its show steps. Tests then click or type on controls and check three things: what the controls
 * show, what CurrentOptions publishes, and what the settings file holds. They also check the host
 * callbacks the environment counts, such as repaints, font applications, colour offers, help
 * contexts and message texts. keyCases drives the load-and-save round trip, and iniOf turns that
 * table into settings lines. Create must come before Show, and the dialog is reached only through
 * the reference Create returns.
 */
#include "optionsenv.h"
#include "controls/vkstrgrid.h"
#include "ui/options/associategrid.h"
#include "ui/options/colourpanel.h"
#include "ui/convert/radiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

// Builds a QString from a UTF-16 literal, so the Japanese page titles and message texts are
// compared exactly as written.
QString jp(const char16_t* s) { return QString::fromUtf16(s); }

// Builds a full genre section whose entry flags alternate with the index, so that odd entries and
// even entries can be told apart by their check state.
QStringList genreLines()
{
    // Count=21 is what makes the check list hold 21 items, as the GenreList row of keyCases
    // expects.
    QStringList l{"[GenreList]", "Count=21"};
    // Each line is "i=flag,Gi" with flag i % 2, e.g. i=3 gives "3=1,G3" and i=4 gives "4=0,G4",
    // which keyCases expects as a checked and an unchecked item.
    for (int i = 0; i < 21; ++i) l << QStringLiteral("%1=%2,G%1").arg(i).arg(i % 2);
    return l;
}

// Every key of the options: its value in the settings file, the value saved
// back (its canonical form), and what its control shows.
struct KeyCase {
    const char* Section;
    const char* Key;
    // Text placed in the settings file before Create, read as the program reads it at start.
    const char* In;
    // Text expected in the emptied settings file after OK, so it is the form the dialog writes and
    // may differ from In.
    const char* Out;
    // True when the dialog's control shows the value loaded from In; it is called after Show.
    std::function<bool(TOptionDlg&)> Shows;
};

// One row per settings key, covering plain options, colours, grid rows, the association widths,
// scripts and genres; the same rows feed both the file the dialog loads and the values expected
// after saving.
QList<KeyCase> keyCases()
{
    // List keys stored comma-separated appear in a memo one item per line, so these rows compare
    // the memo text joined by newlines.
    const auto text = [](QPlainTextEdit* m) { return m->toPlainText(); };
    // Rows where In and Out differ are the ones that get canonicalised. The extension list gains
    // "cue". WriteCountMax 9 is held as 5 and deltaHeight 7 as 3. Colours are written back as
    // uppercase hex with at least four digits, so 0xff becomes 0x00FF and decimal 4210752 becomes
    // 0x404040. The detailColor panel shows clBtnFace while its text is saved unchanged.
    return {
        {"option", "extension", "mp3,ogg", "mp3,ogg,cue", [=](TOptionDlg& d) { return text(d.MemoExt) == "mp3\nogg\ncue"; }},
        {"option", "editCTIME", "1", "1", [](TOptionDlg& d) { return d.CheckBoxEditCTIME->isChecked(); }},
        {"option", "editMTIME", "1", "1", [](TOptionDlg& d) { return d.CheckBoxEditMTIME->isChecked(); }},
        {"option", "MTIMEnochange", "1", "1",
         [](TOptionDlg& d) { return d.CheckBoxEditMTIMEnc->isChecked() && d.CheckBoxEditMTIMEnc->isEnabled(); }},
        {"option", "UpperIgnore", "of,the", "of,the", [=](TOptionDlg& d) { return text(d.MemoUpperIgnore) == "of\nthe"; }},
        {"option", "NoQuote", "0", "0", [](TOptionDlg& d) { return !d.CheckBoxQuote->isChecked(); }},
        {"option", "SortIgnoreThe", "1", "1", [](TOptionDlg& d) { return d.ComboBoxSortThe->currentIndex() == 1; }},
        {"option", "SortInfoTabs", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxSortInfo->isChecked(); }},
        {"option", "ExtractionInfoTabs", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxExtractInfo->isChecked(); }},
        {"option", "FileDelConfirm", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxDelConfirm->isChecked(); }},
        {"option", "COMMlangR", "2", "2", [](TOptionDlg& d) { return d.RadioGroupCOMMlangR->ItemIndex() == 2; }},
        {"option", "COMMlangW", "1", "1", [](TOptionDlg& d) { return d.RadioGroupCOMMlangW->ItemIndex() == 1; }},
        {"option", "COMMlangSt", "jpn", "jpn", [](TOptionDlg& d) { return d.ComboBoxCOMMlang->currentText() == "jpn"; }},
        {"option", "ID3DelimFB2K", "1", "1", [](TOptionDlg& d) { return d.JvCheckBoxID3DelimFB2K->isChecked(); }},
        {"option", "POPM_R", "2", "2", [](TOptionDlg& d) { return d.ComboBoxPOPM_R->currentIndex() == 2; }},
        {"option", "POPM_W", "3", "3", [](TOptionDlg& d) { return d.ComboBoxPOPM_W->currentIndex() == 3; }},
        {"option", "POPMedit", "1", "1", [](TOptionDlg& d) { return d.RadioGroupPOPMedit->ItemIndex() == 1; }},
        {"option", "WordWrap", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxWordWrap->isChecked(); }},
        {"option", "WriteCountMax", "9", "5", [](TOptionDlg& d) { return d.JvSpinEditOverwriteMax->value() == 5; }},
        {"option", "UndoMax", "250", "250", [](TOptionDlg& d) { return d.JvSpinEditUndoMax->value() == 250; }},
        {"option", "UndoGroup", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxUndoGroup->isChecked(); }},
        {"option", "UpdateCheck", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxUpdate->isChecked(); }},
        {"option", "UseHistory", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxUseHistory->isChecked(); }},
        {"option", "UseMediaInfo", "1", "1", [](TOptionDlg& d) { return d.JvCheckBoxUseMediaInfo->isChecked(); }},
        {"option", "MP4Read", "1", "1", [](TOptionDlg& d) { return d.RadioGroupMP4Read->ItemIndex() == 1; }},
        {"option", "NoUseMultiMP4", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxNoMultiMP4->isChecked(); }},
        {"option", "CueSheet", "5", "5", [](TOptionDlg& d) { return d.RadioGroupCueSheet->ItemIndex() == 5; }},
        {"TagSelectDlg", "FLACWriteKeys", "2", "2", [](TOptionDlg& d) { return d.RadioGroupFLACWriteKeys->ItemIndex() == 2; }},
        {"StrGridMP3", "UnderlineColor", "0xff", "0x00FF", [](TOptionDlg& d) { return d.JvPanelUnderlineColor->Color() == 0xFF; }},
        {"StrGridMP3", "stripedColor", "0x102030", "0x102030", [](TOptionDlg& d) { return d.JvPanelStripedColor->Color() == 0x102030; }},
        {"StrGridMP3", "stripedColor2", "4210752", "0x404040", [](TOptionDlg& d) { return d.JvPanelStripedColor2->Color() == 0x404040; }},
        {"StrGridMP3", "EditCtrlColor", "0x708090", "0x708090", [](TOptionDlg& d) { return d.JvPanelEditCtrlColor->Color() == 0x708090; }},
        {"StrGridMP3", "findRectColor", "0xA0B0C0", "0xA0B0C0", [](TOptionDlg& d) { return d.JvPanelFindColor->Color() == 0xA0B0C0; }},
        {"StrGridMP3", "detailColor", "0xFF00000F", "0xFF00000F", [](TOptionDlg& d) { return d.JvPanelDetailColor->Color() == clBtnFace; }},
        {"StrGridMP3", "readOnlyColor", "0x0000FF", "0x00FF", [](TOptionDlg& d) { return d.JvPanelReadOnlyColor->FontColor() == 0xFF; }},
        {"StrGridMP3", "readOnlyBkColor", "0x00FFFF", "0xFFFF", [](TOptionDlg& d) { return d.JvPanelReadOnlyColor->Color() == 0xFFFF; }},
        {"StrGridMP3", "PicBackColor", "0x123456", "0x123456", [](TOptionDlg& d) { return d.JvPanelPicBackColor->Color() == 0x123456; }},
        {"StrGridMP3", "GenreNumColor", "0x00FF00", "0xFF00", [](TOptionDlg& d) { return d.JvPanelGenreNumColor->FontColor() == 0xFF00; }},
        {"StrGridMP3", "CommonColor", "0x654321", "0x654321", [](TOptionDlg& d) { return d.JvPanelCommonColor->FontColor() == 0x654321; }},
        {"StrGridMP3", "UseROBkColor", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxReadOnlyBkColor->isChecked(); }},
        {"StrGridMP3", "UseGenreNumColor", "0", "0",
         [](TOptionDlg& d) { return !d.JvCheckBoxGenreNumColor->isChecked() && !d.ButtonGenreNumColor->isEnabled(); }},
        {"StrGridMP3", "HideCommonText", "0", "0", [](TOptionDlg& d) { return !d.JvCheckBoxHideCommon->isChecked(); }},
        {"StrGridMP3", "deltaHeight", "7", "3", [](TOptionDlg& d) { return d.JvxSliderPitch->value() == 3; }},
        {"StrGridMP3", "WidthMin", "20", "20", [](TOptionDlg& d) { return d.JvSpinEditWidthMin->value() == 20; }},
        {"StrGridMP3", "WidthMax", "4000", "4000", [](TOptionDlg& d) { return d.JvSpinEditWidthMax->value() == 4000; }},
        {"invalidChar", "5", "?,!", "?,!", [](TOptionDlg& d) { return d.StrGridFilenameChar->Cells(1, 5) == "!"; }},
        {"StrGridUserReplace", "2", "\"a b\",X", "\"a b\",X",
         [](TOptionDlg& d) { return d.StrGridUserReplace->Cells(0, 2) == "a b" && d.StrGridUserReplace->Cells(1, 2) == "X"; }},
        {"StrGridAssociate", "1", ",ogg,Shift,/usr/bin/play,%1", ",ogg,Shift,/usr/bin/play,%1",
         [](TOptionDlg& d) { return d.StrGridAssociate->Cells(3, 1) == "/usr/bin/play" && d.StrGridAssociate->Cells(2, 1) == "Shift"; }},
        {"StrGridAssociate", "StrGridAssociateColWidths", "20,60,50,300,70", "20,60,50,300,70",
         [](TOptionDlg& d) { return d.StrGridAssociate->ColWidths(3) == 300; }},
        {"ScriptReplace", "0", "[only]", "[only]", [=](TOptionDlg& d) { return text(d.MemoScriptReplace) == "[only]"; }},
        {"GenreList", "3", "1,G3", "1,G3",
         [](TOptionDlg& d) { return d.CheckListBoxGenre->count() == 21 && d.CheckListBoxGenre->item(3)->checkState() == Qt::Checked; }},
        {"GenreList", "4", "0,G4", "0,G4", [](TOptionDlg& d) { return d.CheckListBoxGenre->item(4)->checkState() == Qt::Unchecked; }},
        {"UserGenreList", "1", "Chill", "Chill", [=](TOptionDlg& d) { return text(d.MemoUserGenre) == "Jazz\nChill"; }},
    };
}

// Turns the key table into settings lines, adding the Count keys that the indexed sections need so
// their numbered keys are read.
QStringList iniOf(const QList<KeyCase>& cases)
{
    QStringList lines = genreLines();
    // Each count covers the index its case uses: invalidChar 5 and StrGridUserReplace 2 fall under
    // 10, StrGridAssociate row 1 falls under 2, and ScriptReplace 0 falls under 1. UserGenreList
    // gets "0=Jazz" here, so the memo is expected to show "Jazz" before the case's "Chill".
    lines << "[invalidChar]" << "Count=10" << "[StrGridUserReplace]" << "Count=10" << "[StrGridAssociate]" << "Count=2"
          << "[ScriptReplace]" << "Count=1" << "[UserGenreList]" << "Count=2" << "0=Jazz";
    QString section;
    for (const KeyCase& c : cases) {
        // genreLines has already written every genre entry, so these rows are only checked, not
        // written a second time.
        if (QLatin1String(c.Section) == QLatin1String("GenreList")) continue;
        // A section header goes before every key, so one section name repeats many times; each key
        // is still expected to load into its control.
        lines << QStringLiteral("[%1]").arg(QLatin1String(c.Section)) << QStringLiteral("%1=%2").arg(QLatin1String(c.Key), QString::fromUtf8(c.In));
    }
    return lines;
}

} // namespace

TEST(OptionDlg, EveryKeyLoadsIntoItsControlAndIsSavedBackFromIt)
{
    const QList<KeyCase> cases = keyCases();
    // The dialog loads the settings file built from every row, before any control is touched.
    OptionsEnv e(iniOf(cases));
    TOptionDlg& d = e.Create();
    e.Show();
    // The key names the row that failed in the test output.
    for (const KeyCase& c : cases) EXPECT_TRUE(c.Shows(d)) << c.Section << "/" << c.Key;
    // Loading these values raises no message box.
    EXPECT_TRUE(e.Asked.isEmpty());

    // Only the controls know the values now: OK writes them into an empty file.
    PublishOptions(TOptions());
    FillIni(*e.Ini, {});
    // OK is expected to write each key in its Out form, apply the settings, and hide the dialog.
    d.ButtonOK->click();
    for (const KeyCase& c : cases)
        EXPECT_EQ(e.Value(QLatin1String(c.Section), QLatin1String(c.Key)), QString::fromUtf8(c.Out)) << c.Section << "/" << c.Key;
    // The table font follows the new height correction, before the save.
    EXPECT_EQ(e.FontApplied, 1);
    // The font is applied with the slider's 3, which has already been published by the time the
    // callback reads CurrentOptions.
    EXPECT_EQ(e.FontAppliedWith, 3);
    EXPECT_EQ(e.FontAppliedIniValue, "<none>");
    // The underline colour loaded as 0xff reaches the main window through SetUnderlineColor.
    EXPECT_EQ(e.Underline, 0xFF);
    EXPECT_FALSE(d.isVisible());
    // The spin box value is published, not the 9 from the original file.
    EXPECT_EQ(CurrentOptions()->WriteCountMax, 5);
}

// When the height correction comes back from the controls as it was loaded, OK does not call
// ApplyTableFont at all.
TEST(OptionDlg, OkWithAnUnchangedHeightCorrectionLeavesTheFont)
{
    OptionsEnv e({"[StrGridMP3]", "deltaHeight=1"});
    TOptionDlg& d = e.Create();
    e.Show();
    d.ButtonOK->click();
    EXPECT_EQ(e.FontApplied, 0);
}

TEST(OptionDlg, CancelBringsBackWhatTheSettingsFileHolds)
{
    // The delimiter and colour keys let the test check that Cancel restores both the controls and
    // the published options.
    OptionsEnv e({"[option]", "WriteCountMax=2", "delimiter=;", "[StrGridMP3]", "stripedColor=0x111111"});
    TOptionDlg& d = e.Create();
    // A copy of the options taken after Create and before any edit; Cancel must bring back exactly
    // this.
    const TOptions loaded = *CurrentOptions();
    e.Show();
    d.SetActivePage(opOther);
    Click(d.CheckBoxQuote);
    d.JvSpinEditOverwriteMax->setValue(4);
    // The memo shows the default extension list, since the file has no extension key, and this
    // appends to it.
    d.MemoExt->appendPlainText("ogg");
    d.StrGridUserReplace->SetCells(1, 1, "changed");
    // The host colour chooser will return this colour and report success.
    e.Chosen = 0x222222;
    // The striped colour takes effect at once: it is published and the table is repainted before
    // OK or Cancel.
    d.ButtonStripedColor->click();
    d.EditDelim->selectAll();
    Type(d.EditDelim, "|");
    // The action belongs to the main window; Cancel is expected to restore its checked state too.
    e.SortInfo.setChecked(false);
    ASSERT_EQ(CurrentOptions()->StripedColor, 0x222222);   // shown in the table at once
    ASSERT_EQ(e.TableRepaints, 1);

    // Cancel undoes every change: the published options, the controls, the external action and the
    // table colour.
    d.ButtonCancel->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(*CurrentOptions() == loaded);
    // The controls read back as a whole must equal the loaded options, which also covers the grid
    // cell and the quote check box.
    EXPECT_TRUE(d.ControlOptions() == loaded);
    // Also what the settings file does not hold yet (no "extension" key).
    EXPECT_EQ(d.MemoExt->toPlainText(), "mp3\nmp4\nm4?\nflac|fla\ncue");
    EXPECT_EQ(d.EditDelim->text(), ";");
    // The code box shows the character code of ';'.
    EXPECT_EQ(d.JvSpinEditDelim->value(), ';');
    EXPECT_TRUE(e.SortInfo.isChecked());
    // Cancel wrote nothing to the file.
    EXPECT_EQ(e.Value("option", "WriteCountMax"), "2");
}

// Closing the window is a rejection that keeps the edited options published but writes nothing.
TEST(OptionDlg, TheCloseBoxKeepsTheChangesWithoutSavingThem)
{
    OptionsEnv e({"[option]", "WriteCountMax=2"});
    TOptionDlg& d = e.Create();
    e.Show();
    d.JvSpinEditOverwriteMax->setValue(4);
    d.close();
    EXPECT_FALSE(d.isVisible());
    // The close box yields Rejected, yet unlike Cancel it does not restore the options.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(CurrentOptions()->WriteCountMax, 4);
    EXPECT_EQ(e.Value("option", "WriteCountMax"), "2");
    // The next show keeps them; Escape then works as Cancel.
    e.Show();
    EXPECT_EQ(d.JvSpinEditOverwriteMax->value(), 4);
    // Escape takes the Cancel path and restores the 2 held in the file.
    Key(&d, Qt::Key_Escape);
    EXPECT_EQ(CurrentOptions()->WriteCountMax, 2);
}

TEST(OptionDlg, ReadingThroughTheCacheAndEditingModificationTimesExcludeEachOther)
{
    // With no settings, the history cache starts on and "MTIME no change" starts disabled.
    OptionsEnv e;
    TOptionDlg& d = e.Create();
    e.Show();
    d.SetActivePage(opFiles);
    ASSERT_TRUE(d.JvCheckBoxUseHistory->isChecked());
    ASSERT_FALSE(d.CheckBoxEditMTIMEnc->isEnabled());
    // Turning on modification-time editing raises the notice, switches the cache off, and enables
    // "MTIME no change".
    Click(d.CheckBoxEditMTIME);
    EXPECT_EQ(e.Asked, QStringList{OptionNoticeText(onUseHistoryDisabled)});
    EXPECT_EQ(e.Asked.value(0), jp(u"データベース機能と同時利用はできません。\nデータベース機能を利用不可にします。"));
    EXPECT_FALSE(d.JvCheckBoxUseHistory->isChecked());
    EXPECT_TRUE(d.CheckBoxEditMTIMEnc->isEnabled());
    // This box does not conflict with the cache, so no second message is raised.
    Click(d.CheckBoxEditMTIMEnc);
    EXPECT_EQ(e.Asked.size(), 1);   // nothing to exclude

    d.SetActivePage(opOther);
    // Turning the cache back on from the other page clears both modification-time boxes, after a
    // notice with its own text.
    Click(d.JvCheckBoxUseHistory);
    EXPECT_EQ(e.Asked.value(1), jp(u"更新日時の編集機能と同時利用はできません。\n更新日時の編集機能を利用不可にします。"));
    EXPECT_FALSE(d.CheckBoxEditMTIME->isChecked());
    EXPECT_FALSE(d.CheckBoxEditMTIMEnc->isChecked());
    EXPECT_TRUE(d.JvCheckBoxUseHistory->isChecked());
}

TEST(OptionDlg, CancelThatBringsBackModificationTimesSwitchesTheCacheOff)
{
    // With editMTIME=1 in the file, the cache default follows it and starts off.
    OptionsEnv e({"[option]", "editMTIME=1"});
    TOptionDlg& d = e.Create();
    e.Show();
    ASSERT_FALSE(d.JvCheckBoxUseHistory->isChecked());   // its default follows editMTIME
    // Turning the cache on here raises one notice and clears editMTIME in the controls.
    Click(d.JvCheckBoxUseHistory);
    ASSERT_EQ(e.Asked.size(), 1);
    // Cancel restores editMTIME=1, which raises the cache notice again and leaves the cache off in
    // the published options.
    d.ButtonCancel->click();
    EXPECT_EQ(e.Asked.value(1), OptionNoticeText(onUseHistoryDisabled));
    EXPECT_TRUE(CurrentOptions()->EditMTIME);
    EXPECT_FALSE(CurrentOptions()->UseHistory);
}

TEST(OptionDlg, TheFlacKeyNoticeComesOnlyForTheUsersChoice)
{
    OptionsEnv e({"[TagSelectDlg]", "FLACWriteKeys=1"});
    TOptionDlg& d = e.Create();
    e.Show();
    d.SetActivePage(opFlacCue);
    // Choosing a FLAC write-key option by hand raises one notice saying it takes effect from the
    // next save.
    Click(d.RadioGroupFLACWriteKeys->Button(3));
    ASSERT_EQ(e.Asked.size(), 1);
    EXPECT_TRUE(e.Asked[0].startsWith(jp(u"次回の保存から有効です。\n\n")));
    // Cancel restores the loaded index 1 without raising the notice again, so only a user's click
    // triggers it.
    d.ButtonCancel->click();
    EXPECT_EQ(d.RadioGroupFLACWriteKeys->ItemIndex(), 1);
    EXPECT_EQ(e.Asked.size(), 1);
    // The MP4 option sits on another page, so it is hidden while the FLAC/cue page is shown.
    EXPECT_FALSE(d.JvCheckBoxNoMultiMP4->isVisible());
}

TEST(OptionDlg, TheDelimiterControlsFollowEachOther)
{
    struct Case {
        QString stored, run, shown;
    };
    // U+23CE is the delimiter used when the file stores an empty one.
    const QString mark(QChar(0x23CE));
    // For each stored value, the expected run-time delimiter and the character shown in the edit
    // box.
    const Case cases[] = {
        {"", mark, mark},
        {";", ";", ";"},
        {"ab", "ab", "a"},   // the run keeps the whole text; the edit shows its first character
        {"\uFF5C", "\uFF5C", "\uFF5C"},   // a character the code box cannot show stays as it is
    };
    for (const Case& c : cases) {
        OptionsEnv e({"[option]", "delimiter=" + c.stored});
        TOptionDlg& d = e.Create();
        e.Show();
        EXPECT_EQ(CurrentOptions()->Delimiter, c.run) << c.stored.toStdString();
        EXPECT_EQ(d.EditDelim->text(), c.shown) << c.stored.toStdString();
    }
    // With the default delimiter, the edit box and the code box are expected to update each other.
    OptionsEnv e;
    TOptionDlg& d = e.Create();
    e.Show();
    d.EditDelim->selectAll();
    Type(d.EditDelim, "|");
    // Typing "|" sets the code box to 0x7C, its character code.
    EXPECT_EQ(d.JvSpinEditDelim->value(), 0x7C);
    // Setting the code box to 0x2F shows "/" in the edit box.
    d.JvSpinEditDelim->setValue(0x2F);
    EXPECT_EQ(d.EditDelim->text(), "/");
    d.ButtonOK->click();
    // OK keeps the running delimiter as the mark and stores "/" only as EditDelim, which is read
    // at the next start.
    EXPECT_EQ(CurrentOptions()->Delimiter, mark);   // in force from the next start
    EXPECT_EQ(CurrentOptions()->EditDelim, "/");
}

TEST(OptionDlg, PagesAndTheirHelp)
{
    struct Case {
        const char* stored;
        QString page;
    };
    // 11, 12 and 6 name pages. Out-of-range values (99, -1) and the non-number "x" fall back to
    // the files page, the same page 12 opens.
    const Case cases[] = {{"11", jp(u"その他")}, {"12", jp(u"ファイル関連")}, {"99", jp(u"ファイル関連")},
                          {"-1", jp(u"ファイル関連")}, {"6", "ID3v2"}, {"x", jp(u"ファイル関連")}};
    for (const Case& c : cases) {
        OptionsEnv e({"[option]", QStringLiteral("LastPageIdx=%1").arg(c.stored)});
        TOptionDlg& d = e.Create();
        e.Show();
        // The page stack and the navigation tree must agree on the page opened.
        EXPECT_EQ(d.PageControl1->currentWidget()->windowTitle(), c.page) << c.stored;
        EXPECT_EQ(d.JvTreeView1->currentItem()->text(0), c.page) << c.stored;
    }

    OptionsEnv e({"[option]", "LastPageIdx=6", "Width=800", "Height=520", "LeftWidth=170"});
    TOptionDlg& d = e.Create();
    e.Show();
    // Width, height, left-pane width and last page are read back exactly as stored.
    EXPECT_EQ(d.WindowState(), (TOptionDialogState{800, 520, 170, 6}));
    const auto node = [&d](const QString& text) { return d.JvTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0); };
    // Choosing a tree node that has no page of its own keeps the page already shown, here the
    // ID3v2 page opened from LastPageIdx=6.
    d.JvTreeView1->setCurrentItem(node(jp(u"置換")));   // a node without a page
    EXPECT_EQ(d.ActivePageIndex(), opID3v2);
    d.JvTreeView1->setCurrentItem(node(jp(u"色")));
    EXPECT_EQ(d.ActivePageIndex(), opColors);
    // The Help button and F1 both call ShowHelp with the same context for the colours page.
    d.ButtonHelp->click();
    Key(&d, Qt::Key_F1);
    EXPECT_EQ(e.HelpShown, (QList<int>{1611, 1611}));
    // The window state reports the page shown now, not the one loaded.
    EXPECT_EQ(d.WindowState().LastPageIdx, opColors);
    // The host's undo count of 12345 is shown with a thousands separator.
    EXPECT_EQ(d.LabelUndoCount->text(), "12,345");
}

TEST(OptionDlg, TabLeavesTheListMemosAndIsTypedIntoTheScripts)
{
    OptionsEnv e;
    TOptionDlg& d = e.Create();
    e.Show();
    // Keyboard focus only settles inside the active window, so the dialog is made active before
    // focusing memos.
    QApplication::setActiveWindow(&d);
    struct Case {
        int page;
        QPlainTextEdit* memo;
        bool takesTabs;
    };
    const Case cases[] = {{opFiles, d.MemoExt, false}, {opReplace, d.MemoUpperIgnore, false},
                          {opGenre, d.MemoUserGenre, false}, {opScript, d.MemoScriptReplace, true}};
    for (const Case& c : cases) {
        d.SetActivePage(c.page);
        c.memo->setFocus();
        // Lets the focus change be processed before it is checked.
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.memo) << c.page;
        const QString before = c.memo->toPlainText();
        // The list memos pass Tab on as a focus move and insert nothing; the script memo keeps
        // focus and inserts exactly one tab character.
        QTest::keyClick(c.memo, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget() == c.memo, c.takesTabs) << c.page;
        EXPECT_EQ(c.memo->toPlainText().count(QLatin1Char('\t')) - before.count(QLatin1Char('\t')), c.takesTabs ? 1 : 0)
            << c.page;
    }
    // Cancel leaves the published options as they were before the test's edits.
    d.ButtonCancel->click();
}

TEST(OptionDlg, ColourChoices)
{
    struct Lum {
        TColor color;
        TColor text;
    };
    // Largest + smallest component 253 is dark (luminance 119), 254 light (120).
    const Lum lums[] = {{0x0000FD, clWhite}, {0x0000FE, clBlack}, {0x0000FF, clBlack}, {0x7E7E7E, clWhite}, {0x7F7F7F, clBlack}, {0, clWhite}};
    // The same rule at grey: 0x7E7E7E gives 126 + 126 = 252, which is dark and gets white text,
    // while 0x7F7F7F gives 254 and gets black text.
    for (const Lum& l : lums) EXPECT_EQ(ReadableTextColor(l.color), l.text) << l.color;

    // A white picture background and two greys, chosen to give black text and to be seen again
    // among the colours offered to the chooser.
    OptionsEnv e({"[StrGridMP3]", "PicBackColor=0xFFFFFF", "readOnlyColor=0x808080", "readOnlyBkColor=0xE8E8E8"});
    TOptionDlg& d = e.Create();
    e.Show();
    EXPECT_EQ(d.JvPanelPicBackColor->FontColor(), clBlack);
    // The default underline colour is red, whose components sum to 255, so its panel text is
    // black.
    EXPECT_EQ(d.JvPanelUnderlineColor->FontColor(), clBlack);   // red is light

    e.Chosen = 0x000080;
    // A new picture background updates the panel, turns its text white for the dark colour,
    // reaches the host, and is published at once.
    d.ButtonPicBackColor->click();
    EXPECT_EQ(d.JvPanelPicBackColor->Color(), 0x000080);
    EXPECT_EQ(d.JvPanelPicBackColor->FontColor(), clWhite);
    EXPECT_EQ(e.PictureBack, 0x000080);
    EXPECT_EQ(CurrentOptions()->PicBackColor, 0x000080);

    // Text colour: the text button and a click on the panel; background: its own button.
    e.Chosen = 0x0000AA;
    // The chooser is offered each current colour first: 0x808080 for the text and 0xE8E8E8 for the
    // background.
    d.ButtonReadOnlyColor->click();
    e.Chosen = 0x00AA00;
    d.ButtonReadOnlyBkColor->click();
    EXPECT_EQ(d.JvPanelReadOnlyColor->FontColor(), 0x0000AA);
    EXPECT_EQ(d.JvPanelReadOnlyColor->Color(), 0x00AA00);
    e.Chosen = 0x0000BB;
    d.SetActivePage(opColors);
    // A click on a colour panel opens the chooser for its text colour, offering 0x0000AA here and
    // the default 0x800000 for the common colour.
    Click(d.JvPanelReadOnlyColor);
    Click(d.JvPanelCommonColor);
    EXPECT_EQ(d.JvPanelReadOnlyColor->FontColor(), 0x0000BB);
    EXPECT_EQ(d.JvPanelCommonColor->FontColor(), 0x0000BB);
    EXPECT_EQ(e.Offered, (QList<TColor>{0xFFFFFF, 0x808080, 0xE8E8E8, 0x0000AA, 0x800000}));
    // The picture background and the common colour do not repaint the table; each of the three
    // read-only changes does.
    EXPECT_EQ(e.TableRepaints, 3);   // read-only three times; the common colour waits

    // With no colour chosen the chooser reports failure, so the panel keeps red and
    // SetUnderlineColor is never called.
    e.Chosen.reset();
    d.ButtonUnderlineColor->click();
    EXPECT_EQ(d.JvPanelUnderlineColor->Color(), 0x0000FF);
    EXPECT_EQ(e.Underline, -1);

    // Switching the genre number colour off takes effect at once: a repaint, a published option,
    // and a disabled panel.
    Click(d.JvCheckBoxGenreNumColor);
    EXPECT_EQ(e.TableRepaints, 4);
    EXPECT_FALSE(CurrentOptions()->UseGenreNumColor);
    EXPECT_FALSE(d.JvPanelGenreNumColor->isEnabled());

    d.SetActivePage(opID3v2);
    // Changing the rating edit mode repaints only the POPM column, not the whole table.
    Click(d.RadioGroupPOPMedit->Button(1));
    EXPECT_EQ(e.RepaintedColumns, QStringList{"POPM"});
    EXPECT_EQ(CurrentOptions()->POPMedit, 1);
}
