#include "model/tagconvert/renameplan.h"
#include "model/tagconvert/namesfromtags.h"
#include "model/taglist.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <utility>

namespace {

// The file's present name without its extension.
QString baseName(const TTagList& tags, const QString& extension)
{
    QString name = tags.FileName.mid(tags.FileName.lastIndexOf(QChar('/')) + 1);
    if (!extension.isEmpty() && name.endsWith(extension)) name.chop(extension.size());
    return name;
}

bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty()) return path.startsWith(QChar('/'));   // the root folder
    return path == folder || path.startsWith(folder + QChar('/'));
}

TNameChange planOne(const TTagList& tags, TNameTarget target, const TConvertSettings& settings,
                    const TTemplateNames& names, const TOptions& options)
{
    TNameChange c;
    c.OldPath = QDir::cleanPath(tags.FileName);
    const QString extension = tags.Values(QStringLiteral("File_Ext"));
    const QString folder = FolderOfPath(c.OldPath);
    if (target == TNameTarget::Folder) {
        c.NewFolder = QDir::cleanPath(MakeFolderName(tags, settings, names, options));
        c.NewName = baseName(tags, extension);
    } else {
        c.NewFolder = folder.isEmpty() ? QStringLiteral("/") : folder;
        c.NewName = MakeFileName(tags, settings, names, options);
    }
    // Only a full path says which folder the new names must stay in.
    if (!c.OldPath.startsWith(QChar('/'))) {
        c.Verdict = TNameVerdict::OutsideFolder;
        return c;
    }
    const QString fileName = c.NewName + extension;
    if (c.NewName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        c.Verdict = TNameVerdict::EmptyName;
        return c;
    }
    c.NewPath = QDir::cleanPath(c.NewFolder + QChar('/') + fileName);
    // The names are made so that this cannot happen; the check keeps it so
    // whatever the templates and the replacement table hold.
    if (!isInside(c.NewFolder, folder) || FolderOfPath(c.NewPath) != QDir::cleanPath(c.NewFolder)) {
        c.Verdict = TNameVerdict::OutsideFolder;
        return c;
    }
    c.Verdict = c.NewPath == c.OldPath ? TNameVerdict::Unchanged : TNameVerdict::Change;
    return c;
}

} // namespace

QList<TNameChange> PlanNameChanges(const QList<const TTagList*>& files, TNameTarget target,
                                   const TConvertSettings& settings, const TTemplateNames& names,
                                   const TOptions& options, const TPathExists& exists)
{
    const TPathExists pathExists = exists ? exists : [](const QString& p) { return QFileInfo::exists(p); };
    QList<TNameChange> plan;
    plan.reserve(files.size());
    for (const TTagList* tags : files) plan << planOne(*tags, target, settings, names, options);

    // Files that would share a path: none of them is changed. A file that
    // stays where it is keeps its path, and the others are reported.
    QHash<QString, QList<int>> wanting;
    for (int i = 0; i < plan.size(); ++i) {
        const TNameChange& c = plan[i];
        if (c.Verdict == TNameVerdict::Change || c.Verdict == TNameVerdict::Unchanged) wanting[c.NewPath] << i;
    }
    for (const QList<int>& group : std::as_const(wanting)) {
        if (group.size() < 2) continue;
        for (int i : group) {
            TNameChange& c = plan[i];
            if (c.Verdict != TNameVerdict::Change) continue;
            c.Verdict = TNameVerdict::SameTarget;
            c.OtherIndex = group.front() != i ? group.front() : group[1];
        }
    }
    for (TNameChange& c : plan) {
        if (c.Verdict == TNameVerdict::Change && pathExists(c.NewPath)) c.Verdict = TNameVerdict::TargetExists;
    }
    return plan;
}
