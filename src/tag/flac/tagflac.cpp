/*
 * Reads a FLAC file's metadata into Blocks, which owns every block, and keeps two raw pointers
 * into that list, VorbisComment and StreamInfo, that are cleared whenever their blocks are cleared
 * or deleted. A load walks the block headers after the signature, records PaddingTotal,
 * AudioOffset and FileSize, and checks that an audio frame follows. The writer uses these values
 * to choose between writing in place and rewriting, and to refuse a file that has changed. The
 * editing methods set Modified, and Save hands the object to a writer thread that runs after the
 * call returns.
 */
#include "tag/flac/tagflac.h"

#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "tag/flac/flacpicture.h"
#include "tag/flac/flacwriter.h"
#include "tag/flac/vorbiscomment.h"

#include <QStringList>
#include <algorithm>

namespace {

// The caller must pass at least four readable bytes; the length is not checked here.
bool IsFlacSignature(const char* sig)
{
    return sig[0] == 'f' && sig[1] == 'L' && sig[2] == 'a' && sig[3] == 'C';
}

} // namespace

TVkTagFLAC::TVkTagFLAC() = default;

TVkTagFLAC::~TVkTagFLAC()
{
    Clear();
}

// The pointers are reset together with the blocks they point into.
void TVkTagFLAC::ClearBlocks()
{
    Blocks.clear();
    ResetReferences();
}

void TVkTagFLAC::ResetReferences()
{
    VorbisComment = nullptr;
    StreamInfo = nullptr;
}

void TVkTagFLAC::Clear()
{
    ClearBlocks();
    FileName.clear();
    Modified = false;
}

bool TVkTagFLAC::SetFileName(const QString& fileName)
{
    if (!FileName.isEmpty()) return false;
    FileName = fileName;
    ResetReferences();
    return true;
}

bool TVkTagFLAC::LoadFromFile(int readMode, TFileStream* opened)
{
    if (FileName.isEmpty()) return false;
    std::unique_ptr<TFileStream> own;
    TFileStream* file = opened;
    try {
        if (!file) {
            own = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
            file = own.get();
        }
        // Kept for the writer, which refuses to write when the file size no longer matches.
        FileSize = file->Size();
        file->SetPosition(0);
    } catch (const EStreamError&) {
        // Only a pictures-only read tries the fallback; any other failure to open returns false.
        if (readMode != flacReadPictures) return false;
        // A pictures-only read may meet a file that a rewrite has moved away.
        try {
            own = std::make_unique<TFileStream>(FileName + QStringLiteral(".new_flac"), fmOpenRead | fmShareDenyNone);
            file = own.get();
        } catch (const EStreamError&) {
            return false;
        }
        // Such a read cannot be saved anyway: the first block is STREAMINFO, which picture mode
        // skips without keeping its bytes, and the writer refuses blocks with neither parsed nor
        // raw content.
        FileSize = 0;
    }
    Modified = false;
    PaddingTotal = 0;
    // A file shorter than four bytes gets a signature that cannot match.
    if (file->Read(Signature, 4) < 4) Signature[0] = 0;
    if (!IsFlacSignature(Signature)) {
        // Clear also drops FileName, so the object needs SetFileName again before another load.
        Clear();
        return false;
    }
    // Loading over blocks already held counts as a change.
    if (!Blocks.empty()) Modified = true;
    ClearBlocks();
    try {
        ReadBlocks(*file, readMode);
    } catch (const EStreamError& e) {
        throw EFormatError(QStringLiteral("%1: damaged FLAC metadata: %2").arg(FileName, e.Message));
    }
    return true;
}

