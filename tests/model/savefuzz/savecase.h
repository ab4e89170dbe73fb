#pragma once
// One save as a user makes it, on one sample file, and what must hold after
// it: either the save was refused, reported as a failure and the file is byte
// for byte as before, or it succeeded and the audio is the same, the file
// holds the new value and no temporary file is left beside it.
#include "model/savefuzz/samples.h"

#include <QObject>
#include <QStringList>

enum class TEdit { Title, LongComment, AddPicture, RemovePictures, ToV23, ToV24, RemoveId3v2, AddV1, RemoveV1 };

QList<TEdit> EditsFor(TFormat format);
QString EditName(TEdit edit);

struct TSaveCase {
    TSample Sample;
    TEdit Edit = TEdit::Title;
    QString Value;            // the title or comment typed
    bool ReadOnly = false;    // the file grants write permission to nobody
    qint64 SizeLimit = 0;     // files may not grow past this many bytes during the save (0: no limit)
};

// A seeded case: a base sample of the format, 0 to 3 damages, an edit.
// `damage` >= 0 forces that damage kind (alone), -2 none; `edit` >= 0 picks
// that edit of EditsFor (modulo their number).
TSaveCase MakeCase(TFormat format, quint32 seed, int damage = -1, int edit = -1);
// The same from a given base sample.
TSaveCase MakeCaseFrom(const TSample& base, quint32 seed, int damage = -1, int edit = -1);

struct TSaveOutcome {
    QString Name;        // the case, for messages
    bool Saved = false;  // the save reported success
    QString Fault;       // what went wrong; empty when the save behaved
    QString Path;        // the file after the save
    QString InputPath;   // a copy of the file before the save, beside the case's folder
    TFormat Format = TFormat::Mp3;
    TEdit Edit = TEdit::Title;
    QString Value;
    int Pictures = -1;   // pictures the model reads back after a picture edit
    bool Damaged = false;   // the sample was damaged
};

// Runs saves through the model the way the program does: edits a model of the
// file, saves it and takes the completion message as the main window does.
// Sets up the frame table, options and message answers on construction.
class TSaveRunner : public QObject {
public:
    TSaveRunner();
    ~TSaveRunner() override;
    // Writes the case's file into `dir` (empty and private to this case), saves and checks.
    TSaveOutcome Run(const TSaveCase& c, const QString& dir);
    bool event(QEvent* e) override;

private:
    int FCode = -1;
};

// Reads every saved file with mutagen in one go and adds a fault to each
// outcome whose file it cannot read or where it does not see the edit, and,
// for a sample that was not damaged, where a value the edit did not touch
// (a tag, a picture) is gone or changed.
void CheckWithMutagen(QList<TSaveOutcome>& outcomes);
// Extra readers for the long runs: metaflac for FLAC, ffprobe for MP4 and MP3.
void CheckWithTools(TSaveOutcome& outcome);
