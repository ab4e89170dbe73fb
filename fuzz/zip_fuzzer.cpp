// ZIP archives as the program's updater receives them: the entry list and the
// extraction of every entry. Nothing may be written outside the target folder.
#include "fuzzsupport.h"

#include "common/ziparchive.h"
#include "platform/stringlist.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const QString path = WriteInputFile(data, size, QStringLiteral(".zip"));
    const QString scratch = QFileInfo(path).path();
    const QString target = scratch + QStringLiteral("/extract/inner");
    TStringList names;
    ListZipEntryNames(path, names);
    ExtractZip(path, target, nullptr);
    if (names.Count() > 0) ExtractZipEntry(path, target, names[0]);
    // Only the input and the target folder may be in the scratch folder.
    QDirIterator it(scratch, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString found = it.next();
        if (found == path || found == scratch + QStringLiteral("/extract") || found.startsWith(target)) continue;
        fprintf(stderr, "written outside the target folder: %s\n", qPrintable(found));
        abort();
    }
    QDir(scratch + QStringLiteral("/extract")).removeRecursively();
    return 0;
}
