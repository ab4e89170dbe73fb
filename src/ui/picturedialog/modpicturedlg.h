#pragma once
// TModPictureDlg: prepares one picture to be embedded into audio files. The
// caller gives the source picture, the caption and the picture type; the user
// chooses the target files, the type, the output format and its quality, a
// reduction in percent and a trim frame (by hand or by the automatic crop of
// the borders). The result is encoded into the dialog's temp file, which the
// caller embeds.
//
// One dialog per main window, created with it and reused: the controls keep
// their values between showings; the settings section "ModPictureDlg" is read
// when the dialog is created and written when it closes.
//
// The preview always shows the encoded bytes read back. Encoding runs off the
// window's thread (TEncodeRunner); closing with Add or Replace waits, with the
// window responsive, for the last encoding, and a picture whose encoding
// failed cannot be added.
//
// Files: modpicturedlg.cpp (controls, settings, showing and closing),
// pictureencoding.cpp (working picture, format, encoding), picturetrim.cpp
// (trim frame and automatic crop), picturedialogcommands.cpp (clipboard keys,
// context menu, drops, help, the replace test).
#include "model/imaging/autocrop.h"
#include "model/imaging/pictureencoder.h"
#include "ui/pictures/artworkpanel.h"

#include <QDialog>
#include <QImage>

class QAction;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QStatusBar;
class TEncodeRunner;
class TFormMain;
class TPreviewPanel;
struct TEncodeOutcome;

class TModPictureDlg : public QDialog {
public:
    explicit TModPictureDlg(TFormMain& form);
    ~TModPictureDlg() override;

    // The dialog of a window (null before BindPictureDialogTheme).
    static TModPictureDlg* Of(const TFormMain& form);

    // The caller's side: shows the dialog modally with the request's picture
    // and returns the user's choice. When the dialog is already showing (a
    // paste or open from inside it), it is refreshed with the new picture and
    // the result is a cancel.
    TPictureDialogResult Execute(const TPictureDialogRequest& request);

    // ---- controls ---------------------------------------------------------------------
    QButtonGroup* RadioGroupMIME = nullptr;      // 0 "png", 1 "jpg"
    QButtonGroup* RadioGroupTarget = nullptr;    // 0 current, 1 album, 2 selected
    QGroupBox* JvGroupBoxTrim = nullptr;
    QSlider* JvxSliderCropC = nullptr;
    QSlider* JvxSliderCropR = nullptr;
    QPushButton* ButtonAutoTrim = nullptr;
    QPushButton* ButtonNoTrim = nullptr;
    QLabel* LabelSize = nullptr;
    QDoubleSpinBox* JvSpinEditResize = nullptr;
    TPreviewPanel* JvPanelBack = nullptr;
    QWidget* Panel2 = nullptr;                   // bottom panel
    QWidget* Panel3 = nullptr;                   // right side panel
    QSlider* JvxSlider1 = nullptr;               // "圧縮"
    QComboBox* ComboBoxPictureType = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QPushButton* JvFooterBtnHelp = nullptr;
    QPushButton* JvFooterBtnAdd = nullptr;
    QPushButton* JvFooterBtnReplace = nullptr;
    QPushButton* JvFooterBtnCancel = nullptr;
    QMenu* JvPopupMenu1 = nullptr;
    QAction* ActionCopyPic = nullptr;
    QAction* ActionPastePic = nullptr;
    QAction* ActionTrimLeft = nullptr;
    QAction* ActionTrimRight = nullptr;
    QAction* ActionTrimUp = nullptr;
    QAction* ActionTrimDown = nullptr;
    QAction* ActionAutoCrop = nullptr;

    // ---- state ----------------------------------------------------------------------------
    QImage ImageSrc;            // the source picture as the caller gave it
    QImage WorkBitmap;          // the source reduced by the resize percentage; never trimmed
    double PreviewScale = 1.0;  // picture pixels per preview pixel
    QString TempPictureFile;    // the encoded result (".jpg" or ".png")
    int HoverEdges = 0;         // the last edges found under the mouse

    // True when the temp file holds the newest encoding (false after a failed one).
    bool EncodedValid() const { return FEncodedValid; }
    // True while an encoding runs or waits.
    bool Encoding() const;

    // ---- handlers ------------------------------------------------------------------------
    void FormShow();
    void FormResize();
    void JvSpinEditResizeChange();
    void RadioGroupMIMEClick(bool bySender);
    void JvxSlider1Change();
    void UpdateCompressedPreview(const QImage& bitmap, bool withSource);
    void ActionAutoCropExecute();
    void JvPanelBackMouseMove(Qt::MouseButtons buttons, const QPoint& p);
    void JvPanelBackMouseDown(const QPoint& p);
    void JvPanelBackMouseUp(const QPoint& p);
    void ShapeBackMouseLeave();
    void ActionTrimLeftRightExecute(int tag);
    void ActionTrimUpDownExecute(int tag);
    void PreviewTrim(bool down);
    // Cuts the working picture to the frame and encodes the cut; false when
    // the frame is untouched (nothing to cut).
    bool ApplyManualTrim();
    void ActionCopyPicExecute();
    void ActionPastePicExecute();
    void JvPopupMenu1Popup();
    // Every close: 1 add, 6 replace, anything else cancel.
    void done(int result) override;
    // F1 and the help button: the dialog's help page.
    void FormHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TFormMain& FForm;
    TEncodeRunner* FEncoder = nullptr;
    bool FEncodedValid = false;
    int FCloseResult = 0;        // Add or Replace waiting for the last encoding
    int FGrabbedEdges = 0;       // the edges a drag moves
    bool FPressPreview = false;  // the trimmed result is shown in the frame's place
    QRect FSavedBounds;          // the preview's bounds during the press preview
    bool FReplaceAllowed = false;
    int FRequestType = 3;        // the type of the picture the dialog was shown for
    bool FTypePicked = false;    // the user chose an item of ComboBoxPictureType
    quint64 FReplaceTest = 0;

    void buildControls();
    QWidget* buildSidePanel();
    QWidget* buildBottomPanel();
    void buildActions();
    void readSettings();
    void writeSettings();
    int designed(int pixels) const;
    TEncodeSettings encodeSettings() const;
    void encodeFinished(const TEncodeOutcome& outcome);
    void updateFooter();
    void startReplaceTest();
    void setFrame(const TTrimRect& frame);
    void dragStep(const QPoint& p);
    void setPictureFromDrop(const QImage& image);
    void fetchDroppedLink(const QString& link, const QImage& standIn);
};

// Creates the picture dialog of a window and hands it to the artwork panel's
// commands (BindThemes, after the pictures theme).
void BindPictureDialogTheme(TFormMain& form);
