#pragma once
// Ends forward cursors (ForwardCursor.h) that stand idle. A running cursor is
// its connection's read snapshot, and while any connection holds a snapshot
// no process can empty the volume's write-ahead log past it: a handle that
// stopped in the middle of a walk would otherwise let the log grow with
// every write of every process for as long as its own process lives.
//
// One thread per process sleeps until the earliest moment a watched
// connection's cursor becomes stale, then ends the stale cursors of the
// connections that are not in use at that moment and looks again later at
// those that are.

#include <memory>

namespace plat {

class StoreConnection;

class IdleCursorRelease {
public:
    // The name of the thread (as /proc shows it): it serves every handle of
    // the process and, once started, runs until the process ends.
    static constexpr const char* kThreadName = "store-cursors";

    // Watches the connection until it holds no cursor any more. The caller
    // holds the connection's lock; it calls this once per stretch of held
    // cursors (StoreConnection::holdCursor does).
    static void watch(std::weak_ptr<StoreConnection> connection);
};

}  // namespace plat
