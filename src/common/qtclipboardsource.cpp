/*
 * Presents the Qt clipboard's MIME data as Windows-style numbered clipboard formats. entries maps
 * each MIME type to one or more format ids. Text, images, HTML and file lists get standard
 * constants or the "HTML Format" id, and other types get ids from a process-wide registry.
 * Formats, HasFormat and Data each rebuild that mapping from the current data. Data converts text
 * to UTF-8 with CR LF rows and passes HTML through NormalizeHtmlClipboardData.
 */
#include "common/qtclipboardsource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>

#include "common/htmlclipboarddata.h"

namespace {

// Registered ids are handed out in order of first request: the n-th distinct name gets 0xC000 + n
// - 1. After 16384 names, RegisterFormat returns 0.
const quint32 kFirstRegisteredId = 0xC000;
const quint32 kLastRegisteredId = 0xFFFF;

struct Registry {
    QHash<QString, quint32> ids;
    QHash<quint32, QString> names;
};

Registry& registry()
{
    // One registry is shared by every source, so a name keeps its id for the whole process.
    static Registry r;
    return r;
}

const QMimeData* desktopClipboard()
{
    // Without a GUI application there is no desktop clipboard to read.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard()->mimeData();
}

// The Windows name inside a MIME type: windows_formatname="Name".
QString windowsFormatName(const QString& mime)
{
    static const QString key = QStringLiteral("windows_formatname=\"");
    const qsizetype at = mime.indexOf(key);
    // A MIME type containing windows_formatname="Rich Text Format" gives "Rich Text Format". A
    // missing closing quote gives an empty text.
    if (at < 0) return {};
    const qsizetype from = at + key.size();
    const qsizetype to = mime.indexOf(u'"', from);
    return to < 0 ? QString() : mime.mid(from, to - from);
}

bool isText(const QString& mime)
{
    return mime == u"text/plain" || mime.startsWith(u"text/plain;");
}

bool isImage(const QString& mime)
{
    return mime.startsWith(u"image/") || mime == u"application/x-qt-image";
}

// Windows writes text rows ending in CR LF; Linux programs end them in LF.
QString withCrLfRows(const QString& text)
{
    // A text that already contains any CR LF is returned as it is, even when other rows end in LF
    // alone.
    if (text.contains(u"\r\n")) return text;
    QString out = text;
    out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return out;
}

} // namespace

TQtClipboardSource::TQtClipboardSource(std::function<const QMimeData*()> mimeData)
    : FMimeData(mimeData ? std::move(mimeData) : desktopClipboard)
{
}

quint32 TQtClipboardSource::RegisterFormat(const QString& name)
{
    Registry& r = registry();
    if (const auto it = r.ids.constFind(name); it != r.ids.constEnd()) return *it;
    const quint32 id = kFirstRegisteredId + quint32(r.ids.size());
    if (id > kLastRegisteredId) return 0;
    r.ids.insert(name, id);
    r.names.insert(id, name);
    return id;
}

QList<TQtClipboardSource::Entry> TQtClipboardSource::entries()
{
    QList<Entry> list;
    const QMimeData* data = FMimeData();
    if (!data) return list;
    auto add = [&list](quint32 id, const QString& mime) {
        // An id of 0, from a full registry, is skipped. For a duplicate id, the first MIME type in
        // formats() order keeps it.
        if (id == 0) return;
        for (const Entry& e : list)
            if (e.id == id) return;
        list.append({id, mime});
    };
    for (const QString& mime : data->formats()) {
        if (isText(mime)) {
            // One plain-text MIME type answers for four text formats, and Data serves each of them
            // the same converted text.
            for (quint32 id : {quint32(CF_UNICODETEXT), quint32(CF_LOCALE), quint32(CF_TEXT), quint32(CF_OEMTEXT)})
                add(id, mime);
        } else if (mime == u"text/html") {
            add(RegisterFormat(QStringLiteral("HTML Format")), mime);
        } else if (isImage(mime)) {
            add(CF_DIB, mime);
            add(CF_BITMAP, mime);
        } else if (mime == u"text/uri-list") {
            add(CF_HDROP, mime);
        } else {
            const QString windowsName = windowsFormatName(mime);
            if (windowsName == u"Sylk")
                add(CF_SYLK, mime);
            else if (windowsName == u"DIF")
                add(CF_DIF, mime);
            else
                add(RegisterFormat(windowsName.isEmpty() ? mime : windowsName), mime);
        }
    }
    return list;
}

QList<quint32> TQtClipboardSource::Formats()
{
    QList<quint32> ids;
    for (const Entry& e : entries()) ids.append(e.id);
    return ids;
}

QString TQtClipboardSource::FormatName(quint32 id)
{
    // Empty for any id the registry never gave out, including the standard constants.
    return registry().names.value(id);
}

bool TQtClipboardSource::HasFormat(quint32 id)
{
    for (const Entry& e : entries())
        if (e.id == id) return true;
    return false;
}

QByteArray TQtClipboardSource::Data(quint32 id)
{
    const QMimeData* data = FMimeData();
    if (!data) return {};
    for (const Entry& e : entries()) {
        if (e.id != id) continue;
        if (isText(e.mime)) return withCrLfRows(data->text()).toUtf8();
        // The name test also routes a format registered under a name starting with "HTML Format"
        // through the HTML normalisation.
        if (e.mime == u"text/html" || FormatName(id).startsWith(u"HTML Format"))
            return NormalizeHtmlClipboardData(data->data(e.mime));
        return data->data(e.mime);
    }
    return {};
}

QString TQtClipboardSource::AsText()
{
    const QMimeData* data = FMimeData();
    if (!data || !data->hasText()) return {};
    QString text = data->text();
    // The text ends at its first zero character, as the Windows text format does.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
    return withCrLfRows(text);
}
