#pragma once
// The tag model of one audio file: key=value lines (ID3v2.4 frame ids, MP4 item
// names, and pseudo keys describing the file) plus the fields that describe the
// file and its edit state. Everything that shows, edits, caches or saves tags
// works on this object, never on the format classes directly.
//
// Threads: the main thread owns a model once it is in the folder tree.
// - Only the main thread changes the lines, FileName, Kind and the other file
//   fields, and it holds Lock exclusively while it does. So the main thread
//   reads them without the lock; every other thread reads them under Lock
//   shared, or copies what it needs under it. A worker that must change a
//   model asks the main thread (TThread::Synchronize), never holding the lock
//   across that call or across file I/O. The thread that runs the model's
//   write reads without the lock: while it runs, the lines change only in the
//   main-thread steps it asks for and waits on. A model not yet handed to the
//   main thread (being built by the folder-reading thread) is its builder's.
// - EditFlags is atomic. TryBeginWrite is the one atomic start of a tag or
//   picture write: it sets BeingWritten unless it is set already. While it is
//   set the model takes no edit and no reload; the write ends on the main
//   thread in RefreshAfterSave, which frees the format object the writer used
//   and clears BeingWritten, in that order.
// - A reload reads the file into a fresh model on the calling thread and hands
//   it to the main thread, which takes it over keeping the edits made meanwhile.
// - A model rebuilt from its tag cache record keeps the record and makes its
//   lines when they are first asked for (FillLines) or made (MakeLines), on
//   whichever thread asks:
//   the reader's lock rules hold as for any read, and a fill that runs makes
//   every other thread that asks wait for it (the fill takes no Lock, so it
//   cannot deadlock against a holder of Lock).
#include "model/cuesheetstamps.h"
#include "model/filetimes.h"
#include "model/recordlines.h"
#include "platform/datetime.h"
#include "platform/stringlist.h"
#include "platform/streams.h"
#include "settings/options.h"

#include <QString>
#include <QList>
#include <QSet>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>

// Edit-state bits of TTagList::EditFlags.
enum : int {
    TagEdited = 0x1,
    FileDirEdited = 0x2,
    FileNameEdited = 0x4,
    MTimeEdited = 0x8,
    CTimeEdited = 0x10,
    BeingWritten = 0x1000,
};

// The placeholder that joins the values of a multi-value frame in the cache
// record (and the default multi-value delimiter).
inline const QString& LineBreakMark = kLineBreakMark;

// A people list (IPLS, TMCL, TIPL, chpl) as name=value lines joined by CR LF,
// names unique (repeated names' values joined by ","); "a:b;c:d" is accepted.
QString NormalizePeopleList(const QString& value);

class TVkTagID3v2;
struct TPictureListItem;
class TTagCacheRecordFile;
struct TTagCacheRecordPlace;
class TVkTagFLAC;
class TVkTagMP4;

class TTagList : public TStringList {
public:
    TTagList() = default;
    // A model of the file: kind 0 detects the kind (a cue sheet with a FLAC
    // file beside it becomes that FLAC file); then the file is read. An empty
    // name or an unhandled file gives an empty model. `stamps`: the file's time
    // stamps as the caller queried them with its size (null: the file is asked).
    // `opened`: the file, opened by the kind detection, read instead of opening
    // it again (only during the constructor). Kind is 0 afterwards when the
    // content showed the file is not of its kind after all (no tag and no
    // MPEG audio in a file named as MP3).
    TTagList(const QString& fileName, bool infoMode, quint16 kind, qint64 fileSize,
             const TFileStamps* stamps = nullptr, TFileStream* opened = nullptr);
    TTagList(const TTagList&) = delete;
    TTagList& operator=(const TTagList&) = delete;
    ~TTagList() override = default;

    void* FileNode = nullptr;           // the folder-tree node that owns this model; not owned
    void* KeptFormatObject = nullptr;   // the format tag object a save hands to a writer thread
    QString FileName;
    qint64 FileSize = 0;
    TDateTime FileAgeAtRead = 0;
    // A FLAC image whose tracks came from the cue sheet beside it: the
    // sheet's stamps as it was read. A change of the sheet counts as a change
    // of the file.
    TCueSheetStamps CueSheetAtRead;
    qint32 PlayLength = 0;
    quint16 Kind = 0;
    quint16 TrackCount = 0;
    qint32 Mp4FrameRate = 0;
    std::atomic<bool> FromCache{false};
    std::atomic<int> EditFlags{0};
    // For a model made by a folder reading: the count of finished writes
    // (FinishedWrites) as that reading began. A write of the file that ended
    // later may have changed it after it was read, so the model does not
    // replace one that write left (TFolderTree::InsertFileNode). The largest
    // count for a model made otherwise.
    quint64 WritesBeforeRead = std::numeric_limits<quint64>::max();

