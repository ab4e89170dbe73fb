#pragma once
// Stored content-type values <-> readable genre text, picture MIME types <->
// file extensions, and unique component names for new frames.
#include "tag/id3/id3frame.h"

#include <QString>

class TVkID3Controller;

// "(17)(RX)" -> "Rock" CR LF "Remix".
QString GenreToNiceGenre(const QString& value);
// "Hard Rock Remix" -> "(79)(RX)".
QString NiceGenreToGenre(const QString& text);
QString ExtToMIMEType(const QString& ext);
QString MIMETypeToExt(const QString& mimeType);
// The first free name of the form <controller name><base><n> ("" for n = 1).
QString CreateUniqueName(const TVkID3Controller* controller, const QByteArray& frameName, TVkID3FrameClass frameClass);
