// Fill series: extending the cells of a base range over the cells beyond it,
// counting numbers (with the text around them and their leading zeros) and
// dates on, or copying any other text; and the plain fill-down.
#include "controls/vkgridmodel.h"

#include "controls/gridnumbers.h"
#include "platform/strutils.h"

#include <QDate>
#include <cmath>

namespace {

// Serial day 0. ParseFillDate counts days from it and FormatSerial adds them back, so 2000/01/01
// is serial 36526.
const QDate kSerialZero(1899, 12, 30);
// The date and time separators of the written date forms.
const QChar kDateSeparator('/');
const QChar kTimeSeparator(':');

bool IsDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

// Digits of a number text before its decimal separator or exponent.
int IntegerDigits(const QString& text)
{
    const QChar dec = DecimalSeparator();
    int n = 0;
    for (QChar c : text) {
        // Digits are counted up to the decimal separator or exponent, ignoring a sign: -12.5 gives
        // 2.
        if (c == dec || c == 'e' || c == 'E') break;
        if (IsDigit(c)) ++n;
    }
    return n;
}

QString Two(int v)
{
    return QString::number(v).rightJustified(2, '0');
}

// Splits the serial into whole days and the fraction's milliseconds. A fraction that rounds to a
// full day carries into the day count, away from zero. For example, 36526.5 with code 2 gives
// 2000/01/01 12:00:00.
QString FormatSerial(long double v, int code)
{
    long double days = std::trunc(v);
    long long ms = std::llround(std::fabs(double(v - days)) * 86400000.0);
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        days += v < 0 ? -1 : 1;
    }
    const QDate d = kSerialZero.addDays(qint64(days));
    const int secs = int(ms / 1000);
    const QString year = QString::number(d.year()).rightJustified(4, '0');
    // Codes 4 and 6 use '-', code 7 uses '.', and the others use kDateSeparator. Only codes 2 to 4
    // add the time: code 2 after a space, codes 3 and 4 after a T.
    const QChar dateSep = (code == 4 || code == 6) ? QChar('-') : code == 7 ? QChar('.') : kDateSeparator;
    QString out = year + dateSep + Two(d.month()) + dateSep + Two(d.day());
    if (code >= 2 && code <= 4) {
        out += (code == 2 ? QChar(' ') : QChar('T'));
        out += Two(secs / 3600) + kTimeSeparator + Two(secs / 60 % 60) + kTimeSeparator + Two(secs % 60);
    }
    return out;
}

} // namespace

double TVkGridModel::ParseFillDate(const QString& S)
{
    const int len = int(S.size());
    // Only three lengths are tried: 10 (date), 19 (date and time) and 25 (date, time and a
    // six-character tail kept in FFillStrB). Any other text gives 0, which callers treat as not a
    // date.
    if (len != 10 && len != 19 && len != 25) return 0;
    int code;
    if (S[4] == '/' && S[7] == '/') code = 5;
    else if (S[4] == '-' && S[7] == '-') code = 6;
    else if (S[4] == '.' && S[7] == '.') code = 7;
    else return 0;
    // A time joined by another character, or after the '.' separator, leaves the date-only code in
    // place.
    if (len > 10 && S[13] == ':' && S[16] == ':') {
        if (code == 5 && S[10] == ' ') code = 2;
        else if (code == 5 && S[10] == 'T') code = 3;
        else if (code == 6 && S[10] == 'T') code = 4;
    }
    int y, m, d, hh = 0, nn = 0, ss = 0;
    if (!TryStrToInt(S.mid(0, 4), y) || !TryStrToInt(S.mid(5, 2), m) || !TryStrToInt(S.mid(8, 2), d)) return 0;
    if (len > 10) {
        if (!TryStrToInt(S.mid(11, 2), hh) || !TryStrToInt(S.mid(14, 2), nn) || !TryStrToInt(S.mid(17, 2), ss))
            return 0;
    }
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d)) return 0;
    if (hh < 0 || hh > 23 || nn < 0 || nn > 59 || ss < 0 || ss > 59) return 0;
    const double date = double(kSerialZero.daysTo(QDate(y, m, d)));
    const double time = (hh * 3600 + nn * 60 + ss) / 86400.0;
    // For negative serials the time is carried away from zero, matching the truncation in
    // FormatSerial.
    const double result = date < 0 ? date - time : date + time;
    // The serial-zero day itself reads as not a date.
    if (result == 0) return 0;
    FFillStrB = len == 25 ? S.mid(19, 6) : QString();
    FFillStrType = code;
    return result;
}

