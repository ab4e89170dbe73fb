/*
 * Compares dotted version texts field by field: both are split on dots, the reference is padded
 * with "0" fields, and the first pair of fields whose values differ decides.
 */
#include "common/versioncompare.h"
#include "common/programinfo.h"
#include "platform/strutils.h"

#include <QStringList>
#include <limits>

namespace {

// A field's value: optional leading blanks, optional sign, decimal digits and
// nothing after them; anything else (hexadecimal included) or a value outside
// 32 bits is -1.
int fieldValue(const QString& field)
{
    int i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == QLatin1Char('+') || field[i] == QLatin1Char('-'))) {
        negative = field[i] == QLatin1Char('-');
        ++i;
    }
    // A field that is empty after its blanks and sign, such as the middle one of "1..2" or a lone
    // "-", is -1.
    if (i >= field.size()) return -1;
    qint64 v = 0;
    for (; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        v = v * 10 + (c.unicode() - '0');
        // The value stops at 2^31, so the qint64 cannot overflow; 2147483648 is kept only so that,
        // when negative, it becomes INT_MIN.
        if (v > qint64(std::numeric_limits<int>::max()) + 1) return -1;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return -1;
    return int(v);
}

} // namespace

bool IsNewerVersion(const QString& candidate, const QString& reference)
{
    const QString ref = reference.isEmpty() ? GetVersionInfoString(QString(), QString()) : reference;
    if (candidate.isEmpty()) return false;
    // Texts that SameText calls equal are never newer, before any field is read.
    if (SameText(candidate, ref)) return false;
    const QStringList cand = candidate.split(QLatin1Char('.'));
    QStringList refFields = ref.split(QLatin1Char('.'));
    while (refFields.size() < cand.size()) refFields.append(QStringLiteral("0"));
    // Only the candidate's fields are compared, so a longer reference's extra fields are ignored:
    // "1.2" is not newer than "1.2.5", and "1.x" against "1.0" compares -1 with 0 and is not
    // newer.
    for (int i = 0; i < cand.size(); ++i) {
        const int a = fieldValue(cand[i]);
        const int b = fieldValue(refFields[i]);
        if (a != b) return a > b;
    }
    return false;
}
