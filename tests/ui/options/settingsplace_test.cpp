/*
 * Tests the option dialog's box that chooses where the settings file lives: beside the program, or
 * in the per-user folder under APPDATA. The dialog's Cancel, OK and close box all act on the box's
 * choice when it closes. When the choice changes, the file moves with its contents and the old one
 * is deleted. The choice is recorded as inisamedir in a common file in the folder above the
 * per-user one. When the move cannot be written, the file stays where it was and one message is
 * shown.
 */
#include "optionsenv.h"
#include "support/envguard.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

namespace {

// A file that cannot be opened gives empty text, so a contains check on it fails instead of
// aborting the test.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(SettingsPlace, TheBoxMovesTheSettingsFileWhenTheDialogCloses)
{
    EnvGuard env({"APPDATA", "XDG_CONFIG_HOME"});
    OptionsEnv e({"[option]", "WriteCountMax=4"});
    // APPDATA points into the test folder, so the per-user and common paths built below land
    // there.
    qputenv("APPDATA", e.Dir.filePath("appdata").toUtf8());
    const QString oldPath = e.IniPath;
    const QString beside = e.Dir.filePath("bin/orvandelle.ini");
    const QString common = e.Dir.filePath("appdata/VELKOR/_CommonSetting.ini");
    const QString perUser = e.Dir.filePath("appdata/VELKOR/Orvandelle/orvandelle.ini");
    // Writing the file first puts the old file on disk, so its removal after the move can be
    // checked.
    e.Ini->UpdateFile();
    TOptionDlg& d = e.Create();
    e.Show();
    ASSERT_TRUE(d.JvCheckBoxIniSameDir->isEnabled());
    EXPECT_FALSE(d.JvCheckBoxIniSameDir->isChecked());

    // Checked, then Cancel: the file moves all the same, written at once.
    d.JvCheckBoxIniSameDir->click();
    d.ButtonCancel->click();
    EXPECT_EQ(e.Ini->FileName(), beside);
    EXPECT_TRUE(fileText(beside).contains("WriteCountMax=4"));
    EXPECT_FALSE(QFile::exists(oldPath));
    EXPECT_TRUE(fileText(common).contains("[orvandelle]"));
    EXPECT_TRUE(fileText(common).contains("inisamedir=1"));

    // Shown again, the box says where the file is; toggling it twice does nothing.
    e.Show();
    EXPECT_TRUE(d.JvCheckBoxIniSameDir->isChecked());
    d.JvCheckBoxIniSameDir->click();
    // Two clicks leave the box as it was shown, so closing finds no change and moves nothing.
    d.JvCheckBoxIniSameDir->click();
    d.close();
    EXPECT_EQ(e.Ini->FileName(), beside);
    EXPECT_TRUE(QFile::exists(beside));

    // Unchecked and OK: back to the per-user folder.
    e.Show();
    d.JvCheckBoxIniSameDir->click();
    d.ButtonOK->click();
    EXPECT_EQ(e.Ini->FileName(), perUser);
    EXPECT_TRUE(fileText(perUser).contains("WriteCountMax=4"));
    EXPECT_FALSE(QFile::exists(beside));
    EXPECT_TRUE(fileText(common).contains("inisamedir=0"));
    // None of the three closes showed a message.
    EXPECT_TRUE(e.Asked.isEmpty());
}

TEST(SettingsPlace, AChoiceThatCannotBeWrittenMovesNothing)
{
    EnvGuard env({"APPDATA", "XDG_CONFIG_HOME"});
    OptionsEnv e;
    // The maker-wide file's folder cannot be made: a file stands in its way.
    QFile blocker(e.Dir.filePath("appdata"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("APPDATA", e.Dir.filePath("appdata").toUtf8());
    e.Ini->UpdateFile();
    TOptionDlg& d = e.Create();
    e.Show();
    d.JvCheckBoxIniSameDir->click();
    d.ButtonOK->click();
    EXPECT_EQ(e.Ini->FileName(), e.IniPath);
    EXPECT_TRUE(QFile::exists(e.IniPath));
    EXPECT_FALSE(QFile::exists(e.Dir.filePath("bin/orvandelle.ini")));
    ASSERT_EQ(e.Asked.size(), 1);
    EXPECT_TRUE(e.Asked[0].startsWith(QString::fromUtf16(u"設定ファイルを移動できません。")));
}
