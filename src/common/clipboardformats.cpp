/*
 * Lists and reads clipboard formats through a replaceable TClipboardSource.
 * GetClipboardFormatNames walks the source's ids. It names standard ids from the table and
 * registered ids by their registered name. It also records in HtmlFormatId and
 * XmlSpreadsheetFormatId the first ids whose names start like HTML or spreadsheet XML.
 * ReadClipboardFormatText relies on that listing to resolve an id of 0.
 */
#include "common/clipboardformats.h"

#include "common/qtclipboardsource.h"

quint32 HtmlFormatId = 0;
quint32 XmlSpreadsheetFormatId = 0;

namespace {

// Not owned here; null selects the desktop source.
TClipboardSource* gSource = nullptr;

struct StandardName {
    quint32 id;
    const char* name;
};

// StandardClipboardFormatName searches this list in order. Any id not listed is shown with its
// registered name.
const StandardName kStandardNames[] = {
    {1, "CF_TEXT"}, {2, "CF_BITMAP"}, {3, "CF_METAFILEPICT"}, {4, "CF_SYLK"}, {5, "CF_DIF"},
    {6, "CF_TIFF"}, {7, "CF_OEMTEXT"}, {8, "CF_DIB"}, {9, "CF_PALETTE"}, {10, "CF_PENDATA"},
    {11, "CF_RIFF"}, {12, "CF_WAVE"}, {13, "CF_UNICODETEXT"}, {14, "CF_ENHMETAFILE"},
    {15, "CF_HDROP"}, {16, "CF_LOCALE"}, {18, "CF_MAX"}, {128, "CF_OWNERDISPLAY"},
    {129, "CF_DSPTEXT"}, {130, "CF_DSPBITMAP"}, {131, "CF_DSPMETAFILEPICT"},
    {142, "CF_DSPENHMETAFILE"}, {512, "CF_PRIVATEFIRST"}, {767, "CF_PRIVATELAST"},
    {768, "CF_GDIOBJFIRST"}, {1023, "CF_GDIOBJLAST"},
};

const int kMaxFormatName = 255;

} // namespace

TClipboardSource& ClipboardSource()
{
    if (gSource) return *gSource;
    // Created on the first call that finds no source set, then reused.
    static TQtClipboardSource desktop;
    return desktop;
}

void SetClipboardSource(TClipboardSource* source)
{
    gSource = source;
}

QString StandardClipboardFormatName(quint32 id)
{
    for (const StandardName& s : kStandardNames)
        if (s.id == id) return QString::fromLatin1(s.name);
    return {};
}

QString GetClipboardFormatNames()
{
    QString names;
    const QList<quint32> ids = ClipboardSource().Formats();
    for (quint32 id : ids) {
        const QString standard = StandardClipboardFormatName(id);
        if (!standard.isEmpty()) {
            names += u'\n' + standard;
            continue;
        }
        const QString name = ClipboardSource().FormatName(id).left(kMaxFormatName);
        // Each global is set only while it is 0, so the first matching format wins and later
        // listings keep it. Because of the else, one name sets at most one of them.
        if (HtmlFormatId == 0 && name.startsWith(u"HTML Format"))
            HtmlFormatId = id;
        else if (XmlSpreadsheetFormatId == 0 && name.startsWith(u"XML Spreadsheet"))
            XmlSpreadsheetFormatId = id;
        names += u'\n' + QString::number(id) + u' ' + name;
    }
    return names;
}

QString ReadClipboardFormatText(quint32& formatId)
{
    // The caller may pass one of the globals by reference, so the listing can fill in `formatId`
    // itself. If it stays 0, the result is empty.
    if (formatId == 0) GetClipboardFormatNames();
    if (formatId == 0 || !ClipboardSource().HasFormat(formatId)) return {};
    return QString::fromUtf8(ClipboardSource().Data(formatId));
}
