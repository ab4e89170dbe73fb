// The folding panels of the left column under the mouse: a click on a
// header or its arrow folds or unfolds the panel once, and the splitter above
// the artwork panel sizes it and folds or unfolds it by the room it leaves.
#include "ui/support/formmainenv.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void Grab(QWidget* w, const char* name)
{
    if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) w->grab().save(qEnvironmentVariable("ORV_GRAB") + QLatin1String(name));
}

// Drags the splitter's handle so that its top stands `below` pixels above the splitter's bottom.
void DragHandleTo(QSplitter* splitter, int below)
{
    QSplitterHandle* handle = splitter->handle(1);
    // Screen points are fixed at the press: the handle moves under the mouse.
    const QPoint from = handle->mapToGlobal(handle->rect().center());
    const QPoint to = from + QPoint(0, (splitter->height() - below) - handle->geometry().top());
    auto send = [handle](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(handle->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}

} // namespace

TEST(FoldingPanels, AClickOnAHeaderOrItsArrowFoldsOrUnfoldsThePanelOnce)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1000, 800);
    QApplication::processEvents();
    struct Panel {
        const char* Action;
        TFoldingPanel& Pane;
    };
    for (const Panel& p : {Panel{"ActionShowInfo", form.Panes.Info}, Panel{"ActionShowPicture", form.Panes.Picture}}) {
        QAction* action = form.Action(QLatin1String(p.Action));
        const bool first = action->isChecked();
        const int firstHeight = p.Pane.Base->height();
        for (QWidget* target : {static_cast<QWidget*>(p.Pane.Header), static_cast<QWidget*>(p.Pane.Arrow),
                                static_cast<QWidget*>(p.Pane.HeaderText)}) {
            const bool before = action->isChecked();
            QTest::mouseClick(target, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(action->isChecked(), !before) << p.Action << " " << target->metaObject()->className();
            EXPECT_EQ(p.Pane.Arrow->text(), action->isChecked() ? QStringLiteral("▽") : QStringLiteral("△"));
            EXPECT_EQ(p.Pane.Content->isVisible(), action->isChecked());
            Grab(&form, action->isChecked() ? "fold-open.png" : "fold-closed.png");
        }
        // Another click brings the first state and height back; the right button folds nothing.
        QTest::mouseClick(p.Pane.Header, Qt::LeftButton);
        QTest::mouseClick(p.Pane.Header, Qt::RightButton);
        QApplication::processEvents();
        EXPECT_EQ(action->isChecked(), first) << p.Action;
        EXPECT_EQ(p.Pane.Base->height(), firstHeight) << p.Action;
    }
}

TEST(FoldingPanels, TheSplitterSizesTheArtworkAndFoldsItWhenThirtyPixelsOrLessRemain)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1000, 800);
    QApplication::processEvents();
    QAction* show = form.Action(QStringLiteral("ActionShowPicture"));
    ASSERT_TRUE(show->isChecked());
    QSplitter* splitter = form.Panes.SplitterV;
    const TFoldingPanel& picture = form.Panes.Picture;

    // Enlarged by the splitter, the picture area grows with it.
    const int square = picture.Content->height();
    DragHandleTo(splitter, picture.Base->height() + splitter->handleWidth() + 120);
    EXPECT_GE(picture.Content->height(), square + 100);
    EXPECT_TRUE(show->isChecked());
    Grab(&form, "splitter-enlarged.png");

    struct Case {
        int Below;
        bool Unfolded;
    };
    const int folded = picture.Header->sizeHint().height() + 2 + splitter->handleWidth();
    ASSERT_LE(folded, 30) << "the folded panel leaves more than the threshold";
    for (const Case c : {Case{30, false}, Case{31, true}, Case{folded, false}, Case{200, true}}) {
        DragHandleTo(splitter, c.Below);
        ASSERT_EQ(splitter->height() - splitter->handle(1)->geometry().top(), c.Below);
        EXPECT_EQ(show->isChecked(), c.Unfolded) << c.Below;
        EXPECT_EQ(picture.Arrow->text(), c.Unfolded ? QStringLiteral("▽") : QStringLiteral("△")) << c.Below;
        EXPECT_EQ(picture.Content->isVisible(), c.Unfolded) << c.Below;
    }
    Grab(&form, "splitter-200.png");
    // Folded by the splitter, a click on the header unfolds the panel to its picture again.
    DragHandleTo(splitter, folded);
    ASSERT_FALSE(show->isChecked());
    QTest::mouseClick(picture.Header, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(show->isChecked());
    EXPECT_GE(picture.Content->height(), 100);
}
