/*
 * Checks where GetSettingsIniPathFor puts a program's ini file: by default in a per-user folder
 * under the application-data root, beside the program when the program's section in
 * _CommonSetting.ini sets inisamedir, and which existing ini it carries over. Each test runs in
 * the fixture's temporary root with APPDATA pointed at root/appdata, and results are checked by
 * path and by the contents written beforehand.
 */
#include "common/settingslocation.h"
#include "support/envguard.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program path root/Tools/tag is never created as a file; only its folder exists.
class SettingsLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tmp.path();
        appData = root + QStringLiteral("/appdata");
        program = root + QStringLiteral("/Tools/tag");
        QDir().mkpath(root + QStringLiteral("/Tools"));
        qputenv("APPDATA", QFile::encodeName(appData));
    }
    QString path(const QString& rel) const { return root + QLatin1Char('/') + rel; }
    void writeCommon(const QByteArray& text) const
    {
        QDir().mkpath(appData + QStringLiteral("/VELKOR"));
        WriteAll(appData + QStringLiteral("/VELKOR/_CommonSetting.ini"), text);
    }
    // Passes false as the fourth argument; the last assertion of InisamedirValues shows that true
    // forces the path beside the program.
    QString locate(const QString& exe, bool append = false, const QString& sub = QStringLiteral("VELKOR/Orvandelle/")) const
    {
        return GetSettingsIniPathFor(exe, append, sub, false);
    }

    // env is declared before tmp, so it is constructed first and destroyed last.
    EnvGuard env{"APPDATA", "XDG_CONFIG_HOME", "HOME", "TEMP", "TMPDIR"};
    QTemporaryDir tmp;
    QString root, appData, program;
};

TEST_F(SettingsLocation, PerUserFolderIsCreatedButNotTheFile)
{
    const QString target = appData + QStringLiteral("/VELKOR/Orvandelle/tag.ini");
    EXPECT_EQ(locate(program), target);
    EXPECT_TRUE(QFileInfo(appData + QStringLiteral("/VELKOR/Orvandelle")).isDir());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(GetCommonSettingIniPath(QStringLiteral("VELKOR/")), appData + QStringLiteral("/VELKOR/_CommonSetting.ini"));
}

TEST_F(SettingsLocation, FileBesideProgramIsCopiedAndStays)
{
    WriteAll(path(QStringLiteral("Tools/tag.ini")), "beside");
    const QString target = locate(program);
    EXPECT_EQ(ReadAll(target), QByteArray("beside"));
    // Copied, not moved: the file beside the program is untouched.
    EXPECT_EQ(ReadAll(path(QStringLiteral("Tools/tag.ini"))), QByteArray("beside"));
}

TEST_F(SettingsLocation, FileInUpperFolderIsMovedBeforeTheOneBesideProgram)
{
    WriteAll(path(QStringLiteral("Tools/tag.ini")), "beside");
    QDir().mkpath(appData + QStringLiteral("/VELKOR"));
    WriteAll(appData + QStringLiteral("/VELKOR/tag.ini"), "upper");
    const QString target = locate(program);
    EXPECT_EQ(ReadAll(target), QByteArray("upper"));
    // The upper-folder file is moved away, not copied.
    EXPECT_FALSE(QFileInfo::exists(appData + QStringLiteral("/VELKOR/tag.ini")));
    EXPECT_EQ(ReadAll(path(QStringLiteral("Tools/tag.ini"))), QByteArray("beside"));
    // Found at once the next time; nothing is carried over again.
    WriteAll(appData + QStringLiteral("/VELKOR/tag.ini"), "newer upper");
    // A later file in the upper folder is ignored because the target already exists.
    EXPECT_EQ(locate(program), target);
    EXPECT_EQ(ReadAll(target), QByteArray("upper"));
}

TEST_F(SettingsLocation, InisamedirValues)
{
    struct Case {
        const char* value;
        bool beside;
    };
    // Worked: 1, 7 and the hex 0x1 all count as set; 0, empty and yes do not, so the value is read
    // as a number.
    const Case cases[] = {{"1", true}, {"7", true}, {"0x1", true}, {"0", false}, {"", false}, {"yes", false}};
    for (const Case& c : cases) {
        // An [other] section with inisamedir=1 comes first, so only the section named after the
        // program, [tag], may decide.
        writeCommon(QByteArray("[other]\r\ninisamedir=1\r\n[tag]\r\ninisamedir=") + c.value + "\r\n");
        const QString got = locate(program);
        EXPECT_EQ(got == path(QStringLiteral("Tools/tag.ini")), c.beside) << c.value << " " << got.toStdString();
    }
    writeCommon("[tag]\r\nother=1\r\n");
    EXPECT_NE(locate(program), path(QStringLiteral("Tools/tag.ini")));   // missing key: the default
    EXPECT_EQ(GetSettingsIniPathFor(program, false, QStringLiteral("VELKOR/Orvandelle/"), true),
              path(QStringLiteral("Tools/tag.ini")));
}

