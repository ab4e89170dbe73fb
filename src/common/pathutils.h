#pragma once
// Paths and captions: the long form of a path, absolute paths, literal "&" in
// menu captions, and file names without the characters names cannot hold.
// Paths use "/" (no drive letters).
#include <QString>

// The path when a file or folder of that name exists (this file system has no
// short names to expand), else the empty text.
QString ToLongPathName(const QString& path);

// `path` made absolute: an empty path stays empty, an absolute path is returned
// as it is; a relative one is resolved against `baseFolder` (itself resolved
// against the current folder when relative, or the current folder when empty),
// with "." and ".." segments removed. The current folder is never changed.
QString MakeAbsolutePath(const QString& path, const QString& baseFolder);

// Every "&" doubled, so that a menu shows the text literally.
QString EscapeAmpersand(const QString& text);

// The nine characters \ / : * ? " < > | that file names may not hold (kept so on
// every system, so that names stay portable) replaced by full-width look-alikes
// (\ by the full-width yen sign ￥, " by ”) or, with `toFullWidth` clear, removed.
QString ReplaceInvalidFileNameChars(const QString& text, bool toFullWidth);
