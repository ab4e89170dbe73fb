/*
 * Defines an in-memory clipboard that serves a list of formats, each with an id, a name and bytes,
 * in insertion order, plus a separate plain text. A fake registers itself as the global clipboard
 * source while it exists, and the helpers below reset the remembered format ids and print QStrings
 * readably when a check fails.
 */
#pragma once
// A clipboard for tests: formats in a chosen order with their names and bytes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <ostream>

#include "common/clipboardformats.h"

class TFakeClipboard : public TClipboardSource {
public:
    struct Format {
        quint32 id;
        QString name;
        QByteArray data;
    };
    // The list order is the order Formats reports.
    QList<Format> formats;
    QString text;

    TFakeClipboard() { SetClipboardSource(this); }
    // This unsets the source unconditionally, so destroying any fake clears the source even if
    // another one was set later.
    ~TFakeClipboard() override { SetClipboardSource(nullptr); }

    void add(quint32 id, const QString& name = {}, const QByteArray& data = {}) { formats.append({id, name, data}); }

    QList<quint32> Formats() override
    {
        QList<quint32> ids;
        for (const Format& f : formats) ids.append(f.id);
        return ids;
    }
    // Lookups take the first format with the id and return an empty value for an unknown id, and
    // the same holds in Data.
    QString FormatName(quint32 id) override
    {
        for (const Format& f : formats)
            if (f.id == id) return f.name;
        return {};
    }
    bool HasFormat(quint32 id) override
    {
        for (const Format& f : formats)
            if (f.id == id) return true;
        return false;
    }
    QByteArray Data(quint32 id) override
    {
        for (const Format& f : formats)
            if (f.id == id) return f.data;
        return {};
    }
    // The text does not depend on the formats, so a test can offer text without CF_UNICODETEXT or
    // the other way round.
    QString AsText() override { return text; }
};

// Forgets the remembered format ids, as at program start.
inline void ForgetRememberedFormats()
{
    // Tests register formats under different ids, so they call this first so that no id remembered
    // from an earlier test is reused.
    HtmlFormatId = 0;
    XmlSpreadsheetFormatId = 0;
}

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
