/*
 * Encodes a QImage in memory as JPEG or PNG. JPEG input is first flattened to 24-bit RGB over
 * white, compressed by libjpeg into a malloc'ed buffer, then copied into a QByteArray and freed.
 * PNG input is converted to RGB888 or RGBA8888 and written by libpng through a callback that
 * appends to a vector. Both libraries report errors by longjmp back into their encoder, which
 * copies the message out for EncodePicture to return. Two helpers also give the size text and
 * colour class the dialog shows.
 */
#include "model/imaging/pictureencoder.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

// ---- JPEG (libjpeg-turbo) ---------------------------------------------------------
// The library reports errors by calling error_exit, which must not return; it
// jumps back to encodeJpeg's setjmp. Nothing with a destructor lives in that frame.
struct TJpegError {
    // Mgr comes first, so the cinfo->err pointer libjpeg holds can be cast back to the whole
    // TJpegError.
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Formats the library's message into the struct before jumping, since control never returns to
// libjpeg.
void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    std::longjmp(err->Jump, 1);
}

// `rgb` is Format_RGB888. Returns the malloc'ed output, or null with `message` set.
unsigned char* encodeJpeg(const QImage& rgb, int quality, unsigned long* outSize, char* message)
{
    jpeg_compress_struct cinfo;
    TJpegError err;
    unsigned char* out = nullptr;
    *outSize = 0;
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = jpegErrorExit;
    err.Message[0] = 0;
    // Returns nonzero only when jpegErrorExit jumps back here.
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        // Copies the message into the caller's buffer, which is JMSG_LENGTH_MAX bytes long.
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.Message);
        return nullptr;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates `out` and sets `outSize` as it writes; the caller frees the buffer.
    jpeg_mem_dest(&cinfo, &out, outSize);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    // Three components in JCS_RGB match the byte layout of a Format_RGB888 scan line, so rows are
    // passed as they are.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return out;
}

// ---- PNG (libpng) -------------------------------------------------------------------
struct TPngSink {
    // The caller's vector, which collects the encoded bytes.
    std::vector<unsigned char>* Bytes;
    char Message[256];
};

// Appends each block libpng writes to the caller's vector.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
    sink->Bytes->insert(sink->Bytes->end(), data, data + length);
}
// Nothing to flush, since the output is held in memory.
void pngFlush(png_structp) {}
// Records the message, then jumps back to encodePng's setjmp.
void pngError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<TPngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->Message, sizeof sink->Message, "%s", message);
    png_longjmp(png, 1);
}
// Warnings are dropped.
void pngWarning(png_structp, png_const_charp) {}

// `image` is Format_RGB888 or Format_RGBA8888. False with `sink.Message` set on failure.
bool encodePng(const QImage& image, int level, TPngSink& sink)
{
    // The sink doubles as the error pointer, so pngError can reach Message.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // When no info struct can be made, false is returned with Message left as the caller set it,
    // which is empty from EncodePicture.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    png_set_compression_level(png, level);
    const bool alpha = image.format() == QImage::Format_RGBA8888;
    // 8 bits per channel, with RGBA chosen only for a Format_RGBA8888 image, matching its packed
    // scan lines.
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

QImage flattenedRgb(const QImage& image)
{
    // An opaque image is only converted, not painted.
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    // Transparent parts end up white, because the picture is drawn over a white fill.
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

} // namespace

QString PictureFormatExt(TPictureFormat format)
{
    // Every format other than Png gives ".jpg".
    return format == TPictureFormat::Png ? QStringLiteral(".png") : QStringLiteral(".jpg");
}

QByteArray EncodePicture(const QImage& image, const TEncodeSettings& settings, QString* error)
{
    // Sets `error` when the caller asked for it and yields the empty result that signals failure.
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return QByteArray();
    };
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return fail(QStringLiteral("no picture"));
    if (settings.Format == TPictureFormat::Jpeg) {
        const QImage rgb = flattenedRgb(image);
        if (rgb.isNull()) return fail(QStringLiteral("out of memory"));
        char message[JMSG_LENGTH_MAX] = {};
        unsigned long size = 0;
        // The quality is clamped into 1 to 100, so 0 becomes 1 and 150 becomes 100.
        unsigned char* out = encodeJpeg(rgb, std::clamp(settings.Quality, 1, 100), &size, message);
        if (!out) return fail(QString::fromLocal8Bit(message));
        // The buffer is copied before being freed, because libjpeg allocated it with malloc.
        QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
        std::free(out);
        return bytes;
    }
    // Keeps an alpha channel only when the image has one.
    const QImage source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                                        : QImage::Format_RGB888);
    if (source.isNull()) return fail(QStringLiteral("out of memory"));
    std::vector<unsigned char> bytes;
    TPngSink sink{&bytes, {}};
    if (!encodePng(source, std::clamp(settings.PngLevel, 0, 9), sink)) return fail(QString::fromLocal8Bit(sink.Message));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QString EncodedSizeText(qint64 size)
{
    QLocale locale;
    // Clears OmitGroupSeparator so the separator always shows, e.g. 123456 as "123,456 bytes" in
    // an English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(size) + QStringLiteral(" bytes");
}

TSizeLevel EncodedSizeLevel(qint64 size)
{
    // The limits are exclusive: 200000 is Large, 200001 TooLarge, and 120000 Normal.
    if (size > 200000) return TSizeLevel::TooLarge;
    if (size > 120000) return TSizeLevel::Large;
    return TSizeLevel::Normal;
}
