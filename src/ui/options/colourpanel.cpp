/*
 * Shows a colour setting as a framed panel with a centred caption, painting the background from
 * FColor and the caption from FFontColor through the palette. The luminance helpers judge caption
 * contrast on the HLS lightness scale. Clicked is emitted on a left-button release inside the
 * panel.
 */
#include "ui/options/colourpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

TColourPanel::TColourPanel(const QString& caption, QWidget* parent) : QFrame(parent), FLabel(new QLabel(caption, this))
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    const int em = fontMetrics().height();
    layout->setContentsMargins(em / 2, em / 4, em / 2, em / 4);
    FLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(FLabel);
    setMinimumHeight(em * 2);
    applyColours();
}

QString TColourPanel::Caption() const { return FLabel->text(); }

void TColourPanel::SetColor(TColor color)
{
    FColor = color;
    applyColours();
}

void TColourPanel::SetFontColor(TColor color)
{
    FFontColor = color;
    applyColours();
}

void TColourPanel::applyColours()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(FColor));
    // A caption in the system's text colour, which a dark desktop makes light,
    // is shown black on a light panel colour so that it stays readable.
    const QColor text = ColorToQColor(FFontColor);
    // Only the system text colour is adjusted; any other chosen font colour is shown as it is.
    pal.setColor(QPalette::WindowText, FFontColor == clWindowText ? ReadableOn(ColorToQColor(FColor), text) : text);
    setPalette(pal);
    // The label also gets the palette, since it draws its text from its own palette.
    FLabel->setPalette(pal);
}

void TColourPanel::mouseReleaseEvent(QMouseEvent* e)
{
    QFrame::mouseReleaseEvent(e);
    // A press on the panel followed by a release outside it emits nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Clicked();
}

int ColorLuminance(TColor color) { return ColorLuminance(ColorToQColor(color)); }

int ColorLuminance(const QColor& c)
{
    const int hi = std::max({c.red(), c.green(), c.blue()});
    const int lo = std::min({c.red(), c.green(), c.blue()});
    // Adding 255 rounds to the nearest value. Pure red (255, 0, 0) gives (255 * 240 + 255) / 510 =
    // 120, white gives 240 and black gives 0.
    return ((hi + lo) * 240 + 255) / 510;
}

TColor ReadableTextColor(TColor background) { return ColorLuminance(background) < 120 ? clWhite : clBlack; }

QColor ReadableOn(const QColor& background, const QColor& text)
{
    return ColorLuminance(text) >= 120 && ColorLuminance(background) >= 120 ? QColor(Qt::black) : text;
}
