/*
 * Decides whether a frame may be edited for one file through a chain of early returns. The chain
 * checks the model's write state, then special frame ids (two of them ahead of the frame's own
 * flag), then the flag, and last the model's Kind. The Kind picks a format name the frame must
 * have, or sets of ID3 frame numbers it must not be in. Those sets are parsed once, on first use,
 * from space-separated ids.
 */
#include "model/frames/editability.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "platform/strutils.h"
#include "settings/optionstore.h"
#include "tag/id3/id3types.h"
#include "tag/mp4/atomtable.h"

#include <QSet>

namespace {

QSet<int> idSet(const char* ids)
{
    QSet<int> s;
    for (const QByteArray& id : QByteArray(ids).split(' ')) s.insert(ID3_StringToFrameID(id));
    return s;
}

// Frames a tag of the version cannot hold.
const QSet<int>& notIn24()
{
    static const QSet<int> s = idSet("EQUA RVAD TDAT TIME TORY TRDA TSIZ TYER");
    return s;
}
const QSet<int>& notIn23()
{
    static const QSet<int> s = idSet("ASPI EQU2 RVA2 SEEK SIGN TDEN TDOR TDRL TDTG TMCL TMOO TPRO TSST");
    return s;
}
const QSet<int>& notIn22()
{
    static const QSet<int> s = idSet("COMR ENCR GRID OWNE PRIV POSS TOWN TSSE USER");
    return s;
}

} // namespace

bool IsFrameEditableFor(const TTagFrame& frame, const TTagList* model, bool ignoreBusy, const TOptions& options)
{
    // Checked first, so while the file is being written even the file-time and file-name frames
    // read as not editable, unless ignoreBusy is set.
    if (model && !ignoreBusy && model->IsBeingWritten()) return false;
    if (frame.Id == QLatin1String("STAT_MTIME")) return options.EditMTIME && !options.MTIMEnochange;
    // A file's creation time cannot be set on this system, whatever the option says.
    if (frame.Id == QLatin1String("STAT_CTIME")) return false;
    if (frame.Id == QLatin1String("File_Name") || frame.Id == QLatin1String("File_Ext") ||
        frame.Id == QLatin1String("File_Dir"))
        return frame.Editable;
    if (!model) return frame.Editable;
    // Tested before frame.Editable, so these two frames are editable whenever the low byte of Kind
    // is 4, even with their own flag off, and never for other kinds.
    if (frame.Id == QLatin1String("chpl") || frame.Id == QLatin1String("shwm")) return (model->Kind & 0xFF) == 4;
    if (!frame.Editable) return false;
    switch (model->Kind) {
    case 2: return !frame.FlacName.isEmpty();
    // Only the first four characters of the box name are checked against the MP4 tag names.
    case 4: return !frame.Mp4Box.isEmpty() && IsMP4TagName(frame.Mp4Box.left(4));
    case 8:
        return !frame.CueName.isEmpty() && !SameText(frame.CueName, QStringLiteral("TRACK")) &&
               !SameText(frame.CueName, QStringLiteral("INDEX"));
    case 0x0401: return !notIn24().contains(frame.FrameID);
    case 0x0301: return !notIn23().contains(frame.FrameID);
    // This kind refuses frames from both sets.
    case 0x0201: return !notIn22().contains(frame.FrameID) && !notIn23().contains(frame.FrameID);
    default: return true;
    }
}

bool IsFrameEditableFor(const TTagFrame& frame, const TTagList* model, bool ignoreBusy)
{
    // Dereferences CurrentOptions(), so the options must exist before this overload is called.
    return IsFrameEditableFor(frame, model, ignoreBusy, *CurrentOptions());
}

bool CanEditFrameCell(const TTagFrame& frame, const TTagList* model)
{
    // Play counters stay read-only in the grid even when the frame itself is editable.
    return IsFrameEditableFor(frame, model, false) && frame.ValueKind != vkCounter;
}
