/*
 * Keeps the recently opened folders on a string list it either owns or borrows, made
 * case-sensitive. It also turns lines of the extension list into the filter text of the open-files
 * dialog.
 */
#include "model/tree/folderhistory.h"

#include "common/recentlist.h"

#include <QSet>

TFolderHistory::TFolderHistory(TStringList* list) : FList(list ? list : &FOwn)
{
    FList->SetCaseSensitive(true);
}

void TFolderHistory::Add(const QString& folder)
{
    AddToMruList(*FList, folder, MaxCount);
}

void TFolderHistory::RemoveEntries(const QStringList& dead)
{
    const QSet<QString> gone(dead.cbegin(), dead.cend());
    // Runs from the back so that deleting an entry does not shift the ones still to be checked.
    for (int i = FList->Count() - 1; i >= 0; --i)
        if (gone.contains((*FList)[i])) FList->Delete(i);
}

void TFolderHistory::Assign(const QStringList& folders)
{
    FList->Clear();
    // Keeps the given order and at most MaxCount entries; repeats are not merged.
    for (const QString& f : folders)
        if (FList->Count() < MaxCount) FList->Add(f);
}

QStringList TFolderHistory::Items() const
{
    QStringList out;
    for (int i = 0; i < FList->Count(); ++i) out << (*FList)[i];
    return out;
}

QString ExtensionLinePatterns(const QString& line)
{
    QString rest = line.trimmed();
    QStringList patterns;
    while (!rest.isEmpty()) {
        const int bar = rest.indexOf(QLatin1Char('|'));
        const QString piece = bar < 0 ? rest : rest.left(bar);
        rest = bar < 0 ? QString() : rest.mid(bar + 1);
        // A piece starting with a dot gets only "*", so ".flac" gives "*.flac" just as "flac"
        // does.
        patterns << (piece.startsWith(QLatin1Char('.')) ? QLatin1String("*") + piece : QLatin1String("*.") + piece);
        // A line whose last two pieces are equal lists that extension once.
        if (piece == rest) break;
    }
    return patterns.join(QLatin1Char(';'));
}

QString BuildOpenFilesFilter(const QStringList& extensionLines, const QString& allText)
{
    QStringList groups;
    for (const QString& line : extensionLines) {
        const QString g = ExtensionLinePatterns(line);
        if (!g.isEmpty()) groups << g;
    }
    QString filter = allText + QLatin1Char('|') + groups.join(QLatin1Char(';'));
    // Lines ["flac|fla", "mp3"] with allText "All" give
    // "All|*.flac;*.fla;*.mp3|*.flac;*.fla|*.flac;*.fla|*.mp3|*.mp3": each group serves as its own
    // text and pattern.
    for (const QString& g : std::as_const(groups)) filter += QLatin1Char('|') + g + QLatin1Char('|') + g;
    return filter;
}
