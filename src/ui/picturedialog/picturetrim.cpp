// The picture dialog's trim frame: the automatic crop, dragging its edges,
// moving them with Ctrl and the arrow keys, the press-and-hold preview of the
// cut, and the cut itself.
#include "model/imaging/autocrop.h"
#include "model/imaging/picturegeometry.h"
#include "ui/picturedialog/modpicturedlg.h"
#include "ui/picturedialog/previewpanel.h"

#include <QLabel>
#include <QSlider>

namespace {
const QString kHintPreview = QStringLiteral("マウス押している間は編集後イメージを表示");
const QString kHintCorner = QStringLiteral("マウスドラッグでトリミング");
const QString kHintHorizontal = QStringLiteral("マウスドラッグ、Ctrl+←→キーでトリミング");
const QString kHintVertical = QStringLiteral("マウスドラッグ、Ctrl+↑↓キーでトリミング");
} // namespace

void TModPictureDlg::setFrame(const TTrimRect& frame) { JvPanelBack->SetFrame(frame); }

// The tooltips show the slider values the crop uses. The new frame is found from the shown
// picture, the preview rectangle, the current frame and PreviewScale.
void TModPictureDlg::ActionAutoCropExecute()
{
    JvxSliderCropC->setToolTip(QString::number(JvxSliderCropC->value()));
    JvxSliderCropR->setToolTip(QString::number(JvxSliderCropR->value()));
    setFrame(AutoCropFrame(JvPanelBack->Picture(), JvPanelBack->PreviewRect(), JvPanelBack->Frame(), PreviewScale,
                           {JvxSliderCropC->value(), JvxSliderCropR->value()}));
}

void TModPictureDlg::JvPanelBackMouseMove(Qt::MouseButtons buttons, const QPoint& p)
{
    // With the left button held the move is a drag of the edges grabbed on hover. Without it, the
    // hover decides which edges a later press will grab.
    if (buttons & Qt::LeftButton) {
        dragStep(p);
        return;
    }
    const int edges = HoverEdgesAt(p, JvPanelBack->Frame());
    FGrabbedEdges = edges;
    switch (edges) {
    case efRight:
    case efLeft:
        JvPanelBack->setCursor(Qt::SizeHorCursor);
        JvPanelBack->setToolTip(kHintHorizontal);
        break;
    case efBottom:
    case efTop:
        JvPanelBack->setCursor(Qt::SizeVerCursor);
        JvPanelBack->setToolTip(kHintVertical);
        break;
    case efRight | efBottom:
    case efLeft | efTop:
        JvPanelBack->setCursor(Qt::SizeFDiagCursor);
        JvPanelBack->setToolTip(kHintCorner);
        break;
    case efLeft | efBottom:
    case efRight | efTop:
        JvPanelBack->setCursor(Qt::SizeBDiagCursor);
        JvPanelBack->setToolTip(kHintCorner);
        break;
    default:
        JvPanelBack->unsetCursor();
        JvPanelBack->setToolTip(kHintPreview);
        break;
    }
    // HoverEdges keeps the last edges found even after the mouse moves inside the frame, so Ctrl
    // and the arrow keys still move that edge. Only leaving the panel clears it.
    if (edges != 0) HoverEdges = edges;
}

void TModPictureDlg::dragStep(const QPoint& p)
{
    // A press that began away from the border grabbed no edges, so dragging then moves nothing.
    if (FGrabbedEdges == 0) return;
    setFrame(DragFrame(JvPanelBack->Frame(), FGrabbedEdges, p, JvPanelBack->PreviewRect()));
    StatusPanel1->setText(FrameSizeText(JvPanelBack->Frame(), PreviewScale));
}

void TModPictureDlg::ShapeBackMouseLeave()
{
    JvPanelBack->unsetCursor();
    HoverEdges = 0;
}

void TModPictureDlg::ActionTrimLeftRightExecute(int tag)
{
    FGrabbedEdges = HoverEdges;
    // Only a single left or right edge moves by key. A corner hover such as efLeft | efTop does
    // nothing here.
    if (HoverEdges != efLeft && HoverEdges != efRight) return;
    setFrame(MoveEdgeByKey(JvPanelBack->Frame(), HoverEdges, true, tag, JvPanelBack->PreviewRect()));
    StatusPanel1->setText(FrameSizeText(JvPanelBack->Frame(), PreviewScale));
}

void TModPictureDlg::ActionTrimUpDownExecute(int tag)
{
    FGrabbedEdges = HoverEdges;
    if (HoverEdges != efTop && HoverEdges != efBottom) return;
    setFrame(MoveEdgeByKey(JvPanelBack->Frame(), HoverEdges, false, tag, JvPanelBack->PreviewRect()));
    StatusPanel1->setText(FrameSizeText(JvPanelBack->Frame(), PreviewScale));
}

void TModPictureDlg::JvPanelBackMouseDown(const QPoint&) { PreviewTrim(true); }
void TModPictureDlg::JvPanelBackMouseUp(const QPoint&) { PreviewTrim(false); }

void TModPictureDlg::PreviewTrim(bool down)
{
    if (down) {
        // A press on the frame's border starts a drag instead of the preview of the cut.
        if (FGrabbedEdges != 0) return;   // on the frame's border: a drag begins
        JvPanelBack->SetFrameVisible(false);
        // An untouched frame has nothing to cut. The frame stays hidden until release, and
        // FPressPreview stays false so release only shows it again.
        if (JvPanelBack->Frame() == JvPanelBack->PreviewRect()) return;
        FPressPreview = true;
        // The bounds are saved before ApplyManualTrim, which reads FSavedBounds once FPressPreview
        // is set. The preview then fills the frame's rectangle with the encoded cut.
        FSavedBounds = JvPanelBack->PreviewBounds();
        ApplyManualTrim();
        JvPanelBack->SetPreviewBounds(JvPanelBack->Frame().ToRect());
        return;
    }
    JvPanelBack->SetFrameVisible(true);
    if (!FPressPreview) return;
    FPressPreview = false;
    JvPanelBack->SetPreviewBounds(FSavedBounds);
    // Release restores the bounds and encodes the whole working picture again, so the held cut is
    // discarded.
    UpdateCompressedPreview(WorkBitmap, true);
}

bool TModPictureDlg::ApplyManualTrim()
{
    const TTrimRect frame = JvPanelBack->Frame();
    // During the press preview the panel's bounds already equal the frame, so the frame is
    // compared with the saved bounds instead.
    const TTrimRect preview = FPressPreview ? TTrimRect::FromRect(FSavedBounds) : JvPanelBack->PreviewRect();
    if (frame == preview || WorkBitmap.isNull()) return false;
    const TTrimCut cut = TrimCutFor(frame, preview, PreviewScale, WorkBitmap.size());
    QImage b = WorkBitmap.copy(cut.Source);
    // The source rectangle is cut from WorkBitmap at its own size. When the cut's target size
    // differs, it is scaled to that size.
    if (b.size() != cut.Size) b = b.scaled(cut.Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    UpdateCompressedPreview(b, false);
    return true;
}
