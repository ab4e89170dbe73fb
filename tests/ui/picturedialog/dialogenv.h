#pragma once
// The main window over copies of fixture files, with its picture dialog, and
// a way to act on the dialog while the command that showed it waits for it.
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "ui/files/filebrowser.h"
#include "ui/picturedialog/modpicturedlg.h"
#include "ui/picturedialog/previewpanel.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sys/stat.h>

struct DialogEnv {
    FormMainEnv env;
    TFormMain* form = nullptr;
    TTagTable* table = nullptr;
    TArtworkPanel* panel = nullptr;
    TModPictureDlg* dialog = nullptr;
    QTemporaryDir dir;
    QList<TTreeNode*> nodes;

    explicit DialogEnv(const QByteArray* ini = nullptr) : env(ini)
    {
        form = &env.Create();
        form->resize(1100, 720);
        QApplication::processEvents();
        table = TTagTable::Of(*form);
        panel = TArtworkPanel::Of(*form);
        dialog = TModPictureDlg::Of(*form);
    }
    TTreeNode* Open(const char* fixture, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::copy(FixturePath(fixture), path);
        ::chmod(QFile::encodeName(path).constData(), 0644);
        TFolderTree& tree = FileBrowserOf(*form)->Tree();
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), dir.path());
        TTreeNode* node = tree.InsertFileNode(folder, name, std::make_unique<TTagList>(path, false, 0, 0), false);
        nodes << node;
        return node;
    }
    static bool WaitUntil(const std::function<bool()>& done, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    void Show() { table->ShowFileList(nodes, false, true); }
    void Current(int row)
    {
        table->Grid().SetRow(row);
        if (table->RowClicked) table->RowClicked();
        WaitUntil([this] { return !panel->Loading(); });
    }
    bool Idle() const { return !dialog->Encoding(); }
    bool WaitIdle() { return WaitUntil([this] { return Idle(); }); }

    // Runs `command` (which shows the dialog modally) and, once the dialog
    // shows, `act` on it; `act` closes the dialog. False when it never showed.
    bool WithDialog(const std::function<void()>& command, const std::function<void()>& act)
    {
        return WhenShown(dialog, command, [&] {
            // Keys go to the active window (shortcuts included).
            dialog->activateWindow();
            // Best effort: the act runs whether or not the dialog became active.
            (void)QTest::qWaitForWindowActive(dialog);
            act();
            // A test that failed before closing must not leave the command waiting.
            if (dialog->isVisible()) dialog->reject();
        });
    }
    // Shows the dialog on `source` through the artwork panel's hook.
    TPictureDialogResult Execute(const QImage& source, const std::function<void()>& act)
    {
        TPictureDialogResult result;
        TPictureDialogRequest request;
        request.Source = source;
        request.PictureType = 3;
        request.Caption = QStringLiteral("埋め込み画像設定ダイアログ - test");
        WithDialog([&] { result = panel->PictureDialog(request); }, act);
        return result;
    }
};

// Moves the mouse over `w` to `p` with `buttons` held.
inline void MouseMove(QWidget* w, QPoint p, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A picture of `size` in `border` colour with a rectangle of `content` colour.
inline QImage BorderedPicture(QSize size, QRect content, QColor border = Qt::white, QColor inside = QColor(40, 30, 90))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(border);
    QPainter(&image).fillRect(content, inside);
    return image;
}
