#include "browser/OfflineContentHandler.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "browser/OfflineReplyImport.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordSet.h"
#include "engine/browser/schemes/ContentHandlerRegistry.h"
#include "platform/text/Format.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowMessages.h"

namespace qvrweb {

namespace {

constexpr uint32_t kHandledKinds[] = {5, 17, 16};
constexpr int kImportTextId = 1001;
constexpr int kImportCountId = 1002;
constexpr int kImportPollMs = 5;  // how often a waiting main window looks again

// Where imports go; the lock is held while an import files records, so that
// clearing the target waits for it.
struct ImportTarget {
    std::mutex lock;
    OfflineStore* store = nullptr;
    HWND owner = nullptr;
    std::u16string folder;
    uint64_t generation = 0;  // raised at each change: an import of an older target stops
};
ImportTarget& target() {
    static ImportTarget t;
    return t;
}

std::atomic<int32_t> g_running{0};
std::atomic<int64_t> g_wakeUpsHandled{0};

struct ImportStream {
    qvr::ContentStream base;
    std::atomic<int32_t> references{1};
    std::mutex lock;                    // guards the fields below
    qvr::RecordSet* records = nullptr;  // one reference, from Start
    bool wakeUp = false;                // one pending wake-up: several signals merge into it
    bool ended = false;
    bool started = false;
    std::shared_ptr<plat::ui::MessageQueue> queue;  // the import thread's, once it runs
};

ImportStream* of(qvr::ContentStream* stream) { return reinterpret_cast<ImportStream*>(stream); }

// Marks a wake-up (and the end) and wakes the import thread.
void signal(ImportStream* s, bool end) {
    std::shared_ptr<plat::ui::MessageQueue> queue;
    {
        std::lock_guard guard(s->lock);
        s->wakeUp = true;
        s->ended = s->ended || end;
        queue = s->queue;
    }
    if (queue) {
        queue->wake();
    }
}

int32_t streamAddRef(qvr::ContentStream* stream) { return ++of(stream)->references; }

int32_t streamRelease(qvr::ContentStream* stream) {
    ImportStream* s = of(stream);
    const int32_t left = --s->references;
    if (left == 1) {
        // Only the import thread holds it now: nothing more will be delivered.
        signal(s, true);
    }
    if (left == 0) {
        if (s->records) {
            s->records->Release();
        }
        delete s;
    }
    return left;
}

int32_t streamGetMode(qvr::ContentStream*) { return OfflineContentHandler::kStreamMode; }

BOOL importDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND) {
        plat::ui::destroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}

HWND createImportWindow(HWND owner) {
    using namespace plat::ui;
    DialogTemplate t;
    t.id = OfflineContentHandler::kImportDialogId;
    t.caption = u"Import";
    // Shown once made: a progress window of a worker thread, which nobody
    // answers, so it is not announced as a dialog waiting for the user.
    t.style = WS_POPUP | WS_CAPTION;
    t.x = 10;
    t.y = 40;
    t.cx = 140;
    t.cy = 40;
    t.items = {
        {WC_STATIC, kImportTextId, u"Importing offline pages...", 6, 6, 128, 10, 0},
        {WC_STATIC, kImportCountId, u"", 6, 20, 128, 10, 0},
    };
    HWND dialog = createDialogIndirectParam(nullptr, t, owner, &importDialogProc, 0);
    if (dialog) {
        showWindow(dialog, SW_SHOWNA);
    }
    return dialog;
}

// Takes and dispatches the thread's messages until none is left.
void pumpMessages(HWND dialog) {
    using namespace plat::ui;
    MSG msg;
    while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            continue;  // the thread ends with its import, not on a quit
        }
        if (dialog && isWindow(dialog) && isDialogMessage(dialog, &msg)) {
            continue;
        }
        translateMessage(&msg);
        dispatchMessage(&msg);
    }
}

