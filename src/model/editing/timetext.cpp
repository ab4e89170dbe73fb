/*
 * Reads and rebuilds the masked editors' texts by character position, with blanks and non-numbers
 * counting as 0. StepDateTimePart splits the text into parts, steps the one under the caret with
 * carries, then rebuilds it from the original separators; the Take functions give the value an
 * editor writes back.
 */
#include "model/editing/timetext.h"

#include "common/numbertexts.h"

#include <cmath>

namespace {

int intOf(const QString& s)
{
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : 0;
}

// A 1-based field of `s`; a missing or non-numeric field counts as 0.
int field(const QString& s, int pos, int len) { return intOf(s.mid(pos - 1, len)); }

QString two(int n) { return PadNumber(n, 2, QChar('0')); }

// The day wholeDays counts from: only this date counts as 0 days, so only then does a step below
// zero find nothing left to borrow from.
const QDate kDayZero(1899, 12, 30);

} // namespace

QString NormaliseChapterTime(const QString& text)
{
    QString t = text;
    QString fraction = QStringLiteral(".00");
    const qsizetype dot = t.indexOf(QChar('.'));
    if (dot >= 0) {
        // The dot and at most three characters after it are kept as typed: "1:2.5" keeps ".5".
        fraction = t.mid(dot, 4);
        t.truncate(dot);
    }
    t.replace(QChar('_'), QChar('0'));
    t.replace(QChar(' '), QChar('0'));
    qint64 acc = 0;
    qsizetype colon;
    // Each colon multiplies what came before by 60: "1:75:5" gives 1, then 135, then 8105 seconds,
    // printed as 02:15:05.
    while ((colon = t.indexOf(QChar(':'))) >= 0) {
        acc = 60 * acc + intOf(t.left(colon));
        t.remove(0, colon + 1);
    }
    const qint64 total = 60 * acc + intOf(t);
    return two(int(total / 3600)) + QChar(':') + two(int((total / 60) % 60)) + QChar(':') + two(int(total % 60)) +
           fraction;
}

QString ConvertTimeText(const QString& text, int rateTag)
{
    const qsizetype p = text.indexOf(QChar('.'));
    if (p < 0 || rateTag <= 0) return text;
    const double rate = rateTag / 1000.0;
    QString fraction = text.mid(p + 1, 3);
    // Three characters after the dot with a digit last mean milliseconds; otherwise the fraction
    // is frames, padded to two digits with '0'.
    const bool millis = fraction.size() == 3 && fraction[2].isDigit();
    if (!millis) {
        fraction = fraction.left(2);
        while (fraction.size() < 2) fraction += QChar('0');
    }
    int n = 0;
    // A non-digit, and any digit outside ASCII, counts as 0.
    for (QChar c : fraction) n = n * 10 + (c.isDigit() && c.unicode() < 128 ? c.digitValue() : 0);
    QString v;
    if (millis) {
        // With tag 29970, 500 ms give trunc(29.97 * 0.5 + 0.5) = 15 frames, capped at frame 29. In
        // the other direction, 15 frames give trunc(15 / 29.97 * 1000 + 0.5) = 501 ms.
        const int lastFrame = qMax(0, int(std::ceil(rate)) - 1);
        v = PadNumber(qMin(lastFrame, int(std::trunc(rate * n / 1000.0 + 0.5))), 2, QChar('0'));
    } else {
        v = PadNumber(qMin(999, int(std::trunc(n / rate * 1000.0 + 0.5))), 3, QChar('0'));
    }
    return text.left(p + 1) + v;
}

