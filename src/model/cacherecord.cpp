// The tag cache record: the serialised form of a tag model that the tag cache
// keeps. A 20-byte little-endian head (play length, tag size, padding size,
// kind, track count, MP4 frame rate), for a FLAC image read with the cue sheet
// beside it that sheet's time and size, a UTF-8 byte-order mark, then the
// model's lines as one comma text. What describes the file on disk (name,
// folder, size, time stamps) is left out and rebuilt when the record is read,
// so a moved or touched file never shows stale file values.
#include "common/streamroutines.h"
#include "model/filekind.h"
#include "model/filenamevalues.h"
#include "model/frames/framevalueclass.h"
#include "model/frames/frametable.h"
#include "model/recordlines.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "platform/encoding.h"
#include "platform/strutils.h"
#include "settings/optionstore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

namespace {

// A check of a record's bytes, kept in memory only: it tells whether the
// bytes read again for a model's first view are still those its record was
// read from. Every file read from the cache pays for it, so it is made for
// speed: three lanes, each folding 16 bytes a step into the two halves of one
// 64 x 64-bit product (a multiply every 16 bytes rather than every 8 keeps it
// about three times faster than mixing word by word).
quint64 RecordCheck(QByteArrayView bytes)
{
    constexpr quint64 kSeed = 0xA0761D6478BD642Full, kLane0 = 0xE7037ED1A0B428DBull, kLane1 = 0x8EBC6AF09C88C6E3ull,
                      kLane2 = 0x589965CC75374CC3ull;
    const auto fold = [](quint64 a, quint64 b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return quint64(product) ^ quint64(product >> 64);
    };
    const auto wordAt = [](const char* p) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    quint64 lane0 = kSeed ^ quint64(left), lane1 = lane0, lane2 = lane0;
    for (; left >= 48; p += 48, left -= 48) {
        lane0 = fold(wordAt(p) ^ kLane0, wordAt(p + 8) ^ lane0);
        lane1 = fold(wordAt(p + 16) ^ kLane1, wordAt(p + 24) ^ lane1);
        lane2 = fold(wordAt(p + 32) ^ kLane2, wordAt(p + 40) ^ lane2);
    }
    quint64 h = lane0 ^ lane1 ^ lane2;
    for (; left >= 16; p += 16, left -= 16) h = fold(wordAt(p) ^ kLane0, wordAt(p + 8) ^ h);
    quint64 a = 0, b = 0;
    if (left > 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, size_t(left - 8));
    } else {
        std::memcpy(&a, p, size_t(left));
    }
    return fold(kLane1 ^ quint64(left), fold(a ^ kLane0, b ^ h));
}

// Set in the kind of a FLAC record whose tracks came from the cue sheet beside
// the image: the sheet's modification time and size (8 bytes each) follow the
// head, and the record is refused once the sheet differs from them. Only such
// records ask for the sheet; every other record costs nothing more.
constexpr quint16 kCueSheetStampsFollow = 0x8000;

const char* const keysLeftOut[] = {"File_Dir", "File_Name", "File_Ext", "STAT_MTIME", "STAT_CTIME", "File_Size",
                                   "Tag_Size", "Pad_Size", "TDAT", "TYER", "TIME"};

// Replaces `from` by `to` in the value of `line` when its frame passes
// `test`; true when the line changed.
template <typename Test>
bool replaceInLine(QString& line, const TFrameTable* table, const QString& from, const QString& to, Test test)
{
    // Most lines hold no `from` at all: test that before the frame lookup.
    if (!table || !line.contains(from)) return false;
    const qsizetype eq = line.indexOf(QChar('='));
    if (eq < 0) return false;
    const QString key = line.left(eq);
    const TTagFrame* f = table->FindTagFrameById(key);
    if (!f || !test(*f)) return false;
    const QString value = line.mid(eq + 1);
    if (!value.contains(from)) return false;
    line = key + QChar('=') + QString(value).replace(from, to);
    return true;
}

// Replaces `from` by `to` in the values of the lines whose frame passes `test`.
template <typename Lines, typename Test>
void replaceInValues(Lines& lines, const TFrameTable* table, const QString& from, const QString& to, Test test)
{
    if (!table) return;
    for (int i = 0; i < lines.Count(); ++i) {
        if (!lines[i].contains(from)) continue;
        QString line = lines[i];
        if (replaceInLine(line, table, from, to, test)) lines.SetStrings(i, line);
    }
}

