/*
 * Wraps StoreTagValueWithUndo as a TStoreTagValue; the undo store is held by reference, so it must
 * outlive the returned function.
 */
#include "model/tagconvert/tagstore.h"
#include "model/undo/cellvalue.h"

#include <QString>

TStoreTagValue UndoStore(TUndoRedo& store)
{
    return [&store](TTagList& tags, const TTagFrame* frame, const QString& value) {
        return StoreTagValueWithUndo(store, &tags, frame, value);
    };
}
