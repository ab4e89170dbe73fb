/*
 * Answers three questions about a frame's values from the frame's id, value kind or MP4 box and,
 * where one is given, the tag list's Kind: may a value span lines, may it hold several values, and
 * what length limit an MP4 value has. No state is kept between calls.
 */
#include "model/frames/framevalueclass.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "tag/id3/id3types.h"

#include <QSet>

static QSet<int> idSet(const char* ids)
{
    QSet<int> s;
    for (const QByteArray& id : QByteArray(ids).split(' ')) s.insert(ID3_StringToFrameID(id));
    return s;
}

bool IsMultiLineFrame(const TTagFrame& frame, const TTagList* model)
{
    // Comments and unsynchronised lyrics are multi-line even with no model; other frames need a
    // model and the vkMultiLine value kind.
    if (frame.FrameID == fiComment || frame.FrameID == fiUnsyncedLyrics) return true;
    if (!model) return false;
    if ((model->Kind & 0xFF) == 1) return false;
    return frame.ValueKind == vkMultiLine;
}

bool IsMultiValueFrame(const TTagFrame& frame, const TTagList* model)
{
    // Both sets are built once, on the first call, from space-separated names. Ids in the newer
    // set count as multi-value only with no model, or with a Kind other than the three listed.
    static const QSet<int> always = idSet("TCOM TCON TEXT TLAN TOLY TOPE TPE1 TXXX WCOM WOAR WXXX");
    // Frames that only tags of version 2.4 (and FLAC and cue sheets) hold with several values.
    static const QSet<int> newer =
        idSet("TBPM TIT1 TIT2 TIT3 TMOO TOWN TPE3 TPE4 TRDA TRSN TRSO TSST WCOP WOAF WOAS WORS WPAY WPUB");
    if (always.contains(frame.FrameID)) return true;
    if (newer.contains(frame.FrameID))
        return !model || (model->Kind != 0x0201 && model->Kind != 0x0301 && model->Kind != 4);
    return false;
}

int32_t GetMp4FrameMaxLength(const TTagFrame& frame, const TTagList& model)
{
    if (model.Kind != 4) return 0;
    if (frame.FrameID == 0) return 0;
    // The lyric and long-description boxes (-1) and the chapter list (-2) are told apart by their
    // negative values; every other box of a frame with a nonzero FrameID gets a limit of 255.
    if (frame.Mp4Box == QStringLiteral("ldes") || frame.Mp4Box == QStringLiteral("\u00A9lyr")) return -1;
    if (frame.Mp4Box == QStringLiteral("chpl")) return -2;
    return 255;
}
