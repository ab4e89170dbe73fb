#include "tag/flac/vorbiscomment.h"

#include "common/delimitedtext.h"
#include "common/streamroutines.h"
#include "platform/encoding.h"
#include "platform/exceptions.h"
#include "platform/strutils.h"
#include "platform/textfile.h"
#include "tag/flac/tagflac.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <functional>

namespace {

const QString kCueSheet = QStringLiteral("cueSheet");

QString TrackPrefix(int track)
{
    return track > 0 ? QStringLiteral("%1").arg(track, 2, 10, QChar('0')) : QString();
}

QString TrackName(const QString& prefix, const QString& name)
{
    return QStringLiteral("cue_track") + prefix + QChar('_') + name;
}

// Visits the names of a "|"-separated list from left to right, while `visit`
// returns true. The walk ends when the name visited is all that is left, so an
// empty list visits nothing.
void WalkNames(const QString& names, const std::function<bool(const QString&)>& visit)
{
    QString current;
    QString rest = names;
    while (current != rest) {
        const qsizetype bar = rest.indexOf(QChar('|'));
        if (bar >= 0) {
            current = rest.left(bar);
            rest = rest.mid(bar + 1);
        } else {
            current = rest;
        }
        if (!visit(current)) return;
    }
}

// A comment as comments are compared and kept value bytes looked up: the name
// in upper case (names are ASCII and compared ignoring case; a save may write
// a name another way), "=" and the value as read.
QString RawValueKey(const QString& line)
{
    const qsizetype eq = line.indexOf(QChar('='));
    return eq < 0 ? line : line.left(eq).toUpper() + line.mid(eq);
}

} // namespace