QString StepDateTimePart(const QString& editText, int caret, int step, int rateTag, const QDate& today)
{
    const int p = caret, d = step < 0 ? -1 : 1;
    QString s = editText;
    const bool full = s.size() == 19;
    int b = 0, limit = 999;
    bool millis = true;
    if (full) {
        b = 11;
        // A caret in the date drops the time text, so the time fields read 0; the result then
        // copies the time back unchanged.
        if (p <= 10) s.truncate(10);
    } else if (s.size() == 12) {
        // A frames time: its blank last position is dropped, and the limit is the last frame, e.g.
        // tag 25000 gives trunc(24.75) = 24; a rate that yields 0 uses 99.
        if (!s[11].isDigit()) {
            s.truncate(11);
            millis = false;
            limit = int(std::trunc(rateTag * 0.99 / 1000.0));
            if (limit == 0) limit = 99;
        }
    }
    s.replace(QChar('_'), QChar('0'));
    int h = field(s, b + 1, 2), mi = field(s, b + 4, 2), se = field(s, b + 7, 2), f = field(s, b + 10, 3);
    QDate date;
    if (full) {
        date = QDate(field(s, 1, 4), field(s, 6, 2), field(s, 9, 2));
        if (!date.isValid()) date = today;
    }
    const auto wholeDays = [&] { return full ? kDayZero.daysTo(date) : qint64(0); };

    // The parts run from smallest to largest, so ++cur moves a carry to the next larger part.
    enum { None, Fraction, Seconds, Minutes, Hours, Day, Month, Year } part = None;
    if (full) {
        // A caret on a separator matches no part, so nothing is stepped.
        if (p <= 4) part = Year;
        else if (p == 5 || p == 6) part = Month;
        else if (p == 8 || p == 9) part = Day;
        else if (p == 11 || p == 12) part = Hours;
        else if (p == 14 || p == 15) part = Minutes;
        else if (p == 17 || p == 18) part = Seconds;
    } else {
        if (p == 0 || p == 1) part = Hours;
        else if (p == 3 || p == 4) part = Minutes;
        else if (p == 6 || p == 7) part = Seconds;
        else if (p >= 9) part = Fraction;
    }

    const int h0 = h, mi0 = mi, se0 = se, f0 = f;
    bool carry = true;
    // Example: stepping the fraction of 00:00:59.999 up wraps it to 0, then the seconds to 0, then
    // adds 1 minute, giving 00:01:00.000.
    for (int cur = part; carry && cur != None; ++cur) {
        carry = false;
        switch (cur) {
        case Fraction:
            if (f + d > limit) { f = 0; carry = true; }
            else if (f + d < 0) { if (h + mi + se + wholeDays() != 0) { f = limit; carry = true; } }
            else f += d;
            break;
        case Seconds:
            if (se + d > 59) { se = 0; carry = true; }
            else if (se + d < 0) { if (h + mi + wholeDays() != 0) { se = 59; carry = true; } }
            else se += d;
            break;
        case Minutes:
            if (mi + d > 59) { mi = 0; carry = true; }
            else if (mi + d < 0) { if (h + wholeDays() != 0) { mi = 59; carry = true; } }
            else mi += d;
            break;
        case Hours:
            if (h + d > 23) {
                if (!full) {
                    // The time cannot pass 23:59:59: the step changes nothing.
                    h = h0; mi = mi0; se = se0; f = f0;
                } else { h = 0; carry = true; }
            } else if (h + d < 0) {
                if (wholeDays() != 0) { h = 23; carry = true; }
            } else h += d;
            break;
        case Day:
            if (full) date = date.addDays(d);
            break;
        case Month:
        case Year: {
            int y = date.year(), m = date.month(), day = date.day();
            if (cur == Month) {
                // Months are counted from zero: month 12 plus 1 gives k = 24, so the year grows by
                // 1 and month 1 follows; month 1 minus 1 gives k = 11, so the year drops by 1 and
                // month 12 follows.
                const int k = m + d + 11;
                y += k / 12 - 1;
                m = k % 12 + 1;
            } else {
                y += d;
            }
            if (y > 9999) break;   // past the last year: the date stays
            y = qMax(1900, y);
            while (day > 1 && !QDate(y, m, day).isValid()) --day;
            date = QDate(y, m, day);
            break;
        }
        default:
            break;
        }
        if (cur == Day || cur == Month || cur == Year) break;   // the date carries no further
    }

    if (!full) {
        return QString::asprintf(millis ? "%02d:%02d:%02d.%03d" : "%02d:%02d:%02d.%02d", h, mi, se, f);
    }
    // The separators come from the edit text, so the mask's own characters stay in place.
    QString r = PadNumber(date.year(), 4, QChar('0')) + editText[4] + two(date.month()) + editText[7] + two(date.day());
    if (p < 11) r += editText.mid(10);
    else r += editText[10] + QString::asprintf("%02d:%02d:%02d", h, mi, se);
    return r;
}

QString TakeDateTimeValue(const QString& editText, const QString& startText)
{
    QString v = editText;
    // A time left wholly blank is dropped, leaving only the date.
    if (editText.size() == 19 && v.mid(10) == QLatin1String("T__:__:__")) v.truncate(10);
    v.replace(QChar('_'), QChar('0'));
    if (editText.size() != 19) return v;
    const int year = field(v, 1, 4);
    int month = field(v, 6, 2), day = field(v, 9, 2);
    if (year >= 1 && QDate(year, month, day).isValid()) return v;
    // Only a month or day out of range is mended; a day 31 in month 04 passes this step, stays
    // impossible, and so gives startText.
    if (month < 1 || month > 12) month = 1;
    if (day < 1 || day > 31) day = 1;
    if (year < 1 || !QDate(year, month, day).isValid()) return startText;
    v.replace(5, 2, two(month));
    v.replace(8, 2, two(day));
    return v;
}

QString TakeChapterTime(const QString& editText)
{
    QString v = editText;
    // A frames chapter time has its twelfth position blank; dropping that position keeps the
    // fraction at two digits.
    if (v.size() >= 12 && v[11] == QChar('_')) v.truncate(11);
    v.replace(QChar('_'), QChar('0'));
    return v;
}