// The line changes making a record's lines applies to every line alike (see
// makeRecordLines): line breaks of ID3v2 text lists, multi-value delimiters.
template <typename Lines>
void convertRecordValues(Lines& lines, quint16 kind)
{
    const auto table = CurrentFrameTable();
    const QString delimiter = CurrentOptions()->Delimiter;
    if ((kind & 0xFF) == 1)
        replaceInValues(lines, table.get(), QStringLiteral("\r\n"), LineBreakMark,
                        [](const TTagFrame& f) { return f.ValueKind == vkTextList; });
    if (delimiter != LineBreakMark)
        replaceInValues(lines, table.get(), LineBreakMark, delimiter,
                        [](const TTagFrame& f) { return IsMultiValueFrame(f, nullptr); });
}

// The lines of a peek (TTagList::PeekValues), null strings where no line was found.
struct TPeekLines {
    std::span<QString> lines;
    int Count() const { return int(lines.size()); }
    const QString& operator[](int i) const { return lines[size_t(i)]; }
    void SetStrings(int i, const QString& s) { lines[size_t(i)] = s; }
};

// Names whose values making a record's lines derives rather than reads:
// the file's values, the tag sizes, the picture list, and the date,
// original-year and people-list companions.
bool isDerivedName(QStringView name)
{
    // Asked for every name of every peek: ASCII names (all but never) are
    // compared without the Unicode case rules.
    static constexpr QStringView derived[] = {u"File_Dir",   u"File_Name",  u"File_Ext", u"File_Size", u"STAT_MTIME",
                                              u"STAT_CTIME", u"Tag_Size",   u"Pad_Size", u"APIC",      u"TDAT",
                                              u"TYER",       u"TIME",       u"TDRC",     u"TORY",      u"TDOR",
                                              u"TIPL",       u"IPLS"};
    const qsizetype size = name.size();
    if (size != 4 && (size < 8 || size > 10)) return false;   // no derived name is as long
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && size == 4) {
        // Most names asked for are four-letter frame names: compared as one number.
        const auto packed = [](QStringView v) {
            quint32 k = 0;
            for (QChar c : v) k = (k << 8) | quint32(c.toUpper().unicode() & 0xFF);
            return k;
        };
        static const std::array<quint32, 9> four = [&] {
            std::array<quint32, 9> out{};
            size_t i = 0;
            for (QStringView d : derived)
                if (d.size() == 4) out[i++] = packed(d);
            return out;
        }();
        return std::find(four.begin(), four.end(), packed(name)) != four.end();
    }
    for (QStringView d : derived)
        if (ascii ? SameText(name, d) : name.compare(d, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The kinds a record can hold: the formats the program reads.
bool IsCachedKind(quint16 kind)
{
    switch (kind & 0xFF) {
    case fkID3v23 & 0xFF: return kind == fkID3v22 || kind == fkID3v23 || kind == fkID3v24;
    case fkFLAC:
    case fkMP4:
    case fkCueSheet: return (kind >> 8) == 0;
    default: return false;
    }
}

} // namespace

void TTagList::SaveToCacheStream(TStream& stream) const
{
    TStringList copy;
    copy.AddStrings(*this);
    qint32 tagSize = 0, padSize = 0;
    for (const char* key : keysLeftOut) {
        const int i = copy.IndexOfName(QString::fromLatin1(key));
        if (i < 0) continue;
        if (qstrcmp(key, "Tag_Size") == 0) tagSize = StrToIntDef(copy.ValueFromIndex(i), 0);
        if (qstrcmp(key, "Pad_Size") == 0) padSize = StrToIntDef(copy.ValueFromIndex(i), 0);
        copy.Delete(i);
    }
    const QString delimiter = CurrentOptions()->Delimiter;
    if (delimiter != LineBreakMark) {
        const auto table = CurrentFrameTable();
        replaceInValues(copy, table.get(), delimiter, LineBreakMark,
                        [](const TTagFrame& f) { return IsMultiValueFrame(f, nullptr); });
    }
    WriteStreamInt(stream, quint32(PlayLength), 4, false);
    WriteStreamInt(stream, quint32(tagSize), 4, false);
    WriteStreamInt(stream, quint32(padSize), 4, false);
    const bool sheet = (Kind & 0xFF) == fkFLAC && CueSheetAtRead.Known();
    WriteStreamInt(stream, sheet ? Kind | kCueSheetStampsFollow : Kind, 2, false);
    WriteStreamInt(stream, TrackCount, 2, false);
    WriteStreamInt(stream, quint32(Mp4FrameRate), 4, false);
    if (sheet) {
        WriteStreamInt64(stream, quint64(CueSheetAtRead.MTimeMSecs), 8, false);
        WriteStreamInt64(stream, quint64(CueSheetAtRead.Size), 8, false);
    }
    stream.WriteBytes(QByteArray("\xEF\xBB\xBF"));
    // Every line break inside an item is stored as CR LF.
    if (copy.Count() > 0) stream.WriteBytes(CrlfLineBreaks(copy.CommaText()).toUtf8());
}

bool TTagList::LoadFromCacheStream(TStream& stream, const TFileStamps* stamps, TTagCacheRecordPlace* place,
                                   bool noSheetsBeside)
{
    try {
        // A record shorter than its head is unreadable: the file is read instead.
        if (stream.Remaining() < 20) return false;
        const qint64 start = stream.Position();
        const qint32 playLength = qint32(ReadStreamInt(stream, 4, false));
        const quint32 tagSize = quint32(ReadStreamInt(stream, 4, false));
        const quint32 padSize = quint32(ReadStreamInt(stream, 4, false));
        quint16 kind = quint16(ReadStreamInt(stream, 2, false));
        const quint16 trackCount = quint16(ReadStreamInt(stream, 2, false));
        const qint32 frameRate = qint32(ReadStreamInt(stream, 4, false));
        // A FLAC image's record holds the stamps of the sheet beside it; one
        // without them was stored when no sheet stood there.
        TCueSheetStamps sheet;
        if (kind & kCueSheetStampsFollow) {
            kind &= ~kCueSheetStampsFollow;
            if (kind != fkFLAC || stream.Remaining() < 16) return false;
            sheet.MTimeMSecs = qint64(ReadStreamInt(stream, 8, false));
            sheet.Size = qint64(ReadStreamInt(stream, 8, false));
            sheet.Asked = true;
            if (!sheet.Known()) return false;
        } else if (kind == fkFLAC) {
            sheet = NoCueSheet();
        }
        // The sheet was edited, replaced, removed or newly written since the
        // record was stored: its tracks are read anew with the image. A folder
        // that holds no sheet spares the question.
        if (sheet.Asked && (noSheetsBeside ? sheet.Known() : CueSheetChangedSince(FileName, sheet))) return false;
        // The text is read in place when the record is in memory already.
        QByteArray text;
        if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
            const qint64 at = memory->Position();
            const char* data = std::as_const(*memory).Memory();   // const: the record is not copied
            if (at <= memory->Size()) text = QByteArray::fromRawData(data + at, qsizetype(memory->Size() - at));
            memory->Seek(0, soEnd);
        } else {
            text = stream.ReadBytes(stream.Remaining());
        }
        // Every record written holds a known kind, the byte-order mark and UTF-8
        // text; one that does not was damaged on disk and would give wrong tags.
        if (!IsCachedKind(kind) || !text.startsWith("\xEF\xBB\xBF")) return false;
        text = QByteArray::fromRawData(text.constData() + 3, text.size() - 3);
        if (!QByteArrayView(text).isValidUtf8()) return false;
        // The lines are made when first asked for (FillLines) or when the
        // caller makes them (MakeLines), on its thread. What describes the
        // file on disk is taken now.
        auto pending = std::make_unique<TPendingRecord>();
        if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
            const QByteArray& bytes = memory->Bytes();
            if (place && place->File) {
                // Read again when the lines are made: a model waiting for its
                // first view holds no copy of its record.
                const QByteArrayView record(bytes.constData() + start, bytes.size() - start);
                pending->TextAt = text.constData() - record.data();
                // Taken over rather than shared once more: every decoder
                // holds the same data file, and each count on it is a write
                // to memory they all share.
                pending->File = std::move(place->File);
                pending->FileAt = place->At;
                pending->Length = record.size();
                pending->Check = RecordCheck(record);
            } else {
                pending->Record = bytes;   // shared, not copied
                pending->TextAt = text.constData() - bytes.constData();
                pending->Indexed = BuildRecordIndex(text, pending->Index);
            }
        } else {
            pending->Record = QByteArray(text.constData(), text.size());
            pending->Indexed = BuildRecordIndex(pending->Record, pending->Index);
        }
        pending->TagSize = tagSize;
        pending->PadSize = padSize;
        if (stamps) pending->Stamps = *stamps;
        pending->HaveStamps = stamps || ReadFileStamps(FileName, pending->Stamps);
        std::unique_lock lock(Lock);
        Clear();
        PlayLength = playLength;
        Kind = kind;
        TrackCount = trackCount == 0 ? 1 : trackCount;
        Mp4FrameRate = frameRate;
        CueSheetAtRead = sheet;
        if (pending->HaveStamps) noteFileRead(pending->Stamps);
        {
            std::lock_guard fillLock(FFillMutex);
            FPending = std::move(pending);
            FUnfilled.store(true, std::memory_order_release);
        }
        FromCache = true;
    } catch (const std::exception&) {
        // An unreadable record is not an error: the caller reads the file instead.
    }
    return FromCache;
}

