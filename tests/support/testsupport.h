#pragma once
// Helpers for tests: fixture paths, scratch folders, and running the independent
// checkers (mutagen, metaflac, ffprobe, ffmpeg).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Path of a file in tests/fixtures.
QString FixturePath(const QString& name);
// Copies a fixture into `dir` and returns the copy's path.
QString CopyFixture(const QString& name, const QString& dir);
// Copies a fixture to `target`, making the folders it needs, and returns
// `target`. Both copies are writable by their owner; both throw when the copy
// fails, so the test stops there.
QString CopyFixtureTo(const QString& name, const QString& target);

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a program with arguments (no shell) and waits for it (up to five
// minutes: a checker still running then counts as failed, exit code -1).
ProcessResult RunProcess(const QString& program, const QStringList& args, const QByteArray& input = {});
// Runs a Python snippet with Debian's interpreter (which has mutagen); argv[1..] = args.
ProcessResult RunPython(const QString& script, const QStringList& args = {});
// MD5 of the decoded audio (ffmpeg -f md5): equal before and after a tag save.
QString DecodedAudioMd5(const QString& path);
// MD5 and length of the audio bytes themselves, "md5 length": an MP3's frames
// between its ID3v2 tag and an ID3v1 tag, a FLAC file's frames after its
// metadata blocks, an MP4's mdat payloads in order. Stricter than the decoded
// MD5: no tag save may change a single byte of them.
QString AudioBytesMd5(const QString& path);
// The embedded pictures of a file as mutagen reads them, "mime:type:measure"
// joined by ","; the measure is the picture's pixel size "WxH" (JPEG or PNG),
// or with `bytes` its length in bytes. MP4 covers have no type and show 0.
QString MutagenPictures(const QString& path, bool bytes = false);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& data);
// Sets a file's modification (and access) time.
void SetModificationTime(const QString& path, const QDateTime& when);

// Handles this thread's events until `done` answers true or `ms` milliseconds
// have passed (false then): how a test waits for a worker's result or a queued
// call. With a `done` that never holds it just lets `ms` of events run.
bool PumpUntil(const std::function<bool()>& done, int ms = 30000);
