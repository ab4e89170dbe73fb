/*
 * Tests the folder-macro table and the two-way swap between macros and folders, plus the folder
 * lookups that read the environment. ReplaceFolderMacros gets a fixed list of values in table
 * order, not the live environment, so the expected strings do not depend on the machine. The
 * folder getters are tested against real variables, which are named to an EnvGuard before the test
 * sets or unsets them.
 */
#include "common/envfolders.h"
#include "support/envguard.h"

#include <gtest/gtest.h>

namespace {

// Values for the 13 macros in table order.
QStringList sampleValues()
{
    // Slot i holds the value for table entry i, so index 0 is APPDATA and index 12 is USERPROFILE,
    // as TableHasThirteenMacros checks. Slots left as empty QStrings act as unset variables.
    QStringList v;
    for (int i = 0; i < 13; ++i) v << QString();
    v[0] = QStringLiteral("/home/u/.config");   // APPDATA
    v[1] = QStringLiteral("/tmp");              // TEMP
    v[2] = QStringLiteral("/tmp");              // TMP (same folder as TEMP)
    v[7] = QStringLiteral("/opt");              // PROGRAMFILES
    v[12] = QStringLiteral("/home/u");          // USERPROFILE (a prefix of APPDATA)
    return v;
}

// When expanding, macros match without regard to case and an unset one becomes empty. An unknown
// macro is left as written. When putting folders back, the first table entry whose value prefixes
// the text wins. So "/home/u/.config/x" becomes "%APPDATA%/x" rather than
// "%USERPROFILE%/.config/x", and "/tmp" maps to TEMP (slot 1) before TMP (slot 2).
TEST(FolderMacros, ExpandAndPutBackInTableOrder)
{
    struct Case {
        const char* text;
        bool expand;
        const char* result;
    };
    const Case cases[] = {
        {"%APPDATA%/x", true, "/home/u/.config/x"},
        {"%appdata%/x and %Temp%", true, "/home/u/.config/x and /tmp"},
        {"%PROGRAMFILES(X86)%/a", true, "/a"},                     // unset variable: empty
        {"%ProgramFiles%/player %1", true, "/opt/player %1"},
        {"%UNKNOWN%/a", true, "%UNKNOWN%/a"},
        {"/home/u/.config/x", false, "%APPDATA%/x"},               // APPDATA comes before USERPROFILE
        {"/home/u/docs", false, "%USERPROFILE%/docs"},
        {"/TMP/a", false, "%TEMP%/a"},                             // TEMP comes before TMP; case ignored
        {"/opt/b", false, "%PROGRAMFILES%/b"},
        {"", true, ""},
    };
    const QStringList values = sampleValues();
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceFolderMacros(QString::fromLatin1(c.text), c.expand, values), QString::fromLatin1(c.result))
            << c.text;
}

TEST(FolderMacros, TableHasThirteenMacros)
{
    int n = 0;
    const TFolderMacro* m = FolderMacros(n);
    ASSERT_EQ(n, 13);
    EXPECT_STREQ(m[0].Macro, "%APPDATA%");
    EXPECT_STREQ(m[4].Macro, "%COMMONPROGRAMFILES(x86)%");
    EXPECT_STREQ(m[12].Variable, "USERPROFILE");
}

// GetTempFolder tries TEMP, then TMPDIR, then "/tmp", and always ends with one slash.
// GetAppDataFolder tries APPDATA, then XDG_CONFIG_HOME, then HOME plus "/.config", then the temp
// folder.
TEST(EnvironmentFolders, LinuxReadings)
{
    EnvGuard env{"TEMP", "TMPDIR", "APPDATA", "XDG_CONFIG_HOME", "HOME", "WINDIR"};
    qputenv("TEMP", "/var/tmp/x");
    EXPECT_EQ(GetTempFolder(), QStringLiteral("/var/tmp/x/"));
    qunsetenv("TEMP");
    qputenv("TMPDIR", "/scratch/");
    EXPECT_EQ(GetTempFolder(), QStringLiteral("/scratch/"));
    qunsetenv("TMPDIR");
    EXPECT_EQ(GetTempFolder(), QStringLiteral("/tmp/"));

    qputenv("APPDATA", "/data/app");
    qputenv("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(GetAppDataFolder(), QStringLiteral("/data/app/"));
    qunsetenv("APPDATA");
    EXPECT_EQ(GetAppDataFolder(), QStringLiteral("/xdg/"));
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", "/home/v");
    EXPECT_EQ(GetAppDataFolder(), QStringLiteral("/home/v/.config/"));
    qunsetenv("HOME");
    qputenv("TEMP", "/t");
    EXPECT_EQ(GetAppDataFolder(), QStringLiteral("/t/"));

    // GetWindowsFolder has no fallback: with WINDIR unset it returns an empty string.
    qunsetenv("WINDIR");
    EXPECT_EQ(GetWindowsFolder(), QString());
}

} // namespace
