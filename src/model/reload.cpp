// Noticing that a file changed on disk and reading it again without losing the
// user's pending edits.
#include "common/delimitedtext.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"

bool TTagList::IsChangedOnDisk() const
{
    TDateTime now;
    if (!FileAgeDateTime(FileName, now)) return false;
    return SecondsBetween(now, FileAgeAtRead) >= 6;
}

bool TTagList::ReloadKeepingEdits(bool checkAge)
{
    const TDateTime rememberedAge = FileAgeAtRead;
    if (checkAge && !IsChangedOnDisk()) return false;
    const int flags = EditFlags.load();
    if (flags == 0) {
        const bool ok = ReadTags(false);
        if (!ok) FileAgeAtRead = rememberedAge;
        return ok;
    }
    if (flags & BeingWritten) return false;
    TStringList pending;
    QStringList emptied;
    {
        std::shared_lock lock(Lock);
        pending.AddStrings(*this);
        emptied = FEmptiedKeys;
    }
    const bool ok = ReadTags(false);
    if (ok) {
        const auto table = CurrentFrameTable();
        std::unique_lock lock(Lock);
        for (int i = 0; i < pending.Count(); ++i) {
            const QString value = pending.ValueFromIndex(i);
            if (value.isEmpty()) continue;
            const QString key = pending.Names(i);
            const TTagFrame* f = table ? table->FindTagFrameById(key) : nullptr;
            if (f && IsFrameEditableFor(*f, this, false)) SetNameValue(*this, key, value, QString(), false);
        }
        // A value the user emptied stays empty.
        for (const QString& key : emptied) {
            const TTagFrame* f = table ? table->FindTagFrameById(key) : nullptr;
            if (f && IsFrameEditableFor(*f, this, false)) SetValues(key, QString());
        }
        FEmptiedKeys = emptied;
    } else {
        FileAgeAtRead = rememberedAge;
    }
    EditFlags = flags;
    return ok;
}
