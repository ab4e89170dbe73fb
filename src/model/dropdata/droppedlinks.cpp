/*
 * Finds a picture link among a browser drop's formats in a fixed order: the text/x-moz-url block,
 * then the text/uri-list, then the first img element of the text/html. Every candidate must pass
 * the same test: a web link within the length limit whose name has a picture extension. The first
 * candidate that passes is returned.
 */
#include "model/dropdata/droppedlinks.h"

#include "common/htmlentities.h"
#include "model/dropdata/droppedfiles.h"
#include "model/pictures/picturefileext.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QtEndian>

namespace {
const QString kMozUrl = QStringLiteral("text/x-moz-url");
const QString kUriList = QStringLiteral("text/uri-list");
const QString kHtml = QStringLiteral("text/html");

bool isPictureLink(const QString& link, const TDropLimits& limits)
{
    return link.size() <= limits.MaxLinkChars && IsWebLink(link) && IsPictureFileExt(link);
}
} // namespace

QString MozUrlLink(const QByteArray& block)
{
    if (block.size() > 255) return {};
    // Reads the bytes as UTF-16 code units; halving the size drops an odd final byte, so a 7-byte
    // block gives 3 characters.
    QString text(reinterpret_cast<const QChar*>(block.constData()), block.size() / 2);
    for (QChar& c : text) c = QChar(qFromLittleEndian(c.unicode()));   // the block is little endian on every host
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const int feed = int(text.indexOf(QLatin1Char('\n')));
    // Cuts at the first line feed only when it is not the first character; a trailing CR of that
    // line is removed next.
    if (feed >= 1) text.truncate(feed);
    if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
    const int nul = int(text.indexOf(QChar(0)));
    // Text from the first NUL on is dropped.
    if (nul >= 0) text.truncate(nul);
    return text.trimmed();
}

QString HtmlImageLink(const QString& html)
{
    static const QRegularExpression img(
        QStringLiteral(R"re(<img\b[^>]*?\ssrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = img.match(html);
    if (!m.hasMatch()) return {};
    // Only one of the three alternatives (double-quoted, single-quoted, unquoted) captures, and an
    // empty src gives no link.
    for (int i = 1; i <= 3; ++i)
        if (m.capturedLength(i) > 0) return DecodeHtmlEntities(m.captured(i)).trimmed();
    return {};
}

bool IsWebLink(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString DroppedPictureLink(const QMimeData& data, const TDropLimits& limits)
{
    if (data.hasFormat(kMozUrl))
        if (const QString link = MozUrlLink(data.data(kMozUrl)); isPictureLink(link, limits)) return link;
    if (data.hasFormat(kUriList))
        for (const QUrl& url : ParseUriList(data.data(kUriList), limits)) {
            const QString link = url.toString(QUrl::FullyEncoded);
            if (!IsWebLink(link)) continue;
            if (isPictureLink(link, limits)) return link;
            break;   // the first web link is the one dragged; a page link may still hold an image
        }
    if (data.hasFormat(kHtml)) {
        const QByteArray bytes = data.data(kHtml);
        // HTML over MaxHtmlBytes is skipped whole. Its encoding comes from the HTML's own
        // declaration, and UTF-8 is used when no valid decoder is found.
        if (bytes.size() <= limits.MaxHtmlBytes) {
            QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
            const QString html = decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes);
            if (const QString link = HtmlImageLink(html); isPictureLink(link, limits)) return link;
        }
    }
    return {};
}
