#pragma once
// Pumping the calling thread's messages one at a time, for code that runs a
// long task on a window's thread and must keep its windows answering: posted
// work first, then the window messages. The full loops are in MessageLoop.h.
//
// Both functions act on the calling thread's own queues only.

#include <functional>

namespace plat::ui {

// Posts a message (the work its dispatch does) to the calling thread's queue.
void postToThreadQueue(std::function<void()> message);

// Takes one pending message of the calling thread's queue (posted work
// first, then the window messages), translates and dispatches it. Returns
// false when the queue was empty, or when it took a WM_QUIT (posted again
// for the loop that should see it).
bool pumpOneMessage();

}  // namespace plat::ui
