#pragma once
// The content handler of offline replies, one object for the process,
// registered for the record kinds 5 (a package), 17 and 16 (a status list).
// Each reply gets a stream whose records are imported on a thread of its own
// (OfflineReplyImport: page files into the import folder, replies and status
// lists into the offline store) while a small "Import" window is shown.
//
// The loader signals the stream (Start, Notify, OnError, OnEnd; under its own
// lock, so the calls return at once); a signal only marks one wake-up as
// pending, so several signals may arrive as one wake-up, and a wake-up may
// come with nothing new. The import ends only when the stream has been
// ended (OnDone, OnError, OnEnd, or the loader letting it go) and every record
// is processed, or when a package of another type stops it; a wake-up that
// brings no new record never ends it early.
//
// Streams: AddRef/Release (the thread holds one reference while it runs);
// GetMode answers 0.

#include <cstdint>
#include <string>

#include "browser/OfflineStore.h"
#include "engine/browser/schemes/ContentHandler.h"
#include "platform/ui/Window.h"

namespace qvrweb {

// Where imports go: the offline store (may be null: replies and status lists
// are then dropped), the window the import window belongs to (may be null),
// the folder of page files. Set by the main window when it has made its store
// (UI thread); SetOfflineImportTarget(nullptr, nullptr, {}) before the store
// is closed: it waits until no import is working on the store, and later
// records of running imports are dropped.
void SetOfflineImportTarget(OfflineStore* store, HWND owner, std::u16string folder);

// Waits until every import has ended (they end once their streams have), on
// the thread of the window the import windows belong to: messages the import
// threads send to it are served meanwhile. The main window calls it when it
// goes, after its widget (and so every stream) is gone, so that a reply that
// arrived just before closing is filed whole.
void WaitForOfflineImports();

class OfflineContentHandler {
public:
    static qvr::ContentHandler* handler();
    static constexpr int32_t kStreamMode = 0;
    // The import window's dialog id and caption.
    static constexpr int kImportDialogId = 3084;
};

// Registers the handler for kinds 5, 17 and 16, in that order. The number of
// kinds registered.
int32_t RegisterOfflineHandlers();

// Tests: the number of import threads still running, and how many wake-ups
// that did not end their import the threads have handled (counted once the
// thread is done with its record set until the next signal).
int32_t RunningOfflineImports();
int64_t OfflineImportWakeUpsHandled();

}  // namespace qvrweb
