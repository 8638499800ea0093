/*
 * Receives the engine's events, possibly on a worker thread, and posts them with allocated texts
 * to the main window, whose handlers here update the status bar on the UI thread and free the
 * texts. A connection question takes another path: the asking thread blocks on a shared
 * PendingQuestion until a task on the UI thread, or the Offline switch, sets its answer. The
 * handlers share the state in browserProgram(), above all progressMode: while it is set, status
 * texts and the animation give way to the progress bar. StartBusy has to come before the first
 * percentage shows, since it creates that bar.
 */
#include "browser/WidgetEvents.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "browser/BrowserCommands.h"
#include "browser/BrowserMessages.h"
#include "browser/BrowserProgram.h"
#include "browser/BrowserResourceIds.h"
#include "browser/MainWindowWords.h"
#include "browser/OfflineRequestDialog.h"
#include "browser/OfflineStore.h"
#include "browser/QVRSettings.h"
#include "core/connection/ConnStatus.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/widget/WidgetApi.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

// Limits count UTF-16 units, the elements of std::u16string; resourceText applies them.
constexpr int kStatusTextChars = 256;
constexpr size_t kResMessageChars = 127;
constexpr int kPartBorder = 2;  // width between parts
constexpr int kHorizontalBorder = 0;
constexpr int kVerticalBorder = 0;
// Step in pixels from one animation slot to the next.
constexpr int kIconWidth = 14;
// ProgressPercent counts each part after the first as this many bytes.
constexpr uint32_t kPartSize = 61440;
// Taken off the total instead of kPartSize once the expected size exceeds one full part.
constexpr uint32_t kLongReplyAllowance = 91440;

std::u16string wideOf(const char* text) { return text ? plat::ansiToWide(text) : std::u16string(); }

// The result owns an allocated text. Whoever ends up with it, the handler after a successful post
// or the sender after a failed one, must call FreeWideText once.
LPARAM postedText(const std::u16string& text) {
    return reinterpret_cast<LPARAM>(NewWideText(text.data(), text.size()));
}

// Packs part 0 into the low word and the string id into the high word, as OnBrowserStatus unpacks
// them. Id 9273 without a text, for example, shows that resource string in part 0; id 0 without a
// text clears the part.
void postStatus(HWND window, UINT stringId, const std::u16string* text) {
    // Leaves before a text is allocated, so nothing has to be freed.
    if (!window) {
        return;
    }
    LPARAM lParam = text && !text->empty() ? postedText(*text) : 0;
    if (!postMessage(window, WM_BROWSER_STATUS, MAKEWPARAM(0, static_cast<WORD>(stringId)), lParam)) {
        FreeWideText(static_cast<uintptr_t>(lParam));
    }
}

HWND statusBarOf(HWND window) { return window ? getDlgItem(window, kStatusBarId) : nullptr; }