QString flacMETADATA_BLOCK_VORBIS_COMMENT::AudioFileName() const
{
    return OwnerItem && OwnerItem->Owner ? OwnerItem->Owner->FileName : QString();
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::Read(TStream& source, qint64 length)
{
    flacMETADATA_BLOCK_DATA::Read(source, length);
    Comments.Clear();
    CueList.reset();
    TMemoryStream work;
    TStringList workList;
    VendorString = ReadStreamText(Payload, TEncoding::UTF8(), 4, false, &work, &workList);
    const quint64 count = ReadStreamInt(Payload, 4, false);
    // Every comment takes at least its 4-byte length.
    if (count > quint64(Payload.Remaining() / 4))
        throw EReadError(QStringLiteral("The comment count (%1) does not fit in its block (%2 bytes)")
                             .arg(count)
                             .arg(Payload.Size()));
    FRawValues.clear();
    for (quint64 i = 0; i < count; ++i) {
        const quint32 length = quint32(ReadStreamInt(Payload, 4, false));
        const qint64 at = Payload.Position();
        const QString line = ReadStreamBytesAsText(Payload, length, TEncoding::UTF8(), &work, &workList);
        Comments.Add(line);
        // A value that is no clean UTF-8 reads with replacement characters;
        // its bytes are kept so that a save that leaves it alone writes them back.
        if (line.contains(QChar::ReplacementCharacter)) {
            const QByteArray raw = Payload.Bytes().mid(at, length);
            const qsizetype eq = raw.indexOf('=');
            const QByteArray value = raw.mid(eq + 1);
            if (eq >= 0 && !IsValidUtf8(value)) FRawValues[RawValueKey(line)] << value;
        }
    }
    Payload.SetPosition(0);

    const int cue = Comments.IndexOfName(kCueSheet);
    if (cue >= 0) {
        CueList = std::make_unique<TVkCueList>();
        CueList->SetText(Comments.ValueFromIndex(cue));
        return;
    }
    const QString audio = AudioFileName();
    if (audio.isEmpty()) return;
    const QString cueFile = CueFileNameFor(audio);
    if (!QFileInfo::exists(cueFile)) return;
    CueList = std::make_unique<TVkCueList>();
    CueList->LoadCueFile(cueFile);
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::Encode()
{
    TMemoryStream work;
    TStringList workList;
    Payload.Clear();
    WriteStreamText(VendorString, TEncoding::UTF8(), &Payload, 4, false, &work, &workList, false);
    const int cue = Comments.IndexOfName(kCueSheet);
    if (CueList && cue >= 0) {
        const QString sheet = CueList->Text();
        if (sheet.isEmpty()) Comments.Delete(cue);
        else Comments.SetStrings(cue, Comments.Names(cue) + QChar('=') + sheet);
    }
    for (int i = Comments.Count() - 1; i >= 0; --i)
        if (Comments.ValueFromIndex(i).isEmpty()) Comments.Delete(i);
    WriteStreamInt(Payload, quint32(Comments.Count()), 4, false);
    // Values still as they were read are written with the bytes they were
    // read from (the name as it is now), each kept byte string once.
    QHash<QString, QList<QByteArray>> raw = FRawValues;
    for (int i = 0; i < Comments.Count(); ++i) {
        const QString& line = Comments[i];
        const auto kept = raw.isEmpty() || !line.contains(QChar::ReplacementCharacter) ? raw.end() : raw.find(RawValueKey(line));
        if (kept != raw.end() && !kept->isEmpty()) {
            const QByteArray bytes = line.left(line.indexOf(QChar('=')) + 1).toUtf8() + kept->takeFirst();
            WriteStreamInt(Payload, quint32(bytes.size()), 4, false);
            Payload.WriteBytes(bytes);
            continue;
        }
        WriteStreamText(line, TEncoding::UTF8(), &Payload, 4, false, &work, &workList, false);
    }
}

QString flacMETADATA_BLOCK_VORBIS_COMMENT::GetValue(const QString& names, int track) const
{
    return GetFirstValue(names, TrackPrefix(track));
}

QString flacMETADATA_BLOCK_VORBIS_COMMENT::GetFirstValue(const QString& names, const QString& trackPrefix) const
{
    // The first value found under the names of the "|"-separated list, in
    // turn (an empty list names nothing), looked up without copying them.
    if (names.isEmpty()) return QString();
    for (qsizetype from = 0;;) {
        const qsizetype bar = names.indexOf(QChar('|'), from);
        const QStringView name = QStringView(names).mid(from, bar < 0 ? names.size() - from : bar - from);
        QString result;
        if (!trackPrefix.isEmpty()) result = Comments.Values(TrackName(trackPrefix, name.toString()));
        if (result.isEmpty()) result = Comments.ValueFromIndex(Comments.IndexOfName(name));
        if (!result.isEmpty() || bar < 0) return result;
        from = bar + 1;
    }
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::SetValue(const QString& names, const QString& value, int track, int mode)
{
    const QString prefix = TrackPrefix(track);
    if (mode == 3 && GetFirstValue(names, prefix).isEmpty()) mode = 1;
    QString v = value;
    WalkNames(names, [&](const QString& name) {
        if (mode == 3 && GetFirstValue(name, prefix).isEmpty()) return true;
        SetOneValue(name, v, prefix);
        if (mode == 2) v.clear();
        return mode != 1;
    });
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::SetOneValue(const QString& name, const QString& value,
                                                    const QString& trackPrefix)
{
    const bool perTrack = CueList && CueList->Count() > 0 && !trackPrefix.isEmpty();
    const QString key = perTrack ? TrackName(trackPrefix, name) : name;
    const int i = Comments.IndexOfName(key);
    if (value.isEmpty()) {
        if (i >= 0) Comments.Delete(i);
    } else if (i >= 0) {
        Comments.SetStrings(i, key + QChar('=') + value);
    } else {
        Comments.Add(key + QChar('=') + value);
    }
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::JoinMultiValues(const QString& joiner)
{
    // Nearly always each name has one comment with a value: then nothing
    // joins, and the comments keep the index of their names for the lookups
    // that follow.
    if (Comments.EveryLineUniquelyNamed()) return;
    // The joined values grow in place, each in its own string: a file that
    // repeats one name many times costs the length of its values, not their
    // square. `firsts` finds a name's entry as the comment list compares names
    // (its lines hold the name, its objects the entry's place).
    struct TEntry {
        QString name;
        QString value;
        bool dropped = false;
    };
    QList<TEntry> entries;
    TStringList firsts;
    firsts.IndexNames();
    const auto entryOf = [&](int slot) -> TEntry& { return entries[int(qintptr(firsts.Objects(slot)))]; };
    // A new entry for a name, found from now on under it (`slot`: where the
    // name already stands, its entry having been dropped).
    const auto add = [&](const QString& name, const QString& value, int slot) {
        void* place = reinterpret_cast<void*>(qintptr(entries.size()));
        if (slot >= 0) firsts.SetObjects(slot, place);
        else firsts.AddObject(name + QChar('='), place);
        entries.append({name, value});
    };
    for (int i = 0; i < Comments.Count(); ++i) {
        const QString name = Comments.Names(i);
        if (name.isEmpty()) continue;
        const QString value = Comments.ValueFromIndex(i);
        const int slot = firsts.IndexOfName(name);
        TEntry* entry = slot >= 0 && !entryOf(slot).dropped ? &entryOf(slot) : nullptr;
        // A sheet is no list of values: a second one stays a comment of its own.
        if (entry && SameText(name, kCueSheet)) {
            if (!value.isEmpty()) entries.append({name, value});
            continue;
        }
        if (!entry) {
            if (!value.isEmpty()) add(name, value, slot);
            continue;
        }
        if (!joiner.isEmpty()) {
            // The entry's value is never empty, so the joiner always goes in.
            entry->value += joiner;
            entry->value += value;
        } else if (value.isEmpty()) {
            entry->dropped = true;
        } else {
            entry->value = value;
        }
    }
    TStringList joined;
    for (const TEntry& e : entries)
        if (!e.dropped) joined.Add(e.name + QChar('=') + e.value);
    SetComments(joined);
    Comments.IndexNames();
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::SplitMultiValues(const QString& separator, const TStringList* keepList)
{
    // The first sheet's comment is written from the attached sheet; another
    // one (from a second comment block) follows it as it is.
    QStringList moreSheets;
    for (int i = Comments.IndexOfName(kCueSheet) + 1; i > 0 && i < Comments.Count(); ++i)
        if (SameText(Comments.Names(i), kCueSheet) && !Comments.ValueFromIndex(i).isEmpty()) moreSheets << Comments[i];
    Comments.CustomSort([](const TStringList& l, int a, int b) { return AnsiCompareText(l[a], l[b]); });
    TStringList result;
    TStringList parts;
    for (int i = 0; i < Comments.Count(); ++i) {
        const QString name = Comments.Names(i);
        if (name.isEmpty() || SameText(name, kCueSheet)) continue;
        QString value = Comments.ValueFromIndex(i);
        if (value.contains(QChar('\n'))) {
            const QString base = name.startsWith(QStringLiteral("cue_track")) ? name.mid(12) : name;
            if (!(keepList && keepList->IndexOf(base) >= 0)) {
                value.replace(QStringLiteral("\r\n"), separator);
                value.replace(QChar('\n'), separator);
            }
        }
        SplitDelimitedText(value, parts, separator, QChar());
        for (int p = 0; p < parts.Count(); ++p) result.Add(name + QChar('=') + Trim(parts[p]));
    }
    SetComments(result);
    for (const QString& sheet : std::as_const(moreSheets)) Comments.Add(sheet);
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::MergeComments(const flacMETADATA_BLOCK_VORBIS_COMMENT& other)
{
    // Field names are ASCII and compared ignoring case.
    const auto key = RawValueKey;
    QSet<QString> held;
    for (int i = 0; i < Comments.Count(); ++i) held.insert(key(Comments[i]));
    const bool hadSheet = Comments.IndexOfName(kCueSheet) >= 0;
    for (int i = 0; i < other.Comments.Count(); ++i) {
        const QString& line = other.Comments[i];
        // The first sheet found is the file's sheet; another one is kept as a
        // comment like any other value only the second block holds.
        if (SameText(other.Comments.Names(i), kCueSheet) && !hadSheet && Comments.IndexOfName(kCueSheet) < 0) {
            CueList = std::make_unique<TVkCueList>();
            CueList->SetText(other.Comments.ValueFromIndex(i));
        }
        if (held.contains(key(line))) continue;
        held.insert(key(line));
        Comments.Add(line);
        if (const auto kept = other.FRawValues.find(key(line)); kept != other.FRawValues.end())
            FRawValues[key(line)] << *kept;
    }
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::SetComments(const TStringList& list)
{
    const bool hadCue = Comments.IndexOfName(kCueSheet) >= 0;
    Comments.Clear();
    Comments.AddStrings(list);
    if (hadCue && Comments.IndexOfName(kCueSheet) < 0) Comments.Add(kCueSheet + QChar('='));
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::SetCueSheetExternal(bool external)
{
    if (external) {
        // The file is to hold no sheet: none is left to take the sheet's place.
        for (int cue = Comments.IndexOfName(kCueSheet); cue >= 0; cue = Comments.IndexOfName(kCueSheet))
            Comments.Delete(cue);
        FCueFileToDelete.clear();
        return;
    }
    if (Comments.IndexOfName(kCueSheet) < 0) Comments.Add(kCueSheet + QChar('='));
    FCueFileWriteRequested = false;
    const QString audio = AudioFileName();
    if (!audio.isEmpty()) FCueFileToDelete = CueFileNameFor(audio);
}

void flacMETADATA_BLOCK_VORBIS_COMMENT::RequestCueFileWrite(TTextEncoding encoding, bool bom)
{
    FCueFileEncoding = encoding;
    FCueFileBom = bom;
    FCueFileWriteRequested = true;
    FCueFileToDelete.clear();
}

bool flacMETADATA_BLOCK_VORBIS_COMMENT::ApplyCueFileChanges(QString* reason)
{
    bool ok = true;
    if (!FCueFileToDelete.isEmpty()) {
        // A failed deletion is ignored: the embedded sheet takes precedence anyway.
        if (QFileInfo::exists(FCueFileToDelete)) QFile::remove(FCueFileToDelete);
        FCueFileToDelete.clear();
    }
    if (FCueFileWriteRequested && CueList && CueList->Count() > 0) {
        try {
            WriteTextFile(CueFileNameFor(AudioFileName()), CueList->FileText(), FCueFileEncoding, FCueFileBom);
        } catch (const Exception& e) {
            if (reason) *reason = e.Message;
            ok = false;
        }
    }
    FCueFileWriteRequested = false;
    return ok;
}