TEST_F(SettingsLocation, BesideProgramNeedsAWritableFolder)
{
    writeCommon("[tag]\r\ninisamedir=1\r\n");
    EXPECT_EQ(locate(program), path(QStringLiteral("Tools/tag.ini")));
    // Choosing the path beside the program creates no per-user folder.
    EXPECT_FALSE(QFileInfo::exists(appData + QStringLiteral("/VELKOR/Orvandelle")));   // nothing created
    // A program in a folder nobody may write to keeps its settings per user.
    EXPECT_EQ(locate(QStringLiteral("/proc/tag")), appData + QStringLiteral("/VELKOR/Orvandelle/tag.ini"));
}

TEST_F(SettingsLocation, AppendedProgramFolderAndCarryOverOrder)
{
    // Worked: slashes and colons become underscores and one slash ends the result, so /mnt/c:/x/
    // gives _mnt_c__x/ without a doubled slash.
    const QString enc = EncodeProgramFolder(root + QStringLiteral("/Tools"));
    EXPECT_EQ(EncodeProgramFolder(QStringLiteral("/opt/tag")), QStringLiteral("_opt_tag/"));
    EXPECT_EQ(EncodeProgramFolder(QStringLiteral("/")), QStringLiteral("_/"));
    EXPECT_EQ(EncodeProgramFolder(QStringLiteral("/mnt/c:/x/")), QStringLiteral("_mnt_c__x/"));
    const QString base = appData + QStringLiteral("/VELKOR/");
    QDir().mkpath(base + QStringLiteral("Orvandelle"));
    WriteAll(path(QStringLiteral("Tools/tag.ini")), "beside");
    WriteAll(base + QStringLiteral("tag.ini"), "maker");
    WriteAll(base + QStringLiteral("Orvandelle/tag.ini"), "program");
    const QString target = locate(program, true);
    EXPECT_EQ(target, base + QStringLiteral("Orvandelle/") + enc + QStringLiteral("tag.ini"));
    EXPECT_EQ(ReadAll(target), QByteArray("program"));       // the nearest upper folder first
    // The maker-folder file stays, since the nearer file was the one taken.
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("tag.ini")));
}

TEST_F(SettingsLocation, MakerFolderOnlyCopiesFromBesideProgram)
{
    WriteAll(path(QStringLiteral("Tools/tag.ini")), "beside");
    // With the subfolder VELKOR/ the target lies directly in the maker folder and is filled from
    // the file beside the program.
    const QString target = locate(program, false, QStringLiteral("VELKOR/"));
    EXPECT_EQ(target, appData + QStringLiteral("/VELKOR/tag.ini"));
    EXPECT_EQ(ReadAll(target), QByteArray("beside"));
}

TEST_F(SettingsLocation, TemporaryFolderStandsInForApplicationData)
{
    qunsetenv("APPDATA");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    qputenv("TEMP", QFile::encodeName(path(QStringLiteral("t"))));
    // With APPDATA, XDG_CONFIG_HOME and HOME unset, TEMP becomes the root for both paths.
    EXPECT_EQ(locate(program), path(QStringLiteral("t/VELKOR/Orvandelle/tag.ini")));
    // _CommonSetting.ini sits in the first folder of the subfolder, VELKOR, even when the
    // subfolder goes deeper.
    EXPECT_EQ(GetCommonSettingIniPath(QStringLiteral("VELKOR/Orvandelle/")), path(QStringLiteral("t/VELKOR/_CommonSetting.ini")));
}

TEST_F(SettingsLocation, ProgramNameWithTwoDots)
{
    writeCommon("[my.tag]\r\ninisamedir=1\r\n");
    // Worked: my.tag.bin loses only its last extension, so both the section and the ini are named
    // my.tag; a name with no dot simply gets .ini.
    EXPECT_EQ(locate(path(QStringLiteral("Tools/my.tag.bin"))), path(QStringLiteral("Tools/my.tag.ini")));
    EXPECT_EQ(locate(path(QStringLiteral("Tools/orvandelle"))).section(QLatin1Char('/'), -1), QStringLiteral("orvandelle.ini"));
}

} // namespace
