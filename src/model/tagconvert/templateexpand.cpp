/*
 * Expands a conversion template into name text. Date names are replaced by the file's date parts
 * first, then the text is split at "%" and each piece naming a known frame becomes the file's
 * first value of it. Track and disc values keep only their number before "/" and are padded by the
 * digit choices, and other values have their line breaks turned into "/". When a reserved
 * character is given, every inserted value has it replaced by U+FFFD, so only the template's own
 * text can hold it; MakeFolderName relies on this for its folder separator.
 */
#include "model/tagconvert/templateexpand.h"
#include "common/delimitedtext.h"
#include "common/numbertexts.h"
#include "model/dateframes.h"
#include "model/tagconvert/convertsettings.h"
#include "model/tagconvert/templatenames.h"
#include "model/taglist.h"
#include "model/valuelookups.h"
#include "platform/strutils.h"

QString FormatNumberField(const QString& value, int digits)
{
    // Only the part before "/" counts: "5/12" gives "5", which with digits 2 goes to PadNumber as
    // 5; a text that is not a number goes as 0.
    const qsizetype slash = value.indexOf(QChar('/'));
    const QString number = slash >= 0 ? value.left(slash) : value;
    if (digits <= 0) return number;
    return PadNumber(StrToIntDef(number, 0), digits, QChar('0'));
}

namespace {

struct TDateValues {
    QString Date, YearMonth, Year, Month, Day;
};

TDateValues dateValues(const TTagList& tags, const QString& delimiter)
{
    TDateValues v;
    // A cue sheet of several tracks has no one recording date.
    if (tags.TrackCount != 1) return v;
    const TDateParts p = ConvertDateFrames(tags, false);
    v.Year = p.Year;
    v.Month = p.Month;
    v.Day = p.Day;
    // Each longer form needs the shorter one: with year "2001", month "07", day "00" and delimiter
    // "-", Date and YearMonth are both "2001-07", since a day of "00" is left out; without a month
    // the day is dropped too.
    if (!p.Year.isEmpty()) {
        v.Date = p.Year;
        v.YearMonth = p.Year;
        if (!p.Month.isEmpty()) {
            v.Date += delimiter + p.Month;
            v.YearMonth += delimiter + p.Month;
            if (!p.Day.isEmpty() && p.Day != QLatin1String("00")) v.Date += delimiter + p.Day;
        }
    }
    return v;
}

// A value inside a name must stay on one line.
QString lineBreaksToSlashes(QString value)
{
    if (!value.contains(QChar('\r')) && !value.contains(QChar('\n'))) return value;
    // CRLF is replaced first so that "a\r\nb" becomes "a/b", not "a//b".
    value.replace(QStringLiteral("\r\n"), QStringLiteral("/"));
    value.replace(QChar('\n'), QChar('/'));
    value.replace(QChar('\r'), QChar('/'));
    return value;
}

bool isPlaceholder(const QString& piece, const TTemplateNames& names)
{
    if (names.ContainsKey(piece)) return true;
    // "TPE2|TPE1": only the first alternative, of four characters, is checked.
    return piece.indexOf(QChar('|')) == 4 && names.ContainsKey(QStringView(piece).left(4));
}

} // namespace

QString ExpandTemplate(const QString& templateText, const TTagList& tags, const TConvertSettings& settings,
                       const TTemplateNames& names, QChar reserved)
{
    // Every inserted value passes through here; a null reserved character leaves values as they
    // are.
    const auto value = [reserved](QString v) {
        if (!reserved.isNull()) v.replace(reserved, QChar::ReplacementCharacter);
        return v;
    };
    if (templateText.isEmpty()) return QString();
    QString text = templateText;
    // Date names are replaced first, exactly and in this order ("%YYYYMM%"
    // before "%YYYY%"), only when the template names them at all.
    if (text.contains(QChar('%'))) {
        static const QString dateNames[] = {QStringLiteral("%DATE%"), QStringLiteral("%YYYYMM%"),
                                            QStringLiteral("%YYYY%"), QStringLiteral("%MM%"),
                                            QStringLiteral("%DD%")};
        bool any = false;
        for (const QString& n : dateNames) any = any || text.contains(n);
        if (any) {
            // Date frames are only read when a date name is present; when TrackCount is not 1, all
            // five names expand to empty.
            const TDateValues d = dateValues(tags, settings.DateDelimiter);
            text.replace(dateNames[0], value(d.Date));
            text.replace(dateNames[1], value(d.YearMonth));
            text.replace(dateNames[2], value(d.Year));
            text.replace(dateNames[3], value(d.Month));
            text.replace(dateNames[4], value(d.Day));
        }
    }

    TStringList pieces;
    SplitDelimitedText(text, pieces, QStringLiteral("%"), QChar(0));
    QString result;
    result.reserve(text.size() * 2);
    for (int i = 0; i < pieces.Count(); ++i) {
        const QString& piece = pieces[i];
        // Any piece equal to a known name is expanded wherever it stands, and every other piece is
        // copied as it is.
        if (!isPlaceholder(piece, names)) {
            result += piece;
            continue;
        }
        const QString tagValue = GetFirstValue(tags, piece);
        if (piece == QLatin1String("TRCK"))
            result += value(FormatNumberField(tagValue, settings.TrackDigits));
        else if (piece == QLatin1String("TPOS"))
            result += value(FormatNumberField(tagValue, settings.DiscDigits));
        else
            result += value(lineBreaksToSlashes(tagValue));
    }
    return result;
}
