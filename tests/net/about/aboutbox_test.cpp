/*
 * Tests the about dialog's labels against the program's version record, its translated title, and
 * its modal run through ShowAboutBox, which adds an engine line and leaves no top-level widget
 * behind. They also check that wrapping keeps the Qt name and its version together, and that the
 * product labels keep their contrast when the application palette switches between light and dark.
 * ShowAboutBox returns only once the dialog closes, so a single-shot timer inspects the open box
 * and clicks OK.
 */
#include "net/aboutbox.h"
#include "platform/version.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTextLayout>
#include <cstdlib>
#include <QLocale>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(AboutBox, ShowsTheVersionStrings)
{
    // The title is translated according to the default locale, so the English check pins the
    // locale; the last line restores the system locale for later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TAboutBox box(nullptr);
    const TVersionInfo& v = ProgramVersionInfo();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.LabelProductName->text(), v.ProductName);
    EXPECT_EQ(box.LabelDescription->text(), v.FileDescription);
    EXPECT_EQ(box.Version->text(), QStringLiteral("Version ") + v.FileVersion);
    EXPECT_EQ(box.Company->text(), v.CompanyName);
    EXPECT_EQ(box.Copyright->text(), v.LegalCopyright);
    EXPECT_EQ(box.Comments->text(), v.Comments);
    // The box is expected at exactly 364 by 233, so a layout change that resizes it fails here.
    EXPECT_EQ(box.size(), QSize(364, 233));
    EXPECT_TRUE(box.OKButton->isDefault());
    box.show();
    EXPECT_TRUE(box.LabelProductName->isVisible());
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // A box created after switching the default locale must show the Japanese title, so the title
    // follows the locale in force when the box is built.
    TAboutBox japanese(nullptr);
    EXPECT_EQ(japanese.windowTitle(), QStringLiteral("バージョン情報"));
    QLocale::setDefault(QLocale::system());
}

TEST(AboutBox, CommandAppendsTheEngineLineAndFreesTheBox)
{
    // Two rounds check that each call builds a fresh box and frees it; a box left from the first
    // round would make the top-level count nonzero.
    for (int showing = 0; showing < 2; ++showing) {
        QString comments;
        // The timer fires inside the modal loop; ASSERT_NE only returns from the lambda, so a
        // missing box leaves comments empty and the check below fails.
        QTimer::singleShot(50, [&comments] {
            auto* box = dynamic_cast<TAboutBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            comments = box->Comments->text();
            box->OKButton->click();
        });
        ShowAboutBox(nullptr, QStringLiteral("engine 1.0"));
        // The engine text passed in follows the version comments after a blank line and a fixed
        // Japanese label.
        EXPECT_EQ(comments, ProgramVersionInfo().Comments + QStringLiteral("\n\n正規表現ライブラリ engine 1.0"));
        EXPECT_EQ(QApplication::topLevelWidgets().count(), 0);
    }
    EXPECT_TRUE(RegexEngineVersionText().contains(QStringLiteral("PCRE2")));
}

// The lines the box's comments label breaks its text into.
QStringList commentLines(const TAboutBox& box)
{
    // Redoes the label's word wrap with its own font and content width, so each returned string is
    // one visual line.
    QTextLayout layout(box.Comments->text(), box.Comments->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // createLine yields an invalid line once all text is placed; each line's width must be set
    // before the next is created, since that width decides the break.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.Comments->contentsRect().width());
        lines << box.Comments->text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

TEST(AboutBox, TheEngineLineKeepsQtAndItsVersionOnOneLine)
{
    QStringList lines;
    QTimer::singleShot(50, [&lines] {
        auto* box = dynamic_cast<TAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        lines = commentLines(*box);
        box->OKButton->click();
    });
    ShowAboutBox(nullptr);
    const QString version = QString::fromLatin1(qVersion());
    const auto qt = std::find_if(lines.cbegin(), lines.cend(), [](const QString& l) { return l.contains(QStringLiteral("Qt")); });
    // On failure the wrapped lines are printed joined by '|', which shows where the break fell.
    ASSERT_NE(qt, lines.cend()) << lines.join('|').toStdString();
    EXPECT_TRUE(qt->contains(version)) << lines.join('|').toStdString();
}

// The product labels against the box's background, as the eye sees them.
int lightnessGap(const TAboutBox& box, const QLabel* label)
{
    // Qt lightness runs from 0 to 255; black text on (239, 239, 239) gives 239, and (230, 230,
    // 230) on (45, 45, 48) about 184, both above the required 100.
    return std::abs(label->palette().color(QPalette::WindowText).lightness() -
                    box.palette().color(QPalette::Window).lightness());
}

TEST(AboutBox, ProductLabelsStayReadableOnALightAndADarkDesktop)
{
    const QPalette original = QApplication::palette();
    TAboutBox box(nullptr);
    box.show();
    // Light, dark, then light again, so a label that kept its dark-pass colour fails on the
    // return.
    for (const bool dark : {false, true, false}) {
        QPalette p = original;
        p.setColor(QPalette::Window, dark ? QColor(45, 45, 48) : QColor(239, 239, 239));
        p.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : Qt::black);
        QApplication::setPalette(p);   // the desktop switches while the box is open
        for (const QLabel* l : {box.LabelProductName, box.LabelDescription, box.Version})
            EXPECT_GT(lightnessGap(box, l), 100) << (dark ? "dark " : "light ") << l->text().toStdString();
    }
    // Restores the application palette so later tests start from the original.
    QApplication::setPalette(original);
}

} // namespace
