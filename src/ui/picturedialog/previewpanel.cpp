/*
 * Paints the picture dialog's preview and hands its mouse, leave and resize events to the dialog
 * through callbacks that may be left empty. Each setter stores its value and schedules a repaint.
 * The frame skips the repaint when it is unchanged, which saves repaints during drags that do not
 * move it.
 */
#include "ui/picturedialog/previewpanel.h"

#include <QMouseEvent>
#include <QPainter>

TPreviewPanel::TPreviewPanel(QWidget* parent) : QWidget(parent)
{
    // Tracking reports moves with no button held, which the dialog needs to change the cursor over
    // the frame's edges.
    setMouseTracking(true);
    // The opaque attribute holds because paintEvent fills the whole rectangle before drawing
    // anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewPanel::SetPicture(const QImage& picture)
{
    FPicture = picture;
    update();
}

void TPreviewPanel::SetPreviewBounds(const QRect& bounds)
{
    FBounds = bounds;
    update();
}

void TPreviewPanel::SetFrame(const TTrimRect& frame)
{
    if (frame == FFrame) return;
    FFrame = frame;
    update();
}

void TPreviewPanel::SetFrameVisible(bool visible)
{
    FFrameVisible = visible;
    update();
}

void TPreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Shadow));
    p.fillRect(rect(), QBrush(pal.color(QPalette::Mid), Qt::DiagCrossPattern));
    if (!FPicture.isNull() && FBounds.isValid()) {
        // Reduced to the bounds keeping its proportions, never enlarged.
        QSize shown = FPicture.size();
        // For example, an 800x600 picture in 400x400 bounds is shown at 400x300, while a 200x100
        // picture stays 200x100.
        if (shown.width() > FBounds.width() || shown.height() > FBounds.height())
            shown.scale(FBounds.size(), Qt::KeepAspectRatio);
        // expandedTo keeps the target at least 1x1 when scaling rounds a very thin picture's side
        // down to zero.
        const QRect target(FBounds.topLeft(), shown.expandedTo(QSize(1, 1)));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, FPicture);
    }
    if (FFrameVisible && FFrame.Width() > 0 && FFrame.Height() > 0) {
        // A dashed frame in two colours stays visible on any picture.
        const QRect r(FFrame.Left, FFrame.Top, FFrame.Width() - 1, FFrame.Height() - 1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
        p.drawRect(r);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(r);
    }
}

void TPreviewPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (MouseMoved) MouseMoved(e->buttons(), e->position().toPoint());
}

void TPreviewPanel::mousePressEvent(QMouseEvent* e)
{
    if (MousePressed) MousePressed(e->button(), e->position().toPoint());
}

void TPreviewPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (MouseReleased) MouseReleased(e->button(), e->position().toPoint());
}

void TPreviewPanel::leaveEvent(QEvent*)
{
    if (MouseLeft) MouseLeft();
}

void TPreviewPanel::resizeEvent(QResizeEvent*)
{
    if (Resized) Resized();
}
