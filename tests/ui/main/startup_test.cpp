// Start-up of the main window from the settings file: a first start, a file
// in the ANSI code page, a damaged tool-bar layout; and the settings written
// at closing as an independent INI reader sees them.
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/views/columnlayout.h"
#include "platform/codepage.h"
#include "platform/memini.h"
#include "platform/version.h"
#include "ui/main/objecttag.h"
#include "ui/main/toolbarlayout.h"
#include "ui/support/formmainenv.h"

#include <QAction>
#include <QComboBox>
#include <QSplitter>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// The UTF-8 byte-order mark that starts a settings file. The tests put it before the settings they
// write.
const QByteArray kBom("\xEF\xBB\xBF");

// The names of ActionToolBar1's items in order, with "-" for a separator.
QStringList toolBarItems(const TFormMain& form) { return ToolBarItemsOf(*form.Panes.ActionToolBar1).Items; }

// Reads the settings file with Python's configparser and prints "section|key=value" lines.
QStringList readWithConfigParser(const QString& path)
{
    // interpolation=None reads '%' literally. strict=False accepts repeated sections and keys.
    // optionxform=str keeps the case of keys, and utf-8-sig drops the byte-order mark.
    const ProcessResult r = RunPython(QStringLiteral(R"(
import configparser, sys
p = configparser.ConfigParser(interpolation=None, strict=False)
p.optionxform = str
with open(sys.argv[1], encoding='utf-8-sig') as f:
    p.read_file(f)
for s in p.sections():
    for k, v in p.items(s):
        print(s + '|' + k + '=' + v)
)"),
                                      {path});
    // A failing script shows its error output. Whatever it printed is still returned.
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // Splitting drops empty lines, such as the one after the last newline.
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(StartUp, FirstStartCreatesTheSettingsFileAndOpensWithDefaults)
{
    FormMainEnv env;
    // Before any window exists the file holds only the byte-order mark.
    EXPECT_EQ(ReadAll(env.IniPath), kBom);

    TFormMain& form = env.Create();
    EXPECT_EQ(form.Panes.VkTabControl1->count(), 1);
    EXPECT_EQ(form.Panes.VkTabControl1->tabText(0), QString());
    EXPECT_EQ(form.Panes.ComboBoxKeys->currentIndex(), 0);   // "すべて" although designed is 1
    EXPECT_TRUE(form.Action(QStringLiteral("ActionShowHeader"))->isChecked());
    EXPECT_TRUE(form.Action(QStringLiteral("ActionShowPicture"))->isChecked());
    EXPECT_FALSE(form.Action(QStringLiteral("ActionShowInfo"))->isChecked());
    EXPECT_TRUE(form.Panes.ComboBoxFilter[0]->currentText().startsWith(QLatin1String("TCON")));
    EXPECT_TRUE(form.Panes.ComboBoxFilter[1]->currentText().startsWith(QLatin1String("TSOP")));
    EXPECT_TRUE(form.Panes.ComboBoxFilter[2]->currentText().startsWith(QLatin1String("TSOA")));
    // With no stored layout, the tool bar opens with the designed items.
    EXPECT_EQ(toolBarItems(form), DesignedToolBarItems());
    // The designed tool bar is kept for the reset command while the program runs.
    EXPECT_FALSE(SettingsIni().ReadString(QStringLiteral("ActionManager"), ToolbarInitialKey, QString()).isEmpty());
    EXPECT_TRUE(env.Close());
}

TEST(StartUp, AnsiSettingsFileIsRewrittenAsUtf8AndItsTextsRead)
{
    // The ANSI code page is switched to CP932 so the settings file, written below in CP932 with no
    // byte-order mark, is decoded with it. It is restored only after the inner block, once the
    // environment is gone.
    const TAnsiCodePage saved = AnsiCodePage();
    SetAnsiCodePage(TAnsiCodePage::CP932);
    const QByteArray sjis = EncodeCodePage(QStringLiteral("[UserColList]\r\nCount=2\r\n0=ロック\r\n1=ジャズ\r\nlast=ジャズ\r\n"),
                                           TAnsiCodePage::CP932);
    {
        // The file is already rewritten as UTF-8 with a byte-order mark when the environment is
        // made, before any window. mid(3) skips the three mark bytes.
        FormMainEnv env(&sjis);
        const QByteArray rewritten = ReadAll(env.IniPath);
        ASSERT_TRUE(rewritten.startsWith(kBom));
        EXPECT_TRUE(QString::fromUtf8(rewritten.mid(3)).contains(QStringLiteral("0=ロック")));

        TFormMain& form = env.Create();
        // Count=2 in UserColList gives two tabs.
        ASSERT_EQ(form.Panes.VkTabControl1->count(), 2);
        EXPECT_EQ(form.Panes.VkTabControl1->tabText(0), QStringLiteral("ロック"));
        // "last" names a caption, not an index.
        EXPECT_EQ(form.Panes.VkTabControl1->currentIndex(), 1);
    }
    SetAnsiCodePage(saved);
}

TEST(StartUp, DamagedToolBarLayoutKeepsTheDesignedToolBarAndTheRestOfTheStart)
{
    // Three layouts, each expected to be rejected: text that is not hexadecimal, a real stream cut
    // to five bytes, and a hexadecimal text that is not accepted as a layout.
    const QList<QByteArray> damaged = {
        "[ActionManager]\r\nlayout=4G00\r\n",                                   // not hexadecimal
        "[ActionManager]\r\nlayout=" + ToolBarLayoutToStream({}).left(5).toHex().toUpper() + "\r\n",   // cut short
        "[ActionManager]\r\nlayout=" + QByteArray("OrvandelleToolBars 1\nbar ActionToolBar1 1\nitem ActionSave\n").toHex().toUpper() + "\r\n",
    };
    for (const QByteArray& ini : damaged) {
        // Sections after the layout show that later start-up steps still ran. Height=0 leaves the
        // header unshown, and the one tab is named "Rock".
        const QByteArray bytes = kBom + ini + "[HeaderPanel]\r\nHeight=0\r\n[UserColList]\r\nCount=1\r\n0=Rock\r\n";
        FormMainEnv env(&bytes);
        TFormMain& form = env.Create();
        EXPECT_EQ(toolBarItems(form), DesignedToolBarItems()) << ini.constData();
        // The steps after the tool bars still ran.
        EXPECT_FALSE(form.Action(QStringLiteral("ActionShowHeader"))->isChecked());
        EXPECT_EQ(form.Panes.VkTabControl1->tabText(0), QStringLiteral("Rock"));
    }
}

TEST(StartUp, StoredToolBarLayoutIsRestoredAndTheResetBringsBackTheDesignedOne)
{
    // One visible ActionToolBar1 with three items, stored in upper-case hexadecimal as the file
    // holds it.
    const QByteArray layout = ToolBarLayoutToStream(
        {{QStringLiteral("ActionToolBar1"), true, {QStringLiteral("ActionSave"), QStringLiteral("-"), QStringLiteral("ActionAbout")}}});
    const QByteArray bytes = kBom + "[ActionManager]\r\nlayout=" + layout.toHex().toUpper() + "\r\n";
    FormMainEnv env(&bytes);
    TFormMain& form = env.Create();
    EXPECT_EQ(toolBarItems(form), QStringList({QStringLiteral("ActionSave"), QStringLiteral("-"), QStringLiteral("ActionAbout")}));

    // The reset asks first. Cancel keeps the three stored items, and OK brings back the designed
    // ones.
    env.Answer(mrCancel);
    form.ActionInitialActionBarsExecute(form.Action(QStringLiteral("ActionInitialActionBars")));
    EXPECT_EQ(toolBarItems(form).size(), 3);
    env.Answer(mrOk);
    form.ActionInitialActionBarsExecute(form.Action(QStringLiteral("ActionInitialActionBars")));
    EXPECT_EQ(toolBarItems(form), DesignedToolBarItems());
}

TEST(Closing, SettingsWrittenAtClosingReadBackByAnIndependentReader)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.Panes.ComboBoxKeys->setCurrentIndex(1);
    form.Panes.VkTabControl1->setTabText(0, QStringLiteral("ロック"));
    form.Action(QStringLiteral("ActionShowInfo"))->setChecked(true);
    form.Files.FolderHistory.Add(QStringLiteral("/music/a"));
    // The hook reports three open folders, and "/m/A/B" lies below "/m/A".
    form.Hooks.TopFolders = [] { return QStringList{QStringLiteral("/m/A"), QStringLiteral("/m/A/B"), QStringLiteral("/d/C")}; };
    ASSERT_TRUE(env.Close());
    // The window is destroyed before another process reads the file.
    env.Destroy();

    const QStringList lines = readWithConfigParser(env.IniPath);
    const auto has = [&](const QString& line) { return lines.contains(line); };
    EXPECT_TRUE(has(QStringLiteral("FormMain|IncSearchKeys=1")));
    EXPECT_TRUE(has(QStringLiteral("UserColList|0=ロック")));
    // At closing, the shown tab is written as its index, although a caption is accepted when it is
    // read at start.
    EXPECT_TRUE(has(QStringLiteral("UserColList|last=0")));
    EXPECT_TRUE(has(QStringLiteral("SubPanel|ShowInfo=1")));
    EXPECT_TRUE(has(QStringLiteral("history|0=/music/a")));
    // The first filter box's default starts with "TCON", and that is what is written.
    EXPECT_TRUE(has(QStringLiteral("HeaderPanel|Key1=TCON")));
    EXPECT_TRUE(has(QStringLiteral("Infomation|Version=") + ProgramVersionInfo().FileVersion));
    // The folders open at exit without those below another one.
    EXPECT_TRUE(has(QStringLiteral("LastFolders|Count=2")));
    // Keys are numbered without a gap, since the folder below "/m/A" is left out.
    EXPECT_TRUE(has(QStringLiteral("LastFolders|0=/m/A")));
    EXPECT_TRUE(has(QStringLiteral("LastFolders|1=/d/C")));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QLatin1String("UserColList_0|Items=")); }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QLatin1String("ActionManager|layout=")); }));
    // No key or value containing "temp_initial" reaches the file.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QLatin1String("temp_initial")); }));
}

