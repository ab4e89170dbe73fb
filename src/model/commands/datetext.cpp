/*
 * Turns date texts into "yyyy-mm-dd" with an optional "T" time. NormalizeDateText splits a value
 * into lines and hands each to ConvertDateLine, and one failing line fails the whole value.
 * ConvertDateLine first tries convertOrdered, a fixed year-month-day reading with a four-digit
 * year. It falls back to ParseRegionalDateTime, which orders the parts by partOrder's reading of
 * the locale's short format, unless convertOrdered sets its fails flag.
 */
#include "model/commands/datetext.h"

#include "platform/strutils.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isDigit(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

bool allDigits(const QString& s, int minLength, int maxLength)
{
    if (s.size() < minLength || s.size() > maxLength) return false;
    for (QChar c : s)
        if (!isDigit(c)) return false;
    return true;
}

QString formatDate(const QDate& d)
{
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

// The order of year, month and day in the locale's short date format, as a
// text of the three letters "y", "M" and "d".
QString partOrder(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    for (QChar c : format) {
        const QChar k = c == QChar('y') || c == QChar('M') || c == QChar('d') ? c : QChar();
        if (!k.isNull() && !order.contains(k)) order.append(k);
    }
    // For "dd.MM.yyyy" the first y, M and d met give "dMy"; a format lacking one of the three
    // letters falls back to "yMd".
    return order.size() == 3 ? order : QStringLiteral("yMd");
}

int fullYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2) return y;
    // Two-digit years fall into the hundred years that end 50 years from now.
    const int limit = QDate::currentDate().year() + 50;
    // With a limit of 2075, "80" gives 2080, above the limit, so 1980; "30" gives 2030. Three or
    // four digits are taken as written.
    int year = (limit / 100) * 100 + y;
    if (year > limit) year -= 100;
    return year;
}

bool parseTime(const QString& text, QTime& time)
{
    // Hour and minute take one or two digits, seconds are optional and default to 0; QTime rejects
    // values such as 24:00.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return false;
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), s);
    return time.isValid();
}

// The first reading: year, month, day; false when it gives no valid date.
// `fails` is set when the line carries a time in the wrong form, which ends
// the conversion of the line at once.
bool convertOrdered(const QString& line, QString& converted, bool& fails)
{
    QString work = line;
    // All three separators become one split character, so "2020/01-05" splits too; a fourth part
    // ends this reading.
    for (QChar& c : work)
        if (c == QChar('-') || c == QChar('/') || c == QChar('.')) c = QChar('\t');
    QStringList parts = work.split(QChar('\t'));
    if (parts.size() != 3) return false;
    // Only a four-digit year: "05/01/20" is no year 5.
    if (!allDigits(parts[0], 4, 4)) return false;
    const QString d = parts[2];
    // k skips the day's digits after its first character. For "05T12:34:56" k stops at 2, and 3 <=
    // 11 - 8 holds, so the time is "T12:34:56" with colons at its offsets 3 and 6; a shorter tail
    // such as " 12:34" stays part of the day text.
    int k = 1;
    while (k < d.size() && isDigit(d[k])) ++k;
    QString time;
    if (k + 1 <= d.size() - 8) {
        time = d.mid(k);
        if ((time[0] != QChar(' ') && time[0] != QChar('T')) || time[3] != QChar(':') || time[6] != QChar(':')) {
            fails = true;
            return false;
        }
        // A blank before the time is written as "T"; anything after the seconds stays.
        time[0] = QChar('T');
        parts[2] = d.left(k);
    }
    const QDate date(StrToIntDef(parts[0], 0), StrToIntDef(parts[1], 0), StrToIntDef(parts[2], 0));
    if (!date.isValid()) return false;
    converted = formatDate(date) + time;
    return true;
}

} // namespace

bool ParseRegionalDateTime(const QString& text, const QLocale& locale, QDate& date, QTime& time)
{
    const QString t = text.trimmed();
    qsizetype cut = -1;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i].isSpace() || t[i] == QChar('T')) {
            cut = i;
            break;
        }
    const QString datePart = cut < 0 ? t : t.left(cut);
    const QString timePart = cut < 0 ? QString() : t.mid(cut + 1).trimmed();
    QString separators = QStringLiteral("/-.");
    // The locale's own separators are its short format's characters other than y, M, d and blanks.
    const QString own = locale.dateFormat(QLocale::ShortFormat).remove(QRegularExpression(QStringLiteral("[yMd]")));
    for (QChar c : own)
        if (!c.isSpace() && !separators.contains(c)) separators.append(c);
    QStringList parts;
    QString part;
    for (QChar c : datePart) {
        if (separators.contains(c)) {
            parts << part;
            part.clear();
        } else {
            part.append(c);
        }
    }
    parts << part;
    // Adjacent separators leave an empty part, which allDigits rejects below; two-number texts
    // such as "1/12" stop here.
    if (parts.size() != 3) return false;
    const QString order = partOrder(locale);
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& p = parts[i];
        if (order[i] == QChar('y')) {
            if (!allDigits(p, 2, 4)) return false;
            y = fullYear(p);
        } else {
            if (!allDigits(p, 1, 2)) return false;
            (order[i] == QChar('M') ? m : d) = p.toInt();
        }
    }
    const QDate parsed(y, m, d);
    if (!parsed.isValid()) return false;
    QTime parsedTime(0, 0);
    // A time that is present but unreadable fails the line; date and time are written only on
    // success.
    if (!timePart.isEmpty() && !parseTime(timePart, parsedTime)) return false;
    date = parsed;
    time = parsedTime;
    return true;
}

bool ConvertDateLine(const QString& line, QString& converted, const QLocale& locale)
{
    bool fails = false;
    if (convertOrdered(line, converted, fails)) return true;
    // A badly formed time after a year-first date is not tried as a regional date.
    if (fails) return false;
    QDate date;
    QTime time;
    if (!ParseRegionalDateTime(line, locale, date, time)) return false;
    converted = formatDate(date);
    // A time of 00:00:00, given or absent, is not written.
    if (time != QTime(0, 0)) converted += time.toString(QStringLiteral("'T'hh:mm:ss"));
    return true;
}

bool NormalizeDateText(const QString& text, QString& result, const QLocale& locale)
{
    if (text.isEmpty()) {
        result = text;
        return true;
    }
    if (!text.contains(QChar('\n')) && !text.contains(QChar('\r'))) return ConvertDateLine(text, result, locale);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A break at the very end closes the last line; it starts no empty one.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        QString converted;
        // An empty line in the middle reads as no date and fails the value; result stays
        // untouched.
        if (!ConvertDateLine(line, converted, locale)) return false;
        out << converted;
    }
    result = out.join(QStringLiteral("\r\n"));
    return true;
}