// Maps the id to the localized resource first, then cuts the string to `limit` units.
std::u16string resourceText(UINT id, size_t limit) {
    const HINSTANCE module = browserProgram().instance;
    std::u16string text = loadString(module, qvr::LocalizedResourceId(module, id, qvr::RT_STRING));
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

// The engine's connection question, answered on the UI thread.
struct PendingQuestion {
    // Guards `done` and `answer`. It must not be held while the question is on screen, because
    // AbandonConnectionQuestion needs it in the meantime.
    std::mutex lock;
    std::condition_variable answered;
    // The first side to set this decides: the UI task writes its answer only while it is still
    // false.
    bool done = false;
    uint32_t answer = 0;
};
std::mutex g_questionLock;
// The question AbandonConnectionQuestion can end, guarded by g_questionLock. Shared ownership
// keeps it alive for the posted task even after the asking thread has given up and returned.
std::shared_ptr<PendingQuestion> g_question;

// Both the call's result and the status have to report success.
bool connected(BOOL result, DWORD status) {
    return result && (status == QVR_STATUS_UP || status == QVR_STATUS_CONNECTED);
}

// Returns 1 when connected, else 0. The status bar is visible for the duration of the attempt, so
// the dial states posted by RasStatusText have somewhere to appear.
uint32_t connectOnline(HWND window) {
    BrowserProgram& program = browserProgram();
    ShowStatusBar(window, true);
    DWORD status = 0;
    // Works on a copy, so program.connection keeps its old handle when the attempt fails.
    HRASCONN handle = program.connection;
    const BOOL result = QVRConnect2(&handle, window, &status, nullptr, FALSE);
    uint32_t answer = 0;
    if (connected(result, status)) {
        program.connection = handle;
        // QVR_STATUS_SHOWN is the one failure that brings up no message box here.
        answer = 1;
    } else if (status != QVR_STATUS_SHOWN) {
        ShowResMessage(window, ConnectErrorText(status), IDS_CAPTION, MB_ICONEXCLAMATION);
    }
    ShowStatusBar(window, false);
    return answer;
}

// Offline: the user requests the page online now, or keeps the request in
// the offline store with the page it was made from. 2 when the question was
// not confirmed.
uint32_t askOffline(HWND window, const std::string& url) {
    OfflineRequestRecord record;
    if (OfflineRequestDialog(browserProgram().instance, window, record) != IDOK) {
        return 2;
    }
    // Keeping the request ends the question with 0, so the engine does not go on with the load.
    if (record.bits & kRequestOffline) {
        auto* store = reinterpret_cast<OfflineStore*>(getWindowLong(window, kMainWindowOfflineStoreWord));
        qvr::LoaderSink* document = nullptr;
        zorbWidGetDocument(MainWidget(window), &document);
        // Stays empty unless the user asked to authenticate; the store then gets a null pointer. A
        // missing name or password becomes an empty string.
        std::optional<OfflineCredentials> credentials;
        if (record.bits & kRequestAuthenticate) {
            credentials = OfflineCredentials{plat::wideToAnsi(record.userName.value_or(u"")),
                                             plat::wideToAnsi(record.password.value_or(u""))};
        }
        if (store) {
            OfflineStoreAddRequest(store, url.c_str(), credentials ? &*credentials : nullptr, document);
        }
        // zorbWidGetDocument handed out a reference, which is given back only after the store has
        // used the document.
        if (document) {
            document->table->release(document);
        }
        return 0;
    }
    const uint32_t answer = connectOnline(window);
    if (answer == 1) {
        // The mode bit has to be cleared first, because UpdateModeStatus reads it to choose the
        // text. The command bars are then built anew and the window laid out around them. A failed
        // connection leaves the offline mode as it was.
        programSettings().modeBits &= ~kModeOffline;
        UpdateModeStatus(nullptr);
        DestroyCommandBars(window);
        CreateCommandBars(window);
        LayoutMainWindow(window);
    }
    return answer;
}

// The question on the UI thread.
uint32_t answerQuestion(HWND window, const std::string& url) {
    BrowserProgram& program = browserProgram();
    // Marks the time the question is open. A cancel arriving then is recorded in
    // cancelAfterQuestion and carried out below.
    program.connectionQuestion = true;
    uint32_t answer = 0;
    if (programSettings().modeBits & kModeOffline) {
        answer = askOffline(window, url);
    } else {
        answer = connectOnline(window);
    }
    program.connectionQuestion = false;
    // The recorded cancel overrides even a successful connection. It is posted, not called, so
    // that it runs from the message loop after this function has returned.
    if (program.cancelAfterQuestion) {
        program.cancelAfterQuestion = false;
        answer = 0;
        postMessage(window, WM_BROWSER_DEFERRED_CANCEL, 0, 0);
    }
    // Checked after the cancel, so a cancelled question never counts as a started load.
    if (answer == 1) {
        NoteLoadStarted();
    }
    return answer;
}

// Gets the answer on whichever thread the engine asks: directly on the UI thread, otherwise by
// blocking until the posted task or AbandonConnectionQuestion sets it. Without a main window the
// answer is 0.
uint32_t askConnection(const char* address) {
    HWND window = browserProgram().mainWindow;
    if (!window) {
        return 0;
    }
    const std::string url = address ? address : "";
    // The UI thread must answer by itself; if it waited here, it could never run the task it waits
    // for.
    if (windowThread(window) == std::this_thread::get_id()) {
        return answerQuestion(window, url);
    }
    auto question = std::make_shared<PendingQuestion>();
    {
        // Published before the task is posted, so the Offline switch can end the question even
        // while the task is still queued.
        std::lock_guard guard(g_questionLock);
        g_question = question;
    }
    // The task holds its own copies of the url and the shared pointer, since it may run after the
    // asking thread has left.
    auto* task = new std::function<void()>([question, window, url] {
        {
            std::lock_guard guard(question->lock);
            if (question->done) {
                return;  // abandoned by the Offline switch
            }
        }
        // Runs without the lock: a dialog may be open for long, and the Offline switch takes the
        // same lock on this very thread.
        const uint32_t answer = answerQuestion(window, url);
        std::lock_guard guard(question->lock);
        // If the question was abandoned meanwhile, its 0 stands and the user's late answer is
        // dropped.
        if (!question->done) {
            question->done = true;
            question->answer = answer;
        }
        question->answered.notify_all();
    });
    // Once the post succeeds the task belongs to the receiver and is not touched here again.
    if (!postMessage(window, WM_BROWSER_RUN_TASK, 0, reinterpret_cast<LPARAM>(task))) {
        delete task;
        return 0;
    }
    std::unique_lock guard(question->lock);
    // The condition covers an answer that came before the wait began as well as spurious wake-ups.
    question->answered.wait(guard, [&] { return question->done; });
    {
        std::lock_guard listGuard(g_questionLock);
        // Another thread may have put its own question here, or the Offline switch may have
        // emptied the slot; only our own entry is removed.
        if (g_question == question) {
            g_question.reset();
        }
    }
    return question->answer;
}

void drawAnimationFrame(HWND window) {
    BrowserProgram& program = browserProgram();
    HWND statusBar = statusBarOf(window);
    auto* images = reinterpret_cast<HIMAGELIST>(getWindowLong(window, kMainWindowBusyImagesWord));
    if (!statusBar || !images || !isWindowVisible(statusBar)) {
        return;
    }
    RECT client;
    getClientRect(statusBar, &client);
    HDC dc = getDC(statusBar);
    if (!dc) {
        return;
    }
    // The four slots lie inside part 1. In a bar 240 wide they start at 240 - 112 = 128, then 142,
    // 156 and 170, while ResetStatusBar places part 1 from 124 to 186.
    const int x = client.right + kHorizontalBorder - 4 * (kPartBorder + 26) + kIconWidth * program.animationSlot;
    imageListDraw(images, program.animationFrame, dc, x, client.top + kVerticalBorder + 2, ILD_TRANSPARENT);
    releaseDC(statusBar, dc);
}

}  // namespace

