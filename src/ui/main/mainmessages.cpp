// The window's message map and the application-wide hooks: posted window
// messages, the key auto-repeat flag, hint placement over grids and the cursor
// resets when the pointer leaves the table's panel or enters a drop-down editor.
#include "controls/gridcursors.h"
#include "controls/texttooltip.h"
#include "controls/vkstrgrid.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "ui/main/formmain.h"
#include "ui/main/gridhint.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QActionEvent>

namespace {
// The grid whose hint a tool-tip event over `watched` asks for (the grid or its viewport).
TVkStrGrid* gridOf(QObject* watched)
{
    if (auto* g = qobject_cast<TVkStrGrid*>(watched)) return g;
    if (auto* g = qobject_cast<TVkStrGrid*>(watched ? watched->parent() : nullptr))
        if (g->viewport() == watched) return g;
    return nullptr;
}
} // namespace

void TFormMain::InstallHooks()
{
    SetMainWindowTarget(this);
    qApp->installEventFilter(this);
    Panes.PanelBase->installEventFilter(this);
}

bool TFormMain::event(QEvent* e)
{
    if (e->type() >= QEvent::User || e->type() == QEvent::Type(WM_TAGWRITER_DONE)) {
        if (auto* m = dynamic_cast<TPostedMessage*>(e)) {
            const auto it = FMessageHandlers.constFind(m->Msg);
            if (it != FMessageHandlers.constEnd()) (*it)(*m);
            for (const TMessageHandler& observer : FMessageObservers.values(m->Msg)) observer(*m);
            return true;
        }
    }
    return QMainWindow::event(e);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        KeyAutoRepeat = static_cast<QKeyEvent*>(e)->isAutoRepeat();
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1 && isActiveWindow() && ShowContextHelp(watched)) return true;
        break;
    case QEvent::ActionAdded:
        // The open-folder button of the tool bar drops down the folder history.
        if (watched == Panes.ActionToolBar1 &&
            static_cast<QActionEvent*>(e)->action() == Action(QStringLiteral("ActionOpenFolder")))
            QMetaObject::invokeMethod(this, [this] { DecorateToolBar(); }, Qt::QueuedConnection);
        break;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
        KeyAutoRepeat = false;
        break;
    case QEvent::ToolTip:
        if (ShowGridHint(watched, e)) return true;
        break;
    case QEvent::Enter:
        // The table sets sizing cursors during its mouse moves; over its
        // drop-down editors the arrow comes back.
        if (qobject_cast<QComboBox*>(watched) && Panes.StrGridMP3->isAncestorOf(static_cast<QWidget*>(watched)))
            Panes.StrGridMP3->SetMouseCursor(crDefault);
        break;
    case QEvent::MouseButtonRelease:
        KeyAutoRepeat = false;
        // A left click on a folding panel's header folds or unfolds it. The
        // window watches every widget through the application, so a release on
        // the arrow or caption label reaches here once more with the header as
        // `watched` when the label passes it on: only that delivery counts.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            if (watched == Panes.Picture.Header) ActionShowPictureExecute(watched);
            else if (watched == Panes.Info.Header) ActionShowInfoExecute(watched);
        }
        break;
    case QEvent::Leave:
        if (watched == Panes.PanelBase) PanelBaseMouseLeave();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, e);
}

bool TFormMain::ShowGridHint(QObject* watched, QEvent* e)
{
    TVkStrGrid* grid = gridOf(watched);
    if (!grid || !grid->ShowHint) return false;
    auto* help = static_cast<QHelpEvent*>(e);
    const QPoint clientPos = grid->viewport()->mapFromGlobal(help->globalPos());
    QPoint hintPos;
    if (!GridHintPosition(*grid, clientPos, hintPos)) return false;
    const QString tip = grid->Hint.section(QLatin1Char('|'), 0, 0);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QPoint target = grid->viewport()->mapToGlobal(hintPos);
    ShowTextToolTip(target, tip, grid);
    // The tool tip adds the cursor's size to the position it is given; the hint
    // belongs exactly on the cell, moved left only as far as it must to end on
    // the screen.
    const QScreen* screen = QGuiApplication::screenAt(target);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->inherits("QTipLabel") || !w->isVisible()) continue;
        if (screen) {
            const QRect room = screen->availableGeometry();
            const int lastX = room.left() + room.width() - w->frameGeometry().width();
            target.setX(std::max(room.left(), std::min(target.x(), lastX)));
        }
        w->move(target);
    }
    return true;
}

bool TFormMain::ShowContextHelp(QObject* watched)
{
    // A menu entry's help, or that of the focused control or the nearest parent that has one.
    int context = 0;
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        if (QAction* a = menu->activeAction()) context = TMainActions::HelpContext(a);
    } else {
        for (QObject* o = QApplication::focusWidget(); o && context == 0; o = o->parent())
            context = o->property("HelpContext").toInt();
    }
    ShowHelpContext(context);
    return true;
}

void TFormMain::DecorateToolBar()
{
    auto* button =
        qobject_cast<QToolButton*>(Panes.ActionToolBar1->widgetForAction(Action(QStringLiteral("ActionOpenFolder"))));
    if (!button) return;
    button->setObjectName(QStringLiteral("ToolButtonReOpen"));
    button->setMenu(Menu(QStringLiteral("PopupActionBarReOpen")));
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void TFormMain::PanelBaseMouseLeave()
{
    Panes.ListBoxABC->hide();
    Panes.StrGridMP3->SetMouseCursor(crDefault);
}