void importThread(ImportStream* s) {
    using namespace plat::ui;
    {
        std::lock_guard guard(s->lock);
        s->queue = MessageQueue::current();
    }
    uint64_t generation = 0;
    HWND owner = nullptr;
    std::unique_ptr<OfflineReplyImport> import;
    {
        ImportTarget& t = target();
        std::lock_guard guard(t.lock);
        generation = t.generation;
        owner = t.owner;
        import = std::make_unique<OfflineReplyImport>(t.store, t.folder);
    }
    HWND dialog = createImportWindow(owner);

    int32_t processed = 0;
    bool stopped = false;
    while (!stopped) {
        pumpMessages(dialog);
        bool woken = false;
        bool ended = false;
        qvr::RecordSet* records = nullptr;
        {
            std::lock_guard guard(s->lock);
            woken = std::exchange(s->wakeUp, false);
            ended = s->ended;
            records = s->records;
        }
        if (!woken) {
            waitMessage();  // a signal wakes the queue; other wake-ups just loop
            continue;
        }
        const int32_t before = processed;
        {
            ImportTarget& t = target();
            std::lock_guard guard(t.lock);
            if (t.generation != generation) {
                break;  // the store went away: later records are dropped
            }
            while (records && !stopped) {
                const uint8_t* record = records->GetRecord(processed);
                if (!record) {
                    break;
                }
                // The records of a set were checked where they entered the
                // engine; the importer checks every part it reads against this.
                const uint32_t length = qvr::RecordLength(record);
                ++processed;
                if (length == 0 || !import->processTopLevel(record, length)) {
                    stopped = true;
                }
            }
        }
        if (dialog && isWindow(dialog) && processed != before) {
            setDlgItemText(dialog, kImportCountId, plat::formatWide(u"Records: %d", static_cast<int>(processed)));
        }
        if (ended && (!records || processed >= records->GetCount())) {
            break;
        }
        ++g_wakeUpsHandled;  // from here until the next signal the set is not touched
    }
    {
        ImportTarget& t = target();
        std::lock_guard guard(t.lock);
        import.reset();  // closes the current page file while the store is still there
    }
    if (dialog && isWindow(dialog)) {
        destroyWindow(dialog);
    }
    pumpMessages(nullptr);
    {
        std::lock_guard guard(s->lock);
        s->queue.reset();
    }
    streamRelease(&s->base);
    --g_running;
}

int32_t streamStart(qvr::ContentStream* stream, qvr::RecordSet* records, qvr::Fetcher*) {
    ImportStream* s = of(stream);
    {
        std::lock_guard guard(s->lock);
        if (s->started) {
            return -1;
        }
        s->started = true;
        if (records) {
            records->AddRef();
        }
        s->records = records;
    }
    ++s->references;  // the thread's
    ++g_running;
    try {
        std::thread(importThread, s).detach();
    } catch (...) {
        --g_running;
        --s->references;
        return -1;
    }
    return 0;
}

int32_t streamNotify(qvr::ContentStream* stream) {
    signal(of(stream), false);
    return 0;
}

int32_t streamEnd(qvr::ContentStream* stream) {
    signal(of(stream), true);
    return 0;
}

int32_t streamOnError(qvr::ContentStream* stream, uintptr_t, uintptr_t) { return streamEnd(stream); }

const qvr::ContentStreamTable kStreamTable = {
    &streamAddRef, &streamRelease, &streamGetMode, &streamStart, &streamNotify, &streamEnd, &streamOnError, &streamEnd,
};

int32_t handlerAddRef(qvr::ContentHandler*, uint32_t) { return 1; }
int32_t handlerRelease(qvr::ContentHandler*) { return 1; }

int32_t handlerCreateStream(qvr::ContentHandler*, qvr::ContentStream** stream, uint32_t) {
    if (!stream) {
        return -1;
    }
    auto* s = new (std::nothrow) ImportStream;
    if (!s) {
        *stream = nullptr;
        return -1;
    }
    s->base.table = &kStreamTable;
    *stream = &s->base;
    return 0;
}

const qvr::ContentHandlerTable kHandlerTable = {&handlerAddRef, &handlerRelease, &handlerCreateStream};
qvr::ContentHandler gHandler = {&kHandlerTable};

}  // namespace

void SetOfflineImportTarget(OfflineStore* store, HWND owner, std::u16string folder) {
    ImportTarget& t = target();
    std::lock_guard guard(t.lock);
    t.store = store;
    t.owner = owner;
    t.folder = std::move(folder);
    ++t.generation;
}

void WaitForOfflineImports() {
    auto queue = plat::ui::MessageQueue::current();
    while (g_running.load() != 0) {
        queue->deliverSentMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(kImportPollMs));
    }
}

qvr::ContentHandler* OfflineContentHandler::handler() { return &gHandler; }

int32_t RegisterOfflineHandlers() {
    int32_t registered = 0;
    for (uint32_t kind : kHandledKinds) {
        if (RegisterContentHandler(OfflineContentHandler::handler(), kind) >= 0) {
            ++registered;
        }
    }
    return registered;
}

int32_t RunningOfflineImports() { return g_running.load(); }

int64_t OfflineImportWakeUpsHandled() { return g_wakeUpsHandled.load(); }

}  // namespace qvrweb
