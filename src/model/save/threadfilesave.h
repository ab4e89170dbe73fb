#pragma once
// The save thread: hands the modified files one at a time to the tag model's
// save step, paced by the writer throttle. ID3 tags and cue sheets are written
// inside the save step on this thread; FLAC and MP4 files go to a writer thread
// of their format and finish later. Every save that starts ends with one
// WM_TAGWRITER_DONE to the main window; the thread itself reports nothing but
// what it handed over.
//
// The work list belongs to the main thread: the thread takes each file there
// (TSaveSource::TakeFirst, by identity, in one step), and tells the main thread
// of a save step that did not begin (HandedOver) before it takes the next. A model it
// holds is kept alive by the run (see TSaveRun): nothing frees a model between
// its taking and the end of its save.
#include "platform/thread.h"

class TTagList;

class TSaveSource {
public:
    struct TTake {
        TTagList* Model = nullptr;
        // No file can be taken now, but some wait for another write of theirs to end.
        bool Waiting = false;
    };
    virtual ~TSaveSource() = default;
    // Main thread: the next file to save (null when none is left).
    virtual TTake TakeFirst() = 0;
    // Main thread: the save step of `model` returned false (`saved`), or
    // raised. Not called when it returned true: its completion follows.
    virtual void HandedOver(TTagList* model, bool saved, bool raised) = 0;
};

class TThreadFileSave : public TThread {
public:
    // Created suspended; the creator keeps it and starts it. `startDelayMs`
    // passes before the first file (a folder is being read).
    TThreadFileSave(TSaveSource& source, int startDelayMs);

protected:
    void Execute() override;

private:
    // Sleeps `ms` in short steps; false when termination was asked meanwhile.
    bool sleepUnlessTerminated(int ms);

    TSaveSource& FSource;
    const int FStartDelay;
};