// Three parts with a first part of 10000 give total 194320 and expected 132880; that exceeds one
// part, so expected becomes 102880. With 30000 bytes of part 2 received, done is 40000 and the
// result 38. The result can pass 100, at which OnBrowserProgress hides the bar.
int ProgressPercent(const ReceiveCounters& counters, uint32_t* rememberedFirst) {
    uint32_t first = counters.first;
    // Only the event of part 1 sets the remembered size; later parts use it in place of their own
    // `first`.
    if (counters.part == 1) {
        if (rememberedFirst) {
            *rememberedFirst = counters.first;
        }
    } else if (rememberedFirst) {
        first = *rememberedFirst;
    }
    // Widened to 64 bits before multiplying, so large counts do not wrap and the subtractions
    // below can go negative.
    const int64_t total = static_cast<int64_t>(counters.parts) * kPartSize + first;
    int64_t expected = total - kPartSize;
    if (expected > kPartSize) {
        expected = total - kLongReplyAllowance;
    }
    if (expected <= 0) {
        return 0;
    }
    // For later parts the sum is the full parts between the first and the current one, the bytes
    // of the current one and the first part. Part 0 can make it negative, hence the clamp below.
    int64_t done = counters.part == 1
                       ? static_cast<int64_t>(counters.received)
                       : (static_cast<int64_t>(counters.part) - 2) * kPartSize + counters.received + first;
    done = std::max<int64_t>(done, 0);
    const double percent = static_cast<double>(done) / static_cast<double>(expected) * 100.0;
    // Converting a double beyond the range of int is undefined, so huge ratios are capped first.
    return percent >= 1e6 ? 1000000 : static_cast<int>(percent);
}