    mutable std::shared_mutex Lock;

    // "S" while being written, "*" with unsaved changes, else " ".
    QString GetStatusMark() const;
    // "mono", "stereo", or the count followed by "ch".
    void SetChannelMode(quint32 channels);
    // Incremental-search test: `words` trimmed and upper-cased by the caller;
    // with `allWords` every word must occur in some value. Only the first 64
    // words count. `keys` restricts the values searched (null: every line).
    // A worker calls it holding Lock shared.
    bool MatchesSearchWords(const TStringList& words, bool allWords, const TStringList* keys) const;

    // Keep the ID3v2.3 and ID3v2.4 forms of the date, original year and people
    // list in step. `onlyDeriveParts` false merges TYER/TDAT/TIME into TDRC for
    // ID3v2.2/2.3 files; true only derives the parts from TDRC.
    void MergeDateFrames(bool onlyDeriveParts);
    void ConvertOriginalYear();
    // A tag that holds its date or original year only in frames of the other
    // version (several taggers write them there: TYER, TDAT, TIME and TORY in
    // ID3v2.4, TDOR in ID3v2.2/2.3) gets the frames its own version writes from
    // them, so a save does not lose them.
    void TakeDateFramesOfOtherVersion();
    // `frameId` is the people-list key just edited, or empty.
    void ConvertPeopleList(const QString& frameId);

    // Fills STAT_MTIME and STAT_CTIME from the file, or writes an edited
    // modification time into it. False when the file could not be queried or an
    // edited time could not be written.
    // `known`: the file's stamps as the caller just queried them (null: asked here).
    bool ApplyFileTimes(const TFileStamps* known = nullptr);

    // The tag cache record: written at the stream's position (the stream must
    // end where the record ends); read from a stream holding exactly one record.
    // Loading never raises; it returns FromCache (false: the record was unusable).
    void SaveToCacheStream(TStream& stream) const;
    // `stamps`: the file's time stamps as the caller queried them with its size
    // and age (null: the file is asked). `place`: where the record, the whole
    // of a memory stream, lies in the cache's data file; the model then keeps
    // only that and reads the record again when it makes its lines (should the
    // bytes there no longer be the record, it reads its file instead).
    // The model takes over the place's reference to the data file.
    // A FLAC image's record is refused when the cue sheet beside the image
    // is no longer as it was read; `noSheetsBeside`: the caller knows that no
    // cue sheet stands in the file's folder (the walk listed it), so the file
    // system is not asked.
    bool LoadFromCacheStream(TStream& stream, const TFileStamps* stamps = nullptr,
                             TTagCacheRecordPlace* place = nullptr, bool noSheetsBeside = false);
    // A model rebuilt from a record, or read from the file when the record is unusable.
    static std::unique_ptr<TTagList> CreateFromCache(const QString& fileName, TStream& stream, TDateTime fileAge,
                                                     qint64 fileSize, const TFileStamps* stamps = nullptr,
                                                     TTagCacheRecordPlace* place = nullptr,
                                                     bool noSheetsBeside = false);
    // Makes the lines of a model rebuilt from its record now, on the calling
    // thread, when they are not made yet.
    void MakeLines() const { fill(); }
    bool LinesMade() const { return !FUnfilled.load(std::memory_order_acquire); }
    // For a model rebuilt from its record whose lines are not made yet: the
    // value of each of `names` (values[k], empty when no line has it) as its
    // lines will hold them, read from the record without making the lines,
    // so that a view of thousands of files (their sort, the filter lists)
    // reads the few values it needs without making every file's lines. False,
    // and nothing read, when the lines are made, or when a name is one whose
    // value making the lines derives from the file or other values (file
    // times and sizes, tag sizes, pictures, the date, original-year and
    // people-list companions): the caller reads the lines then. Names compare
    // as Values compares them. More than kMaxPeekedNames names are left to
    // the lines too. The caller holds Lock (shared), as for any read.
    static constexpr size_t kMaxPeekedNames = 16;
    bool PeekValues(std::span<const QStringView> names, std::span<QString> values) const;

    // Stores an edited value (see setvalue.cpp). `value` receives the
    // normalised text. True when the model changed.
    bool SetTagValue(const QString& key, QString& value);

