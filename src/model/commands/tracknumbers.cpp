#include "model/commands/tracknumbers.h"

#include "common/numbertexts.h"
#include "model/table/sortkeys.h"

QString FirstTrackText(const QString& cellText, bool autoDigits, bool withTotal)
{
    // Track numbers start at 1: a first cell without a number must not number
    // the album from 0 ("00, 01, ...").
    const int n = qMax(1, StrToIntBeforeSlash(cellText, 0));
    QString text = autoDigits ? QString::number(n) : PadNumber(n, 2, QChar('0'));
    if (withTotal) text += QStringLiteral("/x");
    return text;
}