// Phases 15 and 16 give 0 here because WidgetEventCallback handles them itself; so does -1, its
// value for an event without data.
UINT PhaseTextId(int phase) {
    switch (phase) {
    case 0: return 9271;
    case 1: return 9272;
    case 2: return 9273;
    case 3: return 9274;
    case 4: return 9275;
    case 5: return IDS_PHASE_CONNECTING;
    case 6: return 9276;
    case 7: return 9277;
    case 8: return 9278;
    case 9: return 9279;
    case 10: return 9280;
    case 11: return 9281;
    case 12: return 9282;
    case 13: return 9283;
    case 14: return 9284;
    case 17: return IDS_PHASE_ERROR;
    default: return 0;
    }
}

// Unlisted codes, such as 5012, get the general text. The 8193 returned for 5013 is a string id
// and has nothing to do with dial state 8193 below.
UINT ConnectErrorText(DWORD status) {
    switch (status) {
    case 5005: return IDS_CONNECT_OTHER_CONNECTION;
    case 5007: return IDS_CONNECT_NO_DATABASE;
    case 5009: return IDS_CONNECT_BAD_ISP;
    case 5010:
    case 5011: return IDS_CONNECT_DIAL_ERROR;
    case 5013: return 8193;
    case 5016: return IDS_CONNECT_CANCELLED;
    case 5017: return IDS_CONNECT_NOT_SET;
    case 5018: return IDS_CONNECT_BAD_APN;
    case 5019: return IDS_CONNECT_MISSING;
    case 5020: return IDS_CONNECT_BAD_GPRS;
    case 5021: return IDS_CONNECT_BAD_USER;
    case 5022: return IDS_CONNECT_BAD_PASSWORD;
    case 5023: return IDS_CONNECT_CORRUPTED;
    case 5024: return IDS_CONNECT_MISSING_DLLS;
    default: return IDS_CONNECT_UNKNOWN;
    }
}

// States without a case, 0 for example, show the waiting text; only 8193 gives no text.
UINT RasStatusTextId(DWORD state) {
    switch (state) {
    case 1: return IDS_RAS_PORT_OPENED;
    case 2:
    case 3: return IDS_RAS_CONNECTING;
    case 4: return IDS_RAS_LINK;
    case 5:
    case 6: return IDS_RAS_AUTHENTICATING;
    case 7: return IDS_RAS_RETRY_AUTH;
    case 10: return IDS_RAS_PROJECTION;
    case 12: return IDS_RAS_AUTH_ACK;
    case 14: return IDS_RAS_AUTHENTICATED;
    case 16: return IDS_RAS_WAIT_RESET;
    case 18: return IDS_RAS_PROJECTED;
    case 4096: return IDS_RAS_PAUSED;
    case 8192: return IDS_RAS_CONNECTED;
    case 8193: return 0;
    default: return IDS_RAS_WAITING;
    }
}

int ShowResMessage(HWND owner, UINT textId, UINT captionId, UINT style) {
    return messageBox(owner, resourceText(textId, kResMessageChars), resourceText(captionId, kResMessageChars), style);
}

