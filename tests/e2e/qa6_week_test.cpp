// A week of editing a real, messy collection: files tagged by many other
// programs (ID3v1 only, ID3v2.2, v2.3 in UTF-16, v2.4 in UTF-8, Shift-JIS
// bytes in Latin-1 frames, both ID3 versions, FLAC with several values and
// pictures, M4A with freeform items), every kind of column typed into as a
// Japanese user does it, saved, checked by independent readers, and read
// back by the next start of the program.
#include "qa6env.h"

#include "ui/convert/id3convertdlg.h"
#include "ui/edit/celledit.h"
#include "ui/editors/celleditors.h"
#include "ui/convert/radiogroup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QRadioButton>
#include <QTimer>

namespace {

// The columns this user works with besides the default ones.
const char* const kExtraColumns[] = {"USLT", "TBPM", "WOAR", "POPM", "TXXX;PERFORMER", "TSOP", "TCMP"};

// A Japanese user's machine: 8-bit tag texts are Shift-JIS.
struct JapaneseCodePage {
    TAnsiCodePage saved = AnsiCodePage();
    JapaneseCodePage() { SetAnsiCodePage(TAnsiCodePage::CP932); }
    ~JapaneseCodePage() { SetAnsiCodePage(saved); }
};

struct Typed {
    const char* file;
    const char* key;
    QStringList lines;   // typed, a line break between lines
    QString shown;       // the cell's text afterwards, and after the next start
};

} // namespace

