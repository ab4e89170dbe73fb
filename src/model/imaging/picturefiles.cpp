/*
 * Builds the picture-open dialog's filter string from a fixed table of descriptions and
 * semicolon-separated masks, keeping the table's order and its repeated GIF row.
 */
#include "model/imaging/picturefiles.h"

#include <QStringList>

namespace {

struct TFilterRow {
    const char* Description;
    const char* Patterns;
};

// The designed filter; the GIF row stands twice, as it always has.
const TFilterRow kFilter[] = {
    {"すべてのファイル", "*.dib;*.tiff;*.tif;*.png;*.cur;*.pcx;*.gif;*.ani;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf"},
    {"Device Independent Bitmap", "*.dib"},
    {"Portable Network Graphics", "*.png"},
    {"CompuServe GIF Image", "*.gif"},
    {"x-pict", "*.pic"},
    {"CompuServe GIF Image", "*.gif"},
    {"JPEG イメージファイル", "*.jpg;*.jpeg"},
    {"ビットマップ", "*.bmp"},
};

} // namespace

// Each row becomes "description (masks)" with its semicolons turned into blanks, e.g. "JPEG
// イメージファイル (*.jpg *.jpeg)", and the rows are joined with ";;".
QString OpenPictureFilter()
{
    QStringList entries;
    for (const TFilterRow& row : kFilter) {
        const QStringList masks = QString::fromUtf8(row.Patterns).split(QLatin1Char(';'));
        entries << QString::fromUtf8(row.Description) + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}