void TVkTagFLAC::ReadBlocks(TStream& file, int readMode)
{
    const auto damaged = [this](const QString& why) {
        return EFormatError(QStringLiteral("%1: damaged FLAC metadata: %2").arg(FileName, why));
    };
    quint8 last = 0;
    while (!last) {
        if (file.Remaining() < 4) throw damaged(QStringLiteral("the file ends before the last metadata block"));
        auto item = std::make_unique<flacMETADATA_BLOCK>(this);
        // Example: header byte 0x84 gives LastBlock 1 and BlockType 4; the next three bytes hold
        // the payload length.
        const quint8 header = quint8(ReadStreamInt(file, 1, true));
        item->LastBlock = header >> 7;
        item->BlockType = header & 0x7F;
        item->Length = qint32(ReadStreamInt(file, 3, true));
        last = item->LastBlock;
        const int index = int(Blocks.size());
        if (item->Length > file.Remaining())
            throw damaged(QStringLiteral("block %1 (type %2) claims %3 bytes, but only %4 remain")
                              .arg(index)
                              .arg(item->BlockType)
                              .arg(item->Length)
                              .arg(file.Remaining()));
        // Every FLAC stream starts with its STREAMINFO; without it nothing
        // written back could be played.
        if (index == 0 && (item->BlockType != flacSTREAMINFO || item->Length < 18))
            throw damaged(QStringLiteral("the first block is not a stream information block"));
        // Type 127 is never a block: its header reads like a frame sync code,
        // so the walk has run into the audio (a last-block flag is missing).
        // Written back as a block, the audio would stop being audio.
        if (item->BlockType == 127) throw damaged(QStringLiteral("block %1 has the invalid type 127").arg(index));
        // A skipped block stays in the list with neither Data nor RawKept, so it keeps its place
        // in the order but cannot be written back.
        const bool skip = readMode == flacReadPictures && item->BlockType != flacPICTURE;
        if (skip) {
            file.Seek(item->Length, soCurrent);
        } else if (item->BlockType > flacPICTURE) {
            // Types numbered above flacPICTURE are kept as raw bytes and written back unchanged.
            item->RawPayload = file.ReadBytes(item->Length);
            item->RawKept = true;
        } else {
            // Data is read from at once, so the factory must create it for every type up to
            // flacPICTURE.
            FlacBlockFactory(*item);
            item->Data->Read(file, item->Length);
        }
        if (item->BlockType == flacVORBIS_COMMENT && item->Data) {
            auto* comments = static_cast<flacMETADATA_BLOCK_VORBIS_COMMENT*>(item->Data.get());
            if (VorbisComment) {
                // A stream holds one comment block. Other readers take the
                // first, so that one is edited; the comments of any further
                // block join it and the save writes a single block.
                VorbisComment->MergeComments(*comments);
                Modified = true;
                // The continue skips the push, so the extra block is destroyed with item at the
                // end of this pass and never enters Blocks.
                continue;
            }
            VorbisComment = comments;
        }
        Blocks.push_back(std::move(item));
        flacMETADATA_BLOCK* b = Blocks.back().get();
        if (b->BlockType == flacSTREAMINFO && b->Data) StreamInfo = static_cast<flacMETADATA_BLOCK_STREAMINFO*>(b->Data.get());
        // Each PADDING block counts its payload plus its 4-byte header, so 8,192 payload bytes add
        // 8,196.
        if (b->BlockType == flacPADDING) PaddingTotal += (b->Data ? b->Data->Payload.Size() : b->Length) + 4;
    }
    AudioOffset = file.Position();
    // Zero bytes between the metadata and the first frame count as padding.
    qint64 zeros = 0;
    char c = 0;
    while (file.Read(&c, 1) == 1 && c == 0) ++zeros;
    if (zeros > 0) {
        // The zeros are no block, so a save must replace them with the PADDING block.
        Modified = true;
        PaddingTotal += zeros;
        AudioOffset += zeros;
    }
    // Audio, when there is any, starts with a frame sync code (14 bits of
    // 11111111111110): a block length that is off lands elsewhere.
    if (file.Size() > AudioOffset) {
        file.SetPosition(AudioOffset);
        const quint64 sync = ReadStreamInt(file, 2, true);
        // The mask keeps the top 14 bits, so FF F8 and FF F9 pass, while a walk that ended inside
        // a block lands on other bytes and fails.
        if ((sync & 0xFFFC) != 0xFFF8)
            throw damaged(QStringLiteral("no audio frame follows the metadata at byte %1").arg(AudioOffset));
    }
}

// The new block goes to the end of the list with no payload read. A type the factory gives no Data
// is marked RawKept so that the writer still saves it, as an empty block.
flacMETADATA_BLOCK* TVkTagFLAC::AddBlock(int blockType)
{
    auto item = std::make_unique<flacMETADATA_BLOCK>(this);
    item->BlockType = blockType;
    FlacBlockFactory(*item);
    if (!item->Data) item->RawKept = true;   // an empty block of its own type
    Blocks.push_back(std::move(item));
    Modified = true;
    return Blocks.back().get();
}

