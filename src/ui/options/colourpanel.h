#pragma once
// A colour option shown as a panel: its background colour, or the colour of
// its caption's text, is the setting. A click on the panel asks for a colour
// as its buttons do.
#include "platform/graphics.h"

#include <QFrame>

class QLabel;

class TColourPanel : public QFrame {
    Q_OBJECT
public:
    explicit TColourPanel(const QString& caption, QWidget* parent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor color);
    QString Caption() const;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QLabel* FLabel;
    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;
    void applyColours();
};

// Lightness of a colour on the 0 to 240 scale of the HLS model:
// ((largest + smallest of red, green, blue) * 240 + 255) / 510, truncated.
int ColorLuminance(TColor color);
int ColorLuminance(const QColor& color);
// White text on a dark colour (luminance below 120), black otherwise.
TColor ReadableTextColor(TColor background);
// The text colour `text` on `background`, or black where both are light: the
// light text of a dark desktop on a light colour of the options.
QColor ReadableOn(const QColor& background, const QColor& text);
