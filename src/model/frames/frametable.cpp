/*
 * Builds and keeps the frame table. LoadFrameTable assembles default rows, overlays per-row
 * settings from the settings file, re-places the built-in format names, creates one frame
 * definition per row and gathers the per-format lookup lists; SaveFrameTable writes the rows back
 * under the same keys. A case-folded key index answers row lookups in one hash probe, and the copy
 * constructor duplicates every frame definition and repoints the lookup lists at the copies. The
 * current table sits behind a mutex as a shared pointer; a swap keeps the old table alive and
 * signals listeners.
 */
#include "model/frames/frametable.h"
#include "model/framerelations.h"
#include "platform/memini.h"
#include "platform/strutils.h"

#include <QMutex>
#include <algorithm>

namespace {

// Each entry is "id,description" and gives the row order after the pseudo frames. MVNM must stay
// last, because GetUserFrameDescriptions treats every row after it as a user frame.
const char* const defaultFrameEntries[] = {
    "chpl,ChapterList(MP4)", "TIT1,ContentGroup/WorkName(iTunes)", "TIT2,Title", "TSOT,TitleSortOrder(v2.4&iTunes)",
    "TIT3,SubTitle", "TPE1,Artist", "TSOP,PerformerSortOrder(v2.4&iTunes)", "TPE2,AlbumArtist",
    "TSO2,AlbumArtistSort(iTunes)", "TPE3,Conductor", "TPE4,MixArtist", "IPLS,InvolvedPeopleList(<v2.4)",
    "TIPL,InvolvedPeopleList(v2.4)", "TMCL,MusicianCreditList(v2.4)", "TCMP,Compilation(iTunes)", "TPOS,DiscNo.",
    "TRCK,TrackNo.", "TALB,Album", "TSOA,AlbumSortOrder(v2.4&iTunes)", "APIC,Picture", "PCNT,PlayCounter",
    "POPM,Popularimeter", "COMM,Comment", "TBPM,BeatsPerMinute", "TCOM,Composer", "TSOC,ComposerSort(iTunes)",
    "TCON,Genre", "TCOP,Copyright", "TYER,Year(YYYY)(<v2.4)", "TDAT,Date(DDMM)(<v2.4)", "TIME,Time(HHMM)(<v2.4)",
    "TRDA,RecordingDates(<v2.4)", "TDRC,RecordingTime(v2.4)", "TORY,OrigYear(<v2.4)",
    "TDOR,OrigReleaseTime(v2.4)", "TDRL,ReleaseTime(v2.4)", "TDEN,EncodingTime(v2.4)", "TDTG,TaggingTime(v2.4)",
    "TDLY,PlaylistDelay", "TENC,EncodedBy", "TEXT,Lyricist", "TFLT,FileType", "TKEY,InitialKey", "TLAN,Language",
    "TLEN,SongLen", "USLT,UnsyncedLyrics", "TMED,MediaType", "TMOO,Mood(v2.4)", "TOAL,OrigAlbum",
    "TOFN,OrigFileName", "TOLY,OrigLyricist", "TOPE,OrigArtist", "TOWN,FileOwner(>v2.2)",
    "TPRO,ProducedNotice(v2.4)", "TPUB,Publisher", "TRSN,NetRadioStation", "TRSO,NetRadioOwner",
    "TSIZ,Size(<v2.4)", "TSRC,ISRC", "TSSE,EncoderSettings(>v2.2)", "TSST,SetSubTitle(v2.4)",
    "WCOM,WWWCommercialInfo", "WCOP,WWWCopyright", "WOAF,WWWAudioFile", "WOAR,WWWArtist", "WOAS,WWWAudioSource",
    "WORS,WWWRadioPage", "WPAY,WWWPayment", "WPUB,WWWPublisher", "GRP1,ContentGroup(iTunes)",
    "shwm,ShowWork&Movement(iTunesMP4)", "MVIN,MovementIndex/Total(iTunes)", "MVNM,MovementName(iTunes)",
};

// Described TXXX rows; they take the first six TXXX row numbers and count toward CountTXXX.
const char* const namedTextEntries[] = {
    "TXXX,PERFORMER", "TXXX,PRODUCER", "TXXX,replaygain_album_gain", "TXXX,replaygain_album_peak",
    "TXXX,replaygain_track_gain", "TXXX,replaygain_track_peak",
};

// frameKey is a row key ("TXXX;description" for a user frame); fixed makes SetMappingCell force
// the name into that row and lock the cell.
struct DefaultMapping {
    int column;
    const char* frameKey;
    const char* name;
    bool fixed;
};

// The default mapping, FLAC names first, then cue names, then MP4 boxes.
const DefaultMapping defaultMappings[] = {
    {mcFlac, "TALB", "ALBUM", true},
    {mcFlac, "TPE2", "ALBUMARTIST|ALBUM ARTIST", false},
    {mcFlac, "TPE1", "ARTIST", true},
    {mcFlac, "COMM", "COMMENT", true},
    {mcFlac, "TCOM", "COMPOSER", false},
    {mcFlac, "TDRC", "DATE", false},
    {mcFlac, "TPOS", "DISCNUMBER", true},
    {mcFlac, "TCON", "GENRE", true},
    {mcFlac, "TIT3", "SUBTITLE", false},
    {mcFlac, "TIT2", "TITLE", true},
    {mcFlac, "TRCK", "TRACKNUMBER", true},
    {mcFlac, "USLT", "LYRICS|LYRIC|UNSYNCED LYRICS", false},
    {mcFlac, "TXXX;PERFORMER", "PERFORMER", false},
    {mcFlac, "TXXX;PRODUCER", "PRODUCER", false},
    {mcFlac, "TXXX;replaygain_album_gain", "replaygain_album_gain", false},
    {mcFlac, "TXXX;replaygain_album_peak", "replaygain_album_peak", false},
    {mcFlac, "TXXX;replaygain_track_gain", "replaygain_track_gain", false},
    {mcFlac, "TXXX;replaygain_track_peak", "replaygain_track_peak", false},
    {mcCue, "TALB", "TITLE(ALBUM)", true},
    {mcCue, "TPE2", "PERFORMER(ALBUM)", false},
    {mcCue, "TPE1", "PERFORMER", true},
    {mcCue, "COMM", "REM COMMENT", true},
    {mcCue, "TDRC", "REM DATE", false},
    {mcCue, "TCON", "REM GENRE", true},
    {mcCue, "TIT2", "TITLE", true},
    {mcCue, "TXXX;replaygain_album_gain", "REM REPLAYGAIN_ALBUM_GAIN", false},
    {mcCue, "TXXX;replaygain_album_peak", "REM REPLAYGAIN_ALBUM_PEAK", false},
    {mcCue, "TXXX;replaygain_track_gain", "REM REPLAYGAIN_TRACK_GAIN", false},
    {mcCue, "TXXX;replaygain_track_peak", "REM REPLAYGAIN_TRACK_PEAK", false},
    {mcCue, "TSRC", "ISRC", true},
    {mcMp4, "TALB", "\u00A9alb", true},
    {mcMp4, "TPE2", "aART", false},
    {mcMp4, "TPE1", "\u00A9ART", true},
    {mcMp4, "COMM", "\u00A9cmt", true},
    {mcMp4, "TCOM", "\u00A9wrt", false},
    {mcMp4, "TDRC", "\u00A9day", false},
    {mcMp4, "TPOS", "disk", true},
    {mcMp4, "TCON", "\u00A9gen|gnre", true},
    {mcMp4, "TIT3", "----:com.apple.iTunes:SUBTITLE", false},
    {mcMp4, "TIT2", "\u00A9nam", true},
    {mcMp4, "TRCK", "trkn", true},
    {mcMp4, "USLT", "\u00A9lyr", false},
    {mcMp4, "TXXX;PERFORMER", "----:com.apple.iTunes:PERFORMER", false},
    {mcMp4, "TXXX;PRODUCER", "----:com.apple.iTunes:PRODUCER", false},
    {mcMp4, "TXXX;replaygain_album_gain", "----:com.apple.iTunes:replaygain_album_gain", false},
    {mcMp4, "TXXX;replaygain_album_peak", "----:com.apple.iTunes:replaygain_album_peak", false},
    {mcMp4, "TXXX;replaygain_track_gain", "----:com.apple.iTunes:replaygain_track_gain", false},
    {mcMp4, "TXXX;replaygain_track_peak", "----:com.apple.iTunes:replaygain_track_peak", false},
    {mcMp4, "TCOP", "cprt", false},
    {mcMp4, "APIC", "covr", true},
    {mcMp4, "TBPM", "tmpo", false},
    {mcMp4, "TCMP", "cpil", true},
    {mcMp4, "TFLT", "stik", true},
    {mcMp4, "WOAF", "purl", false},
    {mcMp4, "TENC", "\u00A9enc", false},
    {mcMp4, "TSSE", "\u00A9too", false},
    {mcMp4, "TSOT", "sonm", true},
    {mcMp4, "TSOA", "soal", true},
    {mcMp4, "TSOP", "soar", true},
    {mcMp4, "TSO2", "soaa", true},
    {mcMp4, "TSOC", "soco", true},
    {mcMp4, "GRP1", "\u00A9grp", false},
    {mcMp4, "shwm", "shwm", true},
    {mcMp4, "TIT1", "\u00A9wrk", false},
    {mcMp4, "MVIN", "\u00A9mvi/\u00A9mvc", true},
    {mcMp4, "MVNM", "\u00A9mvn", true},
    {mcMp4, "chpl", "chpl", true},
};

const QString sectionFrameList = QStringLiteral("FrameList");
const QString sectionTagSelect = QStringLiteral("TagSelectDlg");
const QString colWidthsKey = QStringLiteral("StrGridFramesColWidths");

QStringList fromCommaText(const QString& text)
{
    TStringList l;
    l.SetCommaText(text);
    return l.ToQStringList();
}

QString toCommaText(const QStringList& items) { return TStringList::FromQStringList(items).CommaText(); }

// Pads to two digits: 5 gives "05", 12 stays "12" and 100 gives "100".
QString twoDigits(int n) { return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

bool isUserFrameId(const QString& id)
{
    // Compared without case, so "txxx" also counts as a user frame id.
    return SameText(id, QStringLiteral("TXXX")) || SameText(id, QStringLiteral("WXXX"));
}

} // namespace

void TFrameTable::LoadFrameTable(const TMemIniFile& ini)
{
    // 1. Default entries in row order.
    QStringList entries;
    // Pseudo frame ids get an empty description. PseudoFrameCount sets how many leading rows are
    // later locked and kept out of the lookup lists.
    for (const char* id : PseudoFrameIds) entries << QString::fromLatin1(id) + QChar(',');
    PseudoFrameCount = 17;
    FirstInfoPseudoFrame = 6;
    for (const char* e : defaultFrameEntries) entries << QString::fromUtf8(e);
    // Both counts are clamped to 1..128, so a stored 0 gives one row and 500 gives 128.
    CountTXXX = qBound(1, ini.ReadInteger(sectionTagSelect, QStringLiteral("countTXXX"), 16), 128);
    CountWXXX = qBound(1, ini.ReadInteger(sectionTagSelect, QStringLiteral("countWXXX"), 8), 128);
    for (const char* e : namedTextEntries) entries << QString::fromLatin1(e);
    // Starts at 7 because the six described rows count toward CountTXXX: the default 16 adds ten
    // blank rows, and any count of 6 or less adds none.
    for (int i = 7; i <= CountTXXX; ++i) entries << QStringLiteral("TXXX,");
    for (int i = 1; i <= CountWXXX; ++i) entries << QStringLiteral("WXXX,");

    // 3. Column widths; an item that is no number gives width 0.
    const QString widths = ini.ReadString(sectionFrameList, colWidthsKey, QString());
    if (!widths.isEmpty()) {
        const QStringList items = fromCommaText(widths);
        // Stored items past ColumnCount are ignored, and columns without an item keep their
        // default widths.
        for (int c = 0; c < ColumnCount && c < items.size(); ++c) ColWidths[size_t(c)] = StrToIntDef(items[c], 0);
    }

    // 4. Names whose values may hold line breaks.
    FlacEnabledCrList.SetCommaText(
        ini.ReadString(QStringLiteral("option"), QStringLiteral("FLACenabledCR"),
                       QStringLiteral("COMMENT,LYRICS,LYRIC,\"UNSYNCED LYRICS\"")));
    Mp4EnabledCrList.SetCommaText(ini.ReadString(QStringLiteral("option"), QStringLiteral("MP4enabledCR"),
                                                 QString::fromUtf8("ldes,\u00A9lyr,\u00A9cmt")));
    // Added after the stored list, so this box is multi-line whatever the setting says.
    Mp4EnabledCrList.Add(QStringLiteral("----:com.apple.iTunes:iTunMOVI"));

    // 5. Rows with the stored per-row settings.
    FRows.clear();
    FRows.reserve(size_t(entries.size()));
    int txxx = 0, wxxx = 0;
    for (const QString& entry : entries) {
        QStringList items = fromCommaText(entry);
        const QString id = items.isEmpty() ? QString() : items.takeFirst();
        const bool user = isUserFrameId(id);
        QString storedKey = id;
        // TXXX and WXXX rows are numbered separately in row order: the first TXXX row reads key
        // TXXX00 and the twelfth reads TXXX11.
        if (user) storedKey += twoDigits(SameText(id, QStringLiteral("TXXX")) ? txxx++ : wxxx++);
        const QStringList stored = fromCommaText(ini.ReadString(sectionFrameList, storedKey, QString()));
        // A stored value replaces the defaults only when it has a description and at least four
        // items. A stored IPLS value whose description contains "Chapter" is ignored.
        if (stored.size() >= 4 && !stored[0].isEmpty() &&
            !(storedKey == QLatin1String("IPLS") && stored[0].contains(QLatin1String("Chapter"))))
            items = stored;
        while (items.size() < 4) items << QString();
        TFrameRow row;
        row.Description = items[0];
        row.Mapping = {items[1], items[2], items[3]};
        // A user row with a description is keyed like "TXXX;PERFORMER"; blank user rows all share
        // the plain "TXXX" or "WXXX" key.
        row.Key = user && !row.Description.isEmpty() ? id + QChar(';') + row.Description : id;
        // Stored descriptions equal to these older texts get the current ones; the key was set
        // before and keeps the id.
        if (id == QLatin1String("TPE2") && row.Description == QLatin1String("Album"))
            row.Description = QStringLiteral("Album Artist");
        if (id == QLatin1String("TIT1") && row.Description == QLatin1String("ContentGroup"))
            row.Description = QStringLiteral("ContentGroup/WorkName(iTunes)");
        FRows.push_back(std::move(row));
    }
    // Must run before the default mapping, which finds its rows through RowOfFrameId.
    buildKeyIndex();

    // 6. Default mapping.
    BuildDefaultFrameMapping();

    // 7. Frame definitions.
    CrLfFlacItems.clear();
    for (int r = 1; r <= RowCount(); ++r) {
        TFrameRow& row = Row(r);
        QString frameId = Trim(row.Key);
        // Drops the description part of a user key, so "TXXX;PERFORMER" gives the frame id "TXXX".
        if (frameId.size() > 4 && frameId[4] == QChar(';')) frameId.truncate(4);
        const QString flac = Trim(row.Cell(mcFlac));
        bool multiLine = false;
        if (!flac.isEmpty()) {
            // A row is multi-line when any of its "|"-separated Vorbis names is in the list.
            // CrLfFlacItems gets one item per row with a Vorbis name, in row order.
            multiLine = IsAnyNameInList(flac, &FlacEnabledCrList);
            CrLfFlacItems.append(TCrLfNameItem{flac, multiLine});
        }
        const QString cue = Trim(row.Cell(mcCue));
        const QString mp4 = Trim(row.Cell(mcMp4));
        // The MP4 cell is looked up whole, not split at "|".
        if (!multiLine) multiLine = Mp4EnabledCrList.IndexOf(mp4) >= 0;
        row.Frame = std::make_unique<TTagFrame>(frameId, row.Description, flac, cue, mp4, multiLine);
        row.DisplayName = row.Frame->DisplayName;
        // Pseudo rows' mappings are locked, whatever their cells hold.
        if (r <= PseudoFrameCount) row.Fixed = {true, true, true};
    }

    // 8. Lookup lists.
    RebuildLookupLists();
}

// The key index is copied as it is: it holds row numbers, not pointers, and the copied rows keep
// their numbers.
TFrameTable::TFrameTable(const TFrameTable& other)
    : PseudoFrameCount(other.PseudoFrameCount),
      FirstInfoPseudoFrame(other.FirstInfoPseudoFrame),
      FlacEnabledCrList(other.FlacEnabledCrList),
      Mp4EnabledCrList(other.Mp4EnabledCrList),
      CrLfFlacItems(other.CrLfFlacItems),
      ColWidths(other.ColWidths),
      CountTXXX(other.CountTXXX),
      CountWXXX(other.CountWXXX),
      FKeyIndex(other.FKeyIndex)
{
    // Maps each of the other table's frames to its copy, for remapping the lookup lists below.
    QHash<const TTagFrame*, TTagFrame*> copies;
    FRows.reserve(other.FRows.size());
    for (const TFrameRow& r : other.FRows) {
        TFrameRow row;
        row.Key = r.Key;
        row.DisplayName = r.DisplayName;
        row.Description = r.Description;
        row.Mapping = r.Mapping;
        row.Fixed = r.Fixed;
        if (r.Frame) {
            row.Frame = std::make_unique<TTagFrame>(*r.Frame);
            copies.insert(r.Frame.get(), row.Frame.get());
        }
        FRows.push_back(std::move(row));
    }
    // The lookup lists keep their order and point at this table's frames.
    const auto remap = [&copies](const QList<TTagFrame*>& list) {
        QList<TTagFrame*> out;
        out.reserve(list.size());
        for (const TTagFrame* f : list)
            if (TTagFrame* copy = copies.value(f)) out.append(copy);
        return out;
    };
    FlacFrameList = remap(other.FlacFrameList);
    Mp4FrameList = remap(other.Mp4FrameList);
    CueFrameList = remap(other.CueFrameList);
}

TFrameTable& TFrameTable::operator=(const TFrameTable& other)
{
    // Builds a full deep copy first, then move-assigns it, so frames and lookup-list pointers
    // always come from the same copy.
    if (this != &other) *this = TFrameTable(other);
    return *this;
}

void TFrameTable::buildKeyIndex()
{
    FKeyIndex.clear();
    FKeyIndex.reserve(FRows.size());
    // try_emplace keeps the first row for a repeated key, so every blank user row's key resolves
    // to the first blank TXXX (or WXXX) row.
    for (int r = 1; r <= RowCount(); ++r) FKeyIndex.try_emplace(Row(r).Key.toCaseFolded(), r);
}

void TFrameTable::BuildDefaultFrameMapping()
{
    // Runs after the stored cells are loaded. Each built-in name ends up in one row per column: a
    // fixed name in its own row, a free name where the user last put it.
    for (const DefaultMapping& m : defaultMappings)
        SetMappingCell(QString::fromUtf8(m.name), m.column, QString::fromLatin1(m.frameKey), m.fixed);
}

bool TFrameTable::SetMappingCell(const QString& name, int column, const QString& frameKey, bool fixed)
{
    QList<int> noted;
    for (int r = 1; r <= RowCount(); ++r) {
        QString& cell = Row(r).Cell(column);
        // The whole cell is compared without case, so a cell holding "A|B" is not taken for "A".
        // Matching cells are cleared even when no row takes the name in the end.
        if (AnsiSameText(cell, name)) {
            noted << r;
            cell.clear();
        }
    }
    int target = -1;
    // A free "COMPOSER" stored only under one TXXX row stays there. Found in two rows, it goes to
    // the TCOM row if that is one of them, else to the first.
    if (fixed) {
        target = RowOfFrameId(frameKey);
    } else if (noted.size() == 1) {
        target = noted.first();
    } else if (noted.isEmpty()) {
        target = RowOfFrameId(frameKey);
    } else {
        const int own = RowOfFrameId(frameKey);
        target = noted.contains(own) ? own : noted.first();
    }
    // A frame key with no row leaves the name in no cell of the column.
    if (target < 1) return false;
    TFrameRow& row = Row(target);
    row.Cell(column) = name;
    // This only ever turns the flag on; a cell placed without it keeps its earlier flag.
    if (fixed) row.Fixed[size_t(column - mcFlac)] = true;
    return true;
}

void TFrameTable::RebuildLookupLists()
{
    FlacFrameList.clear();
    Mp4FrameList.clear();
    CueFrameList.clear();
    // Pseudo rows never enter the lookup lists, and one frame can be in all three.
    for (int r = PseudoFrameCount + 1; r <= RowCount(); ++r) {
        TTagFrame* f = Row(r).Frame.get();
        if (!f) continue;
        if (!f->FlacName.isEmpty()) FlacFrameList.append(f);
        if (!f->Mp4Box.isEmpty()) Mp4FrameList.append(f);
        if (!f->CueName.isEmpty()) CueFrameList.append(f);
    }
}

void TFrameTable::SaveFrameTable(TMemIniFile& ini) const
{
    QStringList widths;
    for (int w : ColWidths) widths << QString::number(w);
    ini.WriteString(sectionFrameList, colWidthsKey, toCommaText(widths));
    int txxx = 0, wxxx = 0;
    for (int r = 1; r <= RowCount(); ++r) {
        const TFrameRow& row = Row(r);
        QString storedKey = row.Key;
        // Numbers user rows in row order, the same way LoadFrameTable read them, so each row is
        // written back under the key it was read from.
        if (row.Key.startsWith(QLatin1String("TXXX"))) storedKey = QStringLiteral("TXXX") + twoDigits(txxx++);
        else if (row.Key.startsWith(QLatin1String("WXXX"))) storedKey = QStringLiteral("WXXX") + twoDigits(wxxx++);
        // Items after the fourth that the stored value already had are kept.
        QStringList items = fromCommaText(ini.ReadString(sectionFrameList, storedKey, QString()));
        while (items.size() < 4) items << QString();
        items[0] = row.Description;
        items[1] = row.Cell(mcFlac);
        items[2] = row.Cell(mcCue);
        items[3] = row.Cell(mcMp4);
        ini.WriteString(sectionFrameList, storedKey, toCommaText(items));
    }
    ini.WriteInteger(sectionTagSelect, QStringLiteral("countTXXX"), CountTXXX);
    ini.WriteInteger(sectionTagSelect, QStringLiteral("countWXXX"), CountWXXX);
}

TTagFrame* TFrameTable::TagFrameAtRow(int row) const
{
    // Also catches the -1 of a missed lookup, so FindTagFrameById returns null for an unknown key.
    if (row < 1 || row > RowCount()) return nullptr;
    return Row(row).Frame.get();
}

int TFrameTable::RowOfFrameId(const QString& key) const
{
    // Frame ids are short ASCII: folded in a buffer on the stack, without
    // allocating; anything else takes the full case folding.
    constexpr qsizetype shortKey = 32;
    char16_t folded[shortKey];
    const qsizetype n = key.size();
    bool ascii = n <= shortKey;
    // Gives the same text as toCaseFolded for ASCII, since folding an ASCII letter is lowercasing
    // it. A key longer than the buffer, or with any code unit from 0x80 up, falls back.
    for (qsizetype i = 0; ascii && i < n; ++i) {
        const char16_t c = key[i].unicode();
        if (c >= 0x80) ascii = false;
        else folded[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    const auto it = ascii ? FKeyIndex.find(QStringView(folded, n)) : FKeyIndex.find(key.toCaseFolded());
    return it != FKeyIndex.end() ? it->second : -1;
}

int TFrameTable::RowOfTagFrame(const TTagFrame* frame) const
{
    // A linear scan comparing addresses, so a frame from another table is not found, even an
    // identical copy.
    for (int r = 1; r <= RowCount(); ++r)
        if (Row(r).Frame.get() == frame) return r;
    return -1;
}

TTagFrame* TFrameTable::FindTagFrameById(const QString& key) const { return TagFrameAtRow(RowOfFrameId(key)); }

TTagFrame* TFrameTable::FindTagFrameByFormatName(const QList<TTagFrame*>& list, const QString& name) const
{
    // The list is recognized by its address, so only this table's own three lists work; any other
    // non-empty list gives null at its first frame.
    auto nameOf = [&](const TTagFrame* f) -> const QString* {
        if (&list == &FlacFrameList) return &f->FlacName;
        if (&list == &Mp4FrameList) return &f->Mp4Box;
        if (&list == &CueFrameList) return &f->CueName;
        return nullptr;
    };
    for (TTagFrame* f : list) {
        const QString* n = nameOf(f);
        if (!n) return nullptr;
        // Returns the first frame in list order whose "|"-separated names include name without
        // case. For example, "album artist" finds the TPE2 frame mapped "ALBUMARTIST|ALBUM
        // ARTIST".
        if (PipeListContains(*n, name)) return f;
    }
    return nullptr;
}

bool TFrameTable::IsAnyNameInList(const QString& text, const TStringList* list) const
{
    // A null list means the Vorbis names list.
    if (!list) list = &FlacEnabledCrList;
    if (text.isEmpty()) return false;
    // With the default list, "LYRICS|LYRIC" is multi-line because LYRICS is in it.
    for (const QString& part : text.split(QChar('|')))
        if (list->IndexOf(part) >= 0) return true;
    return false;
}

QString TFrameTable::GetUserFrameDescriptions() const
{
    const int mvnm = RowOfFrameId(QStringLiteral("MVNM"));
    QStringList descriptions;
    // Rows after MVNM are the user-frame rows as LoadFrameTable lays them out. Without an MVNM
    // row, mvnm is -1, the loop never runs and the result is empty.
    for (int r = mvnm + 1; mvnm > 0 && r <= RowCount(); ++r) descriptions << Row(r).Description;
    while (!descriptions.isEmpty() && descriptions.last().isEmpty()) descriptions.removeLast();
    return descriptions.isEmpty() ? QString() : toCommaText(descriptions);
}

QString TFrameTable::GetMappingText(int column) const
{
    QStringList entries;
    for (int r = 1; r <= RowCount(); ++r) {
        const QString& cell = Row(r).Cell(column);
        // The TALB row with FLAC cell "ALBUM" gives "TALB=ALBUM". The sort is stable, so texts
        // that compare equal keep row order.
        if (!cell.isEmpty()) entries << Row(r).Key + QChar('=') + cell;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
    return toCommaText(entries);
}

static QMutex g_tableMutex;
static std::shared_ptr<const TFrameTable> g_table;
// Replaced tables stay alive until the program ends, so that a frame found in
// one stays valid for a worker that still holds it.
static std::vector<std::shared_ptr<const TFrameTable>> g_retired;

std::shared_ptr<const TFrameTable> CurrentFrameTable()
{
    QMutexLocker lock(&g_tableMutex);
    // Returns a copy of the pointer, which keeps that table alive after a later swap.
    return g_table;
}

void SetCurrentFrameTable(std::shared_ptr<const TFrameTable> table)
{
    {
        // QMutex is not recursive, so the signal is sent after this scope ends; a directly
        // connected listener calling CurrentFrameTable() would otherwise block on this lock.
        QMutexLocker lock(&g_tableMutex);
        // Setting the same table again does nothing and sends no signal.
        if (g_table == table) return;
        if (g_table) g_retired.push_back(g_table);
        g_table = std::move(table);
    }
    // Outside the lock: listeners read the new table.
    emit FrameTableNotifier().FrameTableSwapped();
}

TFrameTableNotifier& FrameTableNotifier()
{
    // Built on the first call; the language makes that first construction thread-safe.
    static TFrameTableNotifier notifier;
    return notifier;
}

const TTagFrame* FindTagFrameById(const QString& key)
{
    // The returned frame outlives this local pointer because the table stays referenced from
    // g_table or g_retired.
    const auto table = CurrentFrameTable();
    return table ? table->FindTagFrameById(key) : nullptr;
}
