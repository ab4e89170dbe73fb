#pragma once
// Putting a picture on paper: the printer's paper settings, drawing a picture
// stretched into a rectangle, and printing a window (or the screen) on one page.
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

// The program's printer, used for everything it prints.
QPrinter* Printer();
// Paper 0 = A4, 1 = A3 (other values keep it); orientation 0 = portrait,
// 1 = landscape (others keep it); copies always set. With `showDialog` the user
// confirms them in the page-setup dialog; a cancelled dialog keeps the values.
void SetPrinterPaper(int paper, int orientation, short copies, bool showDialog);
// Draws `image` stretched into `rect` through a 24-bit copy.
bool StretchDrawBitmap(QPainter& painter, const QRect& rect, const QImage& image);
// Draws `image` stretched into `rect` in its own format.
bool PrintBitmap(QPainter& painter, const QRect& rect, const QImage& image);
// Prints a picture of `window` (the primary screen when null) on one A4 page,
// landscape when the picture is wider than high, within margins in millimetres.
void PrintWindowImage(QWidget* window, bool centre, int top, int bottom, int left, int right);
