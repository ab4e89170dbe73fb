/*
 * Validators for frame values, each taking a frame, a value and a mode that chooses between
 * repairing, raising and only answering. Alongside them are decoders that turn DDMM and HHMM texts
 * into date-times, and splitters that append the pieces of a text to a list. The validators share
 * Raise, which reports to the frame before throwing, and NumberOrMinus1, which parses a whole
 * decimal field.
 */
#include "tag/id3/id3checks.h"

#include "tag/id3/id3frame.h"
#include "tag/id3/iso639.h"

namespace {

// Decimal number of the whole text; -1 when it is not one.
int NumberOrMinus1(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    // A leading '+' is refused even though toInt accepts it, so "+5" gives -1, and an empty text
    // gives -1 too. "-5" parses to -5, which each caller's range test then rejects.
    return ok && !text.isEmpty() && text[0] != QLatin1Char('+') ? v : -1;
}

// Never returns, because ID3Error ends it; that is why the heRaise cases below need no break.
[[noreturn]] void Raise(TVkID3Frame* frame, const QString& message)
{
    if (frame) frame->Error(message);
    ID3Error(message);
}

} // namespace

bool CheckAnyText(TVkID3Frame*, const QString&, TVkID3HandleError)
{
    return true;
}

bool CheckLanguage(TVkID3Frame* frame, QByteArray& value, TVkID3HandleError mode)
{
    // "XXX" (unknown language) passes besides the ISO 639-2 codes.
    const bool valid = value == "XXX" || ISO_639_2IsCode(value);
    if (valid) {
        // Autocorrect lowercases even valid codes, so "ENG" becomes "eng" and "XXX" becomes "xxx";
        // the other modes leave a valid value alone.
        if (mode == heAutoCorrect) value = value.toLower();
        return true;
    }
    switch (mode) {
    case heAutoCorrect: value = "XXX"; break;
    case heRaise: Raise(frame, QStringLiteral("'%1' is an invalid language value").arg(QString::fromLatin1(value)));
    case heBoolean: break;
    }
    return false;
}

bool CheckTimeHHMM(TVkID3Frame* frame, QString& value, TVkID3HandleError mode)
{
    bool valid = value.size() == 4;
    if (valid) {
        const int h = NumberOrMinus1(value.left(2)), m = NumberOrMinus1(value.mid(2, 2));
        // Example: "1260" gives h 12 and m 60, which fails, and autocorrect then sets "0000".
        valid = h >= 0 && h <= 23 && m >= 0 && m <= 59;
    }
    if (valid) return true;
    switch (mode) {
    case heAutoCorrect: value = QStringLiteral("0000"); break;
    case heRaise:
        Raise(frame, QStringLiteral("'%1' is an invalid time value.\r\nValue must be of format 'HHMM'").arg(value));
    case heBoolean: break;
    }
    return false;
}

bool CheckDateDDMM(TVkID3Frame* frame, QString& value, TVkID3HandleError mode)
{
    bool valid = value.size() == 4;
    if (valid) {
        const int d = NumberOrMinus1(value.left(2)), m = NumberOrMinus1(value.mid(2, 2));
        // Only day 1..31 and month 1..12 are tested, not the day against the month, so "3102"
        // passes.
        valid = d >= 1 && d <= 31 && m >= 1 && m <= 12;
    }
    if (valid) return true;
    switch (mode) {
    case heAutoCorrect: value = QStringLiteral("0101"); break;
    case heRaise:
        Raise(frame, QStringLiteral("'%1' is an invalid date value.\r\nValue must be of format 'DDMM'").arg(value));
    case heBoolean: break;
    }
    return false;
}

