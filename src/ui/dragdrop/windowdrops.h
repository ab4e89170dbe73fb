#pragma once
// Drag and drop of the main window: the whole window is one drop target, and
// files are dragged out of the folder tree and the tag table.
//
// Three kinds of drop arrive here:
// - a node of the folder tree dragged onto a sibling moves in front of it;
// - a picture (a picture file, a linked picture, picture data) dropped on a row
//   of the tag table goes to that row's file through the picture commands;
//   while the drag moves over the table, the row under the pointer becomes
//   the current row;
// - files and folders from other programs are opened.
//
// A picture link is fetched on a worker with the HTTP client's limits; the
// window goes on working meanwhile, and the picture the drop carried itself
// stands in when the fetch fails.
#include "controls/gridtypes.h"
#include "model/dropdata/droppeddata.h"
#include "net/httpclient.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QMimeData;
class QWidget;
class TFormMain;

class TWindowDrops : public QObject {
public:
    explicit TWindowDrops(TFormMain& form);
    static TWindowDrops* Of(const TFormMain& form);

    // ---- drops on the window (positions in the window's coordinates) ----
    // Whether a drag entering the window may drop here; for a picture drag
    // remembers the view and unfolds the artwork panel.
    bool JvDropTarget1DragAccept(const QMimeData& data, const QPoint& pos);
    // During a picture drag the row under the pointer becomes current; off the
    // rows the view of the drag's start comes back.
    void JvDropTarget1DragOver(const QPoint& pos);
    void JvDropTarget1DragDrop(const QMimeData& data, const QPoint& pos);
    // DropDataMode for the window: picture and paths while the table's current
    // row holds a file, else paths only.
    int DropMode() const;

    // Set by the accept step of a drag from another program: it offers a
    // picture and was accepted.
    bool PictureDrag = false;
    // The table's view when a picture drag entered.
    struct TSavedDropView {
        TGridRect Selection;
        int PicturePosition = 0;
        int Row = 0;
    } SavedDropView;

    // ---- dragging files out -------------------------------------------------
    // Drags the files of these full paths out of the program from `source`
    // (the folder tree or the tag table) and returns when the drag has ended.
    void StartFileDrag(QWidget* source, const QStringList& paths);
    // Runs a drag of `data` (which it takes over) from `source`; replaceable
    // for tests, where no drag can run.
    std::function<void(QWidget* source, QMimeData* data)> RunDrag;

    // ---- limits and state ----------------------------------------------------
    TDropLimits Limits;
    THttpLimits DownloadLimits;
    // Whether a dropped picture link is being fetched.
    bool Downloading() const { return FDownloads > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TFormMain& FForm;
    bool FAccepted = false;   // the drag in progress was accepted when it entered
    QPoint FTreePress;        // where the left button went down on a tree item (none: null)
    bool FTreeArmed = false;
    QImage FPendingPicture;   // the dropped picture, handed to the picture commands a moment later
    quint64 FDropGeneration = 0;
    int FDownloads = 0;

    void takePicture(const TDroppedPicture& picture);
    void deliverPicture(quint64 generation, const QImage& image);
    bool treeDragEvent(QEvent* e);
};

// The MIME data of a drag of files out: their file URLs, which file managers,
// players and browsers take as a list of files.
QMimeData* FileDragMimeData(const QStringList& paths);

// Makes the window a drop target and binds dragging out (a theme of the window).
void BindDragDropTheme(TFormMain& form);
