#pragma once
// Links to pictures in a drop from a web browser: the "text/x-moz-url" block,
// the web links of a text/uri-list, and the first image of dropped HTML. A
// link counts only when it is an http or https address whose name ends in a
// picture extension; fetching it is the caller's business.
#include "model/dropdata/droplimits.h"

#include <QByteArray>
#include <QString>

class QMimeData;

// The link of a "text/x-moz-url" block: UTF-16 little endian text whose first
// line is the link. Blocks of 256 bytes or more give nothing.
QString MozUrlLink(const QByteArray& block);
// The address of the first <img> element's src in an HTML text, entities decoded.
QString HtmlImageLink(const QString& html);
// Whether a text is an absolute http or https address with a host.
bool IsWebLink(const QString& link);
// The link to the dropped picture: the "text/x-moz-url" link, else the first
// web link of the text/uri-list, else the first image of the HTML, each taken
// only when it is a web link that names a picture; empty when none is.
QString DroppedPictureLink(const QMimeData& data, const TDropLimits& limits);