void TVkGridModel::SplitFillAffixes(QString& S1, QString& S2)
{
    FFillStr.clear();
    FFillStrB.clear();
    // Two plain numbers keep their whole texts and get no affixes.
    if (IsFloatText(S1) && IsFloatText(S2)) return;
    const int L = int(std::min(S1.size(), S2.size()));
    int suffixLen = 0;
    // The common suffix ends at the first mismatch or digit, counting from the right. For example,
    // A01x and A03x give the suffix x and the common prefix A0. The prefix then loses its trailing
    // digit and becomes A, leaving 01 and 03.
    for (int i = 1; i <= L; ++i) {
        const QChar c1 = S1[S1.size() - i], c2 = S2[S2.size() - i];
        if (c1 != c2 || IsDigit(c1)) {
            suffixLen = i - 1;
            break;
        }
    }
    const QString suffix = S1.right(suffixLen);
    S1.chop(suffixLen);
    S2.chop(suffixLen);
    QString prefix;
    if (S1 == S2) {
        prefix = S1;
    } else {
        for (int i = 0; i < L - suffixLen; ++i) {
            if (S1[i] != S2[i]) {
                prefix = S1.left(i);
                break;
            }
        }
    }
    int keep = int(prefix.size());
    while (keep > 0 && IsDigit(prefix[keep - 1])) --keep;
    prefix.truncate(keep);
    S1.remove(0, prefix.size());
    S2.remove(0, prefix.size());
    FFillStr = prefix;
    FFillStrB = suffix;
}

void TVkGridModel::AnalyseFillPair(const QString& First, const QString& Second)
{
    const double d1 = ParseFillDate(First);
    const double d2 = ParseFillDate(Second);
    // Both texts must be dates of the same sign; a product of 0 means at least one of them is not
    // a date.
    if (d1 * d2 > 0) {
        // The kind and the time-zone part are Second's (parsed last).
        FFillNum = d2;
        FFillDelta = (long double)d2 - d1;
        FFillStr.clear();
        return;
    }
    QString a = First, b = Second;
    SplitFillAffixes(a, b);
    long double va = 0, vb = 0;
    if (TryStrToFloat(a, va) && TryStrToFloat(b, vb)) {
        FFillStrType = 1;
        FFillNum = vb;
        // Leading zeros pad the integer digits only: a sign or a fraction
        // never ends up behind zeros.
        FFillNumLength = std::min(IntegerDigits(a), IntegerDigits(b));
        FFillDelta = vb - va;
        return;
    }
    // Any other pair is copied as Second's text.
    FFillStrType = 0;
    FFillStr = Second;
}

void TVkGridModel::PrepareFillSeries(int ACol, int ARow, int DCol, int DRow, TShiftState Shift, TGridRect BaseRange)
{
    const QString S0 = Cells(ACol, ARow);
    FFillBaseText = S0;
    const bool ctrl = Shift & ssCtrl;
    // When the cell one step inward from the edge cell lies in the base range, that pair sets the
    // step. Ctrl then turns the series into a copy of the edge text.
    if (IsInGridRect(ACol + DCol, ARow + DRow, BaseRange)) {
        AnalyseFillPair(Cells(ACol + DCol, ARow + DRow), S0);
        if (ctrl) {
            FFillStrType = 0;
            FFillStr = S0;
        }
        return;
    }
    // A single cell is paired with itself, which gives a step of 0.
    AnalyseFillPair(S0, S0);
    if (FFillStrType > 0) {
        // Counts by one outward: +1 when the inward offset is negative (filling down or right), -1
        // otherwise. A bare number or date counts only with Ctrl; a number with text around it
        // counts unless Ctrl is held.
        FFillDelta = DCol + DRow < 0 ? 1 : -1;
        const bool affix = !(FFillStr + FFillStrB).isEmpty();
        if (affix == ctrl) FFillDelta = 0;
    }
}

