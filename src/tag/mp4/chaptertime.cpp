// Chapter times as the user may type them: "h:mm:ss.fff", "m:ss", "ss", with
// "_" for unknown digits, "'" and '"' for ":", and after the point either
// milliseconds (three digits) or two digits taken as frames of the video, or
// as hundredths when there is no video.
#include "platform/strutils.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

quint32 TMP4FileWriteThread::ParseChapterTime(const QString& text) const
{
    QString time = Trim(text);
    QString fraction = QStringLiteral("___");
    const qsizetype point = time.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        fraction = time.mid(point + 1, 3) + fraction;
        time = time.left(point);
    }
    time.replace(QLatin1Char('_'), QLatin1Char('0'));
    time.replace(QLatin1Char('\''), QLatin1Char(':'));
    time.replace(QLatin1Char('"'), QLatin1Char(':'));
    qint64 seconds = 0;
    for (const QString& part : time.split(QLatin1Char(':'))) seconds = seconds * 60 + StrToIntDef(part, 0);

    const bool milliseconds = fraction[2].isDigit();
    fraction.replace(QLatin1Char('_'), QLatin1Char('0'));
    qint64 ms;
    if (milliseconds) {
        ms = StrToIntDef(fraction.left(3), 0);
    } else {
        const int n = StrToIntDef(fraction.left(2), 0);
        if (TagObject->FrameRate > 0 && TagObject->FrameRate > n) ms = qint64(n * 1000.0 / TagObject->FrameRate + 0.5);
        else ms = qint64(n) * 10;
    }
    return quint32(seconds * 1000 + ms);
}
