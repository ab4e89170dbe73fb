// The control floating over the tag table (an open in-place editor, the
// details panel) is resized by dragging its border with the mouse, from the
// table's side of the border or from the control's own.
#include "ui/edit/editenv.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// A mouse event at `at` (coordinates of `parent`, the floating control's
// parent) delivered to `target`, as the window system would.
void MouseAt(QWidget* target, QWidget* parent, QPoint at, QEvent::Type type, Qt::MouseButtons buttons,
             Qt::MouseButton button = Qt::NoButton)
{
    const QPoint global = parent->mapToGlobal(at);
    QMouseEvent e(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
    QApplication::processEvents();
}

Qt::CursorShape Cursor(QWidget* w) { return w->testAttribute(Qt::WA_SetCursor) ? w->cursor().shape() : Qt::ArrowCursor; }

struct ResizeEnv : EditEnv {
    QWidget* vp = grid->viewport();
    void Move(QWidget* c, QPoint at, Qt::MouseButtons held = Qt::NoButton)
    {
        MouseAt(vp, c->parentWidget(), at, QEvent::MouseMove, held);
    }
    void Press(QWidget* c, QPoint at) { MouseAt(vp, c->parentWidget(), at, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton); }
    void Release(QWidget* c, QPoint at) { MouseAt(vp, c->parentWidget(), at, QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton); }
};

} // namespace

TEST(TableResize, AnEditorWidensByItsBorderButKeepsItsMinimumAndItsEdit)
{
    ResizeEnv t;
    t.AddFile("a.mp3", {"TIT2=old title"});
    t.AddFile("b.mp3", {"TIT2=other"});
    t.Show({"TIT2"});
    t.grid->FocusCell(t.Col("TIT2"), 1, true);
    t.Run("ActionEditCell");
    QWidget* editor = t.form->Edit.CellEditor;
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_EQ(t.table->FloatingControl(), editor);
    const QRect r = editor->geometry();
    const int right = r.x() + r.width(), bottom = r.y() + r.height();
    const Qt::FocusPolicy policy = t.grid->focusPolicy();
    const TGridRect selection = t.grid->Selection();
    const Qt::CursorShape vpCursor = Cursor(t.vp);

    // Just past the right border, over the table: the border is offered and a
    // press there leaves the table's focus and selection alone.
    t.Move(editor, {right + 2, r.center().y()});
    EXPECT_EQ(t.table->ResizeEdges(), TTagTable::ResizeRight);
    EXPECT_EQ(Cursor(t.vp), Qt::SizeHorCursor);
    EXPECT_EQ(t.grid->focusPolicy(), Qt::NoFocus);
    // A single-line editor offers no bottom border.
    t.Move(editor, {r.center().x(), bottom + 2});
    EXPECT_EQ(t.table->ResizeEdges(), 0);
    EXPECT_EQ(Cursor(t.vp), vpCursor);
    EXPECT_EQ(t.grid->focusPolicy(), policy);

    t.Move(editor, {right + 2, r.center().y()});
    t.Press(editor, {right + 2, r.center().y()});
    t.Move(editor, {right + 42, r.center().y()}, Qt::LeftButton);
    EXPECT_EQ(editor->width(), r.width() + 42);
    EXPECT_EQ(editor->height(), r.height());
    // Never 64 pixels or less.
    t.Move(editor, {r.x() + 30, r.center().y()}, Qt::LeftButton);
    EXPECT_EQ(editor->width(), r.width() + 42);
    t.Release(editor, {r.x() + 30, r.center().y()});
    EXPECT_EQ(t.grid->Selection(), selection);
    EXPECT_EQ(t.form->Edit.CellEditor, editor);
    ASSERT_TRUE(editor->isVisible());

    // Away from the border everything is as before, and the edit goes on.
    t.Move(editor, t.grid->CellRect(t.Col("TIT2"), 2).center() + t.vp->mapTo(editor->parentWidget(), QPoint()));
    EXPECT_EQ(t.table->ResizeEdges(), 0);
    EXPECT_EQ(Cursor(t.vp), vpCursor);
    EXPECT_EQ(t.grid->focusPolicy(), policy);
    t.Key(Qt::Key_Escape);
}

TEST(TableResize, TheDetailsPanelResizesOnEverySide)
{
    ResizeEnv t;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) t.AddFile(name, {"TIT2=x"});
    t.Show({"TIT2"});
    t.grid->SetSelection({2, 1, 2, 3});
    t.form->Action("ActionShowDetail")->trigger();
    QApplication::processEvents();
    QWidget* panel = t.table->FloatingControl();
    ASSERT_TRUE(panel && panel->objectName() == "PanelDetail");
    QRect r = panel->geometry();

    // The bottom-right corner, from the table's side.
    t.Move(panel, {r.right() + 3, r.bottom() + 3});
    EXPECT_EQ(t.table->ResizeEdges(), TTagTable::ResizeRight | TTagTable::ResizeBottom);
    EXPECT_EQ(Cursor(t.vp), Qt::SizeFDiagCursor);
    t.Press(panel, {r.right() + 3, r.bottom() + 3});
    t.Move(panel, {r.right() + 33, r.bottom() + 23}, Qt::LeftButton);
    EXPECT_EQ(panel->geometry(), QRect(r.topLeft(), QSize(r.width() + 32, r.height() + 22)));
    t.Release(panel, {r.right() + 33, r.bottom() + 23});
    EXPECT_TRUE(panel->isVisible());

    // The top border, from the panel's own side.
    r = panel->geometry();
    MouseAt(panel, panel->parentWidget(), {r.center().x(), r.top() + 2}, QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(t.table->ResizeEdges(), TTagTable::ResizeTop);
    EXPECT_EQ(Cursor(panel), Qt::SizeVerCursor);
    EXPECT_NE(Cursor(t.vp), Qt::SizeFDiagCursor);   // the table's own cursor is back
    MouseAt(panel, panel->parentWidget(), {r.center().x(), r.top() + 2}, QEvent::MouseButtonPress, Qt::LeftButton,
            Qt::LeftButton);
    MouseAt(panel, panel->parentWidget(), {r.center().x(), r.top() + 12}, QEvent::MouseMove, Qt::LeftButton);
    EXPECT_EQ(panel->geometry(), QRect(r.left(), r.top() + 12, r.width(), r.height() - 12));
    // The bottom stays where it is; a height of 64 or less is refused.
    MouseAt(panel, panel->parentWidget(), {r.center().x(), r.bottom() - 40}, QEvent::MouseMove, Qt::LeftButton);
    EXPECT_EQ(panel->geometry().top(), r.top() + 12);
    MouseAt(panel, panel->parentWidget(), {r.center().x(), r.bottom() - 40}, QEvent::MouseButtonRelease,
            Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(panel->geometry().bottom(), r.bottom());
    panel->hide();
    t.Move(panel, {0, 0});
    EXPECT_EQ(t.table->ResizeEdges(), 0);
    EXPECT_NE(Cursor(panel), Qt::SizeVerCursor);
}
