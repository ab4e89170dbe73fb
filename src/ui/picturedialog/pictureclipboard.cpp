/*
 * Decodes the clipboard's picture with the same decoder and default size limits as dropped
 * pictures. It serves the picture dialog's paste and the enabling of paste items when a menu
 * opens.
 */
#include "ui/picturedialog/pictureclipboard.h"

#include "common/messagedialogs.h"
#include "model/dropdata/droppeddata.h"
#include "ui/main/formmain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool LoadPictureFromClipboard(QImage& picture)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // An empty clipboard with no mime data is treated like one whose picture fails to decode.
    const QImage image = data ? DroppedPictureData(*data, TDropLimits()) : QImage();
    if (image.isNull()) {
        MessageDlgCentered(QStringLiteral("nkDIB error at LoadFromClipboardFormat"), mtConfirmation, mbOK, FormMain(), 0);
        return false;
    }
    picture = image;
    return true;
}

bool ClipboardHasPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && OffersPictureData(*data);
}
