#include "ui/main/formmain.h"

#include "common/envfolders.h"
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/filekind.h"
#include "model/frames/frametable.h"
#include "model/savehooks.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "model/views/columnlayout.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/messages.h"
#include "platform/streams.h"
#include "platform/thread.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "ui/main/icons.h"
#include "ui/main/objecttag.h"
#include "ui/main/themes.h"
#include "ui/main/toolbarlayout.h"
#include "ui/search/toolbaroverflow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>

bool KeyAutoRepeat = false;

namespace {
TFormMain* g_formMain = nullptr;

// The four texts that describe the tag mapping; a change makes cached records stale.
TTagCacheMapping currentMapping()
{
    TTagCacheMapping m;
    const auto table = CurrentFrameTable();
    const auto opt = CurrentOptions();
    if (!table) return m;
    m.ID3user = table->GetUserFrameDescriptions() + QString::number(opt->COMMlangR) + opt->COMMlangSt +
                QString::number(opt->POPM_R) + QString::number(table->RowCount() + 1);
    m.FLAC = table->GetMappingText(mcFlac);
    m.MP4 = table->GetMappingText(mcMp4) + QLatin1Char(',') + QString::number(opt->MP4Read) + QLatin1Char(',') +
            (opt->UseMediaInfo ? QLatin1Char('1') : QLatin1Char('0'));
    m.CUE = table->GetMappingText(mcCue);
    return m;
}
} // namespace

TFormMain* FormMain() { return g_formMain; }

TFormMain::TFormMain(QWidget* owner)
    : QMainWindow(owner)
{
    // The reference is set before the window's own creation runs, so that code
    // reached from it may already use it.
    g_formMain = this;
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Orvandelle"));
    InstallIconTheme();
    const int em = fontMetrics().height();
    setMinimumHeight(em * 20);
    resize(em * 64, em * 44);
    BuildMainPanes(*this, Panes);
    Actions = std::make_unique<TMainActions>(this);
    addActions(Actions->All());   // shortcuts work wherever the focus is in the window
    BuildMainMenus(*this, *Actions, Menus);
    // The designed tool bar, with the incremental search at its right end.
    Panes.ActionToolBar1->addWidget(Panes.SplitterIncSearch);
    ApplyToolBarItems(*Panes.ActionToolBar1, {Panes.ActionToolBar1->objectName(), true, DesignedToolBarItems()},
                      *Actions);
    KeepToolBarOverflowOpen(*Panes.ActionToolBar1);
    FormCreate();
    DecorateToolBar();
}

TFormMain::~TFormMain()
{
    // Hide while every part is still alive: hiding reaches the themes' event
    // filters (an open cell editor commits on it), which must not run after
    // FormDestroy and the members have freed what they use.
    hide();
    FormDestroy();
    if (g_formMain == this) g_formMain = nullptr;
    // The themes' helpers go now, in the order they came, while the window's
    // members and panes still exist. Left to the base class they would go
    // after the members, and their event filters and destructors would read
    // members that are gone while the panes they watch are destroyed.
    const QObjectList kids = children();
    for (QObject* child : kids)
        if (!child->isWidgetType() && !qobject_cast<QAction*>(child) && !qobject_cast<QLayout*>(child) &&
            !qobject_cast<QTimer*>(child))
            delete child;
}

