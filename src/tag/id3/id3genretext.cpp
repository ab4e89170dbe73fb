/*
 * Converts between stored content-type text and a readable form, and maps picture file extensions
 * to MIME types and back. In the stored text, genres are numbers in parentheses, and (RX) and (CR)
 * stand for remix and cover. In the readable form, parts are separated by CR LF. The two genre
 * conversions fit each other: NiceGenreToGenre keeps any text it cannot turn into codes, doubling
 * a leading '(' so that GenreToNiceGenre reads it back as literal text. CreateUniqueName derives a
 * component name from a frame name and asks the controller for a free one.
 */
#include "tag/id3/id3genretext.h"

#include "tag/id3/id3controller.h"
#include "tag/id3/id3genres.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A part starting with a space continues the previous line; any other part after the first starts
// a new line after CR LF. For example, "Rock" plus " live" gives "Rock live", while "Rock" plus
// "Remix" gives "Rock", CR LF, "Remix".
void AppendPart(QString& result, const QString& part)
{
    if (result.isEmpty()) result = part;
    else if (part.startsWith(QLatin1Char(' '))) result += part;
    else result += CRLF + part;
}

// Matches only a whole word: "remix" matches "Remix" and "remix dub" but not "remixed".
bool StartsWithWord(const QString& text, const QString& word)
{
    return text.startsWith(word, Qt::CaseInsensitive)
        && (text.size() == word.size() || text[word.size()] == QLatin1Char(' '));
}

// Keeps only ASCII letters, digits and '_', so "Text #1" gives "Text1".
QString CleanName(const QString& s)
{
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_') out += c;
    }
    return out;
}

} // namespace

QString GenreToNiceGenre(const QString& value)
{
    QString result;
    int plainStart = 0;
    int i = 0;
    const int n = int(value.size());
    while (i < n) {
        // Codes are read only at the start of the value; the first character that is not '(' ends
        // them.
        if (value[i] != QLatin1Char('(')) break;
        const int open = i;
        ++i;
        if (i >= n) break;
        const QChar c = value[i];
        if (c == QLatin1Char('(')) {
            // "((" starts literal text at the second "(".
            plainStart = i;
            break;
        }
        if (c == QLatin1Char(')')) {   // "()" is dropped
            ++i;
            plainStart = i;
            continue;
        }
        // Only ASCII digits start a number. A missing ')' or a number with no genre name, such as
        // "(200)", makes everything from that '(' onwards literal text.
        if (c.isDigit() && c.unicode() < 128) {
            int j = i;
            while (j < n && value[j].unicode() >= '0' && value[j].unicode() <= '9') ++j;
            if (j >= n || value[j] != QLatin1Char(')')) { plainStart = open; break; }
            bool ok = false;
            const int id = value.mid(i, j - i).toInt(&ok);
            const QString name = ok ? ID3_IDToGenre(id, true) : QString();
            if (name.isEmpty()) { plainStart = open; break; }
            AppendPart(result, name);
            i = j + 1;
            plainStart = i;
            continue;
        }
        if (value.mid(i, 3) == QLatin1String("RX)")) {
            AppendPart(result, QStringLiteral("Remix"));
            i += 3;
            plainStart = i;
            continue;
        }
        if (value.mid(i, 3) == QLatin1String("CR)")) {
            AppendPart(result, QStringLiteral("Cover"));
            i += 3;
            plainStart = i;
            continue;
        }
        plainStart = open;
        break;
    }
    // Text after the codes is dropped when, ignoring leading spaces and case, it repeats the
    // decoded text. So "(13)Pop" gives "Pop", while "(4)Eurodisco" gives "Disco", CR LF,
    // "Eurodisco".
    const QString rest = value.mid(plainStart);
    if (!rest.isEmpty()) {
        QString trimmed = rest;
        while (trimmed.startsWith(QLatin1Char(' '))) trimmed.remove(0, 1);
        if (QString::compare(trimmed, result, Qt::CaseInsensitive) != 0) AppendPart(result, rest);
    }
    return result;
}

QString NiceGenreToGenre(const QString& text)
{
    QString result;
    QString rest = text;
    // CR LF from the readable form becomes a space, so a genre name split across lines can still
    // match.
    rest.replace(CRLF, QStringLiteral(" "));
    while (!rest.isEmpty()) {
        // Looks up the genre named at the start of the remaining text; the length of that genre's
        // table name is then cut from the front.
        const int id = ID3_LongGenreToID(rest, true);
        if (id != ID3GenreNone) {
            result += QStringLiteral("(%1)").arg(id);
            rest.remove(0, ID3_IDToGenre(id, true).size());
        } else if (StartsWithWord(rest, QStringLiteral("remix"))) {
            result += QStringLiteral("(RX)");
            rest.remove(0, 5);
        } else if (StartsWithWord(rest, QStringLiteral("cover"))) {
            result += QStringLiteral("(CR)");
            rest.remove(0, 5);
        } else {
            break;
        }
        while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
    }
    // Leftover text starting with '(' would otherwise be read as a code later. Doubling it makes
    // GenreToNiceGenre keep it literal, so a leftover "(live)" is stored as "((live)".
    if (rest.startsWith(QLatin1Char('('))) rest.prepend(QLatin1Char('('));
    return result + rest;
}

QString ExtToMIMEType(const QString& ext)
{
    const QString lower = ext.toLower();
    // Only these extensions get fixed names. Any other becomes "image/" plus the extension without
    // its first character, so ".png" gives "image/png".
    if (lower == QLatin1String(".jpeg") || lower == QLatin1String(".jpg")) return QStringLiteral("image/jpeg");
    if (lower == QLatin1String(".tiff") || lower == QLatin1String(".tif")) return QStringLiteral("image/tif");
    if (lower == QLatin1String(".bmp")) return QStringLiteral("image/bitmap");
    return QStringLiteral("image/") + ext.mid(1);
}

QString MIMETypeToExt(const QString& mimeType)
{
    const int slash = int(mimeType.indexOf(QLatin1Char('/')));
    // Takes the subtype after '/', or the whole text when there is no '/', and lowercases it.
    // Unknown subtypes become the extension as they stand, so "image/PNG" gives ".png".
    const QString sub = (slash >= 0 ? mimeType.mid(slash + 1) : mimeType).toLower();
    if (sub == QLatin1String("jpeg")) return QStringLiteral(".jpg");
    if (sub == QLatin1String("x-png")) return QStringLiteral(".png");
    if (sub == QLatin1String("bitmap") || sub == QLatin1String("x-ms-bmp")) return QStringLiteral(".bmp");
    if (sub == QLatin1String("tiff")) return QStringLiteral(".tif");
    if (sub == QLatin1String("x-pict")) return QStringLiteral(".pic");
    return QStringLiteral(".") + sub;
}

QString CreateUniqueName(const TVkID3Controller* controller, const QByteArray& frameName, TVkID3FrameClass frameClass)
{
    QString base = CleanName(QString::fromLatin1(frameName));
    // A name that cleans to nothing or starts with a digit gets the frame class name in front. A
    // leading 'T' is then removed and the result cleaned again.
    if (base.isEmpty() || base[0].isDigit()) {
        base = QString::fromLatin1(FrameClassName(frameClass)) + base;
        if (base.startsWith(QLatin1Char('T'))) base.remove(0, 1);
        base = CleanName(base);
    }
    // Without a controller, the base is returned as it is, with no search for a free name.
    if (!controller) return base;
    return controller->FreeComponentName(controller->Name() + base);
}
