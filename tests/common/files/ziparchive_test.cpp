/*
 * Builds real archives with Python's zipfile and checks the three zip helpers: ListZipEntryNames
 * fills a name list and returns the count, ExtractZipEntry writes one named entry under a folder,
 * and ExtractZip writes all of them, refusing damaged input and names that leave the target
 * folder.
 */
#include "common/ziparchive.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an archive with Python's zipfile: argv = archive, then name/text pairs.
void makeZip(const QString& archive, const QStringList& namesAndTexts)
{
    // Names ending in .bin are stored uncompressed and the rest deflated, so both methods are
    // read; a name ending in / is written as a folder entry.
    const ProcessResult r = RunPython(QStringLiteral(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    a = sys.argv[2:]\n"
        "    for i in range(0, len(a), 2):\n"
        "        method = zipfile.ZIP_STORED if a[i].endswith('.bin') else zipfile.ZIP_DEFLATED\n"
        "        z.writestr(zipfile.ZipInfo(a[i]) if a[i].endswith('/') else a[i], a[i+1], compress_type=method)\n"),
                                      QStringList{archive} + namesAndTexts);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST(ZipArchive, ListsAndExtractsEntries)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    const QString text = QString(QStringLiteral("line\n")).repeated(5000);
    makeZip(zip, {QStringLiteral("docs/"), QString(), QStringLiteral("docs/readme.txt"), text,
                  QStringLiteral("data.bin"), QStringLiteral("stored"), QStringLiteral("曲名.txt"), QStringLiteral("x")});
    TStringList names;
    // The folder entry counts too, and the names keep the order they were written in.
    EXPECT_EQ(ListZipEntryNames(zip, names), 4);
    EXPECT_EQ(names[1], QStringLiteral("docs/readme.txt"));
    EXPECT_EQ(names[3], QStringLiteral("曲名.txt"));

    const QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_TRUE(ExtractZipEntry(zip, out, QStringLiteral("docs/readme.txt")));
    // 5000 repeats of line\n give 25000 bytes through the deflate path; extracting one entry
    // writes no other.
    EXPECT_EQ(ReadAll(out + QStringLiteral("/docs/readme.txt")), text.toUtf8());
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/data.bin")));
    EXPECT_FALSE(ExtractZipEntry(zip, out, QStringLiteral("nothere.txt")));

    const QString all = dir.filePath(QStringLiteral("all"));
    EXPECT_TRUE(ExtractZip(zip, all, nullptr));
    EXPECT_EQ(ReadAll(all + QStringLiteral("/data.bin")), QByteArray("stored"));
    EXPECT_EQ(ReadAll(all + QStringLiteral("/曲名.txt")), QByteArray("x"));
}

TEST(ZipArchive, DamagedAndUnsafeArchives)
{
    QTemporaryDir dir;
    const QString notZip = dir.filePath(QStringLiteral("x.zip"));
    WriteAll(notZip, "this is no archive");
    TStringList names;
    names.Add(QStringLiteral("old"));
    // Even for a file that is no archive, the earlier name list is cleared.
    EXPECT_EQ(ListZipEntryNames(notZip, names), 0);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_FALSE(ExtractZip(notZip, dir.filePath(QStringLiteral("o")), nullptr));
    EXPECT_FALSE(ExtractZip(dir.filePath(QStringLiteral("missing.zip")), dir.filePath(QStringLiteral("o")), nullptr));

    const QString evil = dir.filePath(QStringLiteral("evil.zip"));
    makeZip(evil, {QStringLiteral("ok.txt"), QStringLiteral("fine"), QStringLiteral("../escape.txt"), QStringLiteral("bad")});
    // Entries are written in order, so ok.txt already exists when ../escape.txt is refused, and
    // nothing lands in e itself.
    EXPECT_FALSE(ExtractZip(evil, dir.filePath(QStringLiteral("e/inner")), nullptr));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("e/inner/ok.txt"))));   // extracted before the refusal
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("e/escape.txt"))));

    // A truncated archive: its data no longer matches the directory.
    const QString zip = dir.filePath(QStringLiteral("t.zip"));
    makeZip(zip, {QStringLiteral("a.txt"), QString(QStringLiteral("abc")).repeated(1000)});
    QByteArray bytes = ReadAll(zip);
    // A zip local header is 30 bytes and a.txt adds 5 for its name, so with no extra field the
    // data starts at 35 and byte 40 lies inside it.
    bytes[40] = char(bytes[40] ^ 0x55);   // damage the compressed data
    WriteAll(zip, bytes);
    EXPECT_FALSE(ExtractZip(zip, dir.filePath(QStringLiteral("t")), nullptr));
    // The damaged entry leaves no partial file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("t/a.txt"))));
}

} // namespace
