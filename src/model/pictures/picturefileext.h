#pragma once
// Whether a file name or link names a picture, by its extension: the picture
// kinds the picture-open dialog lists.
#include <QString>

// True when the extension of the name's last part (from its last ".", compared
// without regard to case) is exactly one of ".dib", ".tiff", ".tif", ".png",
// ".cur", ".pcx", ".gif", ".ani", ".jpg", ".jpeg", ".bmp", ".ico", ".emf",
// ".wmf" and ".pic". A name without an extension is no picture, and neither is
// a part of an extension (".p", ".jp") or a longer one (".png2").
bool IsPictureFileExt(const QString& name);
