/*
 * Joins the rows of the list editors back into one tag text, one row per CR LF line, with blanks
 * trimmed at both ends of the whole text.
 */
#include "model/editing/gridvalues.h"

#include "model/framerelations.h"
#include "platform/strutils.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString TakeTrackValues(const QStringList& values, bool keepPerTrack)
{
    QStringList list;
    bool allEqual = true;
    for (const QString& v : values) {
        list << Trim(v);
        // Each trimmed value is compared with the first one, so a single differing track clears
        // allEqual.
        if (list.first() != list.last()) allEqual = false;
    }
    // The isEmpty test keeps first() off an empty list; no values give an empty join.
    if (allEqual && !keepPerTrack && !list.isEmpty()) return list.first();
    return TrimSpaces(list.join(kCrLf));
}

QString TakePairs(const QStringList& names, const QStringList& values)
{
    QStringList list;
    for (int r = 0; r < names.size(); ++r) {
        const QString name = Trim(names[r]);
        if (!name.isEmpty()) list << name + QChar('=') + Trim(values.value(r));
    }
    return TrimSpaces(list.join(kCrLf));
}