    // Reads the file anew (clears the edit flags; BeingWritten stays). True when
    // the file values and the tags were read. In info mode the lines are the
    // file-information text. On a model in the folder tree: main thread, and
    // not while a write runs except at its end (RefreshAfterSave); a re-read
    // from elsewhere goes through ReloadKeepingEdits.
    bool ReadTags(bool infoMode);
    bool SetFileInfoValues(const TFileStamps* stamps = nullptr);
    // `opened`: the model's file, opened already, or null.
    bool ReadFormatTags(bool infoMode, TFileStream* opened = nullptr);
    // APIC, Tag_Size, Pad_Size, File_Size from a tag object that just read or
    // wrote the file; without one, from KeptFormatObject.
    void SetTagInfoValues(TVkTagID3v2& id3);
    void SetTagInfoValues(TVkTagFLAC& flac);
    void SetTagInfoValues(TVkTagMP4& mp4);
    void SetTagInfoValues();

    // The file was modified 6 seconds or more after it was read, or the cue
    // sheet its tracks came from changed.
    bool IsChangedOnDisk() const;
    // Reads the file again, putting back the user's pending edits (the values
    // of the keys edited since the last read, emptied ones included); every
    // other value comes from the file, so a change another program made to a
    // value the user did not edit is taken, not written back over by the next
    // save. With `checkAge` only when the file changed on disk. True when re-read.
    // Any thread: the file is read on the calling thread and the result taken
    // over on the main thread (the caller waits for that). A model being
    // written is left alone, and so is a read that a save or another re-read
    // overtook meanwhile.
    bool ReloadKeepingEdits(bool checkAge);

    // Values of a line as a date-time (0 when the text is none) and as a
    // decimal integer (0 when it is none).
    TDateTime GetDateTimeValue(const QString& key) const;
    int GetIntValue(const QString& key) const;

    // Renames and moves the file after name and folder edits, then writes the
    // tags; one WM_TAGWRITER_DONE follows unless this returns false with the
    // model already being written.
    bool SaveTags();
    // The format's writer; always ends with one WM_TAGWRITER_DONE.
    void WriteFormatTags(int resultCode);
    // Frees the format object a writer thread used. Main thread; does nothing
    // while a write runs (the object is its writer's until the write ended).
    void FreeFormatTag();
    // Whether a genre given as a number may be kept as one for this file.
    bool CanStoreGenreCode(const QString& value) const;
    // Main thread, on WM_TAGWRITER_DONE, without touching the disk: the write
    // ends (its format object freed, BeingWritten cleared). After a tag save
    // (1) the edits count as saved (the edit flags are cleared); after a
    // picture change (2) the picture and size values come from the writer.
    // True when the file should be read again now (RereadAfterSave).
    bool FinishSave(int resultCode);
    // Any thread, after FinishSave: sets the modification time an edit asked
    // for, then reads the file into a fresh model that the main thread takes
    // over (the reload path: edits made since the save are kept, a read that a
    // later save overtook is dropped). True when taken over.
    bool RereadAfterSave();
    // RereadAfterSave in its two halves, for a worker that hands many files
    // over in one call to the main thread: ReadAfterSave reads on the calling
    // thread (null when the file is being written again), TakeOverAfterSave
    // takes what it read over on the main thread; true when taken over.
    struct TFreshRead;
    std::unique_ptr<TFreshRead> ReadAfterSave();
    bool TakeOverAfterSave(TFreshRead& read);
    // FinishSave and then RereadAfterSave on the calling thread, for callers
    // without a worker for the read (tools, tests); the window uses the two.
    void RefreshAfterSave(int resultCode);

    // Embedded pictures (pictures.cpp). Changes end with WM_TAGWRITER_DONE
    // (2 written, 0 failed); they are refused while the file is being written.
    void GetPictures(QList<TPictureListItem>& list) const;
    bool SetPictures(const QList<TPictureListItem>* list);
    // `position` -1 or past the last picture adds one.
    bool ChangePicture(const QString& pictureFile, int pictureType, const QString& description, int position);

