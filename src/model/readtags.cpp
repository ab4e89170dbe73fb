// Reading a file into its tag model: presets of the pseudo keys, the file
// values, the tags through the format class of the model's kind, and the
// ID3v2.3-era companions of date, original year and people list.
#include "common/fileoperations.h"
#include "model/convert/cueconvert.h"
#include "model/convert/flacconvert.h"
#include "model/convert/id3convert.h"
#include "model/convert/mp4convert.h"
#include "model/filekind.h"
#include "model/filetimes.h"
#include "model/frames/frametable.h"
#include "model/mediainfo.h"
#include "model/taglist.h"
#include "model/filenamevalues.h"
#include "platform/codepage.h"
#include "settings/optionstore.h"
#include "tag/flac/cuelist.h"
#include "tag/flac/tagflac.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3helpers.h"
#include "tag/mp4/tagmp4.h"

#include <QFileInfo>
#include <memory>

namespace {

// The "N/A" lines of the frame table's pseudo keys that every read starts
// from, made once per table (and thread) instead of once per file: a model
// taking them over shares their texts.
const TStringList& pseudoKeyPresets(const std::shared_ptr<const TFrameTable>& table)
{
    thread_local std::weak_ptr<const TFrameTable> madeFor;
    thread_local TStringList lines;
    // The weak pointer keeps the table's identity: a later table never
    // compares equal to one that is gone.
    if (madeFor.owner_before(table) || table.owner_before(madeFor)) {
        lines.Clear();
        for (int r = 1; r <= table->PseudoFrameCount; ++r) lines.SetValues(table->Row(r).Key, QStringLiteral("N/A"));
        madeFor = table;
    }
    return lines;
}

} // namespace

TTagList::TTagList(const QString& fileName, bool infoMode, quint16 kind, qint64 fileSize, const TFileStamps* stamps,
                   TFileStream* opened)
{
    FileName = fileName;
    FileSize = fileSize;
    Kind = kind;
    if (FileName.isEmpty()) return;
    if (Kind == 0) {
        Kind = DetectFileKind(FileName, true);
        if (Kind == 0) return;
        opened = nullptr;   // it was opened for the name given
    }
    // No other thread knows this model yet: it is read in place, without the
    // fresh model a re-read takes over.
    readTagsInPlace(infoMode, stamps, opened);
    ++FGeneration;
}

void TTagList::copyFileFieldsTo(TTagList& fresh) const
{
    fresh.FileName = FileName;
    fresh.FileSize = FileSize;
    fresh.FileAgeAtRead = FileAgeAtRead;
    fresh.PlayLength = PlayLength;
    fresh.Kind = Kind;
    fresh.TrackCount = TrackCount;
    fresh.Mp4FrameRate = Mp4FrameRate;   // a read resets it; a record keeps it
}

bool TTagList::ReadTags(bool infoMode)
{
    // The file is read into a fresh model and taken over in one step, so that a
    // worker reading this model never sees it half-built and the lock is never
    // held while the file is read.
    TTagList fresh;
    copyFileFieldsTo(fresh);
    const bool ok = fresh.readTagsInPlace(infoMode);
    std::unique_lock lock(Lock);
    Assign(fresh);
    takeFileFields(fresh);
    FEditedKeys.clear();
    // The edits are gone; a running write stays marked until it ends.
    EditFlags.fetch_and(BeingWritten);
    ++FGeneration;
    return ok;
}

bool TTagList::readTagsInPlace(bool infoMode, const TFileStamps* known, TFileStream* opened)
{
    // One query of the file gives its read time and its time-stamp values; a
    // caller that has made it already (the folder walk) hands it in.
    TFileStamps stamps;
    const bool haveStamps = known ? (stamps = *known, true) : ReadFileStamps(FileName, stamps);
    TDateTime age;
    if (haveStamps) {
        FileAgeAtRead = UnixTimeToDateTime(stamps.MTime);
        noteFileRead(stamps);
    } else if (FileAgeDateTime(FileName, age)) FileAgeAtRead = age;
    Clear();
    EditFlags = 0;
    Mp4FrameRate = 0;
    CueSheetAtRead = {};
    if (const auto table = CurrentFrameTable()) AddStrings(pseudoKeyPresets(table));
    const bool fileOk = SetFileInfoValues(haveStamps ? &stamps : nullptr);
    const bool formatOk = ReadFormatTags(infoMode, opened);
    if (!infoMode) {
        // An ID3v2.2/2.3 tag whose date stands only in a TDRC frame (several
        // taggers write one there) keeps that date: the year parts are derived
        // from it, as they are for ID3v2.4, instead of TDRC being emptied for a
        // missing TYER and the date lost at the next save.
        const bool dateOnlyInTdrc = (Kind == 0x0201 || Kind == 0x0301) &&
                                    Values(QStringLiteral("TYER")).size() < 4 &&
                                    !Values(QStringLiteral("TDRC")).isEmpty();
        TakeDateFramesOfOtherVersion();
        MergeDateFrames(dateOnlyInTdrc);
        ConvertOriginalYear();
        ConvertPeopleList(QString());
    } else {
        for (const char* key : {"File_Dir", "File_Name", "File_Ext"}) {
            const int i = IndexOfName(QString::fromLatin1(key));
            if (i >= 0) Delete(i);
        }
        for (const char* key : {"APIC", "covr"})
            for (int i = IndexOfName(QString::fromLatin1(key)); i >= 0; i = IndexOfName(QString::fromLatin1(key)))
                Delete(i);
        Add(QString());
        Add(QString(54, QChar('-')));
        Add(QStringLiteral("[File_Infomation]"));
        Add(QStringLiteral("path=") + FileName);
        // Start the text at the first section line.
        for (int n = Count(); n > 0 && !(*this)[0].startsWith(QChar('[')); --n) Move(0, Count() - 1);
    }
    return fileOk && formatOk;
}