TEST(Qa6Week, TypedValuesOfEveryColumnKindReachEachFormatAndComeBack)
{
    JapaneseCodePage cp;
    MessyWeek week;
    FormMainEnv env;
    env.Answer(mrOk);
    const QString nl = "\r\n", delim = QString::fromUtf8("⏎");
    const QList<Typed> typed = {
        {"b v22.mp3", "TIT2", {QString::fromUtf8("Ünïcode ☕ 𝄞 שלום")}, QString::fromUtf8("Ünïcode ☕ 𝄞 שלום")},
        {"a v1only.mp3", "TRCK", {"3/12"}, "3/12"},
        {"a v1only.mp3", "TCON", {"Jazz"}, "(8)"},
        {"c v23.mp3", "COMM", {"new first", QString::fromUtf8("二行目 😀")}, "new first" + nl + QString::fromUtf8("二行目 😀")},
        {"c v23.mp3", "USLT", {QString::fromUtf8("歌 one"), "", "two"}, QString::fromUtf8("歌 one") + nl + nl + "two"},
        {"c v23.mp3", "TBPM", {"128"}, "128"},
        {"c v23.mp3", "WOAR", {"https://example.org/new"}, "https://example.org/new"},
        {"c v23.mp3", "POPM", {"255"}, "255"},
        {"c v23.mp3", "TCON", {"Rock"}, "(17)"},
        {"d v24.mp3", "TPE1", {"Alpha", "Beta", QString::fromUtf8("Γάμμα")}, "Alpha" + delim + "Beta" + delim + QString::fromUtf8("Γάμμα")},
        {"d v24.mp3", "TSOP", {"Beta, Alpha"}, "Beta, Alpha"},
        {"e sjis.mp3", "TALB", {QString::fromUtf8("週末")}, QString::fromUtf8("週末")},
        {"f both.mp3", "TIT2", {"Both Edited"}, "Both Edited"},
        {"g multi.flac", "TCON", {"Rock", "Jazz", "Blues"}, "Rock" + delim + "Jazz" + delim + "Blues"},
        {"g multi.flac", "COMM", {"new one", "new two"}, "new one" + nl + "new two"},
        {"g multi.flac", "TRCK", {"4/9"}, "4/9"},
        {"h free.m4a", "TRCK", {"5/9"}, "5/9"},
        {"h free.m4a", "TXXX;PERFORMER", {"Ensemble"}, "Ensemble"},
        {"h free.m4a", "TSOP", {QString::fromUtf8("Bänd, Mp4")}, QString::fromUtf8("Bänd, Mp4")},
        {"h free.m4a", "USLT", {"one", "two"}, "one" + nl + "two"},
    };
    {
        E2eWindow w(env, {week.root});
        ASSERT_TRUE(w.ReadAndShow(week.root, 8));
        for (const char* key : kExtraColumns) ASSERT_TRUE(ShowColumn(w, key)) << key;
        for (const Typed& t : typed) {
            EditCell(w, t.file, t.key, t.lines);
            EXPECT_EQ(CellOf(w, t.file, t.key), t.shown) << t.file << " " << t.key;
        }
        // The date typed into the date editor of the ID3v2.3 file: its year and day-month follow.
        EditCell(w, "c v23.mp3", "TDRC", "20210304");
        EXPECT_EQ(CellOf(w, "c v23.mp3", "TDRC"), "2021-03-04");
        // The performer of the ID3v2.3 file cleared with Delete.
        ASSERT_TRUE(ClickCell(w, "c v23.mp3", "TXXX;PERFORMER"));
        w.Key(Qt::Key_Delete);
        EXPECT_EQ(CellOf(w, "c v23.mp3", "TXXX;PERFORMER"), "");
        EXPECT_EQ(w.form->Files.ModifiedFiles.size(), 8);

        w.Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(w.SaveDone());
        ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
        EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
        // What the table shows after the save is what the files now hold.
        for (const Typed& t : typed) EXPECT_EQ(CellOf(w, t.file, t.key), t.shown) << "saved " << t.file << " " << t.key;
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }

    for (const QString& name : week.names) EXPECT_EQ(AudioBytesMd5(week.Path(name)), week.audio[name]) << name.toStdString();
    const auto frames = [&](const char* name) { return Id3Frames(week.Path(name)); };
    const QString b = frames("b v22.mp3");
    EXPECT_TRUE(b.contains(QString::fromUtf8("TIT2=Ünïcode ☕ 𝄞 שלום\n"))) << b.toStdString();
    EXPECT_TRUE(b.contains(QString::fromUtf8("TPE1=Band ２２\n"))) << b.toStdString();
    const QString a = frames("a v1only.mp3");
    for (const char* f : {"TIT2=Old Song\n", "TRCK=3/12\n", "TCON=(8)\n", "TALB=Old Album\n"})
        EXPECT_TRUE(a.contains(f)) << f << a.toStdString();
    EXPECT_EQ(Id3v1(week.Path("a v1only.mp3")), "Old Song|Old Band|Old Album|1999|v1 comment|3|8");
    const QString c = frames("c v23.mp3");
    for (const QString& f : {QString::fromUtf8("COMM::eng=new first\\r\\n二行目 😀\n"), QString("COMM:iTunNORM:eng= 0000 0001\n"),
                             QString::fromUtf8("USLT::jpn=歌 one\\r\\n\\r\\ntwo\n"), QString("TBPM=128\n"),
                             QString("WOAR:https://example.org/new=https://example.org/new\n"),
                             QString("POPM:Windows Media Player 9 Series=Windows Media Player 9 Series 255\n"),
                             QString("TCON=(17)\n"), QString("TYER=2021\n"), QString("TDAT=0403\n")})
        EXPECT_TRUE(c.contains(f)) << f.toStdString() << "\n" << c.toStdString();
    EXPECT_FALSE(c.contains("TXXX:PERFORMER")) << c.toStdString();
    EXPECT_FALSE(c.contains("WOAR:http://example.com/artist")) << c.toStdString();
    const QString d = frames("d v24.mp3");
    EXPECT_TRUE(d.startsWith("v2.4 enc=3")) << d.toStdString();
    EXPECT_TRUE(d.contains(QString::fromUtf8("TPE1=Alpha|Beta|Γάμμα\n"))) << d.toStdString();
    EXPECT_TRUE(d.contains("TSOP=Beta, Alpha\n")) << d.toStdString();
    EXPECT_TRUE(d.contains("TIT2=Long " + QString(1000, 'x') + "\n")) << d.toStdString();
    EXPECT_TRUE(d.contains("TXXX:replaygain_track_gain=-6.50 dB")) << d.toStdString();
    // The Shift-JIS file's texts, read right, are written in Unicode now.
    const QString e = frames("e sjis.mp3");
    EXPECT_TRUE(e.startsWith("v2.3 enc=1")) << e.toStdString();
    for (const QString& f : {QString::fromUtf8("TIT2=テスト曲\n"), QString::fromUtf8("TPE1=歌手\n"), QString::fromUtf8("TALB=週末\n")})
        EXPECT_TRUE(e.contains(f)) << f.toStdString() << "\n" << e.toStdString();
    EXPECT_EQ(Id3v1(week.Path("f both.mp3")), "Both Edited|Both Band|Week|||2|17");
    const QString g = FlacComments(week.Path("g multi.flac"));
    for (const char* f : {"ARTIST=First\nARTIST=Second\n", "GENRE=Rock\nGENRE=Jazz\nGENRE=Blues\n", "TRACKNUMBER=4/9\n"})
        EXPECT_TRUE(g.contains(f)) << f << "\n" << g.toStdString();
    EXPECT_EQ(MutagenPictures(week.Path("g multi.flac")), "image/png:3:16x16,image/jpeg:4:16x16");
    const QString h = Mp4Items(week.Path("h free.m4a"));
    for (const QString& f : {QString("trkn=(5, 9)"), QString("disk=(1, 2)"), QString("cpil=True"), QString("tmpo=128"),
                             QString("----:com.apple.iTunes:PERFORMER=Ensemble"), QString("----:com.apple.iTunes:MOOD=calm"),
                             QString::fromUtf8("soar=Bänd, Mp4"), QString("covr=1 covers"), QString::fromUtf8("\xc2\xa9lyr=one\\r\\ntwo")})
        EXPECT_TRUE(h.contains(f)) << f.toStdString() << "\n" << h.toStdString();

    // The next start reads the files again and shows every value as typed.
    QDir(env.Path("VELKOR")).removeRecursively();
    E2eWindow w(env, {week.root});
    ASSERT_TRUE(w.ReadAndShow(week.root, 8));
    for (const char* key : kExtraColumns) ASSERT_TRUE(ShowColumn(w, key)) << key;
    for (const Typed& t : typed) EXPECT_EQ(CellOf(w, t.file, t.key), t.shown) << "reopened " << t.file << " " << t.key;
    EXPECT_EQ(CellOf(w, "c v23.mp3", "TDRC"), "2021-03-04");
    EXPECT_EQ(CellOf(w, "c v23.mp3", "TXXX;PERFORMER"), "");
}

