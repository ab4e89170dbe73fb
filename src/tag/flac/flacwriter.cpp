#include "tag/flac/flacwriter.h"

#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/messages.h"
#include "tag/flac/flacblock.h"
#include "tag/flac/tagflac.h"
#include "tag/flac/vorbiscomment.h"
#include "tag/writerends.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>

namespace {

std::atomic<int> FlacWriterLimit{3};
std::atomic<int> FlacWriterCount{0};

// Rewrite slots, handed out first come, first served. Waiting writers hold no
// slot, so however many writers wait, the ones holding slots finish and the
// waiting ones are admitted in turn.
QMutex g_mutex;
QWaitCondition g_changed;
int g_activeRewrites = 0;
quint64 g_nextTicket = 0;
quint64 g_serving = 0;

class TRewriteSlot {
public:
    TRewriteSlot()
    {
        QMutexLocker lock(&g_mutex);
        const quint64 ticket = g_nextTicket++;
        while (ticket != g_serving || g_activeRewrites >= FlacWriterLimit.load()) g_changed.wait(&g_mutex);
        ++g_serving;
        ++g_activeRewrites;
        g_changed.wakeAll();
    }
    ~TRewriteSlot()
    {
        QMutexLocker lock(&g_mutex);
        --g_activeRewrites;
        g_changed.wakeAll();
    }
    TRewriteSlot(const TRewriteSlot&) = delete;
    TRewriteSlot& operator=(const TRewriteSlot&) = delete;
};

void WriteHeader(TStream& out, int headerByte, qint64 length)
{
    if (length > flacMaxBlockLength)
        throw EWriteError(QStringLiteral("A metadata block of %1 bytes is too large for FLAC").arg(length));
    WriteStreamInt(out, quint32(headerByte), 1, true);
    WriteStreamInt(out, quint32(length), 3, true);
}

// Brings the padding block's payload to `size` zero-filled bytes.
void ResizePadding(flacMETADATA_BLOCK& padding, qint64 size)
{
    TMemoryStream& p = padding.Data->Payload;
    const qint64 old = p.Size();
    if (size < old) {
        p.SetSize(size);
    } else {
        p.Seek(0, soEnd);
        WriteStreamZeros(p, int(size - old));
    }
}

// Every block except PADDING in list order, then the one PADDING block, last.
QByteArray MetadataBytes(TVkTagFLAC& tag, flacMETADATA_BLOCK& padding)
{
    TMemoryStream out;
    for (const auto& b : tag.Blocks) {
        if (b->BlockType == flacPADDING) continue;
        if (b->Data) {
            WriteHeader(out, b->BlockType, b->Data->Payload.Size());
            b->Data->Write(out);
        } else {
            WriteHeader(out, b->BlockType, b->RawPayload.size());
            out.WriteBytes(b->RawPayload);
        }
    }
    WriteHeader(out, 0x80 | flacPADDING, padding.Data->Payload.Size());
    padding.Data->Write(out);
    return out.Bytes();
}

// Encodes every block and returns the size of the new metadata without
// padding: the signature and every block but PADDING with its header.
qint64 EncodeBlocks(TVkTagFLAC& tag)
{
    qint64 n = 4;
    for (const auto& b : tag.Blocks) {
        if (!b->Data && !b->RawKept)
            throw EWriteError(QStringLiteral("The metadata was read for its pictures only and cannot be saved"));
        // A stream has one stream information block, the first: another one is
        // a damaged block that other readers take for the stream's, and
        // writing it back would hand them a file they cannot read.
        if (b->BlockType == flacSTREAMINFO && b != tag.Blocks.front())
            throw EWriteError(QStringLiteral("%1 has a second stream information block").arg(tag.FileName));
        if (b->Data) b->Data->Encode();
        const qint64 size = b->Data ? b->Data->Payload.Size() : b->RawPayload.size();
        if (size > flacMaxBlockLength)
            throw EWriteError(QStringLiteral("A metadata block of %1 bytes is too large for FLAC").arg(size));
        if (b->BlockType != flacPADDING) n += size + 4;
    }
    return n;
}

flacMETADATA_BLOCK& PaddingItem(TVkTagFLAC& tag)
{
    for (auto it = tag.Blocks.rbegin(); it != tag.Blocks.rend(); ++it)
        if ((*it)->BlockType == flacPADDING && (*it)->Data) return **it;
    return *tag.AddBlock(flacPADDING);
}

// The file must be the one that was read: writing metadata sized for another
// file would cut into its audio.
void CheckUnchanged(TFileStream& file, const TVkTagFLAC& tag)
{
    if (file.Size() != tag.FileSize || tag.AudioOffset > file.Size())
        throw EWriteError(QStringLiteral("%1 has changed since it was read").arg(tag.FileName));
}

void WriteInPlace(TVkTagFLAC& tag, flacMETADATA_BLOCK& padding, qint64 n)
{
    const qint64 room = tag.AudioOffset - n;
    ResizePadding(padding, room - 4);
    const QByteArray meta = MetadataBytes(tag, padding);
    PrepareFileWrite(tag.FileName);
    TFileStream file(tag.FileName, fmOpenReadWrite | fmShareDenyWrite);
    CheckUnchanged(file, tag);
    file.SetPosition(4);
    file.WriteBytes(meta);
    file.FlushToDisk();
    file.Close();
    tag.PaddingTotal = room;
}

void Rewrite(TVkTagFLAC& tag, flacMETADATA_BLOCK& padding, qint64 n)
{
    TRewriteSlot slot;
    TFileStream source(tag.FileName, fmOpenRead | fmShareDenyWrite);
    CheckUnchanged(source, tag);
    const qint64 audio = source.Size() - tag.AudioOffset;
    // A padding of 12,289 to 16,384 bytes that makes the new file a multiple of 4,096 bytes long.
    const qint64 r = (source.Size() + n - tag.AudioOffset) % 4096;
    ResizePadding(padding, 16380 - r);
    const QByteArray meta = MetadataBytes(tag, padding);

    TAtomicFileWriter writer(tag.FileName);
    TFileStream& out = writer.Stream();
    char sig[4];
    source.ReadBuffer(sig, 4);
    out.WriteBuffer(sig, 4);
    out.WriteBytes(meta);
    const qint64 newOffset = out.Position();
    if (audio > 0) {
        source.SetPosition(tag.AudioOffset);
        out.CopyFrom(source, audio);
    }
    writer.Commit();
    tag.PaddingTotal = 16384 - r;
    tag.AudioOffset = newOffset;
    tag.FileSize = newOffset + audio;
}

} // namespace