std::unique_ptr<TTagList> TTagList::CreateFromCache(const QString& fileName, TStream& stream, TDateTime fileAge,
                                                    qint64 fileSize, const TFileStamps* stamps,
                                                    TTagCacheRecordPlace* place, bool noSheetsBeside)
{
    auto model = std::make_unique<TTagList>();
    model->FileName = fileName;
    model->FileSize = fileSize;
    model->FileAgeAtRead = fileAge;
    model->FromCache = false;
    model->LoadFromCacheStream(stream, stamps, place, noSheetsBeside);
    if (!model->FromCache) {
        model->Kind = DetectFileKind(model->FileName, true);
        if (model->Kind != 0) model->ReadTags(false);
    }
    return model;
}

void TTagList::FillLines() const
{
    // The fill's own calls on this model pass through: its lines are being made.
    thread_local const TTagList* filling = nullptr;
    if (filling == this) return;
    std::lock_guard lock(FFillMutex);
    if (!FUnfilled.load(std::memory_order_relaxed)) return;   // made by another thread meanwhile
    const TTagList* outer = filling;
    filling = this;
    try {
        const_cast<TTagList*>(this)->fillFromRecord(*FPending);
    } catch (const std::exception&) {
        // What was made stays: a damaged record gives what it holds.
    }
    filling = outer;
    FPending.reset();
    FUnfilled.store(false, std::memory_order_release);
}

