#include "ui/search/toolbaroverflow.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The tool bar's own » button (Qt names it so); it is checked while the row is open.
QToolButton* overflowButton(const QToolBar& bar)
{
    return bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
}

class TOverflowKeeper : public QObject {
public:
    explicit TOverflowKeeper(QToolBar& bar) : QObject(&bar), FBar(bar)
    {
        bar.installEventFilter(this);
        if (QToolButton* more = overflowButton(bar))
            connect(more, &QToolButton::toggled, this, &TOverflowKeeper::opened);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isOpen()) return false;
        switch (event->type()) {
        case QEvent::Leave:
            // The tool bar closes its row when the pointer leaves it.
            return watched == &FBar;
        case QEvent::KeyPress:
            // Esc closes a list the user opened in the row first, the row next.
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || QApplication::activePopupWidget() ||
                !inside(QApplication::focusWidget()))
                return false;
            close(true);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click outside closes the row and still does what it does there.
            if (watched->isWidgetType() && !inside(static_cast<QWidget*>(watched))) close(false);
            return false;
        default:
            return false;
        }
    }

private:
    bool isOpen() const
    {
        const QToolButton* more = overflowButton(FBar);
        return more && more->isChecked();
    }
    // Whether `w` belongs to the tool bar, the lists its boxes open included
    // (those are windows of their own under a box of the row).
    bool inside(const QWidget* w) const
    {
        for (; w; w = w->parentWidget())
            if (w == &FBar) return true;
        return false;
    }
    // While open, every press and key of the program passes here first.
    void opened(bool open)
    {
        if (open) {
            QWidget* focus = QApplication::focusWidget();
            FFocusBefore = inside(focus) ? nullptr : focus;
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }
    // Closes the row as its » button does; closed from the keys, the focus
    // goes back where it was before the row opened.
    void close(bool restoreFocus)
    {
        QToolButton* more = overflowButton(FBar);
        if (!more || !more->isChecked()) return;
        const QPointer<QWidget> back = FFocusBefore;
        more->click();
        if (restoreFocus && back && back->isVisible()) back->setFocus(Qt::PopupFocusReason);
    }

    QToolBar& FBar;
    QPointer<QWidget> FFocusBefore;
};

} // namespace

void KeepToolBarOverflowOpen(QToolBar& bar) { new TOverflowKeeper(bar); }