bool TTagList::SetFileInfoValues(const TFileStamps* stamps)
{
    const TFileNameValues file = FileNameValuesOf(FileName);
    {
        std::unique_lock lock(Lock);
        if (!(EditFlags.load() & FileDirEdited)) SetValues(QStringLiteral("File_Dir"), file.Dir);
        if (!(EditFlags.load() & FileNameEdited)) {
            SetValues(QStringLiteral("File_Name"), file.Name);
            SetValues(QStringLiteral("File_Ext"), file.Ext);
        }
    }
    const bool ok = ApplyFileTimes(stamps);
    // The lines change under the lock; the file is asked for its size outside it.
    const qint64 size = FileSize == 0 ? GetFileSizeByFindFirst(FileName) : FileSize;
    std::unique_lock lock(Lock);
    FileSize = size;
    SetValues(QStringLiteral("File_Size"), QString::number(quint64(FileSize)));
    return ok;
}

bool TTagList::ReadFormatTags(bool infoMode, TFileStream* opened)
{
    try {
        switch (Kind & 0xFF) {
        case 1: return readId3(infoMode, opened);
        case 2: return readFlac(infoMode, opened);
        case 4: return readMp4(infoMode, opened);
        case 8: return readCueSheet(infoMode);
        default: return true;
        }
    } catch (const std::exception&) {
        // A damaged or unreadable file: what was read so far stays.
        PlayLength = 0;
        return false;
    }
}

bool TTagList::readId3(bool infoMode, TFileStream* opened)
{
    TVkTagID3v2 id3;
    id3.SetFileName(FileName);
    if (opened) id3.OpenFrom(*opened);
    else id3.Open();
    if (!id3.HoldsTagOrAudio()) {
        // Only the name says MP3: the file is of no kind handled here, and
        // nothing may ever write a tag into it.
        Kind = fkNone;
        PlayLength = 0;
        return false;
    }
    bool found = id3.GetVersion() != iveLowerThan2_2;
    if (!found && id3.CopyFromID3v1(true)) {
        id3.SetVersion(ive2_3);
        found = true;
    }
    if (id3.GetVersion() != iveLowerThan2_2) {
        ID3v2ToTagList(*this, id3, infoMode);
        SetTagInfoValues(id3);
        PlayLength = qint32(id3.FileInfo().LengthInSec());
    }
    id3.Close();
    TrackCount = 1;
    return found;
}

bool TTagList::readFlac(bool infoMode, TFileStream* opened)
{
    // The sheet beside the image is asked before it is read: an edit made
    // while it is read then shows as a change of the sheet.
    const TCueSheetStamps sheet = ReadCueSheetStamps(FileName);
    TVkTagFLAC flac;
    flac.SetFileName(FileName);
    if (flac.LoadFromFile(0, opened)) {
        FlacToTagList(*this, flac, infoMode);
        SetTagInfoValues(flac);
        PlayLength = qint32((quint64(flac.GetDuration()) + 500) / 1000);
        // Kept whether a sheet was there or not (or was not one the image
        // could use): a sheet written, changed or removed later shows as a
        // change of the image.
        CueSheetAtRead = sheet;
    }
    flac.Clear();
    return true;
}

bool TTagList::readMp4(bool infoMode, TFileStream* opened)
{
    TVkTagMP4 mp4;
    mp4.SetFileName(FileName);
    const bool preferApple = CurrentOptions()->MP4Read == 0;
    if (mp4.LoadFromFile(0, preferApple, opened)) {
        Mp4ToTagList(*this, mp4, infoMode);
        SetTagInfoValues(mp4);
        PlayLength = qint32(mp4.GetPlayLength());
        if (CurrentOptions()->UseMediaInfo && MediaInfoLoaded()) ReadMediaInfo(*this, mp4.FileName);
        TrackCount = 1;
    }
    mp4.Close();
    return true;
}

bool TTagList::readCueSheet(bool infoMode)
{
    TVkCueList sheet;
    const TTextFileContent text = ReadCueFile(FileName);
    sheet.SetText(text.text);
    const QString style = QStringLiteral("CueSheet(external)");
    SetValues(QStringLiteral("Tag_Style"), style);
    QString encoding;
    switch (text.encoding) {
    case TTextEncoding::UTF8: encoding = text.hadBom ? QStringLiteral("UTF-8(BOM)") : QStringLiteral("UTF-8"); break;
    case TTextEncoding::UTF16LE: encoding = QStringLiteral("UTF-l6LE(BOM)"); break;
    case TTextEncoding::UTF16BE: encoding = QStringLiteral("UTF-l6BE(BOM)"); break;
    case TTextEncoding::Ansi:
        encoding = AnsiCodePage() == TAnsiCodePage::CP932 ? QStringLiteral("Shift_JIS") : QStringLiteral("windows-1252");
        break;
    }
    SetValues(QStringLiteral("ID3v2_Encoding"), encoding);
    if (infoMode) {
        Add(QChar('[') + style + QChar(']'));
        AddStrings(sheet);
    } else {
        CueToTagList(*this, sheet);
    }
    return true;
}
