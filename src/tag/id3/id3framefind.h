#pragma once
// The Find / FindOrCreate family shared by the frame classes: the first frame of
// a kind when it is of the asked class, or a new one added to the tag.
#include "tag/id3/id3controller.h"
#include "tag/id3/id3frame.h"

template <class T>
T* FindFrameOf(TVkID3Controller* controller, TVkID3FrameID id)
{
    if (!controller || !controller->Active()) return nullptr;
    return dynamic_cast<T*>(controller->Frames().FindFrame(id));
}

// Every frame of class T and kind `id`, in tag order.
template <class T>
QVector<T*> FramesOf(TVkID3Controller* controller, TVkID3FrameID id)
{
    QVector<T*> out;
    if (!controller) return out;
    const TVkID3Frames& list = controller->Frames();
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetFrame(i)->FrameID() == id)
            if (T* f = dynamic_cast<T*>(list.GetFrame(i))) out.append(f);
    return out;
}

template <class T>
T* AddFrameOf(TVkID3Controller* controller, TVkID3FrameID id)
{
    if (!controller) ID3Error(id3msg::NoController);
    return static_cast<T*>(controller->AddFrame(id));
}

template <class T>
T* FindOrCreateFrameOf(TVkID3Controller* controller, TVkID3FrameID id, TVkID3FrameClass cls)
{
    if (!controller) ID3Error(id3msg::NoController);
    if (T* f = FindFrameOf<T>(controller, id)) return f;
    controller->CheckFrameClass(cls, id);
    return static_cast<T*>(controller->AddFrame(id));
}
