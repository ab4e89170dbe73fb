#pragma once
// Value checks shared by the frame classes, the date/time decoders of the year,
// date and time frames, and the helpers that split list texts into items.
// Every check answers true for a valid value; for an invalid one it repairs the
// value (heAutoCorrect, answering false), raises the frame's error (heRaise) or
// leaves it (heBoolean, answering false).
#include "tag/id3/id3datetime.h"
#include "tag/id3/id3types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TVkID3Frame;

bool CheckAnyText(TVkID3Frame* frame, const QString& value, TVkID3HandleError mode);
bool CheckLanguage(TVkID3Frame* frame, QByteArray& value, TVkID3HandleError mode);
bool CheckTimeHHMM(TVkID3Frame* frame, QString& value, TVkID3HandleError mode);
bool CheckDateDDMM(TVkID3Frame* frame, QString& value, TVkID3HandleError mode);
bool CheckPartInSet(TVkID3Frame* frame, QString& value, TVkID3HandleError mode);
bool CheckMaxLength(TVkID3Frame* frame, QString& value, int maxLength, TVkID3HandleError mode);
bool CheckLanguageList(TVkID3Frame* frame, QStringList& list, TVkID3HandleError mode);
bool CheckListChars(TVkID3Frame* frame, QStringList& list, QChar separator, TVkID3HandleError mode);

TDateTime DDMMToDate(const QString& text, int year);
TDateTime HHMMToTime(const QString& text);

// Pieces of exactly `width` characters; a shorter last piece is dropped.
void SplitFixedWidth(const QString& text, int width, QStringList& list);
// Pieces between separators, empty ones included.
void SplitAtChar(QChar separator, const QString& text, QStringList& list);
