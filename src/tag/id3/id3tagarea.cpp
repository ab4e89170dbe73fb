// The tag area at the start of an MP3 file: its size, the padding of a tag that
// must grow, and writing a tag into the file. A tag that fits is written over
// the old area; otherwise the complete new file (tag, padding, audio) is written
// beside the old one and renamed over it, so a failure never leaves a file
// without its audio or its tag.
#include "platform/fileops.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3error.h"

#include <algorithm>
#include <cstring>

namespace {

// The size of the file's tag area. A tag area said to run past the end of the
// file leaves no telling where the audio starts: rewriting or removing it
// would take the audio along, so such a file is not written.
quint32 CheckedTagArea(TStream& file)
{
    file.SetPosition(0);
    const quint32 area = ReadTagSize(file);
    if (qint64(area) > file.Size()) ID3Error(QStringLiteral("The ID3v2 tag runs past the end of the file"));
    return area;
}

// True when the ten bytes are an ID3v2 header whose fields all hold values a
// tag header can have (audio or junk that merely starts with "ID3" does not).
bool PlausibleHeader(const quint8* b)
{
    return std::memcmp(b, "ID3", 3) == 0 && b[3] >= 2 && b[3] <= 4 && b[4] != 0xFF && b[6] < 0x80 && b[7] < 0x80 &&
           b[8] < 0x80 && b[9] < 0x80;
}

// The file's tag area together with the whole ID3v2 tags right behind it. A
// program that writes its tag in front of an older one without removing it
// leaves the old one there, and readers then take it for the file's tag.
quint32 CheckedTagAreas(TStream& file)
{
    quint64 total = CheckedTagArea(file);
    while (total > 0) {
        file.SetPosition(qint64(total));
        quint8 b[10];
        if (file.Read(b, 10) != 10 || !PlausibleHeader(b)) break;
        file.SetPosition(qint64(total));
        const quint64 next = total + ReadTagSize(file);
        if (next > quint64(file.Size())) break;   // no whole tag: left as it is
        total = next;
    }
    return quint32(total);
}

// True when the four bytes are the header of an MPEG audio frame of layer II
// or III: the sync and a version, bit rate and sample rate that exist (free
// format aside). Layer I is left out: its header begins like the byte-order
// mark FF FE of a UTF-16 text.
bool MpegFrameHeader(const quint8* h)
{
    const int layer = (h[1] >> 1) & 3, bitrate = h[2] >> 4;
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && ((h[1] >> 3) & 3) != 1 && (layer == 1 || layer == 2) &&
           bitrate != 0 && bitrate != 15 && ((h[2] >> 2) & 3) != 3;
}

// The part of a tag area of `area` bytes that a save may replace. A damaged
// tag whose size claims more than it holds has audio behind its frames
// (`framesEnd`, -1 when unknown) and their zero padding: the area then ends
// where that audio's first frame header stands, so that the save keeps the
// audio instead of writing padding over it or leaving it out.
quint32 ReplaceableTagArea(TStream& file, quint32 area, qint64 framesEnd)
{
    if (framesEnd < 10 || framesEnd >= qint64(area)) return area;
    QByteArray rest(qsizetype(area - framesEnd), '\0');
    file.SetPosition(framesEnd);
    file.ReadBuffer(rest.data(), rest.size());
    const auto* b = reinterpret_cast<const quint8*>(rest.constData());
    qsizetype i = 0;
    while (i < rest.size() && b[i] == 0) ++i;
    return i + 4 <= rest.size() && MpegFrameHeader(b + i) ? quint32(framesEnd + i) : area;
}

// Writes `area` followed by the file's bytes after its old tag area (with the
// tags right behind it when `following`; only the first `knownArea` bytes when
// given) into a new file that then replaces the old one.
void RewriteWithArea(const QString& fileName, const QByteArray& area, bool following = false, qint64 knownArea = -1)
{
    TFileStream source(fileName, fmOpenRead | fmShareDenyWrite);
    const quint32 oldArea = following ? CheckedTagAreas(source)
                                      : knownArea >= 0 ? std::min(quint32(knownArea), CheckedTagArea(source))
                                                       : CheckedTagArea(source);
    TAtomicFileWriter writer(fileName);
    TFileStream& target = writer.Stream();
    target.WriteBuffer(area.constData(), area.size());
    const qint64 rest = source.Size() - oldArea;
    if (rest > 0) {
        source.SetPosition(oldArea);
        target.CopyFrom(source, rest);
    }
    source.Close();
    writer.Commit();
}

} // namespace

quint32 ReadTagSize(TStream& stream)
{
    quint8 b[10];
    if (stream.Read(b, 10) != 10 || std::memcmp(b, "ID3", 3) != 0) return 0;
    quint32 size = DecodeSyncSafe(b + 6, 4) + 10;
    // A version 2.4 footer belongs to the tag area too.
    if (b[3] == 4 && (b[5] & 0x10)) size += 10;
    return size;
}

