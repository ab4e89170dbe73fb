#pragma once
// Bounds on what a drop may carry. Dropped data comes from other programs and
// web pages and is not trusted: every block is measured before it is read, and
// a picture's format and size are checked before it is decoded.
#include <QtGlobal>

struct TDropLimits {
    qint64 MaxListBytes = 16 * 1024 * 1024;     // a list of dropped files (text/uri-list)
    int MaxNames = 100000;                      // files and folders in one drop
    qint64 MaxPictureBytes = 32 * 1024 * 1024;  // a picture file, picture data or a download
    int MaxSide = 16384;                        // width or height of a picture
    qint64 MaxPixels = 50'000'000;              // width × height of a picture
    qint64 MaxHtmlBytes = 1024 * 1024;          // the HTML looked through for an image
    int MaxLinkChars = 2048;                    // a link taken from a list or from HTML
};