TEST(Closing, StoredSwitchesAndSizesSurviveAStartAndClose)
{
    // Enabled and Height are stored as zero, RevSort as 2 and TRCKthru as something that is not a
    // number.
    const QByteArray bytes = kBom + "[LastFolders]\r\nEnabled=0\r\n[HeaderPanel]\r\nHeight=0\r\n"
                                    "[StrGridMP3]\r\nRevSort=2\r\nTRCKthru=x\r\n";
    FormMainEnv env(&bytes);
    TFormMain& form = env.Create();
    EXPECT_TRUE(form.Panes.StrGridMP3->SortReverse);                              // any non-zero integer
    EXPECT_FALSE(form.Action(QStringLiteral("ActionTRCKthru"))->isChecked());    // not a number: the default
    ASSERT_TRUE(env.Close());
    const TMemIniFile& ini = SettingsIni();
    EXPECT_EQ(ini.ReadString(QStringLiteral("LastFolders"), QStringLiteral("Enabled"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("HeaderPanel"), QStringLiteral("Height"), QString()), QStringLiteral("0"));
    // RevSort=2 is written back as 1, while Enabled and Height keep the zeros they were read with.
    EXPECT_EQ(ini.ReadString(QStringLiteral("StrGridMP3"), QStringLiteral("RevSort"), QString()), QStringLiteral("1"));
}

TEST(StartUp, WindowBoundsAndPanelSizesAreRestored)
{
    const QByteArray bytes = kBom + "[FormMain]\r\nLeft=10\r\nTop=20\r\nWidth=700\r\nHeight=500\r\nIncSearchWidth=320\r\n"
                                    "[SubPanel]\r\nWidth=180\r\n[StrGridMP3]\r\nThumbnailWidth=90\r\n";
    FormMainEnv env(&bytes);
    TFormMain& form = env.Create();
    // Events are processed first so pending geometry and splitter changes apply before they are
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(form.geometry(), QRect(10, 20, 700, 500));
    EXPECT_EQ(form.Panes.MainSplitter->sizes().value(0), 180);
    EXPECT_EQ(TagOf(form.Panes.PanelThumbnail), 90);   // the details panel's strip opens this wide
    EXPECT_EQ(form.Panes.SplitterIncSearch->sizes().value(1), 320);
    ASSERT_TRUE(env.Close());
    const TMemIniFile& ini = SettingsIni();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SubPanel"), QStringLiteral("Width"), 0), 180);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Width"), 0), 700);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("IncSearchWidth"), 0), 320);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("StrGridMP3"), QStringLiteral("ThumbnailWidth"), 0), 90);
}

