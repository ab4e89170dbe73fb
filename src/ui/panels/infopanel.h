#pragma once
// The file-information panel, the window caption and the status bar's cell
// position, kept in step with the tag table's current cell; the thumbnail
// strip of the current file's pictures; and the details panel over the table.
//
// The panel's file is kept by its folder-tree handle: a closed file is never
// compared by an address that a new model may reuse, and after it was closed
// the next refresh fills the panel again. Everything shown comes from the
// models in memory; the only file reads (pictures, details) run on workers.
#include "model/tree/treenode.h"

#include <QFrame>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

class QFrame;
class QLabel;
class QPlainTextEdit;
class TFormMain;
class TTagList;

class TInfoPanel : public QObject {
public:
    explicit TInfoPanel(TFormMain& form);
    static TInfoPanel* Of(const TFormMain& form);

    // The refresh of a click or key on the table, or of a new list of rows.
    void StrGridMP3Click();
    // The caption's path shortened to the window's width.
    QString FittedCaption(const QString& path) const;

    // ---- thumbnails --------------------------------------------------------
    // Rebuilds the strip's thumbnails at the slider's size (nothing while the
    // strip is closed).
    void JvxSliderThumbSizeChanged();
    // The current file's pictures changed: a panel showing that file opens
    // or closes its strip to match and shows them.
    void ThumbnailsFollowPictures();

    // ---- details -----------------------------------------------------------
    void ActionShowDetailExecute(QObject* sender);
    QFrame* PanelDetail() const { return FPanelDetail; }
    QPlainTextEdit* MemoDetail() const { return FMemoDetail; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TFormMain& FForm;
    TNodeHandle FShownFile;
    int FCaptionPrefixWidth = 0;
    QLabel* FLabelFileName = nullptr;
    QString FFileName;   // the name the label shows, cut with "…" to its width
    QPointer<QFrame> FPanelDetail;
    QPointer<QPlainTextEdit> FMemoDetail;
    quint64 FDetailGeneration = 0;
    TNodeHandle FDetailFile;   // the file of a one-file panel (empty: totals)
    int FStripWidth = 0;       // the thumbnail strip's width while the panel shows; 0 closed

    void fillLabels(TTagList* model);
    void showFileName();
    void buildDetailPanel();
    void placeDetail();
    // Hides the panel when the focus moved from it to another control of the window.
    void PanelDetailExit(QWidget* old, QWidget* now);
    // Opens the strip `width` wide (closes it for 0); the panel's width follows.
    void setStripWidth(int width);
    // Sizes a one-file panel for `lineCount` lines within `parent` and places it.
    void fitDetail(int lineCount, QWidget* parent);
    bool detailEvent(QObject* watched, QEvent* e);
};

// Builds the panels of a window and binds their commands (a theme of the window).
void BindPanelsTheme(TFormMain& form);

// A thumbnail of the strip: `picture` fitted into an s x s white square, centred.
class QImage;
QImage ThumbnailImage(const QImage& picture, int s);