// Whole columns at once: one value pasted into a selected column, a value
// filled down, titles pasted as lines, the tracks numbered with their total;
// undone and redone, saved, and every format holds the column as the table
// showed it.
TEST(Qa6Week, ColumnsPastedFilledAndNumberedReachEveryFormat)
{
    JapaneseCodePage cp;
    MessyWeek week;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {week.root});
    ASSERT_TRUE(w.ReadAndShow(week.root, 8));
    const int rows = 8;
    const auto selectColumn = [&](const char* key) {
        // From the last row up with a Shift+click, as a click on the current
        // cell would open its editor.
        ASSERT_TRUE(ClickCell(w, w.table->RowNode(rows)->Text, key));
        ASSERT_TRUE(ClickCell(w, w.table->RowNode(1)->Text, key, Qt::ShiftModifier));
        const int col = w.Col(key);
        ASSERT_EQ(w.grid->Selection().Top, 1);
        ASSERT_EQ(w.grid->Selection().Bottom, rows);
        ASSERT_EQ(w.grid->Selection().Left, col);
    };
    const auto namesInRows = [&] {
        QStringList s;
        for (int r = 1; r <= rows; ++r) s << w.table->RowNode(r)->Text;
        return s;
    };
    const QStringList order = namesInRows();

    // One album artist pasted into the whole column; the disc number too.
    selectColumn("TPE2");
    QApplication::clipboard()->setText(QString::fromUtf8("Various ✦ Artists"));
    w.Key(Qt::Key_V, Qt::ControlModifier);
    selectColumn("TPOS");
    QApplication::clipboard()->setText("1/1");
    w.Key(Qt::Key_V, Qt::ControlModifier);
    // The first album typed, then filled down.
    EditCell(w, order[0], "TALB", "Week Two");
    selectColumn("TALB");
    w.Key(Qt::Key_D, Qt::ControlModifier);
    // Titles pasted as lines from the first row on.
    QStringList titles;
    for (int i = 1; i <= rows; ++i) titles << QString::fromUtf8("曲 %1 ・ Song").arg(i);
    ASSERT_TRUE(ClickCell(w, order[0], "TIT2"));
    QApplication::clipboard()->setText(titles.join("\r\n") + "\r\n");
    w.Key(Qt::Key_V, Qt::ControlModifier);
    // The tracks numbered "n/total" from the convert menu, from the first
    // row's number, which the user sets to 1 first.
    EditCell(w, order[0], "TRCK", "1");
    w.form->Action("ActionTRCKslashXX")->trigger();
    QStringList tracks;
    for (int i = 1; i <= rows; ++i) tracks << QStringLiteral("%1/8").arg(i);
    const auto column = [&](const char* key) {
        QStringList s;
        for (const QString& name : order) s << CellOf(w, name, key);
        return s;
    };
    EXPECT_EQ(column("TPE2"), QStringList(rows, QString::fromUtf8("Various ✦ Artists")));
    EXPECT_EQ(column("TALB"), QStringList(rows, "Week Two"));
    EXPECT_EQ(column("TIT2"), titles);
    EXPECT_EQ(column("TRCK"), tracks);

    // The numbering and the titles undone, then done again.
    const QStringList trackBefore = {"1", "7/10", "3/12", "1", "", "2", "4", "3/12"};
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    QStringList oldTracks;
    for (const QString& name : order) oldTracks << trackBefore[week.names.indexOf(name)];
    EXPECT_EQ(column("TRCK"), oldTracks);
    w.Key(Qt::Key_Z, Qt::ControlModifier);   // the 1 typed into the first track
    w.Key(Qt::Key_Z, Qt::ControlModifier);   // the pasted titles
    for (const QString& name : order) EXPECT_NE(CellOf(w, name, "TIT2"), titles[order.indexOf(name)]);
    for (int i = 0; i < 3; ++i) w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(column("TIT2"), titles);
    EXPECT_EQ(column("TRCK"), tracks);
    ASSERT_EQ(w.form->Files.ModifiedFiles.size(), rows);

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    // Undo has nothing left to take back from the saved files.
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(column("TRCK"), tracks);
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());

    for (int i = 0; i < rows; ++i) {
        const QString& name = order[i];
        const QString path = week.Path(name);
        EXPECT_EQ(AudioBytesMd5(path), week.audio[name]) << name.toStdString();
        QStringList want;
        if (name.endsWith(".mp3")) {
            const QString got = Id3Frames(path);
            want = {"TPE2=" + QString::fromUtf8("Various ✦ Artists"), "TALB=Week Two", "TPOS=1/1", "TIT2=" + titles[i], "TRCK=" + tracks[i]};
            for (const QString& f : want) EXPECT_TRUE(got.contains(f + "\n")) << name.toStdString() << " " << f.toStdString() << "\n" << got.toStdString();
        } else if (name.endsWith(".flac")) {
            const QString got = FlacComments(path);
            want = {"ALBUMARTIST=" + QString::fromUtf8("Various ✦ Artists"), "ALBUM=Week Two", "DISCNUMBER=1/1", "TITLE=" + titles[i], "TRACKNUMBER=" + tracks[i]};
            for (const QString& f : want) EXPECT_TRUE(got.contains(f + "\n") || got.endsWith(f)) << f.toStdString() << "\n" << got.toStdString();
        } else {
            const QString got = Mp4Items(path);
            want = {"aART=" + QString::fromUtf8("Various ✦ Artists"), QString::fromUtf8("\xc2\xa9" "alb=Week Two"), "disk=(1, 1)",
                    QString::fromUtf8("\xc2\xa9" "nam=") + titles[i], QStringLiteral("trkn=(%1, 8)").arg(i + 1)};
            for (const QString& f : want) EXPECT_TRUE(got.contains(f)) << f.toStdString() << "\n" << got.toStdString();
        }
    }
    // The ID3v1 tags follow their ID3v2 tags (Shift-JIS in 8 bits).
    for (const char* name : {"a v1only.mp3", "f both.mp3"}) {
        const int i = order.indexOf(name);
        const QStringList v1 = Id3v1(week.Path(name)).split('|');
        ASSERT_EQ(v1.size(), 7) << name;
        EXPECT_EQ(v1[2], "Week Two") << name;
        EXPECT_EQ(v1[5], QString::number(i + 1)) << name;
        const QByteArray raw = ReadAll(week.Path(name)).right(128).mid(3, 30);
        EXPECT_EQ(DecodeCodePage(raw.left(raw.indexOf('\0') < 0 ? 30 : raw.indexOf('\0')), TAnsiCodePage::CP932), titles[i]) << name;
    }
}

