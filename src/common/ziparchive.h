#pragma once
// Reading ZIP archives: listing the entry names and extracting entries (stored
// or deflated). Entry names that would leave the target folder (absolute
// names, ".." components, backslashes, drive letters) are refused.
#include "platform/stringlist.h"

#include <QString>

// Fills `names` with the entry names in central-directory order ("/" separators)
// and returns their number; a damaged archive leaves the names read so far.
int ListZipEntryNames(const QString& archive, TStringList& names);
// Extracts every entry (names == nullptr) with its subfolders, or the named
// entries, each into target folder + the folder part of its name. False when
// anything fails; entries extracted before the failure stay.
bool ExtractZip(const QString& archive, const QString& targetFolder, const TStringList* names);
bool ExtractZipEntry(const QString& archive, const QString& targetFolder, const QString& entryName);