    // Sets BeingWritten in one atomic step; false when a write runs already.
    // The caller that got true owns the write and ends it with exactly one
    // WM_TAGWRITER_DONE.
    bool TryBeginWrite();
    // Why this model's last write failed, as the write met it (a permission
    // refused, a file gone, text a code page cannot hold...); empty when it
    // did not fail or knows no reason. Noted by the writing thread before its
    // WM_TAGWRITER_DONE, read after it; a new write clears it.
    QString WriteFailure() const;
    void NoteWriteFailure(const QString& reason);
    bool IsBeingWritten() const { return (EditFlags.load() & BeingWritten) != 0; }
    // Writes of any model finished so far in this run.
    static quint64 FinishedWrites();
    // Files renamed or moved by saves so far in this run.
    static quint64 FinishedMoves();
    // The count of finished writes as this model's last write ended (0: none).
    quint64 WriteFinishedAt() const { return FWriteFinishedAt.load(); }
    // True when this model and `other` read one file, reached by two paths
    // (a link); false when either does not know which file it read.
    bool IsSameFileAs(const TTagList& other) const;
    // True when a save through another path to this model's file (a link)
    // wrote the file after this model read it: its time may not tell.
    bool WrittenThroughAnotherPath() const;
    void SetEditFlag(int bit) { EditFlags.fetch_or(bit); }
    void ClearEditFlag(int bit) { EditFlags.fetch_and(~bit); }

protected:
    void FillLines() const override;

private:
    // A cache record whose lines are not made yet, with what making them needs.
    struct TPendingRecord {
        QByteArray Record;      // empty when it is read again from File
        qsizetype TextAt = 0;   // where the lines' text starts, after the byte-order mark
        // Where the record lies in the cache's data file, its length and a
        // check of its bytes that tells they are still the record.
        std::shared_ptr<const TTagCacheRecordFile> File;
        qint64 FileAt = 0;
        qsizetype Length = 0;
        quint64 Check = 0;
        quint32 TagSize = 0, PadSize = 0;
        bool HaveStamps = false;
        TFileStamps Stamps;
        // Where the text's named items lie (for peeks), when Indexed.
        TRecordIndex Index;
        bool Indexed = false;
    };
    mutable std::unique_ptr<TPendingRecord> FPending;   // guarded by FFillMutex
    mutable std::mutex FFillMutex;
    void fillFromRecord(const TPendingRecord& record);
    // The lines of a record's text (after its byte-order mark), with the file
    // values and the companions derived from them.
    void makeRecordLines(const QByteArray& text, quint32 tagSize, quint32 padSize, const TFileStamps* stamps);

    // Keys edited since the last read, with the keys an edit changed along
    // with them (the date, original-year and people-list companions): a
    // reload puts their values back and takes every other value from the file.
    QSet<QString> FEditedKeys;
    mutable std::mutex FFailureMutex;
    QString FWriteFailure;   // guarded by FFailureMutex
    // Counts the re-reads and writes of the model: a reload takes its read
    // over only when nothing overtook it.
    std::atomic<quint64> FGeneration{0};
    std::atomic<quint64> FWriteFinishedAt{0};
    // Which file was read (device and inode; 0 and 0: not known), and the
    // count of finished writes as it was read: a write of that file through
    // another path since then has changed what this model holds.
    // Atomics: the save run compares them on the main thread for every file
    // it hands out, without taking each model's lock.
    std::atomic<quint64> FFileDevice{0}, FFileInode{0}, FReadAtWrites{0};
    void noteFileRead(const TFileStamps& stamps);
    // The modification time (UTC milliseconds) the re-read after a tag save
    // sets on the file; 0 when none was asked for.
    qint64 FMTimeAfterSave = 0;

    // `stamps`, `opened`: as for the constructor.
    bool readTagsInPlace(bool infoMode, const TFileStamps* stamps = nullptr, TFileStream* opened = nullptr);
    // Gives a fresh model, built to be taken over, this model's file fields.
    void copyFileFieldsTo(TTagList& fresh) const;
    // `afterSave`: the re-read after a save (RereadAfterSave).
    bool reload(bool checkAge, bool byWriter, bool afterSave = false);
    // The reading half of reload; false when the age check found no change.
    bool readFresh(TFreshRead& read, bool checkAge, bool afterSave);
    bool takeOverReload(TTagList& fresh, bool readOk, quint64 generation, bool byWriter, bool afterSave);
    void takeFileFields(const TTagList& from);
    // Deletes a FLAC or MP4 tag object of this model's kind.
    void deleteFormatObject(void* object) const;
    // The write error a FLAC or MP4 tag object of this model's kind met.
    QString formatObjectWriteError(const void* object) const;
    // Runs `change` on the main thread holding Lock exclusively, and waits.
    void changeOnMain(const std::function<void()>& change);
    bool writePictures(const std::function<bool(TVkTagID3v2&)>& id3Work,
                       const std::function<bool(TVkTagFLAC&)>& flacWork,
                       const std::function<bool(TVkTagMP4&)>& mp4Work);
    bool renameForSave();
    bool moveForSave();
    void writeId3(int resultCode);
    void writeFlac(int resultCode);
    void writeMp4(int resultCode);
    void writeCueSheet(int resultCode);
    bool readId3(bool infoMode, TFileStream* opened);
    bool readFlac(bool infoMode, TFileStream* opened);
    bool readMp4(bool infoMode, TFileStream* opened);
    bool readCueSheet(bool infoMode);
};

// A file read again into a fresh model, waiting to be taken over.
struct TTagList::TFreshRead {
    TTagList Fresh;
    quint64 Generation = 0;
    bool Ok = false;
};