namespace {

// Runs the ID3 conversion command over all rows with the given items chosen.
bool ConvertId3(E2eWindow& w, int version, int encoding, int unsync, int v1)
{
    TID3ConvertDlg* d = TID3ConvertDlg::Of(*w.form);
    const bool shown = WhenShown(d, [&] { w.form->Action("ActionID3v2Conv")->trigger(); }, [&] {
        ClickRadio(d->RadioGroupVersion2->Button(version));
        ClickRadio(d->RadioGroupEncode->Button(encoding));
        ClickRadio(d->RadioGroupUnsync->Button(unsync));
        ClickRadio(d->RadioGroupV1tag->Button(v1));
        QTest::mouseClick(d->JvFooterBtnAll, Qt::LeftButton);
    });
    w.Activate();
    return shown;
}

} // namespace

// The ID3 conversion over every kind of MP3 the collection holds: first to
// ID3v2.4 in UTF-8, unsynchronised, without ID3v1 tags; then back to ID3v2.3
// in ISO-8859-1 with ID3v1 tags. Every text survives both (texts that 8 bits
// cannot hold are written in UTF-16), the other formats are not touched, and
// the table shows what the files hold.
TEST(Qa6Week, Id3ConversionsKeepEveryTextOfEveryKindOfMp3)
{
    JapaneseCodePage cp;
    MessyWeek week;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {week.root});
    ASSERT_TRUE(w.ReadAndShow(week.root, 8));
    for (const char* key : {"ID3v2_Encoding", "ID3v2_Unsync"}) ASSERT_TRUE(ShowColumn(w, key)) << key;
    const QByteArray flac = ReadAll(week.Path("g multi.flac")), m4a = ReadAll(week.Path("h free.m4a"));
    const QStringList mp3s = week.names.filter(".mp3");
    // The texts of each MP3 as the table shows them before any conversion.
    const char* const keys[] = {"TIT2", "TPE1", "TALB", "TRCK", "TCON", "COMM", "TDRC"};
    QMap<QString, QStringList> before;
    for (const QString& name : mp3s)
        for (const char* key : keys) before[name] << CellOf(w, name, key);
    // The files are written at once and read again in the background: the
    // table shows their new style when that is done.
    const auto waitWritten = [&](const QString& style) {
        return PumpUntil([&] {
            for (const QString& name : mp3s)
                if (CellOf(w, name, "Tag_Style") != style) return false;
            return true;
        });
    };

    using D = TID3ConvertDlg;
    ASSERT_TRUE(ConvertId3(w, D::Version24, D::EncodeUtf8, D::UnsyncSet, D::V1Remove));
    ASSERT_TRUE(waitWritten("ID3v2.4"));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    for (const QString& name : mp3s) {
        const QString path = week.Path(name);
        const QString got = Id3Frames(path);
        EXPECT_TRUE(got.startsWith("v2.4 enc=3")) << name.toStdString() << "\n" << got.toStdString();
        EXPECT_EQ(Id3v1(path), "-") << name.toStdString();
        EXPECT_EQ(quint8(ReadAll(path)[5]) & 0x80, 0x80) << name.toStdString();   // the unsynchronisation flag
        EXPECT_EQ(CellOf(w, name, "ID3v2_Encoding"), "UTF-8") << name.toStdString();
        QStringList now;
        for (const char* key : keys) now << CellOf(w, name, key);
        EXPECT_EQ(now, before[name]) << name.toStdString();
        EXPECT_EQ(AudioBytesMd5(path), week.audio[name]) << name.toStdString();
    }
    EXPECT_TRUE(Id3Frames(week.Path("c v23.mp3")).contains(QString::fromUtf8("TIT2=雨の日 🎵\n")));
    EXPECT_TRUE(Id3Frames(week.Path("e sjis.mp3")).contains(QString::fromUtf8("TIT2=テスト曲\n")));

    ASSERT_TRUE(ConvertId3(w, D::Version23, D::EncodeLatin1, D::UnsyncClear, D::V1Add));
    ASSERT_TRUE(waitWritten("ID3v2.3;v1"));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    for (const QString& name : mp3s) {
        const QString path = week.Path(name);
        const QString got = Id3Frames(path);
        EXPECT_TRUE(got.startsWith("v2.3")) << name.toStdString() << "\n" << got.toStdString();
        EXPECT_EQ(quint8(ReadAll(path)[5]) & 0x80, 0) << name.toStdString();
        EXPECT_NE(Id3v1(path), "-") << name.toStdString();
        QStringList now;
        for (const char* key : keys) now << CellOf(w, name, key);
        EXPECT_EQ(now, before[name]) << name.toStdString();
        EXPECT_EQ(AudioBytesMd5(path), week.audio[name]) << name.toStdString();
    }
    const QString c = Id3Frames(week.Path("c v23.mp3"));
    for (const QString& f : {QString::fromUtf8("TIT2=雨の日 🎵\n"), QString::fromUtf8("TPE1=مرحبا بالعالم\n"), QString("TYER=1998\n"),
                             QString("TDAT=2503\n"), QString("TCON=(13)\n")})
        EXPECT_TRUE(c.contains(f)) << f.toStdString() << "\n" << c.toStdString();
    EXPECT_EQ(Id3v1(week.Path("f both.mp3")), "Both Tags|Both Band|Week|||2|17");
    EXPECT_EQ(Id3v1(week.Path("a v1only.mp3")), "Old Song|Old Band|Old Album|1999|v1 comment|5|17");
    EXPECT_EQ(ReadAll(week.Path("g multi.flac")), flac);
    EXPECT_EQ(ReadAll(week.Path("h free.m4a")), m4a);
}

