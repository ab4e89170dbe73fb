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
    void JvxSliderThumbSizeChanged();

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
    QPointer<QFrame> FPanelDetail;
    QPointer<QPlainTextEdit> FMemoDetail;
    quint64 FDetailGeneration = 0;

    void fillLabels(TTagList* model);
    void buildDetailPanel();
    void placeDetail();
    bool detailEvent(QObject* watched, QEvent* e);
};

// Builds the panels of a window and binds their commands (a theme of the window).
void BindPanelsTheme(TFormMain& form);

// A thumbnail of the strip: `picture` fitted into an s x s white square, centred.
class QImage;
QImage ThumbnailImage(const QImage& picture, int s);
