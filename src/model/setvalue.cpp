// The one door through which an edit reaches a tag model: refuses edits while the
// file is being saved, normalises the value, refuses an extension change that
// would make the file another kind, stores only real changes, marks what is
// pending and keeps the related frames in step.
#include "common/delimitedtext.h"
#include "common/probes.h"
#include "model/filekind.h"
#include "model/filetimes.h"
#include "model/framerelations.h"
#include "model/taglist.h"
#include "platform/strutils.h"
#include "platform/fileops.h"
#include "settings/optionstore.h"

#include <QDir>

namespace {

bool isPeopleListKey(const QString& key)
{
    return key == QLatin1String("IPLS") || key == QLatin1String("TMCL") || key == QLatin1String("TIPL") ||
           key == QLatin1String("chpl");
}

// Remembers `key` as edited, with the keys its edit keeps in step.
void noteEdited(QSet<QString>& edited, const QString& key)
{
    static const QStringList dates{QStringLiteral("TYER"), QStringLiteral("TDAT"), QStringLiteral("TIME"),
                                   QStringLiteral("TDRC")};
    static const QStringList originalYears{QStringLiteral("TORY"), QStringLiteral("TDOR")};
    static const QStringList people{QStringLiteral("IPLS"), QStringLiteral("TIPL")};
    edited.insert(key);
    for (const QStringList* group : {&dates, &originalYears, &people})
        if (group->contains(key))
            for (const QString& k : *group) edited.insert(k);
}

} // namespace

QString NormalizePeopleList(const QString& value)
{
    QString v = value;
    if (!v.contains(QChar('\n')) && v.contains(QChar(':')) && v.contains(QChar(';'))) {
        v.replace(QChar(':'), QChar('='));
        v.replace(QChar(';'), QLatin1String("\r\n"));
    }
    TStringList lines;
    lines.SetText(v);
    TStringList result;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines[i];
        const qsizetype eq = line.indexOf(QChar('='));
        if (eq < 0) continue;
        const QString name = Trim(line.left(eq));
        if (name.isEmpty()) continue;
        SetNameValue(result, name, Trim(line.mid(eq + 1)), QStringLiteral(","), true);
    }
    QString text = result.Text();
    if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
    return text;
}

bool TTagList::SetTagValue(const QString& key, QString& value)
{
    if (IsBeingWritten()) return false;
    value = TrimSpaces(value);
    if (key == QLatin1String("File_Ext")) {
        if (!value.startsWith(QChar('.'))) value.prepend(QChar('.'));
        // Only the extension decides here; no file is made for the comparison.
        QString probe = QDir(TempFolderPath()).filePath(TempFileNamePart(QStringLiteral("__temp__"), value, 0, 0));
        QString own = FileName;
        if (DetectFileKind(probe, false) != DetectFileKind(own, false)) return false;
    } else if (key == QLatin1String("File_Name") || key == QLatin1String("File_Dir")) {
        if (value.isEmpty()) return false;
    } else if (key == QLatin1String("STAT_MTIME")) {
        // A time that cannot be read could never be written to the file: the
        // edit is refused now rather than dropped after the save.
        qint64 unused = 0;
        if (!ParseFileTime(value, unused)) return false;
    } else if (isPeopleListKey(key)) {
        value = NormalizePeopleList(value);
    }
    // One section under the lock: a write begins either before it (and the
    // edit is refused) or after it (and finds the edit and its flag complete).
    const auto options = CurrentOptions();
    std::unique_lock lock(Lock);
    if (IsBeingWritten()) return false;
    if (!SetNameValue(*this, key, value, QString(), false)) return false;
    noteEdited(FEditedKeys, key);
    if (key == QLatin1String("File_Name") || key == QLatin1String("File_Ext")) {
        SetEditFlag(FileNameEdited);
    } else if (key == QLatin1String("File_Dir")) {
        SetEditFlag(FileDirEdited);
    } else if (key == QLatin1String("STAT_MTIME")) {
        SetEditFlag(MTimeEdited);
    } else if (key == QLatin1String("STAT_CTIME")) {
        SetEditFlag(CTimeEdited);
    } else {
        SetEditFlag(TagEdited);
        if (key == QLatin1String("TYER") || key == QLatin1String("TDAT") || key == QLatin1String("TIME"))
            MergeDateFrames(false);
        else if (key == QLatin1String("TDRC"))
            MergeDateFrames(true);
        else if (key == QLatin1String("TORY") || key == QLatin1String("TDOR"))
            ConvertOriginalYear();
        else if (key == QLatin1String("IPLS") || key == QLatin1String("TIPL"))
            ConvertPeopleList(key);
    }
    // Keeping the modification time: after the save the file gets the time of
    // its STAT_MTIME value back.
    if (options->MTIMEnochange && options->EditMTIME) SetEditFlag(MTimeEdited);
    return true;
}
