#include "model/pictures/picturefileext.h"

#include <QStringList>

bool IsPictureFileExt(const QString& name)
{
    static const QStringList extensions{".dib", ".tiff", ".tif", ".png", ".cur", ".pcx", ".gif", ".ani",
                                        ".jpg", ".jpeg", ".bmp", ".ico", ".emf", ".wmf", ".pic"};
    // Only the last part counts: a "." in a folder name is no extension.
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot <= slash) return false;
    return extensions.contains(name.mid(dot).toLower());
}
