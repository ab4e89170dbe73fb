/*
 * Builds display texts from numbers. It formats counts, durations and sizes, shortens paths to a
 * measured width, and sums row totals. FormatCount and FormatDuration use FormatGrouped.
 * TotalsLines feeds its summed days and bytes into FormatDuration, FormatSize and FormatGrouped.
 */
#include "model/pictures/infotexts.h"

#include <QLocale>
#include <cmath>

QString FormatGrouped(qint64 value)
{
    QLocale locale;
    // Clearing the flag forces thousands separators even when the default locale would leave them
    // out.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

QString FormatCount(qint64 count, const QString& unit)
{
    if (count <= 0) return QString();
    if (count == 1) return QStringLiteral("1 ") + unit;
    return FormatGrouped(count) + QLatin1Char(' ') + unit + QLatin1Char('s');
}

QString FormatDuration(double days)
{
    const double whole = std::trunc(days);
    // The time of day in whole seconds, as a clock shows it (no rounding up
    // into the next second).
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    // Rounding can reach 86400000 ms for a fraction just below one day; the cap keeps the text at
    // 23:59:59 instead of 24:00:00.
    const qint64 secs = std::min<qint64>(ms / 1000, 86399);
    const QString mm = QStringLiteral("%1").arg(secs / 60 % 60, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(secs % 60, 2, 10, QLatin1Char('0'));
    const QString hms = QString::number(secs / 3600) + QLatin1Char(':') + mm + QLatin1Char(':') + ss;
    const qint64 d = qint64(whole);
    if (d >= 1) {
        const QString count = FormatCount(d, QStringLiteral("day"));
        // 1 to 9 days also show the time of day, 1.5 giving "1 day+12:00:00"; from 10 days only
        // the count is shown.
        return d <= 9 ? count + QLatin1Char('+') + hms : count;
    }
    // Under an hour only minutes and seconds: 0.5/24 days is 1800 s, "30:00".
    return secs < 3600 ? mm + QLatin1Char(':') + ss : hms;
}

QString FormatSize(double bytes)
{
    static const char* const units[] = {"TB", "GB", "MB", "KB"};
    static const double scale[] = {1099511627776.0, 1073741824.0, 1048576.0, 1024.0};
    double value = bytes;
    QString unit = QStringLiteral("B");
    // Units are tried from largest to smallest and the first one reached wins: 1536 bytes gives
    // 1.5 and "KB".
    for (int i = 0; i < 4; ++i)
        if (bytes >= scale[i]) {
            value = bytes / scale[i];
            unit = QLatin1String(units[i]);
            break;
        }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Four significant digits: 3456789 bytes is 3.2966 MB, shown as "3.297MB".
    QString text = locale.toString(value, 'g', 4);
    // Scientific notation only beyond four integer digits, with an upper-case E.
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text + unit;
}

QString ShortenPath(const QString& path, int limit, const std::function<int(const QString&)>& width)
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    static const QString kCut = QStringLiteral(".../");
    // The name is never cut, so the loop also ends when only the name is left, whether or not it
    // fits.
    while (!folder.isEmpty() && width(folder + name) > limit) {
        // Tracing "/a/b/c.mp3": the folder becomes "/.../b/", then "/.../", then ".../", then
        // empty.
        if (folder == QStringLiteral("/.../")) {
            folder = kCut;
            continue;
        }
        if (folder == QStringLiteral("/")) {
            folder.clear();
            continue;
        }
        const bool lead = folder.startsWith(QLatin1Char('/'));
        QString rest = lead ? folder.mid(1) : folder;
        // Only a ".../" left by an earlier cut is dropped here: a folder whose
        // own name starts with a dot is cut as a whole like any other.
        if (rest.startsWith(kCut)) rest = rest.mid(4);
        const int next = int(rest.indexOf(QLatin1Char('/')));
        rest = next < 0 ? QString() : kCut + rest.mid(next + 1);
        folder = lead && !rest.isEmpty() ? QLatin1Char('/') + rest : rest;
    }
    return folder + name;
}

QStringList TotalsLines(const QList<TTotalsRow>& rows)
{
    double bytes = 0, days = 0;
    for (const TTotalsRow& r : rows) {
        // Rows without a file still count toward Count through rows.size().
        if (!r.HasFile) continue;
        bytes += double(r.Bytes);
        days += double(r.Seconds) / 60.0 / 60.0 / 24.0;
    }
    return {QStringLiteral("[Total]"), QStringLiteral("Count=") + QString::number(rows.size()),
            QStringLiteral("Time=") + FormatDuration(days), QStringLiteral("Size=") + FormatSize(bytes),
            QStringLiteral("Size(bytes)=") + FormatGrouped(qint64(std::llround(bytes)))};
}