void TFormMain::FormCreate()
{
    DragStartPoint = NoDragPoint;
    ClosingBox = nullptr;
    TagDatabase = std::make_unique<TTagDatabase>();
    TTagCacheHost& host = TagDatabase->Host;
    host.CurrentMapping = currentMapping;
    host.Settings = SettingsIniOpen() ? &SettingsIni() : nullptr;
    host.DetectFileKind = [](const QString& path, bool sniff) {
        QString p = path;
        return DetectFileKind(p, sniff, CurrentOptions()->Extension);
    };
    host.StoreAllowed = [] {
        const auto opt = CurrentOptions();
        return !opt->EditMTIME && opt->UseHistory;
    };
    host.OpenFiles = [this] { return Files.OpenTagLists ? Files.OpenTagLists() : QList<TTagList*>(); };
    host.SaveRecord = [](const TTagList& model) {
        TMemoryStream stream;
        model.SaveToCacheStream(stream);
        return stream.Bytes();
    };
    host.PackDone = [this] {
        QPointer<QLabel> panel = Panes.StatusPanels[0];
        TThread::Queue([panel] {
            if (panel) panel->setText(QStringLiteral("Database: Pack Done"));
        });
    };

    // A save drops the file's cache entry; the tree and the table install
    // their own hooks (rename, move, status repaint) when they are wired.
    TSaveHooks hooks = SaveHooks();
    hooks.DropCacheEntry = [this](const QString& path) {
        if (TagDatabase) TagDatabase->DeleteEntry(path);
    };
    SetSaveHooks(hooks);

    // The program's temporary folder: private to the user (a shared folder of
    // a fixed name could be planted by another user). When it cannot be made,
    // its users meet the error when they need it.
    try {
        PrivateTempDir();
    } catch (const Exception&) {
    }

    // The artwork area shows a hatched background until a picture is there.
    QPalette pal = Panes.JvPanelPicture->palette();
    pal.setBrush(QPalette::Window, QBrush(pal.color(QPalette::Mid), Qt::DiagCrossPattern));
    Panes.JvPanelPicture->setPalette(pal);

    InstallHooks();

    Files.FolderHistory.Clear();
    Files.ReOpenActions.clear();
    for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
        Files.ReOpenActions.append(Action(QStringLiteral("ActionReOpen") + QLatin1String(c)));
    for (QAction* a : Files.ReOpenActions) a->setVisible(false);

    Panes.Image1->clear();
    while (Panes.VkTabControl1->count() > 0) Panes.VkTabControl1->removeTab(0);

    // The status column and the header row are drawn by the table; the grid's
    // canvas colour is the blue-grey of the table's background.
    TVkStrGrid* grid = Panes.StrGridMP3;
    grid->SetCells(0, 0, QString());
    SearchSort.SortColId.clear();

    Panes.ProgressBarSave->hide();

    // The one-shot start timer runs the one pending deferred action.
    QObject::connect(Panes.TimerStart, &QTimer::timeout, this, [this] { RunDeferredActionNow(TagOf(Panes.TimerStart)); });

    BindOwnCommands();
    BindThemes(*this);
}

void TFormMain::FormDestroy()
{
    if (FDestroyed) return;
    FDestroyed = true;
    // Every worker ends before the objects it may use go away.
    StopAllThreads();
    // The tag cache writes its mapping keys into the settings as it closes
    // (the closing sequence frees it earlier; a window destroyed without
    // closing still has it), so it goes before the settings object, and
    // writes into no settings object that is no longer the open one.
    if (TagDatabase && (!SettingsIniOpen() || TagDatabase->Host.Settings != &SettingsIni()))
        TagDatabase->Host.Settings = nullptr;
    TagDatabase.reset();
    // The settings reach the disk here; a failure to write must not stop the
    // rest of the teardown.
    if (SettingsIniOpen()) {
        for (const auto& write : std::as_const(Hooks.WriteDialogSettings)) {
            try {
                write();
            } catch (const std::exception&) {
            }
        }
        try {
            CloseSettingsIni();
        } catch (const std::exception&) {
            DiscardSettingsIni();
        }
    }
    qApp->removeEventFilter(this);
    if (Files.ClearTree) Files.ClearTree();
    TabLayouts.clear();
    Selection = {};
    Files.ModifiedFiles.clear();
    Files.FailedFiles.clear();
    Files.BaseFiles.clear();
    Files.ShownFiles.clear();
    Files.TopSelection.clear();
    Files.IncSearchBase.clear();
    TSaveHooks none;
    SetSaveHooks(none);
    if (MainWindowTarget() == this) SetMainWindowTarget(nullptr);
}

void TFormMain::SetMessageHandler(int msg, TMessageHandler handler) { FMessageHandlers.insert(msg, std::move(handler)); }

void TFormMain::AddMessageObserver(int msg, TMessageHandler observer) { FMessageObservers.insert(msg, std::move(observer)); }

void TFormMain::SetDeferredAction(int tag, std::function<void()> action) { FDeferredActions.insert(tag, std::move(action)); }

void TFormMain::RequestDeferredAction(int tag)
{
    SetTagOf(Panes.TimerStart, tag);
    Panes.TimerStart->start();
}

void TFormMain::RunDeferredActionNow(int tag)
{
    // The timer's tag names the one pending action (0: none).
    if (tag == 0 || TagOf(Panes.TimerStart) != tag) return;
    Panes.TimerStart->stop();
    SetTagOf(Panes.TimerStart, 0);
    if (const auto it = FDeferredActions.constFind(tag); it != FDeferredActions.constEnd()) (*it)();
}

void TFormMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    if (FClosed || FormCloseQuery()) {
        FClosed = true;
        e->accept();
    } else {
        e->ignore();
    }
}
