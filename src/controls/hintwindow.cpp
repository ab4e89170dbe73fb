/*
 * Sets up and drives the shared hint label. The constructor makes it a frameless tool-tip window
 * that shows without activation and uses the palette's tool-tip colours. CalcHintRect measures
 * wrapped text, ActivateHint places and shows it in screen coordinates, and ReleaseHandle hides it
 * again.
 */
#include "controls/hintwindow.h"

#include <QFontMetrics>
#include <QPalette>

THintWindow::THintWindow()
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // Texts come from cells and tags: never let them be read as markup.
    setTextFormat(Qt::PlainText);
    // Without this attribute, showing the hint could take activation away from the window the user
    // is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setMargin(2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
}

QRect THintWindow::CalcHintRect(int maxWidth, const QString& text) const
{
    // The very tall rectangle makes maxWidth the only real bound, so the text wraps at word breaks
    // and grows downward.
    const QRect r = QFontMetrics(font()).boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap, text);
    // With margin 2 and a box frame one pixel wide, pad is 2 * (2 + 1) + 4 = 10 pixels added to
    // each side of the size.
    const int pad = 2 * (margin() + frameWidth()) + 4;
    return QRect(0, 0, r.width() + pad, r.height() + pad);
}

void THintWindow::ActivateHint(const QRect& rect, const QString& text)
{
    setText(text);
    setGeometry(rect);
    show();
    raise();
}

void THintWindow::ReleaseHandle()
{
    hide();
}

THintWindow& FillHintWindow()
{
    // Created on the first call and never deleted, so the same parentless window serves every
    // later call for the rest of the program.
    static THintWindow* window = new THintWindow;
    return *window;
}
