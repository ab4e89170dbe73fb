/*
 * Checks that an in-memory INI file picks its text encoding from a byte-order mark or, without
 * one, from whether its bytes are strict UTF-8, and otherwise from the ANSI code page. It also
 * covers lookups that ignore the case of sections and keys, rewriting as UTF-8 with a mark, typed
 * reads and writes, open errors and renaming. The ANSI code page is process-wide, so tests that
 * change it set it back to CP1252.
 */
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/memini.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(MemIniFile, ReadsEveryEncodingByItsMark)
{
    QTemporaryDir dir;
    const QString text = QString::fromUtf8("[Sec]\r\nkey=値 ü\r\n");
    struct Case { const char* name; QByteArray bytes; TTextEncoding fallback; TTextEncoding expect; };
    SetAnsiCodePage(TAnsiCodePage::CP932);
    // A mark decides the encoding even where the fallback given to the constructor is Ansi.
    const Case cases[] = {
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TTextEncoding::Ansi, TTextEncoding::UTF8},
        {"utf8", text.toUtf8(), TTextEncoding::UTF8, TTextEncoding::UTF8},
        {"utf16le", EncodeText(text, TTextEncoding::UTF16LE, true), TTextEncoding::Ansi, TTextEncoding::UTF16LE},
        {"utf16be", EncodeText(text, TTextEncoding::UTF16BE, true), TTextEncoding::Ansi, TTextEncoding::UTF16BE},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        WriteAll(path, c.bytes);
        TMemIniFile ini(path, c.fallback);
        // Section and key are looked up ignoring case, since the file holds Sec and key.
        EXPECT_EQ(ini.ReadString("sec", "KEY", "-"), QString::fromUtf8("値 ü")) << c.name;
        EXPECT_EQ(ini.Encoding(), c.expect) << c.name;
    }
    // CP932 without a mark, read through the ANSI code page.
    const QString sj = dir.filePath("sjis.ini");
    WriteAll(sj, QByteArray("[s]\r\nk=\x93\xfa\x96\x7b\r\n"));
    // No fallback is given, so the markless bytes that are not UTF-8 are read through the ANSI
    // code page set above.
    TMemIniFile ini(sj);
    EXPECT_EQ(ini.ReadString("s", "k", ""), QString::fromUtf8("日本"));
    SetAnsiCodePage(TAnsiCodePage::CP1252);
}

TEST(MemIniFile, MarklessFileIsUtf8OnlyWhenItsBytesAre)
{
    QTemporaryDir dir;
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    struct Case { const char* name; QByteArray value; QString expect; TTextEncoding encoding; };
    const Case cases[] = {
        {"utf8", QString::fromUtf8("⏎ ü 日").toUtf8(), QString::fromUtf8("⏎ ü 日"), TTextEncoding::UTF8},
        {"cp1252", "\xFC\xE9", QString::fromUtf8("üé"), TTextEncoding::Ansi},
        {"ascii", "plain", "plain", TTextEncoding::Ansi},
        // A lead byte cut off at the end of the file is no UTF-8.
        {"truncated", "a\xE2\x82", QString::fromUtf8("aâ‚"), TTextEncoding::Ansi},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        WriteAll(path, "[s]\nk=" + c.value);
        TMemIniFile ini(path);
        EXPECT_EQ(ini.ReadString("s", "k", "-"), c.expect) << c.name;
        EXPECT_EQ(ini.Encoding(), c.encoding) << c.name;
        // The encoding is judged from the bytes alone, so HadBom stays false even when UTF-8 is
        // chosen.
        EXPECT_FALSE(ini.HadBom()) << c.name;
    }
    // Written back in UTF-8 with its mark, every character intact.
    TMemIniFile ini(dir.filePath("utf8"));
    // UpdateFile writes even with nothing changed: the mark is added, lines end in CRLF and each
    // section is followed by a blank line.
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(dir.filePath("utf8")), "\xEF\xBB\xBF[s]\r\nk=" + cases[0].value + "\r\n\r\n");
}

