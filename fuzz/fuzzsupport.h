#pragma once
// Shared by the harnesses: the program's state that reading needs (a Qt core
// application, the frame table, the default options) and a private scratch
// folder where inputs are written as files for the readers that open a path.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Sets up what every harness needs once per process. Idempotent.
void FuzzSetUp();

// Writes the input as the file "input<ext>" in the scratch folder (replacing the
// last input) and returns its path.
QString WriteInputFile(const uint8_t* data, size_t size, const QString& ext);

// Opens the file as the program does when a folder is read: the kind from its
// first bytes (as with the content test on), else from its extension (as with
// it off), then the tag model read in both of its modes.
void OpenAsTagModel(const QString& path, qint64 size);
