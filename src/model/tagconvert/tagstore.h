#pragma once
// How the conversions store a value into a file's tag model: through a
// function, so that the window's editing part (which reports refusals and
// keeps the undo store) and headless callers share the conversion code.
#include <functional>

class QString;
class TTagFrame;
class TTagList;
class TUndoRedo;

// Stores `value` under `frame` (null: a frame the table does not know, which
// stores nothing). True when the model changed.
using TStoreTagValue = std::function<bool(TTagList& tags, const TTagFrame* frame, const QString& value)>;

// Stores with an undo item in `store` (StoreTagValueWithUndo).
TStoreTagValue UndoStore(TUndoRedo& store);