TEST(TextDecoding, Utf8ValidityIsStrict)
{
    struct Case { QByteArray bytes; bool valid; };
    const Case cases[] = {
        {"", true},
        {"\xE2\x8F\x8E", true},              // U+23CE
        {"\xF0\x9F\x8E\xB5", true},          // beyond the BMP
        {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
        {"\xC0\x80", false},                  // overlong NUL
        {"\xE0\x80\xAF", false},              // overlong "/"
        {"\xED\xA0\x80", false},              // a surrogate
        {"\xF4\x90\x80\x80", false},          // above U+10FFFF
        {"\x93\xFA\x96\x7B", false},          // Shift-JIS
        {"ok\xE6\x97", false},                // cut off at the end
        {"\xE6\x41\x41", false},              // continuation missing
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}

TEST(MemIniFile, KeepsOrderAndRewritesAsUtf8WithBom)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("o.ini");
    // The comment line and the blanks around = and around values are not kept, as the expected
    // rewrite shows.
    WriteAll(path, "; comment\r\n[Zeta]\r\nb = 2\r\na=1\r\n\r\n[alpha]\r\nx=  spaced  \r\n");
    TMemIniFile ini(path, TTextEncoding::UTF8);
    EXPECT_EQ(ini.ReadString("zeta", "B", ""), "2");
    EXPECT_EQ(ini.ReadString("alpha", "x", ""), "spaced");
    // The existing key a is found ignoring case, and its line takes the new spelling A while
    // staying after b.
    ini.WriteString("ZETA", "A", "one");      // replaces in place, keeps the order
    // An unknown section is appended after the existing ones.
    ini.WriteString("New", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF[Zeta]\r\nb=2\r\nA=one\r\n\r\n[alpha]\r\nx=spaced\r\n\r\n[New]\r\nk=v\r\n\r\n"));
    TStringList keys;
    ini.ReadSection("zeta", keys);
    EXPECT_EQ(keys.ToQStringList(), (QStringList{"b", "A"}));
}

TEST(MemIniFile, IntegersBoolsAndMissingValues)
{
    // The path is empty; this test only reads and writes in memory and never calls UpdateFile.
    TMemIniFile ini(QString{});
    ini.WriteString("s", "dec", "-42");
    ini.WriteString("s", "hex", "0x00FF00FF");
    ini.WriteString("s", "neg", "0xFF00000F");
    ini.WriteString("s", "bad", "12abc");
    ini.WriteString("s", "empty", "");
    EXPECT_EQ(ini.ReadInteger("s", "dec", 0), -42);
    EXPECT_EQ(ini.ReadInteger("s", "hex", 0), 0x00FF00FF);
    // The 0x value does not fit a positive int and comes back as the same 32 bits, a negative
    // number.
    EXPECT_EQ(ini.ReadInteger("s", "neg", 0), int(0xFF00000F));
    EXPECT_EQ(ini.ReadInteger("s", "bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("s", "missing", 9), 9);
    EXPECT_EQ(ini.ReadString("s", "empty", "def"), "");   // present but empty is not the default
    ini.WriteBool("s", "flag", true);
    EXPECT_EQ(ini.ReadString("s", "flag", ""), "1");
    EXPECT_TRUE(ini.ReadBool("s", "flag", false));
    // A nonzero integer other than 1, here -42, also reads as true.
    EXPECT_TRUE(ini.ReadBool("s", "dec", false));
    ini.DeleteKey("s", "flag");
    EXPECT_FALSE(ini.ValueExists("s", "flag"));
    // The section is erased even though it is named in another case.
    ini.EraseSection("S");
    EXPECT_FALSE(ini.SectionExists("s"));
}

TEST(MemIniFile, UnreadableFileRaisesAndStaysIntact)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.ini");
    WriteAll(path, "[a]\r\nk=v\r\n");
    // Write-only permission makes the constructor's read fail, so it raises EFOpenError.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_THROW(TMemIniFile ini(path), EFOpenError);
    // Read permission is restored so ReadAll can check that the failed open left the bytes
    // untouched.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadAll(path), QByteArray("[a]\r\nk=v\r\n"));
}

TEST(MemIniFile, FolderInPlaceOfFileRaises)
{
    QTemporaryDir dir;
    EXPECT_THROW(TMemIniFile ini(dir.path()), EFOpenError);
}

TEST(MemIniFile, RenameWritesToTheNewPlace)
{
    QTemporaryDir dir;
    // a.ini does not exist yet, and the constructor accepts a missing file.
    TMemIniFile ini(dir.filePath("a.ini"), TTextEncoding::UTF8);
    ini.WriteInteger("s", "n", 5);
    ini.Rename(dir.filePath("b.ini"), false);
    ini.UpdateFile();
    // Only b.ini is written; the old name never gets a file.
    EXPECT_FALSE(QFile::exists(dir.filePath("a.ini")));
    TMemIniFile back(dir.filePath("b.ini"));
    EXPECT_EQ(back.ReadInteger("s", "n", 0), 5);
}
