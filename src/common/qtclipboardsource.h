#pragma once
// The desktop clipboard (Qt's) seen as Windows-style clipboard formats:
//  - text ("text/plain...") lists as CF_UNICODETEXT, CF_LOCALE, CF_TEXT and
//    CF_OEMTEXT, as Windows offers text; rows of Linux text end in LF and are
//    turned into CR LF rows;
//  - "text/html" is the registered format "HTML Format" (see htmlclipboarddata.h);
//  - images list as CF_DIB and CF_BITMAP, file lists as CF_HDROP;
//  - a MIME type that carries a Windows name (LibreOffice writes
//    windows_formatname="Star Embed Source (XML)") is registered under that
//    name, "Sylk" and "DIF" being the standard CF_SYLK and CF_DIF;
//  - any other format is registered under its own name.
// Registered names get ids from 0xC000 on, fixed for the life of the program.
#include <functional>

#include "common/clipboardformats.h"

class QMimeData;

class TQtClipboardSource : public TClipboardSource {
public:
    // Reads the data given by `mimeData` (the desktop clipboard by default).
    explicit TQtClipboardSource(std::function<const QMimeData*()> mimeData = {});

    QList<quint32> Formats() override;
    QString FormatName(quint32 id) override;
    bool HasFormat(quint32 id) override;
    QByteArray Data(quint32 id) override;
    QString AsText() override;

    // The id of a registered name, registering it when new; 0 when the id range
    // is used up.
    static quint32 RegisterFormat(const QString& name);

private:
    struct Entry {
        quint32 id;
        QString mime;   // the MIME type whose data the id reads
    };
    QList<Entry> entries();
    std::function<const QMimeData*()> FMimeData;
};
