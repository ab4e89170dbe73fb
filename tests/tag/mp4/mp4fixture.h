#pragma once
// Writes built atoms as a file and loads it into a tag object.
#include "tag/mp4/tagmp4.h"

#include <QByteArray>
#include <QString>
#include <memory>

// Loads `path` into a new tag object with the given mode; the result of
// LoadFromFile goes to `loaded` when given.
std::unique_ptr<TVkTagMP4> LoadMp4(const QString& path, int mode = 0, bool preferApple = true, bool* loaded = nullptr);
// Writes `bytes` to `path` and loads it.
std::unique_ptr<TVkTagMP4> LoadMp4Bytes(const QString& path, const QByteArray& bytes, int mode = 0,
                                        bool preferApple = true);
