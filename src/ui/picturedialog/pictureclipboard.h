#pragma once
// Pictures on the clipboard. The clipboard is another program's data: its
// picture formats are decoded only by their content and within the size
// limits of dropped pictures. Main thread only.
#include <QImage>

// Loads the clipboard's picture into `picture`. When the clipboard holds no
// picture that decodes, the message "nkDIB error at LoadFromClipboardFormat"
// is shown, `picture` keeps what it held and the result is false.
bool LoadPictureFromClipboard(QImage& picture);
// Whether the clipboard offers a picture in a format that can be read. Decodes
// nothing and shows nothing (it runs whenever a picture menu opens).
bool ClipboardHasPicture();
