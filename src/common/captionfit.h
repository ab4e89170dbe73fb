#pragma once
// Numbered entries of recent-item menus (folder and view histories): a text
// shortened to a pixel width, with its number as the accelerator.
#include <QString>
#include <functional>

class QObject;

// Measures the width of a text in pixels (a canvas's font metrics).
using TTextWidthFunc = std::function<int(const QString&)>;

// `text` shortened until `textWidth` says it fits `maxWidth`:
//  - a path loses one trailing "/", then its leading folders one by one, each
//    step showing "..." in their place ("/a/b/c/f" -> "/.../b/c/f" ->
//    "/.../c/f" -> "/.../f" -> ".../f" -> "f"); the last name is never cut;
//  - other text loses characters at its end, with "..." after what is left.
// Ends also when nothing more can be taken away.
QString FitTextToWidth(const QString& text, int maxWidth, const TTextWidthFunc& textWidth, bool isPath);

// The entry "&<number in hex> <text shortened to maxWidth>" with "&" in the text
// doubled, so that the number's first digit is the accelerator.
QString RecentItemCaption(const QString& text, int number, int maxWidth, const TTextWidthFunc& textWidth,
                          bool isPath);

// Makes `target` (a QAction, as menu entries and actions are) the visible entry
// "&<number in hex> <shortened text>" with "&" in the text doubled, and its hint
// (tool tip and status tip) the full text. Measures with `canvas`, or with the
// application font when none is given. A target of any other class is left alone.
void FitCaptionToWidth(QObject* target, const QString& text, int number, int maxWidth,
                       const TTextWidthFunc& canvas = {}, bool isPath = false);
