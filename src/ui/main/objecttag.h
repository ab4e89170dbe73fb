#pragma once
// A small integer kept on a widget, timer or action, as the window's code keeps
// bits of state on the controls they concern (the pending deferred action on
// the start timer, the remembered height on the filter header, ...).
#include <QObject>
#include <QVariant>

inline int TagOf(const QObject* o) { return o->property("Tag").toInt(); }
inline void SetTagOf(QObject* o, int tag) { o->setProperty("Tag", tag); }
