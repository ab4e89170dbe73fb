#pragma once
// The folder history (the folders opened last, most recent first) and the
// file-type filter of the open-files dialog.
#include "platform/stringlist.h"

#include <QString>
#include <QStringList>

class TFolderHistory {
public:
    static constexpr int MaxCount = 16;
    // Keeps its own list, or works on `list` (which it makes case-sensitive).
    explicit TFolderHistory(TStringList* list = nullptr);
    TFolderHistory(const TFolderHistory&) = delete;
    TFolderHistory& operator=(const TFolderHistory&) = delete;

    // Puts the folder in front: an equal entry moves there, otherwise it is
    // inserted; entries beyond the sixteenth are dropped. Paths are compared
    // exactly, as the file system compares them.
    void Add(const QString& folder);
    void Clear() { FList->Clear(); }
    // Removes the entries equal to one of `dead`, keeping the order of the rest.
    void RemoveEntries(const QStringList& dead);
    void Assign(const QStringList& folders);

    int Count() const { return FList->Count(); }
    QString operator[](int i) const { return (*FList)[i]; }
    QStringList Items() const;
    TStringList& List() { return *FList; }

private:
    TStringList FOwn;
    TStringList* FList;
};

// The pattern group of one line of the extension list ("flac|fla" gives
// "*.flac;*.fla"); an empty text for a blank line.
QString ExtensionLinePatterns(const QString& line);
// The open-files dialog's filter: `allText`, "|", every group joined with ";",
// then "|group|group" for each group, in the platform's "text|patterns" form.
QString BuildOpenFilesFilter(const QStringList& extensionLines, const QString& allText);
