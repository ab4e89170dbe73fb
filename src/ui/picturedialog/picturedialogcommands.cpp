// The picture dialog's keys and menu: copy and paste of the source picture,
// the context menu, drops of pictures on the dialog, help, and the test that
// enables "置換(&R)".
#include "model/dropdata/droppeddata.h"
#include "model/pictures.h"
#include "model/taglist.h"
#include "platform/help.h"
#include "platform/thread.h"
#include "ui/dragdrop/picturedownload.h"
#include "ui/main/formmain.h"
#include "ui/picturedialog/modpicturedlg.h"
#include "ui/picturedialog/pictureclipboard.h"
#include "ui/picturedialog/previewpanel.h"
#include "ui/table/tagtable.h"
#include "controls/vkstrgrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace {

// Whether one of the files holds a picture, read off the window's thread; the
// files are named by path and kind, so no tag model is touched.
class TThreadHasPictures final : public TThread {
public:
    using TDone = std::function<void(bool)>;
    TThreadHasPictures(QList<QPair<QString, quint16>> files, TDone done)
        : TThread(true), FFiles(std::move(files)), FDone(std::move(done))
    {
        FreeOnTerminate = true;
        start(QThread::LowPriority);
    }

protected:
    void Execute() override
    {
        bool found = false;
        for (const auto& [name, kind] : FFiles) {
            if (Terminated()) return;
            TTagList reader;
            reader.FileName = name;
            reader.Kind = kind;
            QList<TPictureListItem> pictures;
            try {
                reader.GetPictures(pictures);
            } catch (...) {
                continue;   // a file that cannot be read holds nothing to replace
            }
            if (!pictures.isEmpty()) {
                found = true;
                break;
            }
        }
        const TDone done = FDone;
        Queue([done, found] { done(found); });
    }

private:
    const QList<QPair<QString, quint16>> FFiles;
    const TDone FDone;
};

} // namespace

void TModPictureDlg::buildActions()
{
    auto add = [this](const char* name, const QKeySequence& key, std::function<void()> handler) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        addAction(a);
        return a;
    };
    ActionCopyPic = add("ActionCopyPic", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { ActionCopyPicExecute(); });
    ActionPastePic = add("ActionPastePic", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { ActionPastePicExecute(); });
    ActionTrimLeft = add("ActionTrimLeft", QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { ActionTrimLeftRightExecute(-1); });
    ActionTrimRight = add("ActionTrimRight", QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { ActionTrimLeftRightExecute(1); });
    ActionTrimUp = add("ActionTrimUp", QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { ActionTrimUpDownExecute(-1); });
    ActionTrimDown = add("ActionTrimDown", QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { ActionTrimUpDownExecute(1); });
    ActionAutoCrop = add("ActionAutoCrop", QKeySequence(), [this] { ActionAutoCropExecute(); });
    add("ActionHelp", QKeySequence(Qt::Key_F1), [this] { FormHelp(); });

    JvPopupMenu1 = new QMenu(this);
    JvPopupMenu1->addAction(FForm.Action(QStringLiteral("ActionPicCopy")));
    JvPopupMenu1->addAction(FForm.Action(QStringLiteral("ActionPicPaste")));
    JvPopupMenu1->addSeparator();
    JvPopupMenu1->addAction(FForm.Action(QStringLiteral("ActionPicOpen")));
    connect(JvPanelBack, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        JvPopupMenu1Popup();
        JvPopupMenu1->popup(JvPanelBack->mapToGlobal(pos));
    });
}

void TModPictureDlg::JvPopupMenu1Popup()
{
    // The window's copy command copies this dialog's source while it shows.
    FForm.Action(QStringLiteral("ActionPicCopy"))->setEnabled(!ImageSrc.isNull());
    FForm.Action(QStringLiteral("ActionPicPaste"))->setEnabled(ClipboardHasPicture());
}

void TModPictureDlg::ActionCopyPicExecute()
{
    // What the window's copy command does while the dialog shows: the source
    // picture as the caller gave it, not the encoded or trimmed result.
    if (!ImageSrc.isNull()) QApplication::clipboard()->setImage(ImageSrc);
}

void TModPictureDlg::ActionPastePicExecute()
{
    // What the window's paste command does while the dialog shows: the
    // clipboard's picture becomes the source and the dialog is refreshed.
    if (!ClipboardHasPicture()) return;
    QImage picture;
    if (!LoadPictureFromClipboard(picture)) return;
    ImageSrc = picture;
    FormShow();
}

void TModPictureDlg::FormHelp()
{
    CloseHelpWindow();
    ShowHelpContext(1500);
}

// ---- the replace test ----------------------------------------------------------------------

void TModPictureDlg::startReplaceTest()
{
    // "置換(&R)" is enabled when a file of the selection's rows holds a
    // picture. The shown file's pictures are known; the others are read on a
    // worker, and the button follows when the answer comes.
    const quint64 generation = ++FReplaceTest;
    FReplaceAllowed = false;
    TTagTable* table = TTagTable::Of(FForm);
    TArtworkPanel* panel = TArtworkPanel::Of(FForm);
    if (!table) return;
    QList<QPair<QString, quint16>> files;
    const TGridRect sel = table->Grid().Selection();
    for (int row = sel.Top; row <= sel.Bottom; ++row) {
        TTreeNode* node = table->RowNode(row);
        TTagList* model = node ? node->Data() : nullptr;
        if (!model) continue;
        if (panel && node->Handle() == panel->CurrentFile() && !panel->Loading()) {
            if (!panel->PictureList.isEmpty()) {
                FReplaceAllowed = true;
                return;
            }
            continue;
        }
        files.append({model->FileName, model->Kind});
    }
    if (files.isEmpty()) return;
    QPointer<TModPictureDlg> self(this);
    new TThreadHasPictures(files, [self, generation](bool found) {
        if (!self || generation != self->FReplaceTest) return;
        self->FReplaceAllowed = found;
        self->updateFooter();
    });
}

// ---- drops -----------------------------------------------------------------------------------

void TModPictureDlg::dragEnterEvent(QDragEnterEvent* e)
{
    QStringList names;
    if (e->mimeData() && ReadDroppedData(*e->mimeData(), names, nullptr, DropPicture)) e->acceptProposedAction();
}

void TModPictureDlg::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }

void TModPictureDlg::dropEvent(QDropEvent* e)
{
    QStringList names;
    TDroppedPicture picture;
    if (!e->mimeData() || !ReadDroppedData(*e->mimeData(), names, &picture, DropPicture)) return;
    e->acceptProposedAction();
    if (!picture.Link.isEmpty())
        fetchDroppedLink(picture.Link, picture.Image);
    else
        setPictureFromDrop(picture.Image);
}

void TModPictureDlg::fetchDroppedLink(const QString& link, const QImage& standIn)
{
    QPointer<TModPictureDlg> self(this);
    StartPictureDownload(link, THttpLimits(), TDropLimits(), [self, standIn](const QImage& fetched) {
        if (self) self->setPictureFromDrop(fetched.isNull() ? standIn : fetched);
    });
}

void TModPictureDlg::setPictureFromDrop(const QImage& image)
{
    if (image.isNull() || !isVisible()) return;
    ImageSrc = image;
    FormShow();
}
