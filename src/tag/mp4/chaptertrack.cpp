// The track passes of a load: the movie header, track IDs, the QuickTime-style
// chapter text track, and the stream information of audio and video tracks.
// Version-1 headers (64-bit times) are read at their own offsets.
#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/tagmp4.h"

#include <cstring>

#include <QLocale>
#include <vector>

namespace {

// Bytes of the atom found by FindAtom that remain from the stream's position.
qint64 Rest(TStream& s, qint64 atomStart, quint64 size)
{
    // The result is negative once the position has passed the atom's end. For example, atomStart
    // 100, size 40 and position 112 give 28.
    return atomStart + qint64(size) - s.Position();
}

// Reads four bytes as a big-endian value.
quint32 Read32(TStream& s) { return quint32(ReadStreamInt(s, 4, true)); }

// The most chapters a chapter track may hold; keeps a damaged table from
// making the reader walk millions of samples.
constexpr quint64 kMaxChapterSamples = 4096;

// The parts of the chapter track's sample table that are needed to locate each title sample.
struct TSampleTable {
    std::vector<quint64> ChunkOffsets;
    // Taken from "stsc". Each pair applies from its first chunk until the next pair's first chunk.
    std::vector<std::pair<quint32, quint32>> ChunkRuns;   // first chunk (1-based), samples per chunk
    // A nonzero value means every sample has this size, and Sizes stays empty.
    quint32 CommonSize = 0;
    std::vector<quint32> Sizes;
};

} // namespace

void TVkTagMP4::ReadMovieHeader(TMemoryStream& moov)
{
    // The defaults are set before the search, so a file without "mvhd" leaves Timescale at 1000.
    FrameRate = 0;
    Timescale = 1000;
    qint64 start = 0;
    const quint64 size = FindAtom(moov, "moov.mvhd", 0, &start);
    if (size == 0) return;
    const qint64 rest = Rest(moov, start, size);
    // For version 1, the skip of 19 covers 3 flag bytes and two 8-byte times, and the size check
    // 32 = 1 + 19 + 4 + 8. For version 0 the figures are 11 = 3 + 4 + 4 and 20 = 1 + 11 + 4 + 4.
    const int version = int(ReadStreamInt(moov, 1, true));
    if (version == 1) {
        if (rest < 32) return;
        moov.Seek(19, soCurrent);   // flags, creation and modification times
        Timescale = Read32(moov);
        MovieDuration = ReadStreamInt(moov, 8, true);
    } else {
        if (rest < 20) return;
        moov.Seek(11, soCurrent);
        Timescale = Read32(moov);
        MovieDuration = Read32(moov);
    }
}

void TVkTagMP4::ReadTracks(TMemoryStream& moov, TStream* file)
{
    TAtomSpan movie;
    moov.SetPosition(0);
    if (!ReadChildAtom(moov, moov.Size(), movie)) return;
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass only finds a chapter track whose reference came in
        // a later track.
        if (pass == 1 && (ChapterDataOffset != 0 || ChapterTrackId == 0)) break;
        moov.SetPosition(movie.Payload);
        TAtomSpan track;
        while (ReadChildAtom(moov, movie.End, track)) {
            if (track.Is("trak")) {
                if (IsChapterTrack(moov, track.Start)) {
                    // A broken chapter track clears ChapterTrackId, which also stops the second
                    // pass.
                    if (!ReadChapterTrack(moov, track.Start, file)) {
                        ChapterTrackId = 0;
                        ChapterDataOffset = 0;
                        Chapters.Clear();
                    }
                    // The chapter line is refreshed whether the read succeeded or not.
                    SetChapterLine();
                } else if (pass == 0) {
                    // Stream information is read on the first pass only, so each track is counted
                    // once.
                    ReadStreamInfo(moov, track.Start);
                }
            }
            // The helpers move the stream position, so every loop step goes back to the end of the
            // track.
            moov.SetPosition(track.End);
        }
    }
}

