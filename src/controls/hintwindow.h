#pragma once
// A small hint window: a frameless label on top of every window that never
// takes the focus. The grids share one for their fill preview.
#include <QLabel>

class THintWindow : public QLabel {
public:
    THintWindow();
    // The size the text needs, at most `maxWidth` wide, at (0, 0).
    QRect CalcHintRect(int maxWidth, const QString& text) const;
    // Shows `text` (as plain text) in `rect` (screen coordinates).
    void ActivateHint(const QRect& rect, const QString& text);
    // Hides the window.
    void ReleaseHandle();
};

// The one hint window of all grids for the fill preview (created on first use).
THintWindow& FillHintWindow();