void TTagList::fillFromRecord(const TPendingRecord& record)
{
    // Made on a model of its own, as a model read from its record always was,
    // then taken over line by line: this model's Lock stays untouched (the
    // thread asking may hold it, shared or exclusively).
    TTagList fresh;
    copyFileFieldsTo(fresh);
    // A record kept in the data file is read into this thread's buffer, which
    // keeps its room from model to model.
    thread_local QByteArray again;
    const bool gone = record.File && (!record.File->Read(record.FileAt, record.Length, again) ||
                                      RecordCheck(again) != record.Check);
    if (gone) {
        // The bytes there are no longer the record: the file is read instead.
        fresh.Kind = DetectFileKind(fresh.FileName, true);
        if (fresh.Kind != 0) fresh.readTagsInPlace(false);
    } else {
        const QByteArray& bytes = record.File ? again : record.Record;
        const QByteArray text = QByteArray::fromRawData(bytes.constData() + record.TextAt, bytes.size() - record.TextAt);
        fresh.makeRecordLines(text, record.TagSize, record.PadSize, record.HaveStamps ? &record.Stamps : nullptr);
    }
    TStringList::operator=(fresh);
    // As a parsed model has: the window looks names up in every model (its
    // sort, its filter lists), and a copy leaves the index behind.
    IndexNames();
}

