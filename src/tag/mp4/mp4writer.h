#pragma once
// Writing the tags of one MP4 file. TMP4FileWriteThread works on a tag object
// lent to it for one save; the builders here make the pieces of the new movie
// atom: the user data atom with the item list, the Nero chapter and tag atoms,
// and the parsing of chapter times.
#include "platform/streams.h"
#include "platform/stringlist.h"
#include "platform/thread.h"
#include "tag/mp4/chunkoffsets.h"

#include <QString>

class TVkTagMP4;
struct TAtomSpan;

// The bytes of an atom of the old movie atom that a save copies whole; raises
// EFormatError when the atom's size field does not say those bytes (it ran
// past its parent or says "to the end"): copied elsewhere it would corrupt
// the new file.
QByteArray CopyWholeAtom(TStream& stream, const TAtomSpan& atom);
// The same check alone, for the atoms of a list the save rebuilds: one that
// swallowed its siblings would drop them. Keeps the stream's position.
void CheckWholeAtom(TStream& stream, const TAtomSpan& atom);
// Raises EFormatError unless the children of a parent ending at `parentEnd`,
// walked up to `lastEnd`, fill it: no more than a few zero bytes may follow.
void CheckChildrenFill(TStream& stream, qint64 lastEnd, qint64 parentEnd);

class TMP4FileWriteThread : public TThread {
public:
    // A writer for `tag` that is not started: its builders can be used alone.
    explicit TMP4FileWriteThread(TVkTagMP4* tag, void* owner = nullptr, int index = 1,
                                 TMemoryStream* sourceMoov = nullptr);
    ~TMP4FileWriteThread() override = default;

    // Starts a counted writer that saves `tag`'s file, frees itself, and posts
    // WM_TAGWRITER_DONE with `owner` and `index` (0 when the save failed).
    // The tag object stays lent to the writer until that message arrives.
    static void StartSave(TVkTagMP4* tag, void* owner, int index);

    TVkTagMP4* TagObject;
    void* Owner;
    int Index;
    TMemoryStream* SourceMoov;

    // Builds the file head into the empty `head` and lists the kept media
    // pieces; false when the file cannot be opened or has no movie atom.
    // Raises on a damaged file.
    bool BuildMoov(TMemoryStream& head, QVector<MediaPiece>& pieces, TMemoryStream* sourceMoov,
                   qint64& oldMoovOffset, qint64& oldMoovSize);

    // Builds the whole "udta" atom into the empty `output` from the tag lines,
    // the pictures and the old movie atom (`oldMoov`, from its header on).
    // Leaves the output positioned at 4 and sets the tag object's UdtaSize.
    void BuildUserData(TMemoryStream& output, TMemoryStream& oldMoov);

    // Walks the old item list: records every freeform item's name and data
    // type code in `freeformTypes` and appends the items that the tag lines
    // cannot express (unknown atoms, freeform items of other data) whole to
    // `kept`. Known items are left to the tag lines.
    void CopyItemList(TMemoryStream& oldMoov, TStringList& freeformTypes, TMemoryStream& kept);

    // The data type code under which a tag line is written (negative: not at
    // all); for a freeform name the "mean" and "name" atoms go to `naming`.
    int WriteFreeformItem(const QString& name, const TStringList& freeformTypes, TMemoryStream& naming);

    // Appends the Nero chapter atom (when there are chapters), the Nero tag
    // atom, and every other child of the old user data atom to `output`.
    void WriteNeroData(const TStringList* neroItems, TMemoryStream& output, TMemoryStream* oldMoov);

    // A chapter time text ("00:01:02.345", "1:02", "00:00:02.5", frames after
    // the point for video) in milliseconds.
    quint32 ParseChapterTime(const QString& text) const;

    // Puts the tag object's chapter lines in time order, drops lines that
    // repeat a time and makes the list start at 0; each line's object slot
    // then holds its start in milliseconds.
    void SortChapterList();

    // The chapter text track ("trak") and its sample block ("mdat") from the
    // sorted chapter list; the track's chunk offsets count from the block's
    // first byte until the caller moves them to where the block lands.
    void BuildChapterTrack(TMemoryStream& block, TMemoryStream& trak);

    // Appends the new movie atom's header (size patched by the caller) and
    // every child of the old movie atom but "udta" and the old chapter track,
    // each other track's "chap" reference matching the chapter list. Settles
    // ChapterTrackId and sets ChapterDataOffset to the old chapter track's
    // first chunk (0 when there is none).
    void BuildMoovBody(TMemoryStream& output, TMemoryStream& oldMoov);

protected:
    void Execute() override;

private:
    bool Save();
    void WriteInPlace(const TMemoryStream& head, qint64 oldMoovOffset, qint64 oldMoovSize);
    bool Rewrite(TMemoryStream& head, QVector<MediaPiece>& pieces);

    // Item kinds: each writes one item payload (version, data type, zero
    // field, value) into `payload`.
    void WriteGenreItem(QString& name, const QString& value, QString& fieldName, TMemoryStream& payload,
                        TStringList& nero);
    void WriteNumberPairItem(const QString& name, const QString& value, QString& fieldName, TMemoryStream& payload,
                             TStringList& nero);
    // `raw`: the bytes the text was read from, written instead when not empty.
    void WriteTextItem(const QString& value, TMemoryStream& payload, const QByteArray& raw = {});
    void WriteLinkItem(const QString& value, TMemoryStream& payload);
    void WriteIntegerItem(const QString& name, const QString& value, int width, TMemoryStream& payload);
    void WriteCoverItem(TMemoryStream& output);
};

// The payload head every item carries: version 0, the 3-byte data type and 4
// zero bytes.
void WriteItemPayloadHead(TStream& payload, quint32 dataType);
// Whole-text number as the writers read item values: decimal or hexadecimal
// ("$", "0x"); an unsigned decimal up to 2^64 - 1 keeps its bit pattern, so
// values the reader shows come back unchanged. 0 for anything else.
qint64 ItemTextToInt64(const QString& text);
