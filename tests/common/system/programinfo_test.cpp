/*
 * Tests the program-information helpers: executable path cleanup, Japanese locale detection,
 * choice of a version-resource translation, version-string lookup, build-date parsing and 64-bit
 * PE detection. It also checks the fixed answers the system queries give in this environment.
 */
#include "common/programinfo.h"
#include "platform/exceptions.h"
#include "platform/version.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramInfo, ExePathDropsDotFolders)
{
    EXPECT_EQ(CleanExePath(QStringLiteral("/opt/prog/./tool")), QStringLiteral("/opt/prog/tool"));
    EXPECT_EQ(GetExePath(), QCoreApplication::applicationFilePath());
}

TEST(ProgramInfo, JapaneseLocale)
{
    // The check goes by primary language, the low 10 bits 0x11, so both 0x0411 and 0x0811 count.
    EXPECT_TRUE(IsJapaneseLcid(0x0411));
    EXPECT_FALSE(IsJapaneseLcid(0x0409));
    EXPECT_TRUE(IsJapaneseLcid(0x0811));
    // QLocale::setDefault is process-wide, so the old default is saved here and restored at the
    // end.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_TRUE(IsJapaneseUI());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(IsJapaneseUI());
    QLocale::setDefault(old);
}

TEST(ProgramInfo, TranslationChoice)
{
    // An exact LCID wins. Otherwise the last entry with the same primary language is chosen:
    // 0x1009 picks 0x0c09 from three 0x09 entries. Otherwise the first entry is used.
    const QVector<TVersionTranslation> two{{0x0409, 1200}, {0x0411, 1200}};
    EXPECT_EQ(SelectVersionTranslation(two, 0x0411).Language, 0x0411);
    EXPECT_EQ(SelectVersionTranslation(two, 0x0407).Language, 0x0409);   // no match: the first
    const QVector<TVersionTranslation> sameLang{{0x0409, 1200}, {0x0809, 1200}, {0x0c09, 1252}};
    EXPECT_EQ(SelectVersionTranslation(sameLang, 0x1009).Language, 0x0c09);   // last of the same primary language
    EXPECT_EQ(SelectVersionTranslation(sameLang, 0x0809).Language, 0x0809);   // exact match wins
    const QVector<TVersionTranslation> one{{0x0409, 1252}};
    EXPECT_EQ(SelectVersionTranslation(one, 0x0411).CodePage, 1252);
}

TEST(ProgramInfo, VersionStrings)
{
    EXPECT_EQ(GetVersionInfoString(QString(), QString()), ProgramVersionInfo().FileVersion);
    EXPECT_EQ(GetVersionInfoString(QStringLiteral("ProductName"), QString()), QStringLiteral("Orvandelle"));
    EXPECT_EQ(GetVersionInfoString(QStringLiteral("NoSuchKey"), QString()), QStringLiteral("???"));
    QTemporaryDir dir;
    const QString lib = dir.filePath(QStringLiteral("x.dll"));
    const QString other = dir.filePath(QStringLiteral("x.bin"));
    WriteAll(lib, "x");
    WriteAll(other, "x");
    EXPECT_EQ(GetVersionInfoString(QString(), lib), QStringLiteral("???"));
    // A file without a version block that is no library falls back to the program's own.
    EXPECT_EQ(GetVersionInfoString(QString(), other), ProgramVersionInfo().FileVersion);
}

TEST(ProgramInfo, BuildDate)
{
    // The text is in the "Mmm dd yyyy" form, with the day padded by a space. An unrecognised month
    // name yields December, and an impossible day throws EConvertError.
    EXPECT_EQ(ParseBuildDate(QStringLiteral("Jun 20 2020")), QDate(2020, 6, 20));
    EXPECT_EQ(ParseBuildDate(QStringLiteral("Jan  5 2021")), QDate(2021, 1, 5));
    EXPECT_EQ(ParseBuildDate(QStringLiteral("Xyz 20 2020")), QDate(2020, 12, 20));
    EXPECT_THROW(ParseBuildDate(QStringLiteral("Feb 30 2020")), EConvertError);
    EXPECT_TRUE(GetBuildDate().isValid());
}

TEST(ProgramInfo, Pe64Detection)
{
    QTemporaryDir dir;
    // Builds offset filler bytes, the "PE\0\0" signature, the two-byte little-endian machine field
    // and 20 zero bytes.
    auto pe = [](const QByteArray& machine, int offset) {
        QByteArray b(offset, 'M');
        b += QByteArray("PE\0\0", 4) + machine + QByteArray(20, '\0');
        return b;
    };
    const QString x64 = dir.filePath(QStringLiteral("a.exe"));
    const QString x86 = dir.filePath(QStringLiteral("b.exe"));
    const QString late = dir.filePath(QStringLiteral("c.exe"));
    const QString text = dir.filePath(QStringLiteral("d.txt"));
    // 0x8664 is the AMD64 machine type and 0x014c is i386.
    WriteAll(x64, pe(QByteArray("\x64\x86", 2), 128));
    WriteAll(x86, pe(QByteArray("\x4c\x01", 2), 128));
    // The same x64 header at offset 600 is not recognised.
    WriteAll(late, pe(QByteArray("\x64\x86", 2), 600));
    WriteAll(text, "PEPE plain text P E");
    EXPECT_TRUE(IsPe64BitFile(x64));
    EXPECT_FALSE(IsPe64BitFile(x86));
    EXPECT_FALSE(IsPe64BitFile(late));
    EXPECT_FALSE(IsPe64BitFile(text));
    EXPECT_THROW(IsPe64BitFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);
}

TEST(ProgramInfo, SystemAnswers)
{
    // These are the fixed results in this environment: Vista or later, UAC off, no UNC path for
    // drive Z, and text for error 2.
    EXPECT_TRUE(IsWindowsVistaOrLater());
    EXPECT_FALSE(IsUacEnabled());
    EXPECT_TRUE(GetUncPathOfDrive(QLatin1Char('Z')).isEmpty());
    EXPECT_FALSE(GetSystemErrorText(2).isEmpty());
}

} // namespace