// The editors that are not plain text: the rating as stars, the yes/no list,
// the date and time of an ID3v2.4 file, several genres in the genre list; and
// a BPM for an ID3v2.2 file. What each shows is what the file gets.
TEST(Qa6Week, TheChoosingEditorsWriteWhatTheyShow)
{
    JapaneseCodePage cp;
    MessyWeek week;
    const QByteArray ini = "[option]\r\nPOPMedit=1\r\n";   // ratings edited as stars
    FormMainEnv env(&ini);
    env.Answer(mrOk);
    E2eWindow w(env, {week.root});
    ASSERT_TRUE(w.ReadAndShow(week.root, 8));
    for (const char* key : {"POPM", "TCMP", "TBPM"}) ASSERT_TRUE(ShowColumn(w, key)) << key;
    TCellEditors* editors = TCellEditors::Of(*w.form);

    // Four stars (196) down to three.
    ASSERT_TRUE(OpenEditor(w, "c v23.mp3", "POPM"));
    ASSERT_EQ(editors->ActiveEditor(), editors->JvTrackBarPOPM);
    EXPECT_EQ(editors->JvTrackBarPOPM->value(), 4);
    w.Key(Qt::Key_Left);
    w.Key(Qt::Key_Return);
    EXPECT_EQ(CellOf(w, "c v23.mp3", "POPM"), "128");
    // The compilation flag of the M4A file switched off ("いいえ" writes nothing).
    ASSERT_TRUE(OpenEditor(w, "h free.m4a", "TCMP"));
    ASSERT_EQ(editors->ActiveEditor(), editors->ComboBoxBool);
    EXPECT_EQ(editors->ComboBoxBool->currentIndex(), 1);
    w.Key(Qt::Key_Up);
    w.Key(Qt::Key_Return);
    EXPECT_EQ(CellOf(w, "h free.m4a", "TCMP"), "");
    // A date and time typed as digits into the date editor of the ID3v2.4 file.
    ASSERT_TRUE(OpenEditor(w, "d v24.mp3", "TDRC"));
    ASSERT_EQ(editors->ActiveEditor(), editors->PanelDateTime);
    TypeText("20200229101112");
    w.Key(Qt::Key_Return);
    EXPECT_EQ(CellOf(w, "d v24.mp3", "TDRC"), "2020-02-29T10:11:12");
    // Two genres in the genre list (Ctrl+Enter adds one more).
    ASSERT_TRUE(OpenEditor(w, "d v24.mp3", "TCON"));
    ASSERT_EQ(editors->ActiveEditor(), editors->JvComboBoxGenre);
    TypeText("Rock");
    w.Key(Qt::Key_Return, Qt::ControlModifier);
    TypeText("Pop");
    w.Key(Qt::Key_Return);
    EXPECT_EQ(CellOf(w, "d v24.mp3", "TCON"), QString::fromUtf8("Rock⏎Pop"));
    // A BPM typed into the ID3v2.2 file.
    ASSERT_TRUE(OpenEditor(w, "b v22.mp3", "TBPM"));
    TypeText("96");
    w.Key(Qt::Key_Return);
    EXPECT_EQ(CellOf(w, "b v22.mp3", "TBPM"), "96");

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    const QString c = Id3Frames(week.Path("c v23.mp3")), d = Id3Frames(week.Path("d v24.mp3")),
                  b = Id3Frames(week.Path("b v22.mp3")), h = Mp4Items(week.Path("h free.m4a"));
    EXPECT_TRUE(c.contains("POPM:Windows Media Player 9 Series=Windows Media Player 9 Series 128\n")) << c.toStdString();
    EXPECT_TRUE(d.contains("TDRC=2020-02-29 10:11:12\n")) << d.toStdString();
    EXPECT_TRUE(d.contains("TCON=Rock|Pop\n")) << d.toStdString();
    EXPECT_TRUE(b.startsWith("v2.2")) << b.toStdString();
    EXPECT_TRUE(b.contains("TBPM=96\n")) << b.toStdString();
    EXPECT_FALSE(h.contains("cpil")) << h.toStdString();
    EXPECT_TRUE(h.contains("trkn=(3, 12)")) << h.toStdString();
    for (const QString& name : week.names) EXPECT_EQ(AudioBytesMd5(week.Path(name)), week.audio[name]) << name.toStdString();
}

