#pragma once
// Packing the tag cache: writes a compacted copy of the cache pair beside it
// (history_pac.dat and history_pac.idx) holding only the live entries, in key
// order, when enough entries are dead or gone or out of order. The packed index
// is written under a temporary name and takes its name only once both files are
// complete and on disk; closing (or the next opening) swaps the pair in.
#include "platform/thread.h"

#include <QString>
#include <QStringList>

class TTagDatabase;

class TThreadPackDB : public TThread {
public:
    TThreadPackDB(const QString& packPath, TTagDatabase* database);

protected:
    void Execute() override;

private:
    bool WritePackedPair(const QStringList& liveKeys);
    QString FPackPath;
    TTagDatabase* FDatabase;
};

// True once the packing thread of this program run has ended its run.
bool IsPackFinished();
// Lets another packing run start in this process (for tests, which pack more
// than once per process).
void ForgetFinishedPack();