namespace {
// Column ids of tab `tab`'s layout. The index must name an existing tab.
QStringList layoutIds(const TFormMain& form, int tab)
{
    QStringList ids;
    for (const TColumnEntry& c : form.TabLayouts[size_t(tab)]->Columns) ids << c.Id;
    return ids;
}
} // namespace

TEST(StartUp, TabLayoutsOfOlderVersionsAreMigrated)
{
    const struct {
        const char* version;   // "" = no Version key
        bool renamed;
    } cases[] = {{"", true}, {"1.1.5.1", true}, {"1.1.5", true}, {"1.1.5.2", false}, {"1.3.0", false}};
    for (const auto& c : cases) {
        QByteArray bytes = kBom + "[UserColList]\r\nCount=1\r\n0=Pop\r\n[UserColList_0]\r\nItems=,,TIT2,IPLS,MPEG_Info\r\n";
        if (*c.version) bytes += QByteArray("[Infomation]\r\nVersion=") + c.version + "\r\n";
        FormMainEnv env(&bytes);
        TFormMain& form = env.Create();
        const QStringList ids = layoutIds(form, 0);
        EXPECT_TRUE(ids.contains(QStringLiteral("Codec_Info"))) << c.version;   // always renamed
        EXPECT_EQ(ids.contains(QStringLiteral("chpl")), c.renamed) << c.version;
        EXPECT_EQ(ids.contains(QStringLiteral("IPLS")), !c.renamed) << c.version;
    }
}

