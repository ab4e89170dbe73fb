// The QuickTime chapter text track of a save: one disabled text track whose
// samples are the chapter titles, and the "mdat" block holding those samples.
#include "common/streamroutines.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

#include <vector>

namespace {

// Writes an 8-byte atom header: the big-endian size, then the four type bytes.
void Header(TStream& s, quint32 size, const char* type)
{
    WriteStreamInt(s, size, 4, true);
    s.WriteBuffer(type, 4);
}

void UnityMatrix(TStream& s)
{
    // The nine 32-bit values of an identity transformation matrix, 36 bytes in all.
    const quint32 m[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
    for (quint32 v : m) WriteStreamInt(s, v, 4, true);
}

} // namespace

void TMP4FileWriteThread::BuildChapterTrack(TMemoryStream& block, TMemoryStream& trak)
{
    const TStringList& chapters = TagObject->Chapters;
    const quint32 n = quint32(chapters.Count());
    // Offsets are 8 bytes wide ("co64") once the file size needs more than 32 bits, and 4 bytes
    // wide ("stco") otherwise.
    const quint32 w = (quint64(TagObject->FileSize) >> 32) != 0 ? 8 : 4;
    // The duration is clamped to 32 bits because every duration field written below is 4 bytes.
    const quint32 duration = quint32(qMin<quint64>(TagObject->MovieDuration, 0xFFFFFFFFull));

    // The samples: length, UTF-8 title, "encd" atom; each line's object slot
    // gets its sample's offset in the block.
    std::vector<quint32> lengths;
    // A placeholder for the "mdat" size, filled in once the block is complete.
    WriteStreamZeros(block, 4);
    block.WriteBytes("mdat");
    for (quint32 i = 0; i < n; ++i) {
        // The offsets stored here are the values later written into the chunk offset table.
        TagObject->Chapters.SetObjects(int(i), reinterpret_cast<void*>(quintptr(block.Position())));
        const QString& line = chapters[int(i)];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The returned length is the text's byte count. For example, "Intro" gives 5, and its
        // sample takes 5 + 2 + 12 = 19 bytes.
        lengths.push_back(TagObject->WriteAtomText(eq < 0 ? QString() : line.mid(eq + 1), TEncoding::UTF8(), &block, 65535, 2));
        Header(block, 12, "encd");
        WriteStreamInt(block, 0x100, 4, true);
    }
    block.SetPosition(0);
    WriteStreamInt(block, quint32(block.Size()), 4, true);

    // Start ticks in the movie timescale, the end of the movie after the last.
    std::vector<quint32> ticks;
    for (quint32 i = 0; i < n; ++i) {
        const QString& line = chapters[int(i)];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const long double ms = ParseChapterTime(eq < 0 ? QString() : line.left(eq));
        // Converts milliseconds to movie ticks with rounding. For example, 1500 ms at timescale
        // 600 gives 900.5, which becomes 900; the result is capped at the duration.
        const long double t = ms * (static_cast<long double>(TagObject->Timescale) / 1000.0L) + 0.5L;
        ticks.push_back(t > duration ? duration : quint32(t));
    }
    // This extra entry makes the last chapter last until the end of the movie.
    ticks.push_back(duration);

    // All sizes are fixed up front. 163 = stbl 8 + stsd 75 + stts 16 + stsc 28 + stsz 20 + offsets
    // 16, minf adds 8 + 76 + 36, mdia adds 8 + 32 + 33, and trak adds 8 + 92. For example, n = 2
    // and w = 4 give stbl 195.
    const quint32 stbl = 163 + 12 * n + w * n, minf = stbl + 120, mdia = minf + 73, trakSize = mdia + 100;
    Header(trak, trakSize, "trak");
    Header(trak, 92, "tkhd");
    WriteStreamZeros(trak, 4);
    WriteStreamInt(trak, TagObject->MediaTime, 4, true);
    WriteStreamInt(trak, TagObject->MediaTime, 4, true);
    WriteStreamInt(trak, TagObject->ChapterTrackId, 4, true);
    WriteStreamZeros(trak, 4);
    WriteStreamInt(trak, duration, 4, true);
    WriteStreamZeros(trak, 8 + 8);   // reserved; layer, alternate group, volume, reserved
    UnityMatrix(trak);
    WriteStreamZeros(trak, 8);       // width, height

    Header(trak, mdia, "mdia");
    Header(trak, 32, "mdhd");
    WriteStreamZeros(trak, 4);
    WriteStreamInt(trak, TagObject->MediaTime, 4, true);
    WriteStreamInt(trak, TagObject->MediaTime, 4, true);
    WriteStreamInt(trak, TagObject->Timescale, 4, true);
    WriteStreamInt(trak, duration, 4, true);
    WriteStreamInt(trak, TagObject->Language, 2, true);
    WriteStreamZeros(trak, 2);
    Header(trak, 33, "hdlr");
    WriteStreamZeros(trak, 8);
    trak.WriteBytes("text");
    WriteStreamZeros(trak, 13);

    Header(trak, minf, "minf");
    Header(trak, 76, "gmhd");
    Header(trak, 24, "gmin");
    WriteStreamZeros(trak, 4);
    WriteStreamInt(trak, 0x0040, 2, true);
    for (int i = 0; i < 3; ++i) WriteStreamInt(trak, 0x8000, 2, true);
    WriteStreamZeros(trak, 4);
    Header(trak, 44, "text");
    UnityMatrix(trak);
    Header(trak, 36, "dinf");
    Header(trak, 28, "dref");
    WriteStreamZeros(trak, 4);
    WriteStreamInt(trak, 1, 4, true);
    Header(trak, 12, "url ");
    WriteStreamInt(trak, 1, 4, true);

    Header(trak, stbl, "stbl");
    Header(trak, 75, "stsd");
    WriteStreamZeros(trak, 4);
    WriteStreamInt(trak, 1, 4, true);
    Header(trak, 59, "text");
    WriteStreamZeros(trak, 6);
    WriteStreamInt(trak, 1, 2, true);
    WriteStreamInt(trak, 1, 4, true);
    WriteStreamInt(trak, 1, 4, true);
    WriteStreamZeros(trak, 35);
    Header(trak, 16 + 8 * n, "stts");
    WriteStreamZeros(trak, 4);
    WriteStreamInt(trak, n, 4, true);
    for (quint32 i = 0; i < n; ++i) {
        WriteStreamInt(trak, 1, 4, true);
        // This relies on the chapters being in time order (SortChapterList), so that each
        // difference is non-negative.
        WriteStreamInt(trak, ticks[i + 1] - ticks[i], 4, true);
    }
    Header(trak, 28, "stsc");
    WriteStreamZeros(trak, 4);
    // The entry count, then one entry: first chunk 1, one sample per chunk, description 1.
    for (int i = 0; i < 4; ++i) WriteStreamInt(trak, 1, 4, true);
    Header(trak, 20 + 4 * n, "stsz");
    WriteStreamZeros(trak, 8);
    WriteStreamInt(trak, n, 4, true);
    // Each sample is its 2-byte length, its text and the 12-byte "encd" atom.
    for (quint32 length : lengths) WriteStreamInt(trak, length + 14, 4, true);
    Header(trak, 16 + w * n, w == 8 ? "co64" : "stco");
    WriteStreamZeros(trak, 4);
    WriteStreamInt(trak, n, 4, true);
    for (quint32 i = 0; i < n; ++i)
        WriteStreamInt64(trak, quint64(reinterpret_cast<quintptr>(chapters.Objects(int(i)))), int(w), true);
}
