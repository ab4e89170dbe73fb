#pragma once
// The formats on the clipboard as one searchable text, and reading the data of
// one format. The clipboard is reached through TClipboardSource so that the rest
// of the import sees formats the way Windows programs name them ("CF_TEXT",
// "HTML Format", ...) whatever system supplied them; see qtclipboardsource.h for
// how the desktop clipboard's MIME types are mapped.
#include <QByteArray>
#include <QString>
#include <QList>
#include <QtGlobal>

#include "platform/exceptions.h"

// Raised when the clipboard cannot be opened.
class EClipboardException : public Exception { using Exception::Exception; };

// Standard clipboard format ids.
enum : quint32 {
    CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_SYLK = 4, CF_DIF = 5, CF_TIFF = 6,
    CF_OEMTEXT = 7, CF_DIB = 8, CF_PALETTE = 9, CF_PENDATA = 10, CF_RIFF = 11, CF_WAVE = 12,
    CF_UNICODETEXT = 13, CF_ENHMETAFILE = 14, CF_HDROP = 15, CF_LOCALE = 16
};

// What the import needs of a clipboard. Ids are 16-bit values; registered
// formats have ids from 0xC000 on and a name.
class TClipboardSource {
public:
    virtual ~TClipboardSource() = default;
    // The format ids on the clipboard, in the clipboard's order.
    virtual QList<quint32> Formats() = 0;
    // The registered name of an id; empty for ids without one.
    virtual QString FormatName(quint32 id) = 0;
    virtual bool HasFormat(quint32 id) = 0;
    // The bytes of a format; empty when it is not there.
    virtual QByteArray Data(quint32 id) = 0;
    // The clipboard's Unicode text (rows ending in CR LF), empty when there is none.
    virtual QString AsText() = 0;
};

// The clipboard the import reads: the desktop clipboard unless a test set another.
TClipboardSource& ClipboardSource();
// Replaces the clipboard the import reads (nullptr restores the desktop clipboard).
// The caller keeps ownership.
void SetClipboardSource(TClipboardSource* source);

// Ids of the registered formats named "HTML Format..." and "XML Spreadsheet...",
// 0 until a listing has met one; set once and then kept.
extern quint32 HtmlFormatId;
extern quint32 XmlSpreadsheetFormatId;

// The standard name of a format id ("CF_TEXT"...), or empty for other ids.
QString StandardClipboardFormatName(quint32 id);

// One entry per format on the clipboard, each led by LF: the standard name, or the
// id in decimal, a space and the registered name (cut to 255 characters).
// Remembers HtmlFormatId and XmlSpreadsheetFormatId the first time it meets them.
QString GetClipboardFormatNames();

// The data of one format decoded as UTF-8, empty when it is not on the clipboard.
// An id of 0 first lists the formats, which may set the remembered id it refers to.
QString ReadClipboardFormatText(quint32& formatId);
