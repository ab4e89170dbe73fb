#pragma once
// The picture dialog's preview area: a hatched background, the preview picture
// shown in its bounds, and the dashed trim frame over it. It only paints and
// reports the mouse; what the mouse does is the dialog's business.
#include "model/imaging/picturegeometry.h"

#include <QImage>
#include <QWidget>
#include <functional>

class TPreviewPanel : public QWidget {
public:
    explicit TPreviewPanel(QWidget* parent = nullptr);

    // The picture shown and where (ImageCompressed's picture and bounds).
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return FPicture; }
    void SetPreviewBounds(const QRect& bounds);
    const QRect& PreviewBounds() const { return FBounds; }
    TTrimRect PreviewRect() const { return TTrimRect::FromRect(FBounds); }
    // The trim frame (ShapeTrim) and whether it is shown.
    void SetFrame(const TTrimRect& frame);
    const TTrimRect& Frame() const { return FFrame; }
    void SetFrameVisible(bool visible);
    bool FrameVisible() const { return FFrameVisible; }

    std::function<void(Qt::MouseButtons buttons, const QPoint& p)> MouseMoved;
    std::function<void(Qt::MouseButton button, const QPoint& p)> MousePressed;
    std::function<void(Qt::MouseButton button, const QPoint& p)> MouseReleased;
    std::function<void()> MouseLeft;
    std::function<void()> Resized;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QImage FPicture;
    QRect FBounds;
    TTrimRect FFrame;
    bool FFrameVisible = true;
};
