// The window's message map and application-wide hooks: posted completions,
// the key auto-repeat flag, hint placement over grid cells, deferred actions.
#include "controls/vkstrgrid.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "ui/main/gridhint.h"
#include "ui/support/formmainenv.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {
// A worker thread whose Execute posts `count` completion messages with no target window; the
// LParam of each is its sequence number 0 to count-1, so the receiver can check their order.
class PostingThread : public TThread {
public:
    // Set before Start and read only by Execute on the worker thread; left at 0, the thread posts
    // nothing.
    int count = 0;

protected:
    void Execute() override
    {
        for (int i = 0; i < count; ++i) PostMessage(nullptr, WM_TAGWRITER_DONE, nullptr, i);
    }
};

// Returns the visible top-level label of Qt's tooltip class, or null when no tooltip is showing.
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
    // The handler records each LParam. onMain is combined with && so one call off the main thread
    // leaves it false for good.
    form.SetMessageHandler(WM_TAGWRITER_DONE, [&](TPostedMessage& m) {
        seen.append(m.LParam);
        onMain = onMain && QThread::currentThread() == qApp->thread();
    });
    PostingThread t;
    t.count = 50;
    t.Start();
    // WaitFor comes before processEvents, so all 50 posts are already queued and a single pass of
    // the event loop is expected to deliver every one.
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
    // KeyAutoRepeat is read after each sendEvent returns. It is false after a first press, stays
    // true after a repeated press, and is cleared by the release.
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
    // CellRect takes column then row. Row 0 is a header row and column 0 a fixed column.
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
        // GridHintPosition returns whether it placed the hint. `pos` is compared only when it did,
        // and the streamed point names the failing case.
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
    // The help event carries the cell centre in viewport coordinates and its global position, and
    // goes to the viewport.
    QHelpEvent help(QEvent::ToolTip, cell.center(), global);
    QApplication::sendEvent(grid->viewport(), &help);
    QWidget* tip = visibleToolTip();
    ASSERT_NE(tip, nullptr);
    // The tip's global position is the same one-pixel offset from the cell corner that
    // GridHintPosition gives, mapped through the viewport.
    EXPECT_EQ(tip->pos(), grid->viewport()->mapToGlobal(cell.topLeft() - QPoint(1, 1)));
    QToolTip::hideText();
}

TEST(GridHint, ACellHintShowsItsTextAsItIsInLinesAsWideAsTheScreenAllows)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    TVkStrGrid* grid = form.Panes.StrGridMP3;
    grid->SetRowCount(5);
    const QRect cell = grid->CellRect(3, 2);
    const QRect screen = form.screen()->availableGeometry();
    const QFontMetrics fm(QToolTip::font());
    // Any earlier tip is hidden first, so visibleToolTip finds the new one. qobject_cast gives
    // null when no tip is showing.
    const auto show = [&](const QString& hint) -> QLabel* {
        QToolTip::hideText();
        grid->Hint = hint + QLatin1Char('|');
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        return qobject_cast<QLabel*>(visibleToolTip());
    };
    // A title of some forty characters stays one line: the tooltip wrapped it
    // into a column a few words wide.
    const QString title = QString::fromUtf8("夜明けの街角で君を待つ〜春夏秋冬の物語〜(完全版) 第3楽章 ぎゅっと抱きしめて");
    // A precondition: the title fits the screen with 100 pixels to spare. Without it, the one-line
    // expectations below could not hold.
    ASSERT_LT(fm.horizontalAdvance(title), screen.width() - 100);
    QLabel* tip = show(title);
    ASSERT_NE(tip, nullptr);
    EXPECT_GE(tip->width(), fm.horizontalAdvance(title));
    // Less than two line spacings high means the title took a single line.
    EXPECT_LT(tip->height(), 2 * fm.lineSpacing());
    // Text that looks like markup is shown as typed; its own line breaks stay.
    tip = show(QStringLiteral("<b>bold</b>  &amp;\nsecond line"));
    ASSERT_NE(tip, nullptr);
    QTextDocument shown;
    // The label's text is parsed as HTML. Getting the typed markup back as plain text shows that
    // it was escaped and that the newline was kept.
    shown.setHtml(tip->text());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("<b>bold</b>  &amp;\nsecond line"));
    // A text wider than the screen breaks into lines no wider than the screen,
    // and the hint ends on it.
    const QString words = QStringLiteral("word ").repeated(2 * screen.width() / fm.horizontalAdvance(QStringLiteral("word ")));
    tip = show(words);
    ASSERT_NE(tip, nullptr);
    EXPECT_LE(tip->width(), screen.width());
    EXPECT_GE(tip->height(), 2 * fm.lineSpacing());
    EXPECT_LE(tip->frameGeometry().right(), screen.right());
    QToolTip::hideText();
}

TEST(DeferredActions, ANewRequestReplacesThePendingOne)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    QList<int> ran;
    // Two actions are registered. Both requests are made before the event loop runs, so the
    // request for 3 is pending in place of the one for 2.
    form.SetDeferredAction(2, [&] { ran << 2; });
    form.SetDeferredAction(3, [&] { ran << 3; });
    form.RequestDeferredAction(2);
    form.RequestDeferredAction(3);
    ASSERT_TRUE(PumpUntil([&] { return !ran.isEmpty(); }));
    // After the first action has run, one more pass of the event loop gives a replaced request its
    // chance to run too, so `{3}` alone proves it was dropped.
    QApplication::processEvents();
    EXPECT_EQ(ran, QList<int>{3});
}