bool TVkTagMP4::IsChapterTrack(TMemoryStream& moov, qint64 trackStart)
{
    quint32 id = 0;
    // A track whose ID cannot be read is neither recorded nor treated as a chapter track.
    if (!ReadTrackId(moov, trackStart, id)) return false;
    TrackIds.append(id);
    qint64 start = 0;
    const quint64 size = FindAtom(moov, "trak.tref.chap", trackStart, &start);
    // A "chap" reference in any track sets ChapterTrackId, so a track that comes before the
    // referencing track fails this test on the first pass.
    if (size != 0 && Rest(moov, start, size) >= 4) ChapterTrackId = Read32(moov);
    return ChapterTrackId == id;
}

bool TVkTagMP4::ReadChapterTrack(TMemoryStream& moov, qint64 trackStart, TStream* file)
{
    qint64 stblStart = 0, start = 0;
    // A size below 9 means "stbl" has no payload to search.
    if (FindAtom(moov, "trak.mdia.minf.stbl", trackStart, &stblStart) < 9) return false;
    quint64 size = FindAtom(moov, "stbl.stts", stblStart, &start);
    if (size < 9 || Rest(moov, start, size) < 8) return false;
    moov.Seek(4, soCurrent);
    const quint32 count = Read32(moov);
    // Between 1 and 128 entries, each 8 bytes, all of which must lie inside "stts".
    if (count == 0 || count > 128 || qint64(count) * 8 > Rest(moov, start, size)) return false;

    // Sample durations are in the chapter track's own timescale.
    quint32 timescale = Timescale;
    size = FindAtom(moov, "trak.mdia.mdhd", trackStart, &start);
    if (size != 0) {
        const qint64 rest = Rest(moov, start, size);
        const int version = int(ReadStreamInt(moov, 1, true));
        // The timescale follows the version byte, flags and times: 1 + 19 + 4 = 24 bytes for
        // version 1 and 1 + 11 + 4 = 16 for version 0.
        if (rest >= (version == 1 ? 24 : 16)) {
            moov.Seek(version == 1 ? 19 : 11, soCurrent);
            if (const quint32 ts = Read32(moov)) timescale = ts;
        }
    }
    if (timescale == 0) timescale = 1000;

    // Start time of every sample: one chapter per sample.
    FindAtom(moov, "stbl.stts", stblStart);
    moov.Seek(8, soCurrent);
    std::vector<quint64> starts;
    quint64 t = 0;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 samples = Read32(moov);
        const quint32 delta = Read32(moov);
        // For example, entries of 3000 and 2000 samples give 5000 > 4096, and the read fails.
        if (starts.size() + samples > kMaxChapterSamples) return false;
        for (quint32 k = 0; k < samples; ++k) {
            starts.push_back(t);
            t += delta;
        }
    }
    if (starts.empty()) return false;

    try {
        TSampleTable table;
        // The first call, without a buffer, only counts the chunks.
        const quint32 chunks = ReadChunkOffsets(moov, stblStart, nullptr, 0);
        if (chunks == 0) throw EFormatError(QStringLiteral("no chunk offsets table"));
        if (chunks > starts.size()) throw EFormatError(QStringLiteral("chunk offsets count error"));
        table.ChunkOffsets.resize(chunks);
        ReadChunkOffsets(moov, stblStart, table.ChunkOffsets.data(), chunks);
        for (quint64 o : table.ChunkOffsets)
            if (o > quint64(FileSize)) throw EFormatError(QStringLiteral("chunk offsets position error"));

        size = FindAtom(moov, "stbl.stsc", stblStart, &start);
        if (size != 0 && Rest(moov, start, size) >= 8) {
            moov.Seek(4, soCurrent);
            // The count is clamped to the entries that fit, at 12 bytes each; the third field of
            // each entry is read and dropped.
            const quint64 runs = qMin<quint64>(Read32(moov), quint64(Rest(moov, start, size)) / 12);
            for (quint64 i = 0; i < runs; ++i) {
                const quint32 first = Read32(moov), perChunk = Read32(moov);
                Read32(moov);
                table.ChunkRuns.emplace_back(first, perChunk);
            }
        }
        // Without "stsc", each chunk holds one sample.
        if (table.ChunkRuns.empty()) table.ChunkRuns.emplace_back(1, 1);

        size = FindAtom(moov, "stbl.stsz", stblStart, &start);
        if (size == 0 || Rest(moov, start, size) < 12) throw EFormatError(QStringLiteral("no sample sizes table"));
        moov.Seek(4, soCurrent);
        table.CommonSize = Read32(moov);
        const quint64 sized = qMin<quint64>(Read32(moov), quint64(Rest(moov, start, size)) / 4);
        if (table.CommonSize == 0) {
            if (sized < starts.size()) throw EFormatError(QStringLiteral("sample sizes count error"));
            // The sizes are read in sample order and consumed by the placement loop below.
            for (size_t i = 0; i < starts.size(); ++i) table.Sizes.push_back(Read32(moov));
        }

        // Where every sample lies: chunk by chunk, samples back to back.
        std::vector<std::pair<quint64, quint32>> samples;   // offset, size
        size_t run = 0;
        for (quint32 c = 0; c < chunks && samples.size() < starts.size(); ++c) {
            while (run + 1 < table.ChunkRuns.size() && table.ChunkRuns[run + 1].first <= c + 1) ++run;
            quint64 offset = table.ChunkOffsets[c];
            const quint32 perChunk = table.ChunkRuns[run].second;
            for (quint32 k = 0; k < perChunk && samples.size() < starts.size(); ++k) {
                const quint32 sampleSize = table.CommonSize ? table.CommonSize : table.Sizes[samples.size()];
                samples.emplace_back(offset, sampleSize);
                offset += sampleSize;
            }
        }
        if (samples.size() < starts.size()) throw EFormatError(QStringLiteral("chunk offsets count error"));

        quint64 end = 0;
        for (const auto& [offset, sampleSize] : samples) {
            if (offset + sampleSize > quint64(FileSize))
                throw EFormatError(QStringLiteral("chunk offsets position error"));
            // ChapterDataSize spans from the first sample's offset to the furthest sample end.
            end = qMax(end, offset + sampleSize);
        }
        ChapterDataOffset = samples.front().first;
        ChapterDataSize = end - ChapterDataOffset;
        // Without a file, only the data block is located and no titles are read.
        if (!file) return ChapterDataOffset != 0;

        for (size_t i = 0; i < samples.size(); ++i) {
            const auto [offset, sampleSize] = samples[i];
            file->SetPosition(qint64(offset));
            const qint64 sampleEnd = qint64(offset + sampleSize);
            QString title;
            if (sampleSize >= 2) {
                // Each sample starts with a 2-byte big-endian text length; 257 or more is
                // rejected.
                const quint64 length = ReadStreamInt(*file, 2, true);
                if (length >= 257) throw EFormatError(QStringLiteral("character size error"));
                QByteArray head(2, 0);
                const qint64 textStart = file->Position();
                const bool utf16 = length >= 2 && file->Read(head.data(), 2) == 2 && uchar(head[0]) == 0xFE
                                   && uchar(head[1]) == 0xFF;
                // Rewinding means the UTF-16 mark is part of the length that ReadText reads.
                file->SetPosition(textStart);
                title = ReadText(*file, qint64(length), utf16 ? TEncoding::BigEndianUnicode() : TEncoding::UTF8(),
                                 sampleEnd);
            }
            // For example, a start of 90000 at timescale 600 gives 150000 ms.
            const double ms = double(starts[i]) / timescale * 1000.0;
            Chapters.Add(FormatChapterTime(quint32(quint64(ms))) + QLatin1Char('=') + title);
        }
    } catch (const Exception&) {
        // A chapter track that does not hold together gives no chapters; the
        // rest of the file still loads.
        ChapterDataOffset = 0;
        Chapters.Clear();
        return false;
    }
    return ChapterDataOffset != 0;
}
