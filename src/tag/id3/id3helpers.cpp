/*
 * Helper functions that work on an open TVkID3Controller. They compute the free padding left in
 * the tag and list, remove or fetch picture frames through the controller's FindNextFrame cursor.
 * They convert frames the write version cannot hold, and map popularimeter bytes to star counts
 * and back.
 */
#include "tag/id3/id3helpers.h"

#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3controller.h"

#include <algorithm>
#include <limits>
#include <vector>

qint32 Id3FreePadding(TVkID3Controller* controller)
{
    // Frames made in memory (from an ID3v1 tag) for a file without an ID3v2
    // tag have no padding around them.
    if (controller->Header().Size() == 0) return 0;
    // Each frame also takes a header: 6 bytes under v2.2, 10 otherwise. For example, a 1000-byte
    // v2.3 tag with two 100-byte frames leaves 1000 − 110 − 110 = 780 free bytes.
    const qint64 headerSize = controller->GetVersion() == ive2_2 ? 6 : 10;
    qint64 free = controller->Header().Size();
    const TVkID3Frames& frames = controller->Frames();
    for (int i = 0; i < frames.GetCount(); ++i) {
        const TVkID3Frame* f = frames.GetFrame(i);
        if (f->FrameID() != fiPaddingFrame) free -= qint64(f->FrameSize()) + headerSize;
    }
    // A negative result (frames larger than the recorded size) becomes 0, and a result above the
    // qint32 range is capped.
    return qint32(std::clamp<qint64>(free, 0, std::numeric_limits<qint32>::max()));
}

QString GetID3v2PictureInfo(TVkID3Controller* controller)
{
    QStringList parts;
    TVkID3Frame* frame = nullptr;
    // The frame pointer acts as the search cursor, starting from nullptr; picture frames of other
    // classes fail the dynamic_cast and are skipped.
    while (controller->FindNextFrame(fiPicture, frame))
        if (auto* p = dynamic_cast<TVkID3PictureFrame*>(frame)) parts.append(p->GetInfoString());
    return parts.join(QLatin1Char('\n'));
}

void RemoveID3v2Pictures(TVkID3Controller* controller)
{
    // The frames leave the list (and are no longer written) but stay owned by
    // the controller until it closes.
    TVkID3Frame* frame = nullptr;
    while (controller->FindNextFrame(fiPicture, frame)) controller->Frames().Remove(frame);
}

TVkID3PictureFrame* GetID3v2Picture(TVkID3Controller* controller, int index)
{
    int n = 0;
    TVkID3Frame* frame = nullptr;
    while (controller->FindNextFrame(fiPicture, frame))
        if (n++ == index) return dynamic_cast<TVkID3PictureFrame*>(frame);
    // An index past the last picture adds a new picture frame. With two pictures, index 2 or 5
    // both add one.
    return static_cast<TVkID3PictureFrame*>(controller->AddFrame(fiPicture));
}

void ConvertFramesOutsideVersion(TVkID3Controller* controller)
{
    const TVkID3Version version = controller->GetWriteVersion();
    // The frames are gathered first and converted only after the scan has finished.
    std::vector<TVkID3Frame*> outside;
    for (int i = 0; i < controller->GetFrameCount(); ++i) {
        TVkID3Frame* frame = controller->Frames().GetFrame(i);
        if (!frame->IsOpaque() && !frame->SupportsVersion(version)) outside.push_back(frame);
    }
    for (TVkID3Frame* frame : outside) frame->ChangeToVersion(version);
}

quint8 StarCountToPopmRating(int stars)
{
    // Round trip: 3 stars gives 128, which is at least 96, so it reads back as 3. Any negative
    // count maps to 0.
    if (stars >= 5) return 255;
    switch (stars) {
    case 4: return 196;
    case 3: return 128;
    case 2: return 64;
    case 1: return 1;
    default: return 0;
    }
}

quint8 StarsToPopmRating(const QString& text, QChar starCharacter)
{
    return StarCountToPopmRating(int(text.count(starCharacter)));
}

int PopmRatingToStars(quint8 rating)
{
    // Each threshold falls between two values that StarCountToPopmRating writes, so every written
    // rating reads back as the same star count.
    if (rating >= 224) return 5;
    if (rating >= 160) return 4;
    if (rating >= 96) return 3;
    if (rating >= 32) return 2;
    if (rating >= 1) return 1;
    return 0;
}
