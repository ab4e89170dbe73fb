#pragma once
// The definition of one frame the tag table can show as a column: a real ID3v2
// frame, a user frame (TXXX/WXXX with a description) or a pseudo frame that
// describes the file, with its display name, value kind, whether it can be
// edited at all, and its field names in Vorbis comments, MP4 items and cue sheets.
#include <QString>
#include <cstdint>

// Value kinds of a frame definition.
enum TFrameValueKind : int32_t {
    vkNone = 0, vkText = 1, vkTextList = 2, vkFlag = 3, vkNumber = 4, vkDateTime = 5, vkUrl = 6,
    vkMultiLine = 7, vkAudioCrypto = 8, vkRawData = 9, vkPairList = 10, vkObject = 11, vkOwnership = 12,
    vkPicture = 13, vkCounter = 14, vkRating = 15, vkTermsOfUse = 16, vkUserUrl = 17, vkUserText = 18,
    vkUnknownFrame = 19,
};

class TTagFrame {
public:
    TTagFrame(const QString& id, const QString& description, const QString& flacName, const QString& cueName,
              const QString& mp4Box, bool forceMultiLine);

    bool Editable = false;
    QString Id;
    uint8_t FrameID = 0;           // a TVkID3FrameID
    QString Description;
    QString DisplayName;
    QString FlacName;
    QString Mp4Box;                // at least 4 characters, padded with blanks
    QString CueName;
    int32_t ValueKind = vkNone;
    bool ColumnFlag = false;       // chosen as a tag-table column (UI state, main thread)
    int32_t ColumnWidth = 0;       // last width of its column, 0 = unknown (UI state, main thread)
};

// Stores `name` as the frame's MP4 box, padded with blanks to 4 characters.
void SetTagFrameMp4Box(TTagFrame& frame, const QString& name);

// The key under which the frame stands in a tag model: its id, and for a user
// frame (TXXX, WXXX) the id, ";" and its description (even when that is empty).
QString FrameDisplayName(const TTagFrame& frame);

// The pseudo frames that describe the file, in the order they start the frame table.
extern const char* const PseudoFrameIds[17];
