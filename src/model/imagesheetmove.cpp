/*
 * Plans what a rename or move does to the cue sheet beside a FLAC image. It first checks that the
 * file is FLAC and that its Tag_Style values mention an external sheet. It then finds that sheet
 * with CueFileNameFor and derives the sheet's new name from the target path. Finally it scans the
 * sheet names CueSheetNamesFor gives for the target, and the first one that exists and is a
 * different file becomes InTheWay.
 */
#include "model/imagesheetmove.h"

#include "model/filekind.h"
#include "model/taglist.h"
#include "tag/flac/cuelist.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Compares device and inode, so two spellings of one path, or two hard links, count as one file.
// False when either stat fails.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

TImageSheetMove PlanImageSheetMove(const TTagList& model, const QString& from, const QString& to)
{
    TImageSheetMove plan;
    // Only the low byte of Kind holds the file kind.
    if ((model.Kind & 0xFF) != fkFLAC ||
        !model.Values(QStringLiteral("Tag_Style")).contains(QLatin1String("CueSheet(external)")))
        return plan;
    const QString sheet = CueFileNameFor(from);
    if (!QFileInfo::exists(sheet)) return plan;
    plan.Sheet = sheet;
    // "album.flac.cue" becomes "renamed.flac.cue", "album.cue" "renamed.cue".
    const qsizetype dot = to.lastIndexOf(QChar('.'));
    // Keeps the ".flac" part only when the sheet was named after the whole file name. Example:
    // sheet "/a/album.cue" and target "/b/new.flac" give "/b/new.cue"; a target "/b.x/new" has no
    // dot after its last slash and gives "/b.x/new.cue".
    const bool plain = sheet != from + QStringLiteral(".cue") && dot > to.lastIndexOf(QChar('/'));
    plan.Target = plain ? to.left(dot) + QStringLiteral(".cue") : to + QStringLiteral(".cue");
    for (const QString& name : CueSheetNamesFor(to)) {
        // The image's own sheet, reached under the new name, is not an obstacle.
        if (!QFileInfo::exists(name) || sameFile(name, sheet)) continue;
        plan.InTheWay = name;
        break;
    }
    return plan;
}
