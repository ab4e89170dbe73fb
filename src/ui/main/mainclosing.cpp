// Closing the main window: an open edit is committed, unsaved files are
// offered for saving, the workers are stopped and awaited (the reading worker
// and a running save while the window keeps handling their calls), the
// settings are written and the tag cache is closed.
#include "common/messagedialogs.h"
#include "controls/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/tagdatabase.h"
#include "platform/thread.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/options/colourpanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTreeView>

namespace {
const QString kUnsavedPrompt = QStringLiteral("%1 が変更されています。\n保存しますか?");
const QString kClosingNotice = QStringLiteral("終了処理中...\nしばらくお待ちください");
const QColor kNoticeColor(254, 241, 253);
// The longest a running save is awaited before closing goes on.
constexpr qint64 kSaveWaitMs = 59999;

// Handles what the workers posted and asked for, then sleeps a moment.
void pumpWhileWaiting(int sleepMs)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    TThread::CheckSynchronize();
    QThread::msleep(static_cast<unsigned long>(sleepMs));
}
} // namespace

QString TFormMain::BuildModifiedFilesText(const QList<TTreeNode*>& files, int limit) const
{
    if (files.size() > limit) return QString::number(files.size()) + QStringLiteral(" 個のファイル");
    QString text;
    for (TTreeNode* node : files) {
        const QString path = Files.NodePath ? Files.NodePath(node) : QString();
        if (!path.isEmpty()) text += path + QStringLiteral("\r\n");
    }
    return text + QStringLiteral("\n以上のファイル");
}

QDialog* TFormMain::ShowInfoBox(QWidget* owner, const QString& text, const QColor& color)
{
    auto* box = new QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("ClosingBox"));
    box->setWindowTitle(windowTitle());
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::WindowText, ReadableOn(color, pal.color(QPalette::WindowText)));
    box->setPalette(pal);
    box->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(box);
    const int em = box->fontMetrics().height();
    layout->setContentsMargins(em, em, em * 2, em);
    layout->setSpacing(em);
    auto* icon = new QLabel(box);
    icon->setPixmap(box->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(em * 2, em * 2));
    auto* label = new QLabel(text, box);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    box->adjustSize();
    if (owner) {
        const QRect o = owner->frameGeometry();
        box->move(o.left() + (o.width() - box->width()) / 2, o.top() + (o.height() - box->height()) / 2);
    }
    box->show();
    box->repaint();
    return box;
}

bool TFormMain::FormCloseQuery()
{
    // A close request while closing runs (the waits handle messages) is ignored.
    if (FClosing) return false;

    // An edit being typed is committed first, so it counts as a change.
    if (Edit.CellEditor) {
        if (Hooks.CommitCellEdit) Hooks.CommitCellEdit();
        else SetFocusSafe(Panes.StrGridMP3);
    }

    if (!Files.ModifiedFiles.isEmpty()) {
        const int answer =
            MessageDlgCentered(kUnsavedPrompt.arg(BuildModifiedFilesText(Files.ModifiedFiles, 8)), mtInformation,
                               mbYesNoCancel, nullptr, 0);
        if (answer == mrYes) {
            // The save run closes the window when it leaves nothing modified.
            QAction* save = Action(QStringLiteral("ActionSave"));
            TMainActions::SetTag(save, 999);
            if (Hooks.SaveModifiedFiles) Hooks.SaveModifiedFiles();
            else Actions->Execute(QStringLiteral("ActionSave"), save);
            return false;
        }
        if (answer != mrNo) return false;
    }

    FClosing = true;
    try {
        CloseDown();
    } catch (...) {
        // A failed step leaves the window open, and a later close request runs the sequence again.
        if (ClosingBox) ClosingBox->close();
        ClosingBox = nullptr;
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        FClosing = false;
        throw;
    }
    return true;
}

void TFormMain::CloseDown()
{
    if (Workers.AutoUpdateThread) Workers.AutoUpdateThread->Terminate();
    if (Workers.ReadThread) Workers.ReadThread->Terminate();
    // Packing is left for another run: a stopped pack keeps the cache as it was.
    if (TagDatabase) TagDatabase->StopPacking();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The waits below keep handling the workers' calls; the user's input has no business there.
    setEnabled(false);
    ClosingBox = ShowInfoBox(this, kClosingNotice, kNoticeColor);

    // The reading worker hands its files over through calls on this thread;
    // they keep running while it is awaited. Its end handler clears ReadThread.
    while (Workers.ReadThread) pumpWhileWaiting(10);

    // Nothing reacts to the controls while the window is taken down.
    for (QObject* o : std::initializer_list<QObject*>{Panes.JvTreeView1, Panes.JvTreeView1->selectionModel(),
                                                      Panes.ScrollBarPic, Panes.VkTabControl1, Panes.StrGridMP3})
        if (o) o->blockSignals(true);
    Panes.VkTabControl1->OnChange = nullptr;
    Panes.VkTabControl1->OnChanging = nullptr;
    for (int i = 0; i < 3; ++i) {
        Panes.ListBoxFilter[i]->blockSignals(true);
        Panes.ComboBoxFilter[i]->blockSignals(true);
    }

    // A running save is awaited for about a minute; the window keeps handling
    // its calls and completions meanwhile, so the save can go on to its end.
    QElapsedTimer waited;
    waited.start();
    while (Workers.SaveThread && waited.elapsed() <= kSaveWaitMs) {
        Panes.ProgressBarSave->repaint();
        pumpWhileWaiting(20);
    }

    WaitForWorkers();
    WriteSettings();
    TagDatabase.reset();

    if (ClosingBox) ClosingBox->close();
    ClosingBox = nullptr;
    QApplication::restoreOverrideCursor();
}

void TFormMain::WaitForWorkers()
{
    // Every registered worker (writers included) ends before the cache, the
    // models and the window go; a writer finishes the file it is writing.
    StopAllThreads();
    // Completions the writers posted on their way out are handled while the
    // models they name still exist.
    QCoreApplication::sendPostedEvents(this, 0);
    TThread::CheckSynchronize();
}