bool CheckPartInSet(TVkID3Frame* frame, QString& value, TVkID3HandleError mode)
{
    bool valid = true;
    // An empty value is valid. Otherwise the text must be a number or number/number, as in "3" or
    // "3/12". "/12" gives slash 0 and is judged as a whole, so it fails.
    if (!value.isEmpty()) {
        const int slash = int(value.indexOf(QLatin1Char('/')));
        if (slash <= 0) valid = NumberOrMinus1(slash == 0 ? value : value) >= 0;
        else valid = NumberOrMinus1(value.left(slash)) >= 0 && NumberOrMinus1(value.mid(slash + 1)) >= 0;
    }
    if (valid) return true;
    switch (mode) {
    case heAutoCorrect: value.clear(); break;
    case heRaise: Raise(frame, QStringLiteral("'%1' is an invalid 'part in set' value").arg(value));
    case heBoolean: break;
    }
    return false;
}

bool CheckMaxLength(TVkID3Frame* frame, QString& value, int maxLength, TVkID3HandleError mode)
{
    // The length is counted in QString UTF-16 code units.
    if (value.size() <= maxLength) return true;
    switch (mode) {
    case heAutoCorrect: value.truncate(maxLength); break;
    case heRaise: Raise(frame, QStringLiteral("'%1' is an invalid value. String is too long").arg(value));
    case heBoolean: break;
    }
    return false;
}

bool CheckLanguageList(TVkID3Frame* frame, QStringList& list, TVkID3HandleError mode)
{
    bool all = true;
    for (QString& item : list) {
        QByteArray code = item.toLatin1();
        const QByteArray before = code;
        // Only repairs are written back; a valid code keeps its case in the list.
        if (!CheckLanguage(frame, code, mode)) {
            all = false;
            // In heBoolean the first bad item ends the loop; heRaise never gets here, because
            // CheckLanguage throws.
            if (mode != heAutoCorrect) break;
            item = QString::fromLatin1(code);
        }
    }
    return all;
}

bool CheckListChars(TVkID3Frame* frame, QStringList& list, QChar separator, TVkID3HandleError mode)
{
    // A null separator means there is no character to guard against, so every list passes.
    if (separator.isNull()) return true;
    bool all = true;
    for (QString& item : list) {
        if (!item.contains(separator)) continue;
        all = false;
        switch (mode) {
        case heRaise:
            Raise(frame, QStringLiteral("Invalid char '%1' in string '%2' in list").arg(QString(separator), item));
        case heBoolean: return false;
        // Every occurrence is removed and the loop goes on, so all items end up repaired, yet the
        // answer is still false.
        case heAutoCorrect: item.remove(separator); break;
        }
    }
    return all;
}

TDateTime DDMMToDate(const QString& text, int year)
{
    int day = 1, month = 1;
    // Any other length, or a part that is not a number, falls back to day 1 and month 1. Example:
    // "3112" with year 2020 asks ID3EncodeDate for year 2020, month 12, day 31. Ranges are not
    // checked here.
    if (text.size() == 4) {
        bool ok;
        day = text.left(2).toInt(&ok);
        if (!ok) day = 1;
        month = text.mid(2, 2).toInt(&ok);
        if (!ok) month = 1;
    }
    return ID3EncodeDate(year, month, day);
}

TDateTime HHMMToTime(const QString& text)
{
    int hour = 0, minute = 0;
    if (text.size() == 4) {
        bool ok;
        hour = text.left(2).toInt(&ok);
        if (!ok) hour = 0;
        minute = text.mid(2, 2).toInt(&ok);
        if (!ok) minute = 0;
    }
    return ID3EncodeTime(hour, minute, 0, 0);
}

void SplitFixedWidth(const QString& text, int width, QStringList& list)
{
    if (text.isEmpty() || width < 1) return;
    // Example: "engfr" with width 3 adds only "eng".
    for (qsizetype i = 0; i + width <= text.size(); i += width) list.append(text.mid(i, width));
}

void SplitAtChar(QChar separator, const QString& text, QStringList& list)
{
    // Tested first because splitting an empty text would add one empty item.
    if (text.isEmpty()) return;
    list.append(text.split(separator));
}
