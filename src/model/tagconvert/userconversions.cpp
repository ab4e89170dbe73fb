/*
 * Runs the user's conversion rows for one file. A row counts when it is switched on and names a
 * frame id that is not one of the file's path keys and that the frame table knows. Such a row's
 * template is expanded against the current tags and handed to the store callback.
 */
#include "model/tagconvert/userconversions.h"
#include "model/frames/frametable.h"
#include "model/tagconvert/convertsettings.h"
#include "model/tagconvert/templateexpand.h"
#include "model/taglist.h"
#include "platform/strutils.h"

// A switch text that is not an integer counts as 0, so it is off: "2" is on, while "0" and "-1"
// are off.
bool IsUserRowOn(const QString& switchText) { return StrToIntDef(switchText, 0) > 0; }

QString UserRowFrameId(const QString& target)
{
    const qsizetype blank = target.indexOf(QChar(' '));
    return blank >= 0 ? target.left(blank) : target;
}

bool IsUserRowTarget(const QString& frameId)
{
    return frameId.compare(QLatin1String("File_Dir"), Qt::CaseInsensitive) != 0 &&
           frameId.compare(QLatin1String("File_Name"), Qt::CaseInsensitive) != 0 &&
           frameId.compare(QLatin1String("File_Ext"), Qt::CaseInsensitive) != 0;
}

bool ApplyUserConversions(TTagList& tags, const TConvertSettings& settings, const TTemplateNames& names,
                          const TStoreTagValue& store)
{
    bool changed = false;
    for (const TUserConversionRow& row : settings.UserRows) {
        if (!IsUserRowOn(row.Switch)) continue;
        const QString id = UserRowFrameId(row.Target);
        if (id.isEmpty() || !IsUserRowTarget(id)) continue;
        const TTagFrame* frame = FindTagFrameById(id);
        if (!frame) continue;
        if (store(tags, frame, ExpandTemplate(row.Template, tags, settings, names))) changed = true;
    }
    return changed;
}