TEST(StartUp, OldFormatTabSectionIsReadOnceAndWrittenInTheNewForm)
{
    // A tab section in the old "ColsList - <caption>" form, beside stray UserColList_2, _3 and _5
    // sections.
    const QByteArray bytes = kBom + "[Infomation]\r\nVersion=1.3.0\r\n[UserColList]\r\nCount=2\r\n0=\r\n1=Rock\r\n"
                                    "[ColsList - Rock]\r\nItems=,,TIT2,IPLS\r\n"
                                    "[UserColList_2]\r\nItems=,,TALB\r\n[UserColList_3]\r\nItems=,,TALB\r\n"
                                    "[UserColList_5]\r\nItems=,,TALB\r\n";
    FormMainEnv env(&bytes);
    TFormMain& form = env.Create();
    ASSERT_EQ(form.TabLayouts.size(), 2u);
    // IPLS becomes chpl although Version is 1.3.0, which the previous test leaves unrenamed;
    // reading the old-form section brings the change.
    EXPECT_TRUE(layoutIds(form, 1).contains(QStringLiteral("chpl")));
    // The old-form section is already gone from the settings held in memory.
    EXPECT_FALSE(SettingsIni().SectionExists(QStringLiteral("ColsList - Rock")));
    ASSERT_TRUE(env.Close());
    const TMemIniFile& ini = SettingsIni();
    EXPECT_TRUE(ini.ReadString(QStringLiteral("UserColList_1"), QStringLiteral("Items"), QString()).contains(QStringLiteral("chpl")));
    // Sections of tabs that are gone are erased up to the first gap.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("UserColList_2")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("UserColList_3")));
    // _5 stays because _4 is missing, and erasing stops at that gap.
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("UserColList_5")));
}

TEST(StartUp, TheShownTabIsTheStoredIndexOrCaption)
{
    const struct {
        const char* last;
        int tab;
    } cases[] = {{"2", 2}, {"b", 1}, {"B", 1}, {"7", 0}, {"x", 0}, {"-1", 0}};
    for (const auto& c : cases) {
        const QByteArray bytes = kBom + "[UserColList]\r\nCount=3\r\n0=a\r\n1=b\r\n2=c\r\nlast=" + c.last + "\r\n";
        FormMainEnv env(&bytes);
        TFormMain& form = env.Create();
        EXPECT_EQ(form.Panes.VkTabControl1->currentIndex(), c.tab) << c.last;
    }
}
