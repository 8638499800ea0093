// The widget's history exports: back and forward, the history's size and
// clearing it.

#include <mutex>
#include <new>
#include <string>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/store/history.h"
#include "engine/browser/widget/WidgetApi.h"
#include "engine/browser/widget/WidgetApiResults.h"
#include "engine/browser/widget/WidgetNavigation.h"
#include "engine/browser/widget/WidgetWindow.h"
#include "platform/text/WideText.h"
#include "platform/ui/Window.h"

using namespace qvr;
using namespace qvr::widget_api;

namespace {

// History steps: towards the newest entry, and back.
constexpr int32_t kStepForward = -1;
constexpr int32_t kStepBack = 1;

// Moves the history position by `delta` and opens the entry there, restoring
// its scroll position and form values.
int32_t openHistoryEntry(WidgetInstance* widget, int32_t delta) {
    HistoryEntry entry;
    HistoryStep step;
    if (HistoryGetEntry(widget->history, delta, &entry, &step) != kHistoryOk) {
        return kNoEntry;
    }
    std::string url;
    try {
        url = plat::wideToAnsi(entry.url);
    } catch (const std::bad_alloc&) {
        // The lookup has already moved the position, and no navigation follows on this path, so
        // the history is moved once more by the delta the step reported before the call fails.
        HistoryMove(widget->history, step.delta);
        return kNoMemory;
    }
    NavigationParams params = WidgetNavigationParams(kLoadNormal, kPlaceReplaceStack, 0, false, step.index);
    params.scrollX = entry.scrollX;
    params.scrollY = entry.scrollY;
    // Borrows from the local `entry`, which has to stay in place until WidgetNavigate returns. An
    // entry without form values passes null rather than a pointer to an empty list.
    params.savedFormRecords = entry.formRecords.empty() ? nullptr : entry.formRecords.data();
    // The outcome of the navigation is not part of the result: kOk means that an entry was found
    // and handed on, not that its page was loaded.
    WidgetNavigate(widget, url.c_str(), params);
    return kOk;
}

// Shows the covered document again without fetching: the top document goes
// and the one below becomes the current one.
void showCoveredDocument(HWND window, WidgetInstance* widget) {
    Document* top = nullptr;
    {
        // Held for the pop alone; the view is released and the next document shown after the lock
        // is given back.
        std::lock_guard guard(widget->loader.lock);
        top = LoaderPopDocument(&widget->loader);
    }
    if (top) {
        WidgetWindow::releaseView(window, widget, top, true);
    }
    WidgetWindow::showDocument(window, widget, nullptr);
    // The texts are copied while the lock is held because the event is raised after it is
    // released. The two flags keep a missing text, sent as 0, apart from an empty one.
    std::string url;
    bool hasUrl = false;
    std::string title;
    bool hasTitle = false;
    {
        std::lock_guard guard(widget->loader.lock);
        LoaderHitPathClear(&widget->loader);
        Document* current = LoaderCurrentDocument(&widget->loader);
        if (current && current->request) {
            char* text = nullptr;
            int32_t length = 0;
            current->request->table->getUrl(current->request, &text, &length);
            if (text) {
                url = text;
                hasUrl = true;
                // The text handed out by getUrl belongs to this function, so it is freed once
                // copied.
                memFree(text);
            }
        }
        if (const char* text = DocumentTitle(current)) {
            title = text;
            hasTitle = true;
        }
    }
    // Raised with the loader's lock released, so a host that answers by calling zorbHstPrevious,
    // which takes that lock, does not find it held by this call.
    WidgetRaiseDocumentShown(widget, hasUrl ? url.c_str() : nullptr, hasTitle ? title.c_str() : nullptr);
}

}  // namespace

// Goes straight to the history, without the check for a covered document that zorbHstPrevious
// makes. With no newer entry the result is kNoEntry.
extern "C" int32_t zorbHstNext(WidgetInstance* widget) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    return openHistoryEntry(widget, kStepForward);
}

// A covered document comes first: it is uncovered without touching the history position. Otherwise
// the step depends on the current document: with historyKey 3 the delta is 1, one entry back; with
// historyKey -1, or no document, it is 0.
extern "C" int32_t zorbHstPrevious(WidgetInstance* widget) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    bool covered = false;
    bool recorded = false;
    {
        // Both answers come from one hold of the lock, so they describe the same document stack.
        // The block ends before showCoveredDocument, which takes the lock itself.
        std::lock_guard guard(widget->loader.lock);
        covered = LoaderHasCoveredDocument(&widget->loader);
        Document* current = LoaderCurrentDocument(&widget->loader);
        recorded = current && current->historyKey >= 0;
    }
    if (covered) {
        showCoveredDocument(widget->window.load(), widget);
        return kOk;
    }
    // A document without a history entry of its own goes back to the entry at
    // the current position.
    return openHistoryEntry(widget, recorded ? kStepBack : 0);
}

extern "C" int32_t zorbHstSetSize(WidgetInstance* widget, uint32_t size) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    return HistorySetLimit(widget->history, size) == kHistoryOk ? kOk : kFailed;
}

extern "C" int32_t zorbHstGetSize(WidgetInstance* widget, uint32_t* size) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    if (!size) {
        return kNoOutput;
    }
    return HistoryGetLimit(widget->history, size) == kHistoryOk ? kOk : kFailed;
}

extern "C" int32_t zorbHstClear(WidgetInstance* widget) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    HistoryClear(widget->history);
    return kOk;
}