// An MP3 without any tag gets an ID3v2.3 tag in UTF-16 for the title typed
// into it; then the ID3v2 tags of every MP3 are removed, after a question,
// and the ID3v1 tags stay as they were.
TEST(Qa6Week, AnUntaggedMp3GetsATagAndRemovedTagsLeaveTheAudioAndId3v1)
{
    JapaneseCodePage cp;
    MessyWeek week;
    CopyFixtureTo("plain.mp3", week.Path("i plain.mp3"));
    const QString plainAudio = AudioBytesMd5(week.Path("i plain.mp3"));
    const QString bothV1 = Id3v1(week.Path("f both.mp3"));
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {week.root});
    ASSERT_TRUE(w.ReadAndShow(week.root, 9));
    EditCell(w, "i plain.mp3", "TIT2", QString::fromUtf8("初めての曲"));
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    const QString tagged = Id3Frames(week.Path("i plain.mp3"));
    EXPECT_TRUE(tagged.startsWith("v2.3 enc=1")) << tagged.toStdString();
    EXPECT_TRUE(tagged.contains(QString::fromUtf8("TIT2=初めての曲\n"))) << tagged.toStdString();
    EXPECT_EQ(AudioBytesMd5(week.Path("i plain.mp3")), plainAudio);
    EXPECT_TRUE(PumpUntil([&] { return CellOf(w, "i plain.mp3", "Tag_Style") == "ID3v2.3"; }));

    using D = TID3ConvertDlg;
    ASSERT_TRUE(ConvertId3(w, D::VersionRemove, D::EncodeKeep, D::UnsyncKeep, D::V1Keep));
    ASSERT_EQ(env.Asked.size(), 1);   // the removal is confirmed first
    const QStringList mp3s = week.names.filter(".mp3") << "i plain.mp3";
    ASSERT_TRUE(PumpUntil([&] {
        for (const QString& name : mp3s)
            if (ReadAll(week.Path(name)).startsWith("ID3")) return false;
        return true;
    })) << AskedTexts(env).toStdString();
    ASSERT_TRUE(w.Settled());   // the ID3v1 tags are handled after the ID3v2 ones
    for (const QString& name : mp3s) {
        const QString path = week.Path(name);
        EXPECT_FALSE(ReadAll(path).startsWith("ID3")) << name.toStdString();
        EXPECT_EQ(AudioBytesMd5(path), name == "i plain.mp3" ? plainAudio : week.audio[name]) << name.toStdString();
    }
    EXPECT_EQ(Id3v1(week.Path("f both.mp3")), bothV1);
    EXPECT_EQ(Id3v1(week.Path("a v1only.mp3")), "Old Song|Old Band|Old Album|1999|v1 comment|5|17");
    EXPECT_EQ(Id3v1(week.Path("c v23.mp3")), "-");
    EXPECT_EQ(env.Asked.size(), 1) << AskedTexts(env).toStdString();
}