void TTagList::makeRecordLines(const QByteArray& text, quint32 tagSize, quint32 padSize, const TFileStamps* stamps)
{
    // One vector per thread, reused: its room stays from record to record.
    thread_local std::vector<QString> lines;
    lines.clear();
    ReadRecordLines(text, lines);
    // Room for the file values added below as well.
    Reserve(int(lines.size()) + 12);
    for (const QString& line : lines) Add(line);
    lines.clear();

    convertRecordValues(*this, Kind);
    const QString delimiter = CurrentOptions()->Delimiter;
    const QString apic = Values(QStringLiteral("APIC"));
    if (!delimiter.isEmpty() && apic.contains(delimiter))
        SetValues(QStringLiteral("APIC"), QString(apic).replace(delimiter, QStringLiteral("\n")));
    SetFileInfoValues(stamps);
    SetValues(QStringLiteral("Tag_Size"), QString::number(tagSize));
    SetValues(QStringLiteral("Pad_Size"), QString::number(padSize));
    MergeDateFrames(true);
    ConvertOriginalYear();
    ConvertPeopleList(QString());
}

namespace {

// Which names of a peek the making of the lines derives, and of those which
// are the file's own values. A view asks every file for the same names, so a
// thread finds these once and checks them by the names' texts on each peek:
// found for every name of every peek, they took a tenth of the processor
// time of a large view's sort and filter lists.
class TPeekNames {
public:
    quint64 Derived = 0;      // bit k: names[k] is a derived name
    quint64 FileValues = 0;   // of those, the file's own values

    // The facts of `names`, found anew when they differ from the last ones.
    static const TPeekNames& Of(std::span<const QStringView> names)
    {
        thread_local TPeekNames facts;
        if (!facts.same(names)) facts.take(names);
        return facts;
    }

private:
    std::vector<QString> FNames;

    bool same(std::span<const QStringView> names) const
    {
        if (names.size() != FNames.size()) return false;
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] != QStringView(FNames[k])) return false;
        return true;
    }

    void take(std::span<const QStringView> names)
    {
        FNames.clear();
        Derived = FileValues = 0;
        for (size_t k = 0; k < names.size(); ++k) {
            FNames.push_back(names[k].toString());
            if (!isDerivedName(names[k])) continue;
            Derived |= quint64(1) << k;
            if (IsFileNameValue(names[k])) FileValues |= quint64(1) << k;
        }
    }
};

} // namespace

bool TTagList::PeekValues(std::span<const QStringView> names, std::span<QString> values) const
{
    Q_ASSERT(names.size() == values.size());
    if (LinesMade() || names.size() > kMaxPeekedNames) return false;
    std::lock_guard lock(FFillMutex);
    // Made meanwhile, or a record that lies in the data file still.
    if (!FUnfilled.load(std::memory_order_relaxed) || !FPending || FPending->File) return false;
    // The file's own values come from its name; other derived values from the lines.
    const TPeekNames& facts = TPeekNames::Of(names);
    if (facts.Derived & ~facts.FileValues) return false;
    if (facts.FileValues && (EditFlags.load() & (FileDirEdited | FileNameEdited))) return false;
    const QByteArray& bytes = FPending->Record;
    const QByteArray text = QByteArray::fromRawData(bytes.constData() + FPending->TextAt, bytes.size() - FPending->TextAt);
    QString lineNames[kMaxPeekedNames];
    quint64 marked = 0;
    const std::span<QString> lineNameSpan(lineNames, names.size());
    const quint64 found = FPending->Indexed
                              ? FindRecordValues(text, FPending->Index, names, values, lineNameSpan, marked)
                              : FindRecordValues(text, names, values, lineNameSpan, marked);
    // The line changes need a line break or the line-break mark, which most
    // values do not hold (and asking for the frame table and the options
    // costs more than the rest of a peek when many threads peek at once).
    if (marked) {
        QString lines[kMaxPeekedNames];
        for (quint64 bits = marked; bits; bits &= bits - 1) {
            const size_t k = size_t(std::countr_zero(bits));
            lines[k] = lineNames[k] + QChar('=') + values[k];
        }
        TPeekLines peek{std::span(lines, names.size())};
        convertRecordValues(peek, Kind);
        for (quint64 bits = marked; bits; bits &= bits - 1) {
            const size_t k = size_t(std::countr_zero(bits));
            values[k] = lines[k].mid(lineNames[k].size() + 1);
        }
    }
    // Records never hold the file's values; one that does (damaged) gets its
    // lines made, which take them as they always have.
    if (found & facts.FileValues) return false;
    for (quint64 bits = facts.FileValues; bits; bits &= bits - 1) {
        const size_t k = size_t(std::countr_zero(bits));
        values[k] = FileNameValueOf(FileName, names[k]);
    }
    return true;
}
