#pragma once
// The optional media-information library: a better codec text for MP4 files.
// Loaded at run time; when it is missing, its option is switched off and
// everything else works.
#include <QString>

class TTagList;

// Loads the library and creates the program's one handle (start-up, main thread).
// Without the library the option "UseMediaInfo" is switched off.
void StartMediaInfo();
bool MediaInfoLoaded();
// Sets the model's Codec_Info from the library's video and audio reports.
// False when the library is not ready (nothing changed).
bool ReadMediaInfo(TTagList& model, const QString& fileName);
// Releases the library.
void StopMediaInfo();
// End of the run: releases the library and waits (up to 10 s each) for running
// MP4 and FLAC writers.
void ShutdownTagIO();
