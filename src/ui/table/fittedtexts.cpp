#include "ui/table/fittedtexts.h"

#include "model/table/displaytext.h"

#include <QFontMetrics>

void TFittedTexts::usePainter(const QPainter& painter)
{
    const QFont& font = painter.font();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    // A paint passes copies of one font: the comparison of their properties
    // is left for a font that is not one, which is then kept as the copy the
    // rest of the paint's cells are checked against.
    if (FHaveFont && direction == FDirection && font.isCopyOf(FFont)) return;
    if (!FHaveFont || direction != FDirection || font != FFont) FTexts.clear();
    FFont = font;
    FDirection = direction;
    FHaveFont = true;
}

TFittedText& TFittedTexts::Fit(const QPainter& painter, const QString& text, int width, bool path)
{
    usePainter(painter);
    TKey key{text, width, path};
    if (const auto it = FTexts.find(key); it != FTexts.end()) return *it;
    if (FTexts.size() >= kMostTexts) FTexts.clear();
    const QFontMetrics fm(FFont);
    TFittedText fitted;
    if (path) {
        fitted.Shown = ElidePath(text, width, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    } else if (qsizetype(width) <= text.size() * qsizetype(fm.maxWidth())) {
        fitted.Shown = fm.elidedText(text, Qt::ElideRight, width);
    } else {
        fitted.Shown = text;   // surely fits, as most texts do: not measured
    }
    fitted.Laid = LayOutLine(fitted.Shown, FFont, FDirection);
    return *FTexts.insert(std::move(key), std::move(fitted));
}

int TFittedTexts::WidthOf(TFittedText& fitted) const
{
    if (fitted.Width < 0) fitted.Width = QFontMetrics(FFont).horizontalAdvance(fitted.Shown);
    return fitted.Width;
}
