// Writing a tag model back through the format class of its kind. ID3 tags and
// cue sheets are written at once; FLAC and MP4 files go to a writer thread that
// posts the completion message itself. Every path ends with exactly one
// WM_TAGWRITER_DONE; a failure reports 0.
#include "model/convert/cueconvert.h"
#include "model/convert/flacconvert.h"
#include "model/convert/id3convert.h"
#include "model/convert/mp4convert.h"
#include "model/taglist.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/streams.h"
#include "settings/optionstore.h"
#include "tag/flac/cuelist.h"
#include "tag/flac/tagflac.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3helpers.h"
#include "tag/id3/id3v1.h"
#include "tag/mp4/tagmp4.h"

#include <memory>

namespace {

void done(TTagList& model, int code)
{
    model.KeptFormatObject = nullptr;
    PostMessage(nullptr, WM_TAGWRITER_DONE, &model, code);
}

void failed(TTagList& model, const QString& reason)
{
    model.NoteWriteFailure(reason);
    done(model, 0);
}

// Why a file could not be read for its write: what opening it meets (a file
// gone, a permission refused), or else that it no longer holds its format.
QString readFailure(const QString& fileName)
{
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    } catch (const Exception& e) {
        return e.Message;
    }
    return QStringLiteral("The file can no longer be read as the kind of file it was.");
}

} // namespace

void TTagList::writeId3(int resultCode)
{
    TVkTagID3v2 id3;
    id3.SetFileName(FileName);
    const QString style = Values(QStringLiteral("Tag_Style"));
    if (style.contains(QLatin1String("Erase"))) {
        id3.Erase();
    } else {
        id3.Open();
        // The writer may run on a worker: it works on a copy of the lines (the
        // values it puts back, the new kind and sizes), which the main thread
        // then takes over. Nothing else changes the lines while the write runs.
        TTagList work;
        work.FileName = FileName;
        work.Kind = Kind;
        work.EditFlags = EditFlags.load();
        work.AddStrings(*this);
        TagListToID3v2(work, id3, style);
        if (style.contains(QLatin1String("v1"))) id3.CopyToID3v1(true);
        work.SetValues(QStringLiteral("Tag_Size"), QString::number(id3.Header().Size()));
        work.SetValues(QStringLiteral("Pad_Size"), QString::number(quint32(Id3FreePadding(&id3))));
        id3.Close();
        changeOnMain([&] {
            Assign(work);
            Kind = work.Kind;
        });
    }
    if (!style.contains(QLatin1String("v1")) && FileHasID3v1Tag(FileName)) RemoveID3v1TagFromFile(FileName);
    done(*this, resultCode);
}

void TTagList::writeFlac(int resultCode)
{
    auto flac = std::make_unique<TVkTagFLAC>();
    flac->SetFileName(FileName);
    if (!flac->LoadFromFile(1)) {
        failed(*this, readFailure(FileName));
        return;
    }
    // What the file holds now: values still the same were not edited.
    TTagList asRead;
    FlacToTagList(asRead, *flac, false);
    if (!TagListToFlac(*this, *flac, resultCode, &asRead)) {
        failed(*this, flac->WriteError);
        return;
    }
    flac.release();   // kept in KeptFormatObject until FreeFormatTag
}

void TTagList::writeMp4(int resultCode)
{
    auto mp4 = std::make_unique<TVkTagMP4>();
    mp4->SetFileName(FileName);
    if (!mp4->LoadFromFile(1, CurrentOptions()->MP4Read == 0)) {
        mp4->Close();
        failed(*this, readFailure(FileName));
        return;
    }
    if (!TagListToMp4(*this, *mp4, resultCode)) {
        done(*this, 0);
        return;
    }
    mp4.release();   // kept in KeptFormatObject until FreeFormatTag
}

void TTagList::writeCueSheet(int resultCode)
{
    TVkCueList sheet;
    sheet.LoadCueFile(FileName);
    // What the sheet holds now: values still the same were not edited.
    TTagList asRead;
    CueToTagList(asRead, sheet);
    TagListToCue(*this, sheet, false, &asRead);
    QString reason;
    if (!SaveCueText(sheet, FileName, CurrentOptions()->CueSheet, &reason)) {
        failed(*this, reason);
        return;
    }
    done(*this, resultCode);
}

void TTagList::WriteFormatTags(int resultCode)
{
    try {
        switch (Kind & 0xFF) {
        case 1: writeId3(resultCode); return;
        case 2: writeFlac(resultCode); return;
        case 4: writeMp4(resultCode); return;
        case 8: writeCueSheet(resultCode); return;
        default: done(*this, 0); return;
        }
    } catch (const std::exception& e) {
        // A writer thread that started posts its own message; nothing after a
        // start can raise, so a failure here means nothing was started.
        failed(*this, QString::fromUtf8(e.what()));
    }
}

void TTagList::deleteFormatObject(void* object) const
{
    if (!object) return;
    switch (Kind & 0xFF) {
    case 2: delete static_cast<TVkTagFLAC*>(object); break;
    case 4: delete static_cast<TVkTagMP4*>(object); break;
    default: break;
    }
}

QString TTagList::formatObjectWriteError(const void* object) const
{
    if (!object) return QString();
    switch (Kind & 0xFF) {
    case 2: return static_cast<const TVkTagFLAC*>(object)->WriteError;
    case 4: return static_cast<const TVkTagMP4*>(object)->WriteError;
    default: return QString();
    }
}

void TTagList::FreeFormatTag()
{
    void* object = nullptr;
    {
        // TryBeginWrite takes the lock too: no write starts while this looks.
        std::unique_lock lock(Lock);
        if (IsBeingWritten()) return;   // the object belongs to the running writer
        object = KeptFormatObject;
        KeptFormatObject = nullptr;
    }
    deleteFormatObject(object);
}

bool TTagList::CanStoreGenreCode(const QString& value) const
{
    if (Kind == 2 || Kind == 8) return false;
    if (Kind == 4) return !value.contains(QChar('\n'));
    return true;
}
