#pragma once
// Conversions between a file's times and the time-stamp texts of the tag model.
#include <QString>

// "yyyy/mm/dd hh:nn:ss" in local standard time.
QString FormatFileTime(qint64 utcMSecs);
// Reads such a text (other separators, "T", missing seconds or time accepted).
bool ParseFileTime(const QString& text, qint64& utcMSecs);
// Modification and creation time (the status-change time where the file system
// keeps no creation time), in milliseconds since 1970 UTC.
bool ReadFileTimes(const QString& path, qint64& mtimeMSecs, qint64& birthMSecs);
bool SetFileModificationTime(const QString& path, qint64 utcMSecs);
