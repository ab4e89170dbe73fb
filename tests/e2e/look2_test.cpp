// How the window and its dialogs fit small screens and keep their controls
// whole: sizes and places, not pixels.
#include "look2env.h"

#include "ui/editors/celleditors.h"
#include "ui/main/toolbarcustomize.h"
#include "ui/options/colourpanel.h"
#include "ui/options/optiondlg.h"
#include "ui/options/optionstheme.h"
#include "ui/picturedialog/modpicturedlg.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>

namespace {

// A 1920x1080 screen at twice the pixel ratio leaves this much height for a
// dialog's title bar and client area; a 1024x600 screen leaves more.
constexpr int kSmallScreenHeight = 540;

int titleBar(const QWidget& w) { return w.style()->pixelMetric(QStyle::PM_TitleBarHeight); }

// The control that Tab moves to from `from` in the window `top`.
QWidget* nextTabStop(QWidget* from, QWidget& top)
{
    QWidget* w = from;
    do {
        w = w->nextInFocusChain();
    } while (w != from && !(w->isVisibleTo(&top) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)));
    return w;
}

// Text and background far enough apart in lightness to read.
bool readable(const QColor& text, const QColor& background)
{
    return std::abs(ColorLuminance(text) - ColorLuminance(background)) >= 100;
}

// The application in a dark desktop's palette while it lives.
struct DarkDesktop {
    QPalette before = QApplication::palette();
    DarkDesktop()
    {
        QPalette p = before;
        for (QPalette::ColorRole r : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(r, QColor(40, 40, 44));
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(r, QColor(230, 230, 230));
        QApplication::setPalette(p);
    }
    ~DarkDesktop() { QApplication::setPalette(before); }
};

} // namespace

TEST(Look2, OptionPagesAreWholeAtTheDialogsMinimumSize)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    TOptionDlg* d = OptionDlgOf(form);
    ASSERT_TRUE(d);
    d->show();
    d->resize(d->minimumSize());
    QApplication::processEvents();
    EXPECT_LE(d->minimumHeight() + titleBar(*d), kSmallScreenHeight);
    // No page is squeezed below what its controls need (the file page's rule
    // grid once ran under the note beneath it).
    for (int page = 0; page < kOptionPageCount; ++page) {
        d->SetActivePage(page);
        QApplication::processEvents();
        const QWidget* shown = d->PageControl1->currentWidget();
        EXPECT_GE(shown->height(), shown->minimumSizeHint().height()) << page;
        EXPECT_GE(shown->width(), shown->minimumSizeHint().width()) << page;
        // Tab leads from the page tree into the shown page, and from the
        // page's last control to the footer's buttons.
        EXPECT_TRUE(shown->isAncestorOf(nextTabStop(d->JvTreeView1, *d))) << page;
        EXPECT_EQ(nextTabStop(nextTabStop(d->ButtonHelp, *d), *d), d->ButtonCancel) << page;
        EXPECT_EQ(nextTabStop(d->ButtonCancel, *d), static_cast<QWidget*>(d->JvTreeView1)) << page;
    }
    d->hide();
}

TEST(Look2, PictureDialogFitsItsScreenAndItsSidePanelScrollsWhole)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    TModPictureDlg* d = TModPictureDlg::Of(form);
    ASSERT_TRUE(d);
    // The test's screen is 600 pixels high, too low for the whole side panel.
    EXPECT_LE(d->minimumHeight() + titleBar(*d), form.screen()->availableGeometry().height());
    d->show();
    d->resize(d->minimumSize());
    QApplication::processEvents();
    // At its smallest the side panel keeps its groups' sizes: it scrolls,
    // beside a scroll bar that covers none of it.
    auto* side = d->findChild<QScrollArea*>(QStringLiteral("ScrollBoxSide"));
    ASSERT_TRUE(side);
    EXPECT_GE(d->Panel3->height(), d->Panel3->minimumSizeHint().height());
    EXPECT_TRUE(side->viewport()->height() >= d->Panel3->height() || side->verticalScrollBar()->isVisible());
    EXPECT_GE(side->viewport()->width(), d->Panel3->minimumWidth());
    d->hide();
}