// The modification times of an album set in the table: the first typed, the
// rest filled down one second apart, saved together with a tag edit and an
// album; the files end with exactly those times.
TEST(Qa6Week, FileTimesFilledDownOneSecondApartAreTheFilesTimesAfterTheSave)
{
    MessyWeek week;
    const QByteArray ini = "[option]\r\neditMTIME=1\r\nUseHistory=0\r\n";   // file times may be edited
    FormMainEnv env(&ini);
    env.Answer(mrOk);
    E2eWindow w(env, {week.root});
    ASSERT_TRUE(w.ReadAndShow(week.root, 8));
    ASSERT_TRUE(ShowColumn(w, "STAT_MTIME"));
    const int rows = 8;
    QStringList order;
    for (int r = 1; r <= rows; ++r) order << w.table->RowNode(r)->Text;
    const auto fillDown = [&](const char* key) {
        ASSERT_TRUE(ClickCell(w, order[rows - 1], key));
        ASSERT_TRUE(ClickCell(w, order[0], key, Qt::ShiftModifier));
        w.Key(Qt::Key_D, Qt::ControlModifier);
    };
    // One album for all: the times then step through it.
    EditCell(w, order[0], "TALB", "Week");
    fillDown("TALB");
    EditCell(w, order[0], "STAT_MTIME", "20200102030405");
    ASSERT_EQ(CellOf(w, order[0], "STAT_MTIME"), "2020/01/02 03:04:05");
    EditCell(w, order[3], "TIT2", "Touched");
    fillDown("STAT_MTIME");
    QMap<QString, QString> want;
    for (int i = 0; i < rows; ++i) want[order[i]] = QStringLiteral("2020/01/02 03:04:%1").arg(5 + i, 2, 10, QChar('0'));
    for (const QString& name : order) EXPECT_EQ(CellOf(w, name, "STAT_MTIME"), want[name]) << name.toStdString();

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    ASSERT_TRUE(w.Settled());
    for (const QString& name : order) {
        const QString got = QFileInfo(week.Path(name)).lastModified().toString("yyyy/MM/dd hh:mm:ss");
        EXPECT_EQ(got, want[name]) << name.toStdString();
        EXPECT_EQ(CellOf(w, name, "STAT_MTIME"), want[name]) << name.toStdString();
    }
    EXPECT_EQ(MutagenTitle(week.Path(order[3])), "Touched");
}