// Returns 1 for an event it knows and 0 otherwise. Texts are copied before posting, because the
// handler runs later, when the engine's pointers may no longer hold. `answer` is written only for
// the connection question.
int32_t WidgetEventCallback(int32_t event, const qvr::WidgetEventData* data, uint32_t* answer) {
    HWND window = browserProgram().mainWindow;
    switch (event) {
    case qvr::kEventProgress: {
        const int phase = data ? static_cast<int>(data->words[1]) : -1;
        if (phase == 15) {
            // Static because each part arrives in its own event, and later ones need the size seen
            // with part 1.
            static uint32_t rememberedFirst = 0;
            ReceiveCounters counters{static_cast<uint32_t>(data->words[2]), static_cast<uint32_t>(data->words[3]),
                                     static_cast<uint32_t>(data->words[4]), static_cast<uint32_t>(data->words[5])};
            postMessage(window, WM_BROWSER_PROGRESS, 0, ProgressPercent(counters, &rememberedFirst));
        } else if (phase == 16) {
            postMessage(window, WM_BROWSER_IDLE, 0, 0);
        } else if (UINT id = PhaseTextId(phase)) {
            // The busy message is queued ahead of the text, so the bar is prepared before
            // "connecting" is written to it.
            if (phase == 5) {
                postMessage(window, WM_BROWSER_BUSY, 0, 0);
            }
            postStatus(window, id, nullptr);
        }
        return 1;
    }
    case qvr::kEventLinkUnderStylus: {
        const std::u16string text = wideOf(data ? reinterpret_cast<const char*>(data->words[1]) : nullptr);
        postStatus(window, 0, &text);
        return 1;
    }
    case qvr::kEventDocumentShown: {
        const char* url = data ? reinterpret_cast<const char*>(data->words[1]) : nullptr;
        const char* title = data ? reinterpret_cast<const char*>(data->words[2]) : nullptr;
        // Without a url there is no document to announce: the status text is cleared and the load
        // ends here.
        if (!url) {
            postStatus(window, 0, nullptr);
            NoteLoadEnded();
            return 1;
        }
        const LPARAM urlText = postedText(wideOf(url));
        const WPARAM titleText = title ? static_cast<WPARAM>(postedText(wideOf(title))) : 0;
        // OnDocumentShown normally frees both texts and ends the load. When the post fails it will
        // not run, so both are done here.
        if (!postMessage(window, WM_BROWSER_DOCUMENT, titleText, urlText)) {
            FreeWideText(titleText);
            FreeWideText(static_cast<uintptr_t>(urlText));
            NoteLoadEnded();
        }
        return 1;
    }
    case qvr::kEventConnectionNeeded: {
        const uint32_t result = askConnection(data ? reinterpret_cast<const char*>(data->words[1]) : nullptr);
        if (answer) {
            *answer = result;
        }
        return 1;
    }
    case qvr::kEventError: {
        const auto* caption = data ? reinterpret_cast<const char16_t*>(data->words[1]) : nullptr;
        const auto* text = data ? reinterpret_cast<const char16_t*>(data->words[2]) : nullptr;
        if (caption && text) {
            const std::u16string captionCopy(caption);
            const std::u16string textCopy(text);
            const WPARAM first = static_cast<WPARAM>(postedText(captionCopy));
            const LPARAM second = postedText(textCopy);
            if (!postMessage(window, WM_BROWSER_MESSAGE, first, second)) {
                FreeWideText(first);
                FreeWideText(static_cast<uintptr_t>(second));
                NoteLoadEnded();
            }
        } else {
            // With the caption or the text missing there is nothing to put in a box, so a beep
            // stands in for it.
            ExclamationBeep();
            NoteLoadEnded();
        }
        return 1;
    }
    default: return 0;
    }
}

bool AbandonConnectionQuestion() {
    std::shared_ptr<PendingQuestion> question;
    {
        std::lock_guard guard(g_questionLock);
        // Moving the pointer out empties the slot, so a second call finds nothing. The two locks
        // are taken one after the other, never together.
        question = std::move(g_question);
    }
    if (!question) {
        return false;
    }
    std::lock_guard guard(question->lock);
    // False when the UI task had already answered.
    const bool waiting = !question->done;
    question->done = true;
    question->answer = 0;
    question->answered.notify_all();
    return waiting;
}

