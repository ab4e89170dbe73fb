#pragma once
// Bringing the HTML that programs put on the clipboard into one form: UTF-8,
// markup only, lines ending in CR LF (as the Windows "HTML Format" carries it).
#include <QByteArray>

// - UTF-16 data (with a byte-order mark, or plainly UTF-16 by its zero bytes, as
//   some browsers offer it) is converted to UTF-8;
// - the Windows form's description lines ("Version:", "StartHTML:", "EndHTML:",
//   ...) are removed, keeping the bytes from StartHTML to EndHTML when those
//   offsets are sound, else everything from the first "<" behind the lines;
// - when no line ends in CR LF, every LF becomes CR LF.
QByteArray NormalizeHtmlClipboardData(const QByteArray& data);
