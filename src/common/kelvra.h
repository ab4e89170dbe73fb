#pragma once
// Handing a document and a short text command to the maker's separate graph
// program Kelvra. On Windows the text reaches the program's window as a
// WM_COPYDATA message found by window class and caption; Linux has no such
// cross-process window lookup or message, so no window is ever found here:
// requests that need a window (codes 2, 3 and 5) do nothing, and the others
// start the program associated with ".kvr" with the document when allowed.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes sent for a text: its UTF-16LE characters and one null character.
QByteArray KelvraTextData(const QString& text);
// Sends `text` with `code` (see StartKelvraThread); always true.
bool KelvraSendText(const QString& documentPath, const QString& text, int code, bool ignoreForeground,
                    bool launchIfMissing, bool wait);
// Runs one request on a TKelvraThread; with `wait` returns once that request has
// ended. The thread owns a copy of `data`. Always true.
bool StartKelvraThread(const QString& documentPath, const QByteArray& data, int code, bool ignoreForeground,
                       bool launchIfMissing, bool wait);
// True while any request runs.
bool KelvraThreadBusy();
// The argument list that starts the graph program's command (placeholders
// removed) with the document.
QStringList KelvraLaunchArguments(const QString& strippedCommand, const QString& documentPath);
// Reserved entry of the graph-program interface: does nothing, gives false.
bool KelvraReserved(qint32 value, const QString& first, const QString& second);