void TVkTagFLAC::DeleteBlock(int index)
{
    if (index < 0 || index >= BlockCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    flacMETADATA_BLOCK* item = Blocks[size_t(index)].get();
    // The pointers are cleared before erase destroys the block's data.
    if (item->Data.get() == VorbisComment) VorbisComment = nullptr;
    if (item->Data.get() == StreamInfo) StreamInfo = nullptr;
    Blocks.erase(Blocks.begin() + index);
    Modified = true;
}

void TVkTagFLAC::RemoveBlock(flacMETADATA_BLOCK* item)
{
    const auto it = std::find_if(Blocks.begin(), Blocks.end(), [item](const auto& b) { return b.get() == item; });
    if (it == Blocks.end()) throw EListError(QStringLiteral("The block is not in the list"));
    // The block is found by its address and then removed by index, so the pointer clearing in
    // DeleteBlock applies to it.
    DeleteBlock(int(it - Blocks.begin()));
}

flacMETADATA_BLOCK* TVkTagFLAC::CopyBlock(flacMETADATA_BLOCK& source)
{
    // Only parsed blocks can be copied; raw and skipped blocks raise.
    if (!source.Data) throw EListError(QStringLiteral("The block to copy has no content"));
    TMemoryStream bytes;
    // The copy goes through the written payload, so the new block is read from bytes like one from
    // a file and shares no data with the source.
    source.Data->Write(bytes);
    bytes.SetPosition(0);
    auto item = std::make_unique<flacMETADATA_BLOCK>(this);
    item->BlockType = source.BlockType;
    item->Length = qint32(bytes.Size());
    FlacBlockFactory(*item);
    item->Data->Read(bytes, bytes.Size());
    Blocks.push_back(std::move(item));
    Modified = true;
    return Blocks.back().get();
}

void TVkTagFLAC::DeletePictures()
{
    // Walking backward keeps the indices still to be visited valid while blocks are erased.
    for (int i = BlockCount() - 1; i >= 0; --i)
        if (Blocks[size_t(i)]->BlockType == flacPICTURE) DeleteBlock(i);
}

flacMETADATA_BLOCK_PICTURE* TVkTagFLAC::GetPicture(int n)
{
    int count = 0;
    for (const auto& b : Blocks) {
        // The first match makes count 1, so n <= 0 never matches. Example: with three pictures, n
        // = 2 returns the second and n = 4 appends a fourth.
        if (b->BlockType == flacPICTURE && ++count == n && b->Data)
            return static_cast<flacMETADATA_BLOCK_PICTURE*>(b->Data.get());
    }
    return static_cast<flacMETADATA_BLOCK_PICTURE*>(AddBlock(flacPICTURE)->Data.get());
}

QString TVkTagFLAC::GetPictureInfo() const
{
    QStringList infos;
    for (const auto& b : Blocks)
        if (b->BlockType == flacPICTURE && b->Data)
            infos << static_cast<const flacMETADATA_BLOCK_PICTURE*>(b->Data.get())->GetInfoString();
    return infos.join(QChar('\n'));
}

int TVkTagFLAC::GetTrackCount() const
{
    // The tracks the sheet holds, also when no per-track query has run on it
    // yet (as before a save, which must reach the comments of every track).
    if (!VorbisComment || !VorbisComment->CueList) return 1;
    const TVkCueList& sheet = *VorbisComment->CueList;
    // The larger of the counted tracks and the sheet's slots.
    return qMax(sheet.TrackCount, sheet.TrackSlots());
}

int TVkTagFLAC::GetDuration() const
{
    return StreamInfo ? StreamInfo->Duration : 0;
}

QString TVkTagFLAC::GetBitrateText() const
{
    const quint64 ms = quint64(qMax(GetDuration(), 0));
    // Clamped at 0, as happens when FileSize is 0 after a pictures-only read.
    const quint64 bytes = quint64(qMax<qint64>(FileSize - AudioOffset, 0));
    // Taking the duration as milliseconds, bits per millisecond equal kilobits per second:
    // 30,000,000 bytes over 240,000 ms give 240,000,000 / 240,000, that is "1000k". A zero
    // duration gives "0k".
    return QString::number(ms == 0 ? 0 : bytes * 8 / ms) + QChar('k');
}

bool TVkTagFLAC::Save(void* ownerItem, int resultCode)
{
    // The thread frees itself, so its pointer is not kept. True only means the writer was started;
    // the outcome arrives through WM_TAGWRITER_DONE.
    new TFLACFileWriteThread(this, resultCode, ownerItem);
    return true;
}

bool IsFlacFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    char sig[4];
    // A file shorter than four bytes is reported as not FLAC.
    return file.Read(sig, 4) == 4 && IsFlacSignature(sig);
}
