#include "controls/texttooltip.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

namespace {

// The pieces of one line no wider than `maxWidth`, broken at words (anywhere
// in a word wider than that).
QStringList breakLine(const QString& line, const QFont& font, int maxWidth)
{
    if (QFontMetrics(font).horizontalAdvance(line) <= maxWidth) return {line};
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(maxWidth);
        pieces << line.mid(l.textStart(), l.textLength());
    }
    layout.endLayout();
    return pieces;
}

} // namespace

QString TextToolTipMarkup(const QString& text, const QFont& font, int maxWidth)
{
    // A tooltip in rich text wraps its lines into a column of the tooltip's
    // own choosing, far narrower than the screen; lines that are already
    // broken and marked as preformatted are shown as they are.
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        for (const QString& piece : breakLine(line, font, maxWidth)) lines << piece.toHtmlEscaped();
    }
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

void ShowTextToolTip(const QPoint& globalPos, const QString& text, QWidget* widget)
{
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen && widget) screen = widget->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The tooltip's frame and margins take a little of the screen's width.
    const int maxWidth = screen ? std::max(100, screen->availableGeometry().width() - 32) : 800;
    QToolTip::showText(globalPos, TextToolTipMarkup(text, QToolTip::font(), maxWidth), widget);
}
