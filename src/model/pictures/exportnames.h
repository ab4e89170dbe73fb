#pragma once
// Names under which embedded pictures are written to image files. The MIME
// text comes from the audio file and is not trusted: an extension that is not
// a plain short word (letters and digits) is replaced by the one of the
// picture's decoded format, so a name never leaves its folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct TPictureListItem;

// The extension with its dot for a picture: from its MIME text when that
// gives a plain extension, else from the bytes' image format, else ".bin".
QString PictureExportExt(const QString& mimeText, const QByteArray& data);
// The image files for the pictures of one audio file: the audio path without
// its extension, "_1", "_2", ... when there are two or more, and each
// picture's extension.
QStringList PictureExportNames(const QString& audioPath, const QList<TPictureListItem>& pictures);
// The name of the one-picture save: the chosen name with its extension
// replaced by `ext` (with its dot).
QString ReplaceExtension(const QString& chosen, const QString& ext);
// Writes `data` to `fileName` as a new file, or over an existing one when
// `replace` is set (atomically either way). Raises on failure; without
// `replace` an existing file raises and stays untouched.
void WritePictureFile(const QString& fileName, const QByteArray& data, bool replace);
