#pragma once
// Saving a FLAC file on a background thread. The metadata is written in place
// when it fits the room in front of the audio; otherwise the whole file is
// written anew beside the original and takes its place with one rename only
// when it is complete, so a failed or interrupted save leaves the original
// untouched under its own name. When a save ends, WM_TAGWRITER_DONE is posted
// to the main window with the owner item and the result code (0 on failure).
//
// At most FlacWriterLimit rewrites copy audio at the same time; further ones
// wait for a free slot in the order they arrived. Writers that write in place
// never wait.
#include "platform/thread.h"

class TVkTagFLAC;

class TFLACFileWriteThread : public TThread {
public:
    // Counts the writer, and starts it at once; the thread frees itself.
    TFLACFileWriteThread(TVkTagFLAC* tag, int resultCode, void* ownerItem);

protected:
    void Execute() override;

private:
    TVkTagFLAC* FTag;
    void* FOwnerItem;
    int FResultCode;
};

// Writes the tag object's blocks into its file (the body of the writer
// thread). Returns true on success, and then clears the modified flag and
// carries out the cue file changes the save was waiting for.
bool WriteFlacFile(TVkTagFLAC& tag);

// Sets the writer limit when 1 <= n <= 9; returns n.
int SetFlacWriterLimit(int n);
int GetFlacWriterLimit();
// Writer threads created and not yet finished, waiting ones included.
int GetFlacWriterCount();
// Returns when no writer is running or after `timeoutMs`.
void FlacWaitForWriters(quint32 timeoutMs);
