/*
 * Derives file extensions for embedded pictures and writes picture bytes to image files.
 * PictureExportNames strips the audio file's extension and asks PictureExportExt for each
 * picture's extension. PictureExportExt accepts an extension only when plainExt passes it, whether
 * it came from the MIME text or from the sniffed image format. WritePictureFile hands the bytes to
 * an atomic writer and commits with or without replacing.
 */
#include "model/pictures/exportnames.h"

#include "model/pictures.h"
#include "platform/fileops.h"
#include "platform/streams.h"
#include "tag/id3/id3genretext.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

namespace {
bool plainExt(const QString& ext)
{
    // \A and \z anchor the whole text: one dot, then 1 to 8 ASCII letters or digits, so no "/" or
    // second dot can pass.
    static const QRegularExpression re(QStringLiteral("\\A\\.[A-Za-z0-9]{1,8}\\z"));
    return re.match(ext).hasMatch();
}
} // namespace

QString PictureExportExt(const QString& mimeText, const QByteArray& data)
{
    const QString ext = MIMETypeToExt(mimeText);
    if (!mimeText.isEmpty() && plainExt(ext)) return ext;
    // QBuffer needs a writable array, so the reader sniffs the header from a copy.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QString format = QString::fromLatin1(QImageReader::imageFormat(&buffer)).toLower();
    // Qt names the JPEG format "jpeg", so it is saved as ".jpg".
    if (format == QLatin1String("jpeg")) format = QStringLiteral("jpg");
    const QString sniffed = QLatin1Char('.') + format;
    return !format.isEmpty() && plainExt(sniffed) ? sniffed : QStringLiteral(".bin");
}

QStringList PictureExportNames(const QString& audioPath, const QList<TPictureListItem>& pictures)
{
    const QFileInfo info(audioPath);
    const QString suffix = info.suffix();
    QString base = audioPath;
    // A file name that is only a dot plus its suffix, such as ".mp3", is kept whole; "/m/song.mp3"
    // gives the base "/m/song".
    if (!suffix.isEmpty() && !info.fileName().startsWith(QLatin1Char('.') + suffix))
        base.chop(suffix.size() + 1);
    QStringList names;
    for (int j = 0; j < pictures.size(); ++j) {
        QString name = base;
        // With two pictures the names are "/m/song_1.jpg" and "/m/song_2.png"; one picture gets no
        // number.
        if (pictures.size() >= 2) name += QLatin1Char('_') + QString::number(j + 1);
        names << name + PictureExportExt(pictures[j].MimeText, pictures[j].Data);
    }
    return names;
}

QString ReplaceExtension(const QString& chosen, const QString& ext)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    QString base = chosen;
    // "cover.png" with ".jpg" gives "cover.jpg", but ".png" alone gives ".png.jpg".
    if (!suffix.isEmpty() && info.fileName() != QLatin1Char('.') + suffix) base.chop(suffix.size() + 1);
    return base + ext;
}

void WritePictureFile(const QString& fileName, const QByteArray& data, bool replace)
{
    TAtomicFileWriter writer(fileName, false);
    writer.Stream().WriteBuffer(data.constData(), data.size());
    if (replace)
        writer.Commit();
    else
        writer.CommitNoReplace();
}
