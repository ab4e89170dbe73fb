#pragma once
// New folder paths and file names made from a file's tags by the conversion
// templates. The results are safe to use as they stand: a folder path lies
// inside the folder the file is in now, no name starts with "." (so none is
// "." or ".." or hidden), no name holds "/" or NUL or the characters the
// options' file-name table replaces, and no name is longer than the file
// system allows (255 bytes, extension included).
#include <QString>

class TTagList;
class TTemplateNames;
struct TConvertSettings;
struct TOptions;

// The new folder of the file: its present folder followed by the expanded
// folder template, whose "\" separate folders. An empty expansion gives the
// present folder with a final "/".
QString MakeFolderName(const TTagList& tags, const TConvertSettings& settings, const TTemplateNames& names,
                       const TOptions& options);

// The new file name of the file, without its extension.
QString MakeFileName(const TTagList& tags, const TConvertSettings& settings, const TTemplateNames& names,
                     const TOptions& options);

// The folder of a path without its final "/" ("" for a file in the root).
QString FolderOfPath(const QString& path);

// The longest name a file system takes, in UTF-8 bytes.
inline constexpr int MaxNameBytes = 255;