void ShowStatusBar(HWND window, bool show) {
    // The setting is stored even without a bar; ResetStatusBar reads it to decide whether the bar
    // stays hidden.
    QVRSettings& settings = programSettings();
    if (show) {
        settings.viewBits &= ~kViewHideStatus;
    } else {
        settings.viewBits |= kViewHideStatus;
    }
    if (HWND statusBar = statusBarOf(window)) {
        showWindow(statusBar, show ? SW_SHOW : SW_HIDE);
    }
    LayoutMainWindow(window);
}

void ResetStatusBar(HWND statusBar) {
    HWND bar = statusBar ? statusBar : statusBarOf(browserProgram().mainWindow);
    if (!bar) {
        return;
    }
    RECT client;
    getClientRect(bar, &client);
    const int width = client.right;
    int edges[5];
    // Right edges, computed from the right. For a width of 240 they are 124, 186, 204 and 222, and
    // -1 extends the last part to the border. OnStatusNotify finds the clicked icon by these
    // edges.
    edges[3] = width - kPartBorder - kHorizontalBorder - 16;
    edges[2] = edges[3] - (16 + kPartBorder);
    edges[1] = edges[2] - (16 + kPartBorder);
    edges[0] = edges[1] - 2 * (kPartBorder + 29);
    edges[4] = -1;
    sendMessage(bar, SB_SETPARTS, 5, reinterpret_cast<LPARAM>(edges));
    sendMessage(bar, SB_SIMPLE, FALSE, 0);
    for (WPARAM part = 2; part <= 4; ++part) {
        // The part number travels as item data and comes back in DrawStatusItem, which picks the
        // icon by it.
        sendMessage(bar, SB_SETTEXT, part | SBT_OWNERDRAW, static_cast<LPARAM>(part));
    }
    // Must follow SB_SETPARTS, since UpdateModeStatus does nothing unless the bar has five parts.
    UpdateModeStatus(bar);
    if (programSettings().viewBits & kViewHideStatus) {
        showWindow(bar, SW_HIDE);
    }
}

void UpdateModeStatus(HWND statusBar) {
    HWND bar = statusBar ? statusBar : statusBarOf(browserProgram().mainWindow);
    if (!bar || sendMessage(bar, SB_GETPARTS, 0, 0) != 5) {
        return;
    }
    const bool offline = (programSettings().modeBits & kModeOffline) != 0;
    const std::u16string text = resourceText(offline ? IDS_WORKING_OFFLINE : IDS_WORKING_ONLINE, kStatusTextChars);
    sendMessage(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    invalidateRect(bar, nullptr, TRUE);
}

void OnBrowserStatus(HWND window, WPARAM wParam, LPARAM lParam) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    // Progress mode suppresses the display only; the text is freed below in every case.
    if (!browserProgram().progressMode) {
        if (HWND bar = statusBarOf(window)) {
            std::u16string shown;
            // A string id takes precedence over a posted text; with neither, the part is cleared.
            if (UINT id = HIWORD(wParam)) {
                shown = resourceText(id, kStatusTextChars);
            } else if (text) {
                shown = text;
            }
            sendMessage(bar, SB_SETTEXT, LOWORD(wParam), reinterpret_cast<LPARAM>(shown.c_str()));
            updateWindow(bar);
        }
    }
    FreeWideText(static_cast<uintptr_t>(lParam));
}

