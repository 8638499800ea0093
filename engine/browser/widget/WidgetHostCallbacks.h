#pragma once
// The widget's side of the host callbacks (engine/support/HostCallbacks.h).
// There is one object in the process (a process has at most one widget); it
// refers to the widget attached to it, and answers with a failure (or does
// nothing) while no widget is attached.

#include "engine/support/HostCallbacks.h"

namespace qvr {

struct WidgetInstance;

// Attaches the widget to the process's object and returns the object.
HostCallbacks* HostCallbacksAttach(WidgetInstance* instance);
// Detaches the widget when it is the attached one. A callback takes what it
// needs from the widget under the object's lock and calls the event proc
// after releasing it, so the widget can go while a callback runs.
void HostCallbacksDetach(WidgetInstance* instance);

}  // namespace qvr
