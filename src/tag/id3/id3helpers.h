#pragma once
// Helpers the tag model and the table use on an open controller: free padding,
// the embedded pictures (listed, removed, n-th), and popularimeter ratings as stars.
#include <QString>

class TVkID3Controller;
class TVkID3PictureFrame;

qint32 Id3FreePadding(TVkID3Controller* controller);
QString GetID3v2PictureInfo(TVkID3Controller* controller);
void RemoveID3v2Pictures(TVkID3Controller* controller);
TVkID3PictureFrame* GetID3v2Picture(TVkID3Controller* controller, int index);
// Frames the tag's write version cannot hold (a TDRC date in a 2.3 tag, as
// several taggers write it) are left out when the tag is written; this puts
// their values where a change to that version puts them (TYER, TDAT, TIME),
// so that a write that changes something else loses none of them.
void ConvertFramesOutsideVersion(TVkID3Controller* controller);

quint8 StarCountToPopmRating(int stars);
quint8 StarsToPopmRating(const QString& text, QChar starCharacter = QChar(0x2605));
int PopmRatingToStars(quint8 rating);
