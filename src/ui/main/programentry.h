#pragma once
// The steps of the program's start and end, in their order. main() runs them;
// tests run the same steps on a private settings file.
#include <QString>

class QApplication;

// Exit codes of the process: a fatal error that was shown to the user still
// ends with a failure code, so that a caller can tell it from a normal end.
enum TExitCode { ecNormal = 0, ecFailed = 1, ecUpdateChosen = 2 };

// Names the application and its version. No display name is set: Qt would
// append it to every window title, and the main window's caption names the
// program already ("Orvandelle - <path>").
void NameApplication();

// Opens the settings file at `path` as the program's settings object: a file
// that is not UTF-8 with a byte-order mark is rewritten as one, and a missing
// file is created (holding only the mark) before anything else happens.
void PrepareSettingsFile(const QString& path);

// What the tag libraries need before the first window: the ID3 genre table in
// the genre services, the options created and published, the frame table built
// and made current (its line-break FLAC fields copied into the options), the
// media-information library started and the writer limits set.
void StartTagServices();

// The whole program: settings, the update check (true from it ends the
// program with ecUpdateChosen before any window), the main window, the
// message loop, and the end of the tag I/O. Returns the exit code. Messages go
// through the message handler installed before (real dialogs in the program).
int RunProgram(QApplication& app);