bool WriteFlacFile(TVkTagFLAC& tag)
{
    tag.WriteError.clear();
    if (tag.FileName.isEmpty()) return false;
    try {
        const qint64 n = EncodeBlocks(tag);
        flacMETADATA_BLOCK& padding = PaddingItem(tag);
        const qint64 off = tag.AudioOffset;
        const bool fits = off > n + 64 && off - n - 4 <= flacMaxBlockLength;
        if (fits && (!tag.LimitSpareRoom || off < n + 32768))
            WriteInPlace(tag, padding, n);
        else
            Rewrite(tag, padding, n);
    } catch (const Exception& e) {
        tag.WriteError = e.Message;
        return false;
    }
    tag.Modified = false;
    // The cue sheet file is part of the save: when it cannot be written the
    // save has not done what was asked, although the FLAC file itself is fine.
    if (tag.VorbisComment && !tag.VorbisComment->ApplyCueFileChanges(&tag.WriteError)) return false;
    return true;
}

TFLACFileWriteThread::TFLACFileWriteThread(TVkTagFLAC* tag, int resultCode, void* ownerItem)
    : TThread(true), FTag(tag), FOwnerItem(ownerItem), FResultCode(resultCode)
{
    FlacWriterCount.fetch_add(1);
    FreeOnTerminate = true;
    Start();
}

void TFLACFileWriteThread::Execute()
{
    bool ok = false;
    try {
        ok = WriteFlacFile(*FTag);
    } catch (...) {
        ok = false;
    }
    PostMessage(nullptr, WM_TAGWRITER_DONE, FOwnerItem, ok ? FResultCode : 0);
    QMutexLocker lock(&g_mutex);
    int c = FlacWriterCount.load();
    while (c > 0 && !FlacWriterCount.compare_exchange_weak(c, c - 1)) {
    }
    g_changed.wakeAll();
    lock.unlock();
    NoteWriterEnded();
}

int SetFlacWriterLimit(int n)
{
    if (n >= 1 && n <= 9) {
        QMutexLocker lock(&g_mutex);
        FlacWriterLimit.store(n);
        g_changed.wakeAll();
    }
    return n;
}

int GetFlacWriterLimit()
{
    return FlacWriterLimit.load();
}

int GetFlacWriterCount()
{
    return FlacWriterCount.load();
}

void FlacWaitForWriters(quint32 timeoutMs)
{
    QDeadlineTimer deadline{qint64(timeoutMs)};
    QMutexLocker lock(&g_mutex);
    while (FlacWriterCount.load() > 0 && !deadline.hasExpired()) g_changed.wait(&g_mutex, deadline);
}
