// Cue sheets in every encoding (byte-order marks, UTF-8, Shift-JIS and
// windows-1252): a sheet opened on its own, and the same sheet as the cue file
// beside a FLAC file, whose per-track values it then supplies.
#include "fuzzsupport.h"

#include "platform/exceptions.h"
#include "tag/flac/cuelist.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static const QByteArray flac = [] {
        QFile f(QStringLiteral(ORV_SOURCE_DIR "/tests/fixtures/tagged.flac"));
        if (!f.open(QIODevice::ReadOnly)) abort();
        return f.readAll();
    }();
    QFile::remove(WriteInputFile(nullptr, 0, QStringLiteral(".flac")));
    const QString path = WriteInputFile(data, size, QStringLiteral(".cue"));
    OpenAsTagModel(path, qint64(size));
    try {
        TVkCueList sheet;
        sheet.LoadCueFile(path);
        TStringList values;
        (void)sheet.GetValue(QStringLiteral("TITLE"), &values);
        (void)sheet.GetCommandValues(QStringLiteral("PERFORMER"), false);
        (void)sheet.TrackSlots();
    } catch (const Exception&) {
    }
    const QString audio = WriteInputFile(reinterpret_cast<const uint8_t*>(flac.constData()), size_t(flac.size()),
                                         QStringLiteral(".flac"));
    OpenAsTagModel(path, qint64(flac.size()));
    (void)audio;
    return 0;
}
