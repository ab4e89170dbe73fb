/*
 * Checks the printing helpers against the shared Printer(): the paper, orientation and copy codes,
 * printing a shown window into a PDF file, and drawing a rotated tab caption onto an image. The
 * PDF test points the printer at a temporary file and clears the output name at its end, so later
 * printer use does not write to that file.
 */
#include "controls/printing.h"
#include "controls/tabcaption.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Printing, PaperSettings)
{
    // Codes 0 and 1 give A4 landscape, and the third argument sets two copies.
    SetPrinterPaper(0, 1, 2, false);
    EXPECT_EQ(Printer()->pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(Printer()->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(Printer()->copyCount(), 2);
    SetPrinterPaper(5, 7, 1, false);   // unknown codes keep paper and orientation
    EXPECT_EQ(Printer()->pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(Printer()->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(Printer()->copyCount(), 1);
    // Code 1 for the paper gives A3, and code 0 for the orientation gives portrait.
    SetPrinterPaper(1, 0, 1, false);
    EXPECT_EQ(Printer()->pageLayout().pageSize().id(), QPageSize::A3);
    EXPECT_EQ(Printer()->pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(Printing, WindowOnOnePage)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    Printer()->setOutputFormat(QPrinter::PdfFormat);
    Printer()->setOutputFileName(pdf);
    QLabel window(QStringLiteral("Printed window"));
    window.resize(400, 200);
    window.show();
    // The window is 400 x 200, and the checks after the call expect an A4 landscape layout.
    PrintWindowImage(&window, true, 10, 10, 10, 10);
    EXPECT_EQ(Printer()->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(Printer()->pageLayout().pageSize().id(), QPageSize::A4);
    const QByteArray bytes = ReadAll(pdf);
    // A PDF file begins with "%PDF", and "/Image" shows that the window was written as an image
    // object rather than as an empty page.
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Image"));
    Printer()->setOutputFileName(QString());
}

TEST(TabCaption, DrawsTurnedCaptionInsideTheTab)
{
    QTabBar bar;
    bar.addTab(QStringLiteral("Artist"));
    // RoundedEast stands the tab on its side, so the caption has to be drawn turned inside the
    // tall, narrow 24 x 100 rect.
    bar.setShape(QTabBar::RoundedEast);
    QImage image(24, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        DrawRotatedTabCaption(painter, &bar, 0, QRect(0, 0, 24, 100), true);
        DrawRotatedTabCaption(painter, nullptr, 0, QRect(0, 0, 24, 100), true);   // draws nothing, never fails
    }
    // Counts the pixels that are not white; more than 20 means the caption's text left ink inside
    // the image.
    int dark = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 24; ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) ++dark;
    EXPECT_GT(dark, 20);
}

} // namespace
