#pragma once
// Tooltips that show a text from a cell, a tag or a file exactly as it is:
// never read as markup, its line breaks and runs of blanks kept, each line
// whole up to the width of the screen.
#include <QString>

class QFont;
class QPoint;
class QWidget;

// The rich text that shows `text` so: the lines broken at words only where
// they are wider than `maxWidth` pixels in `font`.
QString TextToolTipMarkup(const QString& text, const QFont& font, int maxWidth);
// Shows `text` so as the tooltip of `widget` at `globalPos`, at most as wide
// as the screen there.
void ShowTextToolTip(const QPoint& globalPos, const QString& text, QWidget* widget);
