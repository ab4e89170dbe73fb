#pragma once
// Values of an open ID3v2 tag as the tag model holds them: the text of one frame
// (or of a pseudo frame describing the MP3 file) under a frame definition's key,
// and the writing of one model value into the frames of the tag.
//
// Several values of one frame are joined by the multi-value delimiter, people
// lists (IPLS, TIPL, TMCL) by CR LF.
#include <QString>

class TTagFrame;
class TVkID3Controller;
class TVkID3Frame;
struct TOptions;

// The texts the model holds for a tag with unsynchronisation and for the
// automatic choice of text encoding (values of ID3v2_Unsync / ID3v2_Encoding).
inline const QString kID3UnsyncText = QStringLiteral("非同期化");
inline const QString kID3AutoEncodingText = QStringLiteral("自動");

// The play time of File_Sec: "n:ss" below an hour, else "h:nn:ss".
QString ID3PlayTimeText(qint64 seconds);

// The text the model stores for `frame`'s key: with a real frame id, the value
// of `id3Frame` (empty when it is null or of a class without a text); with a
// pseudo frame, the value computed from the controller (file size, play time,
// tag size and padding, MPEG stream data, tag style, unsynchronisation, text
// encoding). `restoreAcDc` rejoins "AC/DC", which the ID3v2.2/2.3 list reader
// splits at its slash. Never raises: on an error the text built so far is returned.
QString GetID3v2FrameValueText(const TTagFrame& frame, TVkID3Controller& controller, TVkID3Frame* id3Frame,
                               bool restoreAcDc);
// The same with the options and the delimiter given (the info listing joins
// several values with a delimiter of its own).
QString GetID3v2FrameValueText(const TTagFrame& frame, TVkID3Controller& controller, TVkID3Frame* id3Frame,
                               bool restoreAcDc, const QString& delimiter);

// Writes `value` into the frame of the tag that `frame` stands for, choosing,
// creating or removing frames as the comment-language, rating-owner and URL
// options say. Returns the frame written; for an empty value the frame taken out
// of the tag (still owned by the controller); null when nothing was written.
// Errors while a new frame is added are swallowed (null); other errors of the
// controller or the frame classes pass to the caller.
TVkID3Frame* SetID3v2FrameText(const TTagFrame& frame, TVkID3Controller& controller, const QString& value);
TVkID3Frame* SetID3v2FrameText(const TTagFrame& frame, TVkID3Controller& controller, const QString& value,
                               const TOptions& options);