// A user quicker than the disk: right after each file's save has ended, and
// before the program has read the file again, the next value is typed into
// it. Nothing typed is lost: the running save or the next one writes it, and
// the file then holds both.
TEST(Qa6Week, AValueTypedRightAfterASaveEndedIsKeptAndSavedNext)
{
    MessyWeek week;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {week.root});
    ASSERT_TRUE(w.ReadAndShow(week.root, 8));
    const QStringList names = {"c v23.mp3", "g multi.flac", "h free.m4a"};
    for (const QString& name : names) EditCell(w, name, "TIT2", "Saved " + name);
    w.Key(Qt::Key_S, Qt::ControlModifier);
    QStringList typed;
    ASSERT_TRUE(PumpUntil([&] {
        for (const QString& name : names) {
            // No edit flag left: the save of this file has ended (its title is
            // in the file); its re-read may not have come yet.
            if (typed.contains(name) || w.M(w.Row(name)).EditFlags.load() != 0) continue;
            EXPECT_TRUE(TCellEditing::Of(*w.form)->SetCellValue(w.Col("TPE1"), w.Row(name), "Quick " + name));
            typed << name;
        }
        return typed.size() == names.size();
    }));
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(w.Settled());   // every re-read has come
    for (const QString& name : names) {
        EXPECT_EQ(CellOf(w, name, "TPE1"), "Quick " + name) << name.toStdString();
        EXPECT_EQ(CellOf(w, name, "TIT2"), "Saved " + name) << name.toStdString();
    }
    // The running save may have taken them again; what it left is saved now.
    if (!w.form->Files.ModifiedFiles.isEmpty()) {
        w.Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(w.SaveDone());
    }
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    for (const QString& name : names) {
        EXPECT_EQ(MutagenTitle(week.Path(name)), "Saved " + name);
        const ProcessResult r = RunPython("import sys,mutagen\nprint(mutagen.File(sys.argv[1],easy=True)['artist'][0])", {week.Path(name)});
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "Quick " + name);
    }
}
