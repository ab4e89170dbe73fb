// Noticing that a file changed on disk and reading it again without losing the
// user's pending edits.
//
// The file is read into a fresh model on the calling thread (the background
// refresh, the save thread); the main thread then takes it over in one step.
// The edits are put back at that moment, from the model as it is then, so an
// edit made while the file was being read is kept too.
#include "common/delimitedtext.h"
#include "model/filetimes.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "platform/thread.h"

namespace {

constexpr int kPendingEdits = TagEdited | FileDirEdited | FileNameEdited | MTimeEdited | CTimeEdited;

bool changedSince(const QString& fileName, TDateTime age)
{
    TDateTime now;
    if (!FileAgeDateTime(fileName, now)) return false;
    return SecondsBetween(now, age) >= 6;
}

} // namespace

bool TTagList::IsChangedOnDisk() const
{
    QString fileName;
    TDateTime age;
    TCueSheetStamps sheet;
    {
        std::shared_lock lock(Lock);
        fileName = FileName;
        age = FileAgeAtRead;
        sheet = CueSheetAtRead;
    }
    return changedSince(fileName, age) || CueSheetChangedSince(fileName, sheet);
}

bool TTagList::ReloadKeepingEdits(bool checkAge) { return reload(checkAge, false); }

// `byWriter`: the caller owns the running write of this model (a save reloads
// after it began), so BeingWritten does not keep it out.
bool TTagList::reload(bool checkAge, bool byWriter, bool afterSave)
{
    if (!byWriter && IsBeingWritten()) return false;
    TFreshRead read;
    if (!readFresh(read, checkAge, afterSave)) return false;
    bool taken = false;
    TThread::Synchronize([&] { taken = takeOverReload(read.Fresh, read.Ok, read.Generation, byWriter, afterSave); });
    return taken && read.Ok;
}

bool TTagList::readFresh(TFreshRead& read, bool checkAge, bool afterSave)
{
    TTagList& fresh = read.Fresh;
    qint64 setMTime = 0;
    {
        std::shared_lock lock(Lock);
        read.Generation = FGeneration.load();
        fresh.FileName = FileName;
        fresh.FileSize = FileSize;
        fresh.FileAgeAtRead = FileAgeAtRead;
        fresh.CueSheetAtRead = CueSheetAtRead;
        fresh.PlayLength = PlayLength;
        fresh.Kind = Kind;
        fresh.TrackCount = TrackCount;
        if (afterSave) {
            fresh.FileSize = 0;   // the save may have changed the size: the file is asked
            setMTime = FMTimeAfterSave;
        }
    }
    if (checkAge && !changedSince(fresh.FileName, fresh.FileAgeAtRead) &&
        !CueSheetChangedSince(fresh.FileName, fresh.CueSheetAtRead))
        return false;
    // The time is set after the write changed it, and before the read shows it.
    if (setMTime != 0) SetFileModificationTime(fresh.FileName, setMTime);
    read.Ok = fresh.readTagsInPlace(false);
    return true;
}

std::unique_ptr<TTagList::TFreshRead> TTagList::ReadAfterSave()
{
    if (IsBeingWritten()) return nullptr;
    auto read = std::make_unique<TFreshRead>();
    readFresh(*read, false, true);
    return read;
}

bool TTagList::TakeOverAfterSave(TFreshRead& read)
{
    return takeOverReload(read.Fresh, read.Ok, read.Generation, false, true) && read.Ok;
}

// Main thread. The fresh lines replace the model's, with the pending edits of
// the model as it is now (the values of its edited keys) put back on them; the
// edit flags stay as they are.
bool TTagList::takeOverReload(TTagList& fresh, bool readOk, quint64 generation, bool byWriter, bool afterSave)
{
    if (!byWriter && IsBeingWritten()) return false;
    // A save or another re-read since this read began: this read may hold the
    // file as it was before them.
    if (FGeneration.load() != generation) return false;
    const bool pending = (EditFlags.load() & kPendingEdits) != 0;
    // A failed read never replaces edits: the model stays as it is and the file
    // keeps counting as changed, so it is tried again.
    if (pending && !readOk) return false;
    if (pending) {
        const auto table = CurrentFrameTable();
        auto editable = [&](const QString& key) {
            const TTagFrame* f = table ? table->FindTagFrameById(key) : nullptr;
            return f && IsFrameEditableFor(*f, &fresh, false);
        };
        // Only the edited keys keep the model's value (emptied ones stay
        // empty); every other value is the file's, also where the model held
        // one, so another program's change to it is not lost.
        for (const QString& key : std::as_const(FEditedKeys)) {
            if (!editable(key)) continue;
            const QString value = Values(key);
            if (value.isEmpty()) fresh.SetValues(key, QString());
            else SetNameValue(fresh, key, value, QString(), false);
        }
    }
    const TDateTime keptAge = FileAgeAtRead;
    const TCueSheetStamps keptSheet = CueSheetAtRead;
    std::unique_lock lock(Lock);
    Assign(fresh);
    takeFileFields(fresh);
    if (!readOk) {
        FileAgeAtRead = keptAge;
        CueSheetAtRead = keptSheet;
    }
    if (!pending) FEditedKeys.clear();
    if (afterSave) FMTimeAfterSave = 0;
    ++FGeneration;
    return true;
}
