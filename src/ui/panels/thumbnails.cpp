// The thumbnail strip: every picture of the current file as a square
// thumbnail of the slider's size with a three-line caption.
#include "model/pictures.h"
#include "ui/main/formmain.h"
#include "ui/panels/infopanel.h"
#include "ui/pictures/artworkpanel.h"

#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QSlider>

namespace {
// One thumbnail: the picture scaled to fit an s x s square (small pictures
// enlarged), centred on white. A picture that did not decode stays white.
QImage thumbnailOf(const QImage& picture, int s)
{
    QImage square(s, s, QImage::Format_ARGB32);
    square.fill(Qt::white);
    const int w0 = picture.width(), h0 = picture.height();
    if (w0 <= 0 || h0 <= 0) return square;
    const double scale = std::min(double(s) / w0, double(s) / h0);
    const int w = int(scale * w0 + 0.5), h = int(scale * h0 + 0.5);
    QPainter p(&square);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect((s - w) / 2, (s - h) / 2, w, h), picture);
    return square;
}
} // namespace

QImage ThumbnailImage(const QImage& picture, int s) { return thumbnailOf(picture, s); }

void TInfoPanel::JvxSliderThumbSizeChanged()
{
    QListWidget* list = FForm.Panes.ListViewThumbnail;
    if (!list || FStripWidth == 0) return;
    const TArtworkPanel* artwork = TArtworkPanel::Of(FForm);
    const int s = FForm.Panes.JvxSliderThumbSize->value();
    list->clear();
    list->setIconSize(QSize(s, s));
    const QFontMetrics fm = list->fontMetrics();
    if (!artwork) return;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // Each item is s + 20 pixels wide, or as wide as its longest caption line
    // where that is more: small thumbnails would cut their captions.
    int width = s + 20;
    for (const TPictureListItem& item : artwork->PictureList) {
        const QString caption = item.MimeText + QStringLiteral(",\n") + locale.toString(item.ByteSize) +
                                QStringLiteral("bytes,\n") + QString::number(item.Picture.width()) +
                                QLatin1Char('x') + QString::number(item.Picture.height());
        for (const QString& line : caption.split(QLatin1Char('\n')))
            width = std::max(width, fm.horizontalAdvance(line) + 12);
        auto* entry = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnailOf(item.Picture, s))), caption, list);
        entry->setFlags(Qt::ItemIsEnabled);
        entry->setTextAlignment(Qt::AlignHCenter);
    }
    list->setGridSize(QSize(width, s + 3 * fm.height() + 10));
}
