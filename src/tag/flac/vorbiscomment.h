#pragma once
// The VORBIS_COMMENT block: the vendor text and the NAME=value comments, and
// the file's cue sheet (from the "cueSheet" comment, or else from the cue file
// beside the audio file). Values are looked up under name lists ("A|B": the
// first name with a value wins) and per track ("cue_track03_TITLE").
//
// The cue file beside the audio file is only touched after the FLAC file has
// been saved: deleting it (when the sheet becomes embedded) and writing it
// (when it stays external) are held back until the writer reports success
// (ApplyCueFileChanges), so a failed save never loses the sheet.
#include "tag/flac/cuelist.h"
#include "platform/textfile.h"
#include "tag/flac/flacblock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class flacMETADATA_BLOCK_VORBIS_COMMENT : public flacMETADATA_BLOCK_DATA {
public:
    using flacMETADATA_BLOCK_DATA::flacMETADATA_BLOCK_DATA;

    // Decodes the payload and attaches the cue sheet. Raises EReadError when a
    // length or the comment count runs past the end of the payload.
    void Read(TStream& source, qint64 length) override;
    void Encode() override;

    // Value for a name list and a track (0 = the disc).
    QString GetValue(const QString& names, int track) const;
    QString GetFirstValue(const QString& names, const QString& trackPrefix) const;
    // Writes a value under a name list: mode 1 the first name only, 2 the first
    // name and clears the others, 3 the names that have a value (else the first),
    // any other every name.
    void SetValue(const QString& names, const QString& value, int track, int mode);
    void SetOneValue(const QString& name, const QString& value, const QString& trackPrefix);

    // Merges comments of one name into one entry joined by `joiner` (a second
    // "cueSheet" stays a comment of its own).
    void JoinMultiValues(const QString& joiner);
    // Splits every entry at `separator` into one comment per value, sorted.
    // Line breaks become separators except in the names of `keepList`. The
    // "cueSheet" entry comes last, followed by any second sheet as it was.
    void SplitMultiValues(const QString& separator, const TStringList* keepList);
    // Takes in the comments of a second VORBIS_COMMENT block of the same file
    // (damaged: a stream may hold only one). Every comment this block does not
    // hold yet (names compared ignoring case, values exactly) is appended in
    // order, so that a save writing one block loses none of them. The other
    // block's cue sheet becomes the file's sheet only when this block has none
    // embedded; else it is kept as a comment like the others.
    void MergeComments(const flacMETADATA_BLOCK_VORBIS_COMMENT& other);
    // Replaces the comments, keeping the "cueSheet" entry alive.
    void SetComments(const TStringList& list);
    // true: the sheet is kept in the cue file beside the audio file; false: it
    // is embedded, and the cue file is deleted once the save has succeeded.
    void SetCueSheetExternal(bool external);
    // Asks for the attached sheet to be written to the cue file beside the
    // audio file once the save has succeeded.
    // The file is written in `encoding`, with its byte-order mark when `bom`.
    void RequestCueFileWrite(TTextEncoding encoding = TTextEncoding::UTF8, bool bom = true);
    // Called by the writer after a successful save: carries out the held-back
    // cue file deletion or write. Errors are reported by the result (false),
    // with what the write met in `reason`.
    bool ApplyCueFileChanges(QString* reason = nullptr);

    TStringList Comments;
    std::unique_ptr<TVkCueList> CueList;
    QString VendorString;

private:
    QString AudioFileName() const;
    // The bytes of values that are not valid UTF-8, under their comment as it
    // reads (in file order when several read alike).
    QHash<QString, QList<QByteArray>> FRawValues;
    QString FCueFileToDelete;
    bool FCueFileWriteRequested = false;
    TTextEncoding FCueFileEncoding = TTextEncoding::UTF8;
    bool FCueFileBom = true;
};