QString TVkGridModel::FillSeriesValue(int N) const
{
    if (FFillStrType == 0) return FFillStr;
    // A step of 0 repeats the base text exactly as it was written.
    if (FFillDelta == 0) return FFillBaseText;
    // N counts cells from the edge, so N = 0 gives the edge value itself.
    const long double V = FFillNum + (long double)N * FFillDelta;
    if (FFillStrType == 1) {
        QString T = FloatToStr(V);
        const int signLen = T.startsWith('-') ? 1 : 0;
        const int digits = IntegerDigits(T);
        // Zeros go after a sign: with width 2, -5 becomes -05.
        if (digits < FFillNumLength) T.insert(signLen, QString(FFillNumLength - digits, QChar('0')));
        return FFillStr + T + FFillStrB;
    }
    return FormatSerial(V, FFillStrType) + FFillStrB;
}

void TVkGridModel::FillAuto(TShiftState Shift, TGridRect BaseRange, TGridRect Range)
{
    TGridUpdateLock lock(*this);
    // Only the first direction in which Range extends past BaseRange is filled. Each column or row
    // is prepared separately from its own edge cells.
    if (Range.Bottom > BaseRange.Bottom) {
        for (int c = BaseRange.Left; c <= BaseRange.Right; ++c) {
            PrepareFillSeries(c, BaseRange.Bottom, 0, -1, Shift, BaseRange);
            for (int r = BaseRange.Bottom + 1; r <= Range.Bottom; ++r) SetCells(c, r, FillSeriesValue(r - BaseRange.Bottom));
        }
    } else if (Range.Top < BaseRange.Top) {
        for (int c = BaseRange.Left; c <= BaseRange.Right; ++c) {
            PrepareFillSeries(c, BaseRange.Top, 0, 1, Shift, BaseRange);
            for (int r = BaseRange.Top - 1; r >= Range.Top; --r) SetCells(c, r, FillSeriesValue(BaseRange.Top - r));
        }
    } else if (Range.Right > BaseRange.Right) {
        for (int r = BaseRange.Top; r <= BaseRange.Bottom; ++r) {
            PrepareFillSeries(BaseRange.Right, r, -1, 0, Shift, BaseRange);
            for (int c = BaseRange.Right + 1; c <= Range.Right; ++c) SetCells(c, r, FillSeriesValue(c - BaseRange.Right));
        }
    } else if (Range.Left < BaseRange.Left) {
        for (int r = BaseRange.Top; r <= BaseRange.Bottom; ++r) {
            PrepareFillSeries(BaseRange.Left, r, 1, 0, Shift, BaseRange);
            for (int c = BaseRange.Left - 1; c >= Range.Left; --c) SetCells(c, r, FillSeriesValue(BaseRange.Left - c));
        }
    }
}

void TVkGridModel::FillHint(TShiftState Shift, TGridRect BaseRange, TGridRect Range, int ACol, int ARow,
                            QString& AHint)
{
    // Equal left and right edges mean a vertical drag. The hint is the value the series would give
    // the cell under the pointer.
    if (Range.Left == BaseRange.Left && Range.Right == BaseRange.Right) {
        if (ARow >= BaseRange.Bottom) {
            PrepareFillSeries(ACol, BaseRange.Bottom, 0, -1, Shift, BaseRange);
            AHint = FillSeriesValue(ARow - BaseRange.Bottom);
        } else if (ARow <= BaseRange.Top) {
            PrepareFillSeries(ACol, BaseRange.Top, 0, 1, Shift, BaseRange);
            AHint = FillSeriesValue(BaseRange.Top - ARow);
        }
    } else {
        if (ACol >= BaseRange.Right) {
            PrepareFillSeries(BaseRange.Right, ARow, -1, 0, Shift, BaseRange);
            AHint = FillSeriesValue(ACol - BaseRange.Right);
        } else if (ACol <= BaseRange.Left) {
            PrepareFillSeries(BaseRange.Left, ARow, 1, 0, Shift, BaseRange);
            AHint = FillSeriesValue(BaseRange.Left - ACol);
        }
    }
}

// Every cell below the top row of Rect gets that column's top text.
void TVkGridModel::FillDown(TGridRect Rect)
{
    TGridUpdateLock lock(*this);
    for (int c = Rect.Left; c <= Rect.Right; ++c) {
        const QString top = Cells(c, Rect.Top);
        for (int r = Rect.Top + 1; r <= Rect.Bottom; ++r) SetCells(c, r, top);
    }
}