void OnBrowserProgress(HWND window, int percent) {
    BrowserProgram& program = browserProgram();
    HWND bar = statusBarOf(window);
    // Only the first percentage of a load switches modes. ResetStatusBar writes the mode text into
    // part 0, so the parts are blanked after it to make room for the progress bar.
    if (!program.progressMode) {
        ResetStatusBar(bar);
        if (bar) {
            sendMessage(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
            sendMessage(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>(u""));
            invalidateRect(bar, nullptr, TRUE);
        }
        program.progressMode = true;
    }
    if (!program.progressBar) {
        return;
    }
    // Negative values count as 0; from 100 on the bar disappears, although progress mode lasts
    // until StopBusy.
    if (percent < 100) {
        sendMessage(program.progressBar, PBM_SETPOS, static_cast<WPARAM>(std::max(percent, 0)), 0);
        showWindow(program.progressBar, SW_SHOW);
    } else {
        showWindow(program.progressBar, SW_HIDE);
    }
}

void StartBusy(HWND window) {
    BrowserProgram& program = browserProgram();
    // A reply already arriving keeps its progress bar; the animation does not start over it.
    if (program.progressMode) {
        return;
    }
    ShowStatusBar(window, true);
    program.animationFrame = 0;
    program.animationSlot = 0;
    HWND bar = statusBarOf(window);
    if (!bar) {
        return;
    }
    // Created once as a child of the status bar and used again for later loads. It has no
    // WS_VISIBLE and so stays hidden until OnBrowserProgress shows it.
    if (!program.progressBar) {
        RECT client;
        getClientRect(bar, &client);
        const int x = kHorizontalBorder + client.left + 1;
        const int y = kVerticalBorder + client.top + 1;
        // Fits the bar into part 0: at a width of 240 it is 240 - 10 - 108 = 122 wide from x = 1,
        // ending at 123, just before the edge at 124.
        const int width = std::max(0, static_cast<int>(client.right) - 5 * kPartBorder - 108);
        const int height =
            std::max(0, static_cast<int>(client.bottom) - kVerticalBorder - static_cast<int>(client.top) - 2);
        program.progressBar =
            createWindow(0, PROGRESS_CLASS, u"", WS_CHILD | PBS_SMOOTH, x, y, width, height, bar,
                         reinterpret_cast<HMENU>(static_cast<uintptr_t>(kProgressBarId)), program.instance, nullptr);
    }
    sendMessage(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>(u""));
    sendMessage(bar, SB_SIMPLE, FALSE, 0);
    showWindow(bar, SW_SHOW);
    updateWindow(bar);
    // Each tick calls for OnBusyTimer, until StopBusy removes the timer.
    setTimer(window, kBusyTimerId, kBusyTimerMs, nullptr);
}

// Undoes StartBusy and progress mode: stops the timer, empties and hides the progress bar,
// restores the parts with the mode text, and lets status texts through again before hiding the
// bar.
void StopBusy(HWND window) {
    BrowserProgram& program = browserProgram();
    killTimer(window, kBusyTimerId);
    if (program.progressBar) {
        showWindow(program.progressBar, SW_HIDE);
        sendMessage(program.progressBar, PBM_SETPOS, 0, 0);
    }
    ResetStatusBar(statusBarOf(window));
    program.progressMode = false;
    ShowStatusBar(window, false);
}

void OnBusyTimer(HWND window) {
    BrowserProgram& program = browserProgram();
    if (program.progressMode) {
        return;
    }
    // Frames run through 16 images while slots run through 4, so each round of slots shows the
    // next four frames. The first tick after StartBusy draws frame 1 in slot 0.
    program.animationFrame = (program.animationFrame + 1) % 16;
    drawAnimationFrame(window);
    // After slot 3 the row starts again at slot 0, and part 1 gets an empty text to clear it.
    if (++program.animationSlot > 3) {
        program.animationSlot = 0;
        if (HWND bar = statusBarOf(window)) {
            sendMessage(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>(u""));
        }
    }
}

// Takes over both texts and frees them. A null or empty title is replaced by the "untitled"
// string.
void OnDocumentShown(HWND window, WPARAM title, LPARAM url) {
    const auto* titleText = reinterpret_cast<const char16_t*>(title);
    const std::u16string caption =
        (titleText && titleText[0] ? std::u16string(titleText) : resourceText(IDS_UNTITLED, kStatusTextChars)) +
        u" - " + kBrowserTitle;
    setWindowText(window, caption);
    UpdateModeStatus(nullptr);
    UpdateNavButtons(window);
    // The engine records the history entry after it reports the document:
    // the buttons are looked at again once that is done.
    auto* again = new std::function<void()>([window] { UpdateNavButtons(window); });
    if (!postMessage(window, WM_BROWSER_RUN_TASK, 0, reinterpret_cast<LPARAM>(again))) {
        delete again;
    }
    // The caption holds its own copy of the title, so the posted text can go now.
    FreeWideText(title);
    FreeWideText(static_cast<uintptr_t>(url));
    if (qvr::WidgetInstance* widget = MainWidget(window)) {
        if (HWND widgetWindow = widget->window.load()) {
            setFocus(widgetWindow);
        }
    }
    if (browserProgram().loop.running) {
        postMessage(window, WM_BROWSER_LOOPTEST, 0, 0);
    }
    ShowStatusBar(window, false);
    NoteLoadEnded();
}

void OnEngineMessage(HWND window, WPARAM caption, LPARAM text) {
    const auto* captionText = reinterpret_cast<const char16_t*>(caption);
    const auto* messageText = reinterpret_cast<const char16_t*>(text);
    // The load ends before the box opens, because messageBox returns only when the user has closed
    // it.
    NoteLoadEnded();
    messageBox(window, messageText ? messageText : u"", captionText ? captionText : u"", MB_ICONEXCLAMATION);
    FreeWideText(caption);
    FreeWideText(static_cast<uintptr_t>(text));
}

// Posts the text like an engine status. A state without a text leaves the current one in place.
void RasStatusText(HWND window, DWORD state) {
    if (UINT id = RasStatusTextId(state)) {
        postStatus(window, id, nullptr);
    }
}

void DrawStatusItem(HWND window, const DRAWITEMSTRUCT* item) {
    if (!item || item->CtlID != kStatusBarId || !browserProgram().statusIcons) {
        return;
    }
    // Stays -1 when nothing is to be drawn, as for part 3 when the page flag is not set or the
    // status query fails.
    int image = -1;
    switch (item->itemData) {
    case 2: image = 0; break;
    case 3: {
        qvr::ZorbWidStatus status;
        if (zorbWidGetStatus(MainWidget(window), &status, nullptr, 0, nullptr, 0) == 0 &&
            (status.flags & qvr::kStatusPageFlag)) {
            image = 1;
        }
        break;
    }
    case 4: image = 2; break;
    default: break;
    }
    if (image >= 0) {
        imageListDraw(browserProgram().statusIcons, image, item->hDC, item->rcItem.left + 1, item->rcItem.top + 2,
                      ILD_TRANSPARENT);
    }
}

void OnStatusNotify(HWND window, const NMHDR* header) {
    if (!header || header->idFrom != kStatusBarId || header->code != NM_CLICK) {
        return;
    }
    HWND bar = header->hwndFrom;
    if (!bar || !isWindowVisible(bar) || sendMessage(bar, SB_GETPARTS, 0, 0) != 5) {
        return;
    }
    // Reads the real edges back from the bar instead of computing them again.
    int edges[5] = {};
    sendMessage(bar, SB_GETPARTS, 5, reinterpret_cast<LPARAM>(edges));
    POINT point;
    const DWORD position = getMessagePos();
    // The position packs two signed 16-bit screen coordinates; the casts keep negative ones, which
    // occur on monitors left of or above the primary one.
    point.x = static_cast<short>(LOWORD(position));
    point.y = static_cast<short>(HIWORD(position));
    screenToClient(bar, &point);
    // Part 2 runs from edges[1] to edges[2] and stops the load; part 4 starts at edges[3] and
    // opens the page information. Clicks elsewhere, the page flag included, do nothing.
    if (point.x >= edges[1] && point.x < edges[2]) {
        StopLoading(window);
    } else if (point.x >= edges[3]) {
        ShowPageInfo(window);
    }
}

}  // namespace qvrweb
