/*
 * Splits a tag model's recording date into year, month, day, DDMM and HHMM parts, and joins parts
 * back into a time stamp. The parts come either from the TDRC time stamp or from the TYER, TDAT
 * and TIME frames. ConvertDateFrames picks the source by the model's kind, the caller's preference
 * and whether the frame may be edited. The chosen reader then slices fixed character positions, so
 * every part is a plain substring and its digits are never checked.
 */
#include "model/dateframes.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "platform/strutils.h"

// An unknown frame id counts as not editable.
static bool editable(const TTagList& model, const char* id)
{
    const TTagFrame* f = FindTagFrameById(QString::fromLatin1(id));
    return f && IsFrameEditableFor(*f, &model, false);
}

// Characters `from` to `to` (1-based, inclusive) of `s`.
static QString chars(const QString& s, int from, int to) { return s.mid(from - 1, to - from + 1); }

// Each line of a multi-line TDRC yields one line in every part, so the parts stay aligned line by
// line, and a line shorter than four characters gives empty lines. Example: "2021-07" gives year
// 2021, month 07, an empty day and DayMonth 0107.
static TDateParts fromTimeStamp(const QString& value)
{
    TDateParts r;
    TStringList lines;
    lines.SetText(value);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& l = lines[i];
        QString y, m, d, dm, hm;
        if (l.size() >= 4) {
            y = chars(l, 1, 4);
            if (l.size() >= 7) {
                m = chars(l, 6, 7);
                if (l.size() >= 10) {
                    d = chars(l, 9, 10);
                    dm = d + m;
                } else {
                    dm = QStringLiteral("01") + m;
                }
            }
            if (l.size() >= 16) hm = chars(l, 12, 13) + chars(l, 15, 16);
        }
        const QString crlf = QStringLiteral("\r\n");
        r.Year += y + crlf;
        r.Month += m + crlf;
        r.Day += d + crlf;
        r.DayMonth += dm + crlf;
        r.HourMinute += hm + crlf;
    }
    // Drops the CR LF the loop adds after the last line.
    for (QString* s : {&r.Year, &r.Month, &r.Day, &r.DayMonth, &r.HourMinute}) s->chop(2);
    return r;
}

TDateParts DateFromYearFrames(const TTagList& model)
{
    TDateParts r;
    const QString tyer = model.Values(QStringLiteral("TYER"));
    if (tyer.size() < 4) return r;
    r.Year = chars(tyer, 1, 4);
    r.DayMonth = model.Values(QStringLiteral("TDAT"));
    r.HourMinute = model.Values(QStringLiteral("TIME"));
    // TDAT is read as a number, and values below 2 fall through to a date held in TYER. Example:
    // "0507" gives 507, which is padded to "0507": day 05, month 07.
    const int n = StrToIntDef(r.DayMonth, 0);
    if (n >= 2) {
        QString t = QString::number(n);
        while (t.size() < 4) t.prepend(QChar('0'));
        r.Month = chars(t, 3, 4);
        r.Day = chars(t, 1, 2);
        return r;
    }
    // A year frame holding a whole date (YYYY-MM-DD) supplies month and day.
    if (tyer.size() < 7) return r;
    r.Month = chars(tyer, 6, 7);
    if (tyer.size() >= 10) {
        r.Day = chars(tyer, 9, 10);
        r.DayMonth = r.Day + r.Month;
    } else {
        r.DayMonth = QStringLiteral("01") + r.Month;
    }
    return r;
}

TDateParts ConvertDateFrames(const TTagList& model, bool preferTdrc)
{
    // The two checked kinds take the TYER route unless preferTdrc is set; a TDRC that may not be
    // edited also falls back to TYER.
    const bool id3v23 = model.Kind == 0x0201 || model.Kind == 0x0301;
    if ((!id3v23 || preferTdrc) && editable(model, "TDRC")) {
        const QString tdrc = model.Values(QStringLiteral("TDRC"));
        return tdrc.isEmpty() ? TDateParts{} : fromTimeStamp(tdrc);
    }
    if (!editable(model, "TYER")) return {};
    return DateFromYearFrames(model);
}

// A part is added only when the one before it is present, so a day without a month is dropped;
// HourMinute's first two characters become the hour, the next two the minutes, and the seconds are
// fixed at 00.
QString TimeStampOf(const TDateParts& parts)
{
    QString stamp = parts.Year;
    if (parts.Month.isEmpty()) return stamp;
    stamp += QChar('-') + parts.Month;
    if (parts.Day.isEmpty()) return stamp;
    stamp += QChar('-') + parts.Day;
    if (parts.HourMinute.isEmpty()) return stamp;
    return stamp + QChar('T') + parts.HourMinute.left(2) + QChar(':') + parts.HourMinute.mid(2, 2) + QStringLiteral(":00");
}