quint32 CalcTagPadding(quint32 oldArea, quint32 newTag)
{
    if (newTag < oldArea) ID3Assert(QStringLiteral("CalcTagPadding: new tag below old area"));
    quint64 padding;
    if (oldArea == 0) {
        padding = ID3MinPadding;
    } else {
        quint64 size = oldArea;
        while (size <= newTag) size = size + size / 2 + 1;
        padding = std::max<quint64>(size - newTag, ID3MinPadding);
    }
    const quint64 total = (quint64(newTag) + padding + ID3MinPadding - 1) / ID3MinPadding * ID3MinPadding;
    return quint32(total - newTag);
}

void RemoveTagAreas(const QString& fileName, qint64 framesEnd)
{
    quint32 whole = 0, replaceable = 0;
    {
        TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
        if (CheckedTagAreas(f) == 0) return;
        whole = CheckedTagArea(f);
        replaceable = ReplaceableTagArea(f, whole, framesEnd);
    }
    // Audio inside the area: it follows the frames, no second tag does.
    if (replaceable < whole) RewriteWithArea(fileName, QByteArray(), false, replaceable);
    else RewriteWithArea(fileName, QByteArray(), true);
}

void GetID3v2Version(const QString& fileName, bool& hasTag, TVkID3Version& version)
{
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    quint8 b[10];
    hasTag = f.Read(b, 10) == 10 && std::memcmp(b, "ID3", 3) == 0;
    if (hasTag) version = MajorToVersion(b[3]);
}

void TVkID3Controller::WriteTagToStream()
{
    FStream->InitAllowedEncodings(GetWriteVersion());
    FHeader.Write();
    if (FHeader.Flags().Contains(hfExtendedHeader) && GetWriteVersion() != ive2_2) FExtendedHeader.Write();
    FFrames.Write();
    // 2.4 frames unsynchronise themselves (see TVkID3Frame::Write).
    if (FHeader.Flags().Contains(hfUnsynchronisation) && GetWriteVersion() != ive2_4)
        ApplyUnsynchronisationSchemeOnCurrentStream();
}

void TVkID3Controller::SaveToFile(const QString& fileName)
{
    BeginWriting();
    try {
        // A CRC kept from reading would not match the frames written now.
        TVkID3HeaderExtendedFlags extended = FExtendedHeader.Flags();
        extended.Exclude(hefCRCDataPresent);
        FExtendedHeader.SetFlags(extended);
        quint32 oldArea;
        {
            TFileStream probe(fileName, fmOpenRead | fmShareDenyWrite);
            oldArea = ReplaceableTagArea(probe, CheckedTagArea(probe), FReadFramesEnd);
        }
        const auto paddingFor = [oldArea](quint32 tag) {
            const qint64 rest = qint64(oldArea) - tag;
            return rest >= 1 ? rest : qint64(CalcTagPadding(oldArea, tag));
        };
        // The whole tag is built in memory first: an error here leaves the file untouched.
        WriteTagToStream();
        auto newTag = quint32(FStream->Size());
        qint64 padding = paddingFor(newTag);
        if (GetWriteVersion() == ive2_3 && FHeader.Flags().Contains(hfExtendedHeader)) {
            // The 2.3 extended header tells the size of the padding: the tag is
            // built again with the padding it gets. Only unsynchronisation of
            // that field can change the tag's length; should it keep moving,
            // the field says 0 (readers then take the frames up to the zeros).
            for (int pass = 0; pass < 4 && qint64(FExtendedHeader.SizeOfPadding()) != padding; ++pass) {
                FExtendedHeader.SetSizeOfPadding(pass < 3 ? quint32(padding) : 0);
                FStream->SetSize(0);
                FStream->SetPosition(0);
                WriteTagToStream();
                newTag = quint32(FStream->Size());
                padding = paddingFor(newTag);
            }
        }
        const quint64 newArea = quint64(newTag) + quint64(padding);
        FStream->SetPosition(newTag);
        FStream->WritePadding(padding);
        if (newArea - 10 > ID3MaxTagSize) ID3Error(QStringLiteral("Tag is too big"), FName);
        FHeader.SetSize(quint32(newArea - 10));
        FStream->SetPosition(0);
        FHeader.Write();
        const QByteArray& tag = FStream->Bytes();
        if (newArea > oldArea) {
            RewriteWithArea(fileName, tag, false, oldArea);
        } else {
            // Fits: only the tag area is overwritten.
            PrepareFileWrite(fileName);
            TFileStream file(fileName, fmOpenReadWrite | fmShareExclusive);
            file.SetPosition(0);
            file.WriteBuffer(tag.constData(), tag.size());
            file.Close();
        }
        // The file's tag is the one just written: its area is all its own.
        FReadFramesEnd = -1;
    } catch (...) {
        EndWriting();
        throw;
    }
    EndWriting();
}
