// Accepting the tag-mapping dialog's edits into a frame table (a copy of the
// table in effect, which the dialog then swaps in).
#include "model/frames/frametable.h"
#include "platform/strutils.h"

namespace {
bool isUserFrameKind(int32_t kind) { return kind == vkUserUrl || kind == vkUserText; }
} // namespace

void TFrameTable::ApplyRowEdits(const std::vector<TFrameRowEdit>& edits)
{
    const int rows = std::min(RowCount(), int(edits.size()));
    for (int r = 1; r <= rows; ++r) {
        const TFrameRowEdit& edit = edits[size_t(r - 1)];
        TFrameRow& row = Row(r);
        TTagFrame* frame = row.Frame.get();
        // A fixed mapping stays as it is, whatever reached its cell (a paste).
        std::array<QString, 3> names;
        for (size_t i = 0; i < names.size(); ++i) names[i] = Trim(row.Fixed[i] ? row.Mapping[i] : edit.Mapping[i]);
        const QString& flac = names[0];
        const QString& cue = names[1];
        const QString& mp4 = names[2];
        QString description = edit.Description;
        // A user frame is told apart by its description: an empty one takes
        // the name the row was given in a format.
        if (frame && isUserFrameKind(frame->ValueKind) && description.isEmpty())
            description = !flac.isEmpty() ? flac : !mp4.isEmpty() ? mp4 : cue;
        row.Description = description;
        if (frame) {
            frame->ColumnFlag = edit.Shown;
            frame->Description = description;
        }
        // The pseudo rows have no names in the formats.
        if (r <= PseudoFrameCount) continue;
        row.Mapping = names;
        if (frame) {
            frame->FlacName = flac;
            frame->CueName = cue;
            SetTagFrameMp4Box(*frame, mp4);
            if (isUserFrameKind(frame->ValueKind))
                row.Key = description.isEmpty() ? frame->Id : frame->Id + QChar(';') + description;
        }
    }
    RebuildLookupLists();
    buildKeyIndex();
}
