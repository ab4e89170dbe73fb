/*
 * Holds the program's one printer and the steps of printing a picture. SetPrinterPaper sets paper,
 * orientation and copies. The two drawing helpers put an image into a rectangle through an open
 * painter. PrintWindowImage grabs a window or the primary screen and picks the orientation from
 * its shape. It then begins a print job, turns the printer's paper and printable rectangles into
 * page geometry, and lets PrintImageRect place the picture. Each failure is shown as an error box.
 */
#include "controls/printing.h"
#include "common/messagedialogs.h"
#include "common/printlayout.h"
#include "common/programinfo.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QScreen>

QPrinter* Printer()
{
    // A function-local static: made on the first call at high resolution, it keeps its paper
    // settings for every later job.
    static QPrinter printer(QPrinter::HighResolution);
    return &printer;
}

void SetPrinterPaper(int paper, int orientation, short copies, bool showDialog)
{
    QPrinter* p = Printer();
    if (paper == 0) p->setPageSize(QPageSize(QPageSize::A4));
    else if (paper == 1) p->setPageSize(QPageSize(QPageSize::A3));
    if (orientation == 0) p->setPageOrientation(QPageLayout::Portrait);
    else if (orientation == 1) p->setPageOrientation(QPageLayout::Landscape);
    p->setCopyCount(copies);
    if (showDialog) {
        // The dialog edits the printer in place; its result is not looked at.
        QPageSetupDialog dialog(p);
        dialog.exec();
    }
}

static void showPrintError(const QString& text)
{
    MessageDlgTimeout(text, mtError, mbOK, mbOK, nullptr, 0, false);
}

bool StretchDrawBitmap(QPainter& painter, const QRect& rect, const QImage& image)
{
    // The conversion to 24-bit RGB drops any alpha channel; a null copy of a non-null image is
    // taken as the conversion failing.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // A null input gives a null copy and is no error: drawing it puts nothing on the page, and
    // true is returned.
    if (rgb.isNull() && !image.isNull()) {
        showPrintError(QStringLiteral("StretchDrawBitmap Memory error!!\n"));
        return false;
    }
    painter.drawImage(rect, rgb);
    return true;
}

bool PrintBitmap(QPainter& painter, const QRect& rect, const QImage& image)
{
    // Nothing is drawn from an empty picture or through a painter that is not active; false lets
    // the caller report it.
    if (image.isNull() || !painter.isActive()) return false;
    painter.drawImage(rect, image);
    return true;
}

void PrintWindowImage(QWidget* window, bool centre, int top, int bottom, int left, int right)
{
    QPixmap picture;
    if (window) {
        picture = window->grab();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        picture = screen->grabWindow(0);
    }
    // For a window its frame size decides the orientation, not the grab; an 800x600 frame gives
    // landscape (1), and a 600x800 one gives portrait (0).
    const QSize size = window ? window->frameGeometry().size() : picture.size();
    // The paper is always A4 with one copy, and no dialog is shown.
    SetPrinterPaper(0, size.width() > size.height() ? 1 : 0, 1, false);
    if (picture.isNull()) {
        showPrintError(QStringLiteral("Print error!! (BitBlt function)\n"));
        return;
    }
    QPrinter* p = Printer();
    QPainter painter;
    if (!painter.begin(p)) {
        showPrintError(QStringLiteral("Print error!!"));
        return;
    }
    // The job just begun keeps the title it started with; later jobs get the program's name.
    p->setDocName(QFileInfo(GetExePath()).completeBaseName());
    TPageGeometry page;
    page.DotsPerInch = p->resolution();
    const QRect paper = p->paperRect(QPrinter::DevicePixel).toRect();
    const QRect printable = p->pageRect(QPrinter::DevicePixel).toRect();
    // How far the printable area starts inside the paper, in device pixels at the resolution
    // above, so placement can count from the paper's edge.
    page.OffsetX = printable.left() - paper.left();
    page.OffsetY = printable.top() - paper.top();
    page.PageWidth = printable.width();
    page.PageHeight = printable.height();
    const QRect target = PrintImageRect(page, picture.width(), picture.height(), centre, top, bottom, left, right);
    // A failed draw is reported, but the painter is still ended below so that the job is closed.
    if (!PrintBitmap(painter, target, picture.toImage())) showPrintError(QStringLiteral("Print error!! (PrintBitmap function)\n"));
    painter.end();
}
