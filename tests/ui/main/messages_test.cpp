// The window's message map and application-wide hooks: posted completions,
// the key auto-repeat flag, hint placement over grid cells, deferred actions.
#include "controls/vkstrgrid.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "ui/main/gridhint.h"
#include "ui/support/formmainenv.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {
class PostingThread : public TThread {
public:
    int count = 0;

protected:
    void Execute() override
    {
        for (int i = 0; i < count; ++i) PostMessage(nullptr, WM_TAGWRITER_DONE, nullptr, i);
    }
};

QWidget* visibleToolTip()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return w;
    return nullptr;
}
} // namespace

TEST(MessageMap, CompletionsFromAWorkerArriveInOrderOnTheMainThread)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QList<qintptr> seen;
    bool onMain = true;
    form.SetMessageHandler(WM_TAGWRITER_DONE, [&](TPostedMessage& m) {
        seen.append(m.LParam);
        onMain = onMain && QThread::currentThread() == qApp->thread();
    });
    PostingThread t;
    t.count = 50;
    t.Start();
    t.WaitFor();
    QApplication::processEvents();
    ASSERT_EQ(seen.size(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(onMain);
}

TEST(MessageMap, KeyAutoRepeatIsSetOnlyWhileARepeatedKeyIsHandled)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QWidget* grid = form.Panes.StrGridMP3;
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(grid, &first);
    EXPECT_FALSE(KeyAutoRepeat);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(grid, &repeat);
    EXPECT_TRUE(KeyAutoRepeat);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grid, &up);
    EXPECT_FALSE(KeyAutoRepeat);
}

TEST(GridHint, DataCellsPlaceTheHintOnTheCellHeaderAndOutsideKeepTheirPlace)
{
    TVkStrGrid grid;
    grid.resize(400, 300);
    grid.SetColCount(4);
    grid.SetRowCount(6);
    const QRect cell = grid.CellRect(2, 3);
    const QRect fixedColumnCell = grid.CellRect(0, 2);
    const QRect header = grid.CellRect(2, 0);
    struct Case {
        QPoint at;
        bool placed;
        QPoint expect;
    } cases[] = {
        {cell.center(), true, cell.topLeft() - QPoint(1, 1)},
        {cell.bottomRight(), true, cell.topLeft() - QPoint(1, 1)},
        {fixedColumnCell.center(), true, fixedColumnCell.topLeft() - QPoint(1, 1)},
        {header.center(), false, {}},
        {QPoint(399, 299), false, {}},
    };
    for (const Case& c : cases) {
        QPoint pos;
        EXPECT_EQ(GridHintPosition(grid, c.at, pos), c.placed) << c.at.x() << "," << c.at.y();
        if (c.placed) {
            EXPECT_EQ(pos, c.expect);
        }
    }
}

TEST(GridHint, TheTableShowsItsCellHintOverTheCell)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    TVkStrGrid* grid = form.Panes.StrGridMP3;
    grid->SetRowCount(5);
    grid->Hint = QStringLiteral("長いセルの値|");
    const QRect cell = grid->CellRect(3, 2);
    const QPoint global = grid->viewport()->mapToGlobal(cell.center());
    QHelpEvent help(QEvent::ToolTip, cell.center(), global);
    QApplication::sendEvent(grid->viewport(), &help);
    QWidget* tip = visibleToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->pos(), grid->viewport()->mapToGlobal(cell.topLeft() - QPoint(1, 1)));
    QToolTip::hideText();
}

TEST(DeferredActions, ANewRequestReplacesThePendingOne)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QList<int> ran;
    form.SetDeferredAction(2, [&] { ran << 2; });
    form.SetDeferredAction(3, [&] { ran << 3; });
    form.RequestDeferredAction(2);
    form.RequestDeferredAction(3);
    ASSERT_TRUE(PumpUntil([&] { return !ran.isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(ran, QList<int>{3});
}