TEST(Look2, LeftColumnKeepsTheFileInformationWholeInAShortWindow)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    for (const char* a : {"ActionShowPicture", "ActionShowInfo"})
        if (!form.Action(a)->isChecked()) form.Action(a)->trigger();
    const TMainPanes& p = form.Panes;
    for (const QSize size : {QSize(1200, 900), QSize(960, 540 - 30)}) {
        form.resize(size);
        QApplication::processEvents();
        const QRect info = p.Info.Base->geometry();
        EXPECT_LE(info.bottom(), p.JvPanelTree->height() - 1) << size.height();
        EXPECT_LE(p.Picture.Base->geometry().bottom(), info.top()) << size.height();
        EXPECT_GE(p.JvTreeView1->height(), p.JvTreeView1->minimumSizeHint().height()) << size.height();
        // With room the artwork is about square.
        if (size.height() > 800) {
            EXPECT_GE(p.Picture.Content->height(), p.JvPanelTree->width() - 8);
        }
    }
}

TEST(Look2, TheLeftColumnKeepsItsWidthWhicheverFileIsCurrent)
{
    JapaneseFolder music;
    FormMainEnv env;
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, music.names.size()));
    if (!w.form->Action("ActionShowInfo")->isChecked()) w.form->Action("ActionShowInfo")->trigger();
    // The file information shows each file's name and values; a long one is
    // cut at the column's edge instead of widening the column.
    QList<int> widths;
    for (int row = 1; row <= music.names.size(); ++row) {
        w.Click(w.Col("TIT2"), row);
        QApplication::processEvents();
        widths << w.form->Panes.MainSplitter->sizes().value(0);
    }
    EXPECT_EQ(widths, QList<int>(music.names.size(), widths.value(0)));
    // The longest name ends in "…" within the column; its hint is the whole path.
    w.Click(w.Col("TIT2"), w.Row(music.names[0]));
    QApplication::processEvents();
    const QLabel* name = w.form->findChild<QLabel*>("LabelFile_Name");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
    EXPECT_EQ(name->toolTip(), music.Path(music.names[0]));
}

TEST(Look2, ToolBarCustomizingClosesInTheProgramsOwnWords)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.Action("ActionToolbarCustomize")->trigger();
    auto* d = form.findChild<TToolBarCustomizeDlg*>(QStringLiteral("CustomizeDlg1"));
    ASSERT_TRUE(d);
    for (const QPushButton* b : d->findChildren<QPushButton*>())
        EXPECT_FALSE(b->text().contains(QRegularExpression("^[A-Za-z&]+$"))) << b->text().toStdString();
    d->close();
}

TEST(Look2, ADarkDesktopKeepsTextReadableOnTheLightColoursOfTheOptions)
{
    DarkDesktop dark;
    // Colour panels whose caption is not itself a setting: a light stripe
    // colour once showed its caption light on light.
    struct {
        TColor Color, FontColor;
    } const panels[] = {{0xFFF1EC, clWindowText}, {0xFDF1FE, clWindowText}, {0x202020, clWindowText},
                        {0xFFFFFF, 0x0000FF}};
    for (const auto& c : panels) {
        TColourPanel panel(QStringLiteral("背景の縞模様(1)"));
        panel.SetColor(c.Color);
        panel.SetFontColor(c.FontColor);
        const QColor shown = panel.findChild<QLabel*>()->palette().color(QPalette::WindowText);
        EXPECT_TRUE(readable(shown, ColorToQColor(c.Color))) << c.Color;
        if (c.FontColor != clWindowText) {
            EXPECT_EQ(shown, ColorToQColor(c.FontColor));
        }
    }

    // The notice shown while closing waits for a save, on its light colour.
    {
        FormMainEnv env;
        TFormMain& form = env.Create();
        QDialog* notice = form.ShowInfoBox(&form, QStringLiteral("保存中です"), QColor(254, 241, 253));
        const QPalette pal = notice->findChild<QLabel*>()->palette();
        EXPECT_TRUE(readable(pal.color(QPalette::WindowText), pal.color(QPalette::Window)));
        notice->close();
    }

    // The in-place editor over a cell, in the light edit colour of the options.
    MusicFolder music;
    FormMainEnv env;
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    w.Click(w.Col("TIT2"), 1);
    w.form->Action("ActionEditCell")->trigger();
    TCellEditors* editors = TCellEditors::Of(*w.form);
    ASSERT_TRUE(editors->IsOpen());
    const QPalette pal = editors->Edit1->palette();
    EXPECT_TRUE(readable(pal.color(QPalette::Text), pal.color(QPalette::Base)));
    editors->Cancel();
}
