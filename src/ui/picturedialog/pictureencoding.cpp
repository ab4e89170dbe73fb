// The picture dialog's working picture, output format and encoding.
#include "model/imaging/pictureencoder.h"
#include "model/imaging/picturegeometry.h"
#include "ui/picturedialog/encoderunner.h"
#include "ui/picturedialog/modpicturedlg.h"
#include "ui/picturedialog/previewpanel.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>

// Rebuilds the working picture from ImageSrc each time, so repeated changes never compound. For
// example, 50 then 200 percent gives twice the source size, not the source size again. At 100
// percent WorkBitmap is the source unchanged.
void TModPictureDlg::JvSpinEditResizeChange()
{
    const double percent = JvSpinEditResize->value();
    WorkBitmap = ImageSrc;
    if (!ImageSrc.isNull() && percent != 100.0)
        WorkBitmap = ImageSrc.scaled(ResizedSize(ImageSrc.size(), percent), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    // The preview shows the working picture until its encoding is read back.
    JvPanelBack->SetPicture(WorkBitmap);
    // Refitting before encoding sets PreviewScale and resets the trim frame to the new bounds, so
    // a frame drawn on the old size is dropped.
    FormResize();
    UpdateCompressedPreview(WorkBitmap, true);
}

void TModPictureDlg::FormResize()
{
    // Also "戻す": the preview is fitted again and the frame covers it.
    const TPanelFit fit = FitPictureToPanel(WorkBitmap.size(), JvPanelBack->size(), JvPanelBack->PreviewBounds());
    PreviewScale = fit.Scale;
    // During the press-and-hold preview the bounds show the cut and are restored on release, so
    // only the frame follows the fit.
    if (!FPressPreview) JvPanelBack->SetPreviewBounds(fit.Bounds);
    setFrame(TTrimRect::FromRect(fit.Bounds));
}

void TModPictureDlg::RadioGroupMIMEClick(bool bySender)
{
    {
        // The blocker keeps the range and value changes below from firing JvxSlider1Change and
        // starting an encoding for each step. Only bySender starts one.
        const QSignalBlocker block(JvxSlider1);
        if (RadioGroupMIME->checkedId() == 0) {
            // The extension is taken as the last four characters, which both ".png" and ".jpg"
            // are, so the name swaps in place.
            TempPictureFile = TempPictureFile.left(TempPictureFile.size() - 4) + QStringLiteral(".png");
            JvxSlider1->setRange(0, 9);
            JvxSlider1->setSingleStep(1);
            JvxSlider1->setPageStep(1);
            // PNG starts at slider 0, which encodeSettings turns into level 9.
            JvxSlider1->setValue(0);
        } else {
            TempPictureFile = TempPictureFile.left(TempPictureFile.size() - 4) + QStringLiteral(".jpg");
            JvxSlider1->setRange(1, 100);
            JvxSlider1->setSingleStep(5);
            JvxSlider1->setPageStep(5);
            // JPEG starts at the middle of 1..100, which is (1 + 100) / 2 = 50.
            JvxSlider1->setValue((JvxSlider1->minimum() + JvxSlider1->maximum()) / 2);
        }
    }
    if (bySender) UpdateCompressedPreview(WorkBitmap, true);
}

void TModPictureDlg::JvxSlider1Change() { UpdateCompressedPreview(WorkBitmap, false); }

TEncodeSettings TModPictureDlg::encodeSettings() const
{
    TEncodeSettings settings;
    if (RadioGroupMIME->checkedId() == 0) {
        settings.Format = TPictureFormat::Png;
        // The slider is reversed into the zlib level: slider 0 gives level 9, and slider 9 gives
        // level 0.
        settings.PngLevel = JvxSlider1->maximum() - JvxSlider1->value();
    } else {
        settings.Format = TPictureFormat::Jpeg;
        settings.Quality = JvxSlider1->value();
    }
    return settings;
}

void TModPictureDlg::UpdateCompressedPreview(const QImage& bitmap, bool withSource)
{
    // At 100 percent the source itself is encoded; it holds the same pixels
    // as the working picture.
    const QImage& image = withSource && JvSpinEditResize->value() == 100.0 && !ImageSrc.isNull() ? ImageSrc : bitmap;
    if (image.isNull() || TempPictureFile.isEmpty()) {
        // With nothing to encode, the temp file no longer matches the controls. It is marked
        // invalid so the footer can refuse Add and Replace.
        FEncodedValid = false;
        updateFooter();
        return;
    }
    // A picture of another size is shown at once; the encoding replaces it when read back.
    if (JvPanelBack->Picture().size() != image.size()) JvPanelBack->SetPicture(image);
    // Submit only queues the work. The result arrives in encodeFinished, and only the newest
    // submission is acted on.
    FEncoder->Submit({image, encodeSettings(), TempPictureFile});
}

void TModPictureDlg::encodeFinished(const TEncodeOutcome& outcome)
{
    // Outcomes of superseded submissions are dropped whole: they change neither the label, the
    // preview nor a pending close.
    if (outcome.Id != FEncoder->LatestId()) return;   // a newer encoding follows
    FEncodedValid = outcome.Ok && !outcome.Picture.isNull();
    if (FEncodedValid) {
        LabelSize->setText(EncodedSizeText(outcome.Size));
        QPalette pal = LabelSize->palette();
        switch (EncodedSizeLevel(outcome.Size)) {
        case TSizeLevel::TooLarge: pal.setColor(QPalette::WindowText, Qt::red); break;
        case TSizeLevel::Large: pal.setColor(QPalette::WindowText, QColor(255, 0, 255)); break;
        case TSizeLevel::Normal: pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText)); break;
        }
        LabelSize->setPalette(pal);
        JvPanelBack->SetPicture(outcome.Picture);
        StatusPanel1->setText(PictureSizeText(outcome.Picture.size()));
    }
    // A close waiting for this encoding runs only if it succeeded and the dialog still shows.
    // Otherwise the request is cleared and the user must choose again.
    if (FCloseResult != 0) {
        const int result = FCloseResult;
        FCloseResult = 0;
        if (FEncodedValid && isVisible()) {
            QDialog::done(result);
            return;
        }
    }
    updateFooter();
}
