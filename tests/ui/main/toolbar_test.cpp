// The main tool bar's search boxes in windows of several widths: the choice
// boxes show their texts whole, and what does not fit goes into the tool bar's
// overflow, where the user finds it whole too.
#include "support/testsupport.h"
#include "ui/support/formmainenv.h"

#include <QComboBox>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// True when every item of `box` fits the box's width beside its arrow.
bool ShowsItemsWhole(const QComboBox* box)
{
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    const QRect text = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i)
        if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > text.width()) return false;
    return true;
}
} // namespace

TEST(ToolBar, SearchBoxesStayReadableInNarrowWindows)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    const TMainPanes& p = form.Panes;
    for (const int width : {1200, 800, 600}) {
        SCOPED_TRACE(width);
        form.resize(width, 600);
        QApplication::processEvents();
        auto* more = p.ActionToolBar1->findChild<QToolButton*>("qt_toolbar_ext_button");
        if (!p.PanelIncSearch->isVisible()) {
            // Not room enough: the panel waits behind the overflow button.
            ASSERT_TRUE(more && more->isVisible());
            more->click();
            ASSERT_TRUE(PumpUntil([&] { return p.PanelIncSearch->isVisible(); }));
        } else if (width == 1200) {
            EXPECT_FALSE(more && more->isVisible());
        }
        if (!qEnvironmentVariableIsEmpty("ORV_GRAB"))
            form.grab().save(qEnvironmentVariable("ORV_GRAB") + QStringLiteral("toolbar%1.png").arg(width));
        EXPECT_TRUE(ShowsItemsWhole(p.ComboBoxAndOr));
        EXPECT_TRUE(ShowsItemsWhole(p.ComboBoxKeys));
        EXPECT_GE(p.JvComboBoxIncSearch->width(), p.JvComboBoxIncSearch->minimumSizeHint().width());
        if (more && more->isChecked()) {
            more->click();
            ASSERT_TRUE(PumpUntil([&] { return !p.PanelIncSearch->isVisible(); }));
        }
    }
}
