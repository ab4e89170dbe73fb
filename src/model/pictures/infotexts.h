#pragma once
// Texts of the file-information panel, the details panel and the status bar:
// counts with a unit, play times, byte sizes, a path shortened to a width, and
// the totals of a range of rows. They follow the user's locale (QLocale()).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// "" for 0 or less, "1 day", "2 days", "1,234 files".
QString FormatCount(qint64 count, const QString& unit);
// A play time given in days: "00:00", "59:59", "1:00:00", "1 day+2:03:04", "10 days".
QString FormatDuration(double days);
// "0B", "1023B", "1KB", "1.5KB", "3.297MB", ...: four significant digits.
QString FormatSize(double bytes);
// An integer with the locale's thousands separators ("12,345,678").
QString FormatGrouped(qint64 value);

// A path shortened to fit `limit` as measured by `width`: leading folders give
// way to ".../" one at a time, then the folders, then only the name is left
// (used even when it does not fit).
QString ShortenPath(const QString& path, int limit, const std::function<int(const QString&)>& width);

// One row of a selected range: a row without a file counts only in Count.
struct TTotalsRow {
    bool HasFile = false;
    quint64 Bytes = 0;
    qint64 Seconds = 0;
};
// The lines of the details panel for several rows: "[Total]", "Count=",
// "Time=", "Size=", "Size(bytes)=".
QStringList TotalsLines(const QList<TTotalsRow>& rows);
