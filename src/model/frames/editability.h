#pragma once
// Whether a frame may be changed for one particular file: by the frame's own
// flag, the file's format and tag version, its mapped names, the model's
// being-written state and the options about file times.
class TTagFrame;
class TTagList;
struct TOptions;

// `model` null asks about the frame in general. `ignoreBusy` lets the format
// writers, which run while the file is marked as being written, ask anyway.
bool IsFrameEditableFor(const TTagFrame& frame, const TTagList* model, bool ignoreBusy);
bool IsFrameEditableFor(const TTagFrame& frame, const TTagList* model, bool ignoreBusy, const TOptions& options);
// A cell of the frame may be edited: editable for the file and not a play counter.
bool CanEditFrameCell(const TTagFrame& frame, const TTagList* model);
