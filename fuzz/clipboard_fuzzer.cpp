// Tables pasted from the clipboard: plain text (quoted cells, line breaks),
// the HTML other programs offer (Windows' description lines, UTF-16, entities,
// nested tables) and spreadsheet XML, read through the same clipboard source
// as the desktop's. The first byte chooses the formats offered; every offered
// format carries the remaining bytes.
#include "fuzzsupport.h"

#include "common/clipboardformats.h"
#include "common/clipboardtable.h"
#include "common/qtclipboardsource.h"
#include "platform/exceptions.h"
#include "platform/stringlist.h"

#include <QMimeData>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (size == 0) return 0;
    const quint8 pick = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QMimeData mime;
    if (pick & 1) mime.setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
    if (pick & 2) mime.setData(QStringLiteral("text/html"), bytes);
    if (pick & 4)
        mime.setData(QStringLiteral("application/x-openoffice-embed-source-xml;"
                                    "windows_formatname=\"Star Embed Source (XML)\""),
                     QByteArray("x"));
    if (pick & 8)
        mime.setData(QStringLiteral("application/x-qt-windows-mime;windows_formatname=\"XML Spreadsheet\""), bytes);
    TQtClipboardSource source([&mime] { return &mime; });
    SetClipboardSource(&source);
    try {
        TStringList rows;
        (void)PasteTableFromClipboard(rows, QString(QChar(0x23CE)));
    } catch (const Exception&) {
    }
    SetClipboardSource(nullptr);
    return 0;
}
