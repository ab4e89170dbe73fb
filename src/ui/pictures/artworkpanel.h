#pragma once
// The artwork panel of the main window: the embedded pictures of the tag
// table's current file, one at a time in Image1, stepped through with
// ScrollBarPic, with the panel's picture commands (copy, paste, open, save,
// move, delete, delete all, modify) on its context menu.
//
// The panel's file is kept by its folder-tree handle, never by the address of
// its model: a closed file can neither be mistaken for a new one nor be read
// after it was freed. The pictures are read from the file on a worker (a large
// file must not stall the window); what arrives for a file that is no longer
// current is dropped.
#include "model/aheadworker.h"
#include "model/pictures.h"
#include "model/tree/treenode.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;
class TFormMain;
class TPictureWrites;
struct TPictureRead;
class TTagList;

// What the picture dialog is given and gives back (the dialog is a theme of
// its own; without it the commands that need it stay disabled).
struct TPictureDialogRequest {
    QImage Source;
    int PictureType = 3;       // the shown picture's type
    QString Caption;           // "埋め込み画像設定ダイアログ - " + the file's name (+ " ...")
    bool ReplaceAllowed = false;
};
struct TPictureDialogResult {
    int ModalResult = 2;       // 1 add, 6 replace, 2 cancel
    int TargetSet = 2;         // 0 current file, 1 album run, 2 selected files
    int PictureType = 3;
    QString Description;
    QString PreparedFile;      // the encoded picture (.jpg or .png)
};

class TArtworkPanel : public QObject {
public:
    explicit TArtworkPanel(TFormMain& form);
    static TArtworkPanel* Of(const TFormMain& form);

    // The current file's pictures, in the file's order.
    QList<TPictureListItem> PictureList;
    // The picture type of the shown picture (the dialog starts with it).
    int ShownType = 0;
    // The file whose pictures the list holds (empty handle: none).
    TNodeHandle CurrentFile() const { return FFile; }
    // True while the pictures of the current file are being read.
    bool Loading() const { return FLoading; }

    // The current row changed to the file of `node` (null: no file): a new
    // file's pictures are read anew; the same file keeps its list.
    void ShowFile(TTreeNode* node);
    // The current file again, read anew (after a change of its pictures); the
    // shown picture stays until the new list has arrived.
    void Reload();
    void UpdatePictureScrollBar(bool redisplay);
    void ScrollBarPicChange();
    int Position() const;
    // The hint of the shown picture (four lines).
    QString PictureHint(int position) const;
    // Shows the picture dialog with `source` and hands its result to the
    // change thread; false when nothing was shown or the user cancelled.
    bool ModifyEmbeddedPictures(const QImage& source);

    // The picture dialog; set by its theme.
    std::function<TPictureDialogResult(const TPictureDialogRequest&)> PictureDialog;
    // The dialog's source picture while the dialog shows (copy takes it then); else null.
    std::function<QImage()> PictureDialogSource;
    // Told whenever the list changed (the thumbnails follow it).
    std::function<void()> PicturesChanged;

    // ---- the context menu's commands ------------------------------------
    void PopupMenuPicPopup();
    void ActionPicCopyExecute(QObject* sender);
    void ActionPicPasteExecute(QObject* sender);
    void ActionPicOpenExecute(QObject* sender);
    void ActionPicSaveAsExecute(QObject* sender);
    void ActionPicDeleteExecute(QObject* sender);
    void ActionPicDeleteAllExecute(QObject* sender);
    void ActionPicModifyExecute(QObject* sender);
    void ActionPicMoveExecute(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void customEvent(QEvent* e) override;

private:
    TFormMain& FForm;
    TNodeHandle FFile;
    quint64 FGeneration = 0;
    bool FLoading = false;
    QImage FShown;
    QMenu* FMenu = nullptr;
    QPointer<QWidget> FImage, FBar, FArea;   // null once the window took them down
    TPictureWrites* FWrites = nullptr;        // the writes our commands started
    bool FShowLastWhenWritten = false;        // an added picture is shown once the file holds it
    quint64 FShowLastRead = 0;                // the read that brings it back
    // The read of the current file's pictures that waits to start, the one
    // started last, and the worker that reads them, kept for the panel's
    // life. Declared last: its thread ends before the rest of the panel goes.
    std::shared_ptr<TPictureRead> FPendingRead;
    quint64 FPendingGeneration = 0;
    bool FReadPosted = false;   // the event that starts it is on its way
    std::shared_ptr<TPictureRead> FPictureRead;
    TAheadWorker FPictureReader;

    TTagList* currentModel() const;
    TTreeNode* node(TNodeHandle h) const;
    void startRead(TTagList* model, bool keepShown = false);
    void picturesRead(quint64 generation, const QList<TPictureListItem>& list);
    // The list is changed here: a read still under way would bring back the
    // file as it was before, so its result is dropped.
    void dropPendingRead();
    void fitPicture();
    void listChanged();
    // Writes the list to the current file; false (nothing written) while it is being written.
    bool writeList();
    // Hands a change of the pictures of `targets` to the change thread (an
    // empty picture file deletes every picture), its writes followed.
    void startChange(const QList<TNodeHandle>& targets, const QString& pictureFile, int pictureType,
                     const QString& description, int index);
    void bindCommands();
    QList<TTreeNode*> selectedFileNodes() const;
};

// Builds the panel of a window and binds its commands (a theme of the window).
void BindPicturesTheme(TFormMain& form);
