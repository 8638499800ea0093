/*
 * Runs the program from WinMain through start-up, the message loop and the close, and holds the
 * main window's procedure. The windows' handles and flags sit in one BrowserProgram object, while
 * the widget, the offline store and the busy images hang on window words that OnCreate fills and
 * OnClose or OnDestroy empties. Work that must not run inside start-up or a modal loop is posted
 * as a message or noted in a flag and taken up later. Addresses enter through Navigate, which
 * sorts out two special prefixes before NavigateTyped passes the text to the widget.
 */
#include "browser/BrowserProgram.h"

#include <cstring>
#include <thread>

#include "browser/BookmarkFiles.h"
#include "browser/BrowserCommands.h"
#include "browser/BrowserMessages.h"
#include "browser/BrowserModule.h"
#include "browser/BrowserResourceIds.h"
#include "browser/DefaultContentHandler.h"
#include "browser/DeviceId.h"
#include "browser/FileSchemeFactory.h"
#include "browser/LocalPageFetcher.h"
#include "browser/LocalSchemeFactory.h"
#include "browser/MainWindowWords.h"
#include "browser/OfflineContentHandler.h"
#include "browser/OfflineStore.h"
#include "browser/OpenSheet.h"
#include "browser/PackageImport.h"
#include "browser/PrefsQuery.h"
#include "browser/SavedPageFile.h"
#include "browser/SettingsHandOver.h"
#include "browser/SettingsSheet.h"
#include "browser/SettingsStore.h"
#include "browser/WidgetEvents.h"
#include "core/connection/ConnStatus.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/widget/WidgetApi.h"
#include "engine/browser/widget/WidgetWindow.h"
#include "platform/fs/File.h"
#include "platform/gdi/SystemColors.h"
#include "platform/process/Process.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr UINT kClassStyle = 0x4001;
// Prefixes that Navigate treats as commands rather than addresses; startsWith ignores their case.
constexpr std::u16string_view kLoopPrefix = u"qvrloop:";
constexpr std::u16string_view kDrovixPrefix = u"qvrdrovix:";
constexpr UINT_PTR kLoopTestTimerId = 29441;
constexpr UINT kSipSettingChange = 224;
// Added to the wait bound so that the wake-up message arrives after the deadline has passed, not
// just before it.
constexpr std::chrono::milliseconds kLoadWakeMargin{100};

// The pages the self-test loads in turn.
constexpr const char* kLoopTestAddresses[kLoopTestPages] = {
    "http://mobile.velmora.net/en/loop/1",  "http://mobile.velmora.net/en/loop/2",
    "http://mobile.velmora.net/en/loop/3",  "http://mobile.velmora.net/en/loop/4",
    "http://mobile.velmora.net/en/loop/5",  "http://mobile.velmora.net/en/loop/6",
    "http://mobile.velmora.net/en/loop/7",  "http://mobile.velmora.net/en/loop/8",
    "http://mobile.velmora.net/en/loop/9",  "http://mobile.velmora.net/en/loop/10",
    "http://mobile.velmora.net/en/loop/11",
};

// Start-up runs InitInstance (the settings sheet may open there); the start
// page waits until it is over, as does the start-time import.
bool g_startingUp = false;
// Set when the start page's message is dispatched while InitInstance still runs, as the settings
// sheet's modal loop can do; InitInstance then posts the message again at its end.
bool g_startPageWaiting = false;
bool g_importWaiting = false;
// True when the command line named a page, that is, text with neither special prefix;
// OpenStartPage then leaves that page in place.
bool g_commandLinePage = false;

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && plat::wideEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// A length below 1 means that the text ends at its terminating zero; a positive length is taken as
// given, without looking for a zero. Null gives an empty view.
std::u16string_view textOf(const char16_t* text, int length) {
    if (!text) {
        return {};
    }
    return length < 1 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(length));
}

// Clears the posted flag before the check, so that a request made from here on can post a new
// message. The handle is kept only for a connection that is up; a failed check or another status
// stores 0.
void refreshConnection() {
    browserProgram().connectionRefreshPosted = false;
    DWORD status = 0;
    HRASCONN handle = 0;
    if (QVRValidate2(&status, &handle) && status == QVR_STATUS_UP) {
        browserProgram().connection = handle;
    } else {
        browserProgram().connection = 0;
    }
}

// The refresh waits for idle time: the check may load the network library
// and wait for a name look-up, which must not hold up painting. Until it
// runs, the handle stays as it was (QVRConnect2 checks the connection itself).
void postConnectionRefresh(HWND window) {
    BrowserProgram& program = browserProgram();
    // At most one refresh is waiting at a time. The flag is set only if the post succeeded,
    // otherwise later requests would be held back for a message that never comes.
    if (!program.connectionRefreshPosted && postIdleMessage(window, WM_BROWSER_REFRESH_CONNECTION, 0, 0)) {
        program.connectionRefreshPosted = true;
    }
}

// The built-in pages that the main window shows.
const BuiltInPageHost kPageHost = {
    [](int page) { ShowOpenSheet(browserProgram().mainWindow, page); },
    [] { ShowAboutBox(browserProgram().mainWindow); },
    [](const PrefsQuery& prefs) {
        // A value that the address leaves out is shown as the current setting, so the question
        // names the host, port and user that would result. With no port given and 8080 in the
        // settings, the box shows 8080.
        const QVRSettings& settings = programSettings();
        const std::u16string host =
            prefs.proxyHost ? plat::ansiToWide(*prefs.proxyHost) : std::u16string(settings.proxyHost);
        const std::u16string port =
            plat::formatWide(u"%u", static_cast<unsigned>(prefs.proxyPort.value_or(settings.proxyPort)));
        const std::u16string user =
            prefs.userName ? plat::ansiToWide(*prefs.userName) : std::u16string(settings.engineUserName);
        return ConfirmPrefs(browserProgram().mainWindow, host, port, user);
    },
    [] {
        return reinterpret_cast<OfflineStore*>(getWindowLong(browserProgram().mainWindow, kMainWindowOfflineStoreWord));
    },
};

// Sets up everything the window owns; false makes WM_CREATE return -1, which refuses the window.
// Each object is stored in its window word as soon as it exists, so that OnDestroy can find what
// was made before a later step failed.
bool OnCreate(HWND window) {
    BrowserProgram& program = browserProgram();
    program.accelerators = loadAccelerators(program.instance, IDR_ACCELERATORS);
    QVRSettings& settings = programSettings();
    LoadSettings(settings);

    if (!CreateCommandBars(window)) {
        return false;
    }
    HIMAGELIST busy = imageListCreate(14, 14, ILC_MASK, 16, 0);
    auto busyBitmap = loadBitmap(program.instance, IDB_BUSY_ANIMATION);
    // Magenta is the transparent colour of the busy animation's bitmap.
    if (!busy || !busyBitmap || imageListAddMasked(busy, busyBitmap.get(), RGB(255, 0, 255)) < 0) {
        imageListDestroy(busy);
        return false;
    }
    setWindowLong(window, kMainWindowBusyImagesWord, reinterpret_cast<LONG_PTR>(busy));

    qvr::ZorbWidRect rect;
    qvr::ZorbWidCreateInfo info;
    info.parent = window;
    info.module = program.instance;
    info.deviceId = ReadDeviceNumber();
    info.UpdateDeviceId = &UpdateDeviceId;
    qvr::WidgetInstance* widget = nullptr;
    if (zorbWidCreate(&widget, &rect, &WidgetEventCallback, &info) != 0 || !widget) {
        return false;
    }
    setWindowLong(window, kMainWindowWidgetWord, reinterpret_cast<LONG_PTR>(widget));

    OfflineStore* store = nullptr;
    // A store that can't be opened does not stop the start: the window word stays 0 and the import
    // target gets a null store.
    if (OfflineStoreOpen(&store, u"Velmora", nullptr, nullptr) == kOfflineOk) {
        setWindowLong(window, kMainWindowOfflineStoreWord, reinterpret_cast<LONG_PTR>(store));
    }

    postConnectionRefresh(window);
    // Clears the offline bit that LoadSettings may have brought back, so each start begins online.
    // It must come before ApplySettings, which passes the settings to the widget.
    settings.modeBits &= ~kModeOffline;

    HWND statusBar =
        createWindow(0, STATUSCLASSNAME, u"", WS_CHILD, 0, 0, 0, 0, window,
                     reinterpret_cast<HMENU>(static_cast<uintptr_t>(kStatusBarId)), program.instance, nullptr);
    if (!statusBar) {
        return false;
    }
    // The status bar is created without WS_VISIBLE, and the view bit is set to match.
    settings.viewBits |= kViewHideStatus;
    ResetStatusBar(statusBar);

    ApplySettings(widget, settings);
    // Set before the page host is installed, because the host's callbacks reach the window through
    // browserProgram().mainWindow.
    program.mainWindow = window;

    SetBuiltInPageHost(&kPageHost);
    LocalSchemeFactory::registerSchemes();
    FileSchemeFactory::registerSchemes();
    RegisterDefaultContentHandler();
    SetOfflineImportTarget(store, window, MyDocumentsFolder());
    RegisterOfflineHandlers();

    // Posted rather than called, so that the window is complete and shown before a page or a
    // package is loaded.
    postMessage(window, WM_BROWSER_STARTPAGE, 0, 0);
    postMessage(window, WM_BROWSER_IMPORTDROVIX, 0, 0);
    return true;
}

// Saves the page and the settings, then destroys the window. The location is saved first, because
// that needs the widget, and the settings after the widget is gone, when lastPage names the new
// file. Must not run inside a modal loop; OnCloseRequest sees to that.
void OnClose(HWND window) {
    QVRSettings& settings = programSettings();
    qvr::WidgetInstance* widget = MainWidget(window);
    std::optional<std::u16string> saved = CreateOwnFile(u"tmp");
    // A nonzero result means that nothing usable was saved: the file made for it is deleted, and
    // lastPage stays empty.
    if (saved && widget && zorbWidSaveLocation(widget, saved->c_str()) != 0) {
        plat::deleteFile(*saved);
        saved.reset();
    }
    if (widget) {
        zorbWidDestroy(&widget);
        // The cleared word makes MainWidget return null, which tells OnDestroy that it can wait
        // for the imports.
        setWindowLong(window, kMainWindowWidgetWord, 0);
    }
    // The file of the previous session is dropped here; lastPage gets the new one below, if there
    // is one.
    if (settings.lastPage) {
        // Only a page this program saved is deleted (see SavedPageFile.h).
        if (auto own = OwnSavedPageOf(*settings.lastPage)) {
            plat::deleteFile(*own);
        }
        settings.lastPage.reset();
    }
    if (saved) {
        settings.lastPage = u"file:" + *saved;
    }
    SaveSettings(settings);
    // Reset after SaveSettings, which still has to see the value.
    settings.homePage.reset();
    destroyWindow(window);
}

// A close that comes while a modal loop runs (the device closes the program
// while a sheet is open) must not free the widget under the code that opened
// the loop: every modal loop is ended, as by Cancel, and the close follows in
// the main loop (RunMessageLoop).
void OnCloseRequest(HWND window) {
    BrowserProgram& program = browserProgram();
    if (modalDepth() == 0) {
        OnClose(window);
        return;
    }
    // Further close requests before the main loop has taken up the first one do nothing, so a
    // single WM_QUIT is posted for it.
    if (!program.closeWanted) {
        program.closeWanted = true;
        postQuitMessage(0);
    }
}

// Undoes OnCreate. The page host goes first, since its callbacks use the window and the store. The
// imports are waited for before their target is cleared and the store closed, because they were
// given that store. Each window word is set to 0 once its object is freed.
void OnDestroy(HWND window) {
    SetBuiltInPageHost(nullptr);
    DestroyCommandBars(window);
    if (auto* busy = reinterpret_cast<HIMAGELIST>(getWindowLong(window, kMainWindowBusyImagesWord))) {
        imageListDestroy(busy);
        setWindowLong(window, kMainWindowBusyImagesWord, 0);
    }
    if (!MainWidget(window)) {
        WaitForOfflineImports();  // the widget is gone: every import is ending
    }
    SetOfflineImportTarget(nullptr, nullptr, {});
    if (auto* store = reinterpret_cast<OfflineStore*>(getWindowLong(window, kMainWindowOfflineStoreWord))) {
        OfflineStoreClose(&store);
        setWindowLong(window, kMainWindowOfflineStoreWord, 0);
    }
    BrowserProgram& program = browserProgram();
    if (program.accelerators) {
        destroyAcceleratorTable(program.accelerators);
        program.accelerators = nullptr;
    }
    program.mainWindow = nullptr;
    // Ends the message loop; in RunMessageLoop this is the WM_QUIT that arrives with closeWanted
    // false.
    postQuitMessage(0);
}

// Handles WM_BROWSER_STARTPAGE. The language package is imported even when the command line named
// a page; only the navigation is left out then.
void OpenStartPage(HWND window) {
    if (g_startingUp) {
        g_startPageWaiting = true;
        return;
    }
    ImportLanguagePackage(MainWidget(window), window);
    if (g_commandLinePage) {
        return;  // the page asked for on the command line stays
    }
    const HINSTANCE module = browserProgram().instance;
    // Looks for the start page under the id of the system's language, for example IDS_START_PAGE +
    // 20000 for an offset of 20000, and falls back to the base id when that string is missing or
    // empty.
    UINT id = IDS_START_PAGE + qvr::languageIdOffset(plat::defaultPrimaryLanguage());
    std::u16string address = loadString(module, id);
    if (address.empty()) {
        address = loadString(module, IDS_START_PAGE);
    }
    if (address.empty()) {
        return;
    }
    const char16_t* urls[1] = {address.c_str()};
    zorbProtectCache(MainWidget(window), urls, 1);
    Navigate(window, address.c_str(), -1, 0);
}

// Imports the package found at the start path. The file is deleted afterwards, so the next start
// does not import it again.
void ImportStartPackage(HWND window) {
    if (g_startingUp) {
        g_importWaiting = true;
        return;
    }
    const std::u16string path = StartPackagePath();
    if (plat::fileExists(path)) {
        ImportPackage(MainWidget(window), window, path, false);
        plat::deleteFile(path);
    }
}

// Decides how the self-test goes on: once index has reached kLoopTestPages a round is complete,
// and index returns to 0. With two rounds wanted, the first wrap sets loopsDone to 1 and goes on;
// the second sets it to 2, ends the test and shows the box. Navigate posts the first step.
void LoopTestStep(HWND window) {
    LoopTest& loop = browserProgram().loop;
    if (!loop.running) {
        return;
    }
    if (loop.index >= kLoopTestPages) {
        ++loop.loopsDone;
        loop.index = 0;
        if (loop.loopsDone == loop.loopsWanted) {
            loop.running = false;
            messageBox(window, u"loops done", u"fun-fun", MB_OK);
            return;
        }
    }
    // The next page opens after a pause in which the window's messages go on.
    setTimer(window, kLoopTestTimerId, kLoopTestPauseMs, nullptr);
}

// The timer repeats until it is killed, so it is stopped first; otherwise the next page would open
// before the current one has had its turn. The running check covers a timer message that comes
// after the test ended.
void LoopTestOpenNext(HWND window) {
    killTimer(window, kLoopTestTimerId);
    LoopTest& loop = browserProgram().loop;
    if (!loop.running || loop.index >= kLoopTestPages) {
        return;
    }
    // index moves on before the navigation starts, so the next step already sees the following
    // page.
    std::u16string address = plat::ansiToWide(kLoopTestAddresses[loop.index++]);
    NavigateTyped(window, address.c_str(), -1, 0);
}

// Takes ownership of the task: the sender allocates a std::function<void()> with new and must not
// touch it after posting. A null parameter is ignored.
void runTask(LPARAM lParam) {
    auto* task = reinterpret_cast<std::function<void()>*>(lParam);
    if (task) {
        (*task)();
        delete task;
    }
}

}  // namespace

// The one state object, made on first use. Its fields have no lock, so they belong to the UI
// thread.
BrowserProgram& browserProgram() {
    static BrowserProgram program;
    return program;
}

// A null window stands for the main window. The result is null before OnCreate has stored the
// widget and again after OnClose has cleared the word, so callers must check it.
qvr::WidgetInstance* MainWidget(HWND mainWindow) {
    HWND window = mainWindow ? mainWindow : browserProgram().mainWindow;
    if (!window) {
        return nullptr;
    }
    return reinterpret_cast<qvr::WidgetInstance*>(getWindowLong(window, kMainWindowWidgetWord));
}

// length counts char16_t units without the terminating zero, which is added here. With length 0,
// text is not read and may be null. The copy comes from new[], so it must go through FreeWideText
// and not through plain delete.
char16_t* NewWideText(const char16_t* text, size_t length) {
    auto* copy = new char16_t[length + 1];
    if (length) {
        std::memcpy(copy, text, length * sizeof(char16_t));
    }
    copy[length] = 0;
    return copy;
}

void FreeWideText(uintptr_t text) { delete[] reinterpret_cast<char16_t*>(text); }

void ExclamationBeep() { ++browserProgram().beeps; }

// Sets the deadline for a script's wait and marks a load as pending until NoteLoadEnded. With a
// bound of 5000 ms, the deadline is 5000 ms from now and the wake-up follows after about 5100 ms.
void NoteLoadStarted() {
    if (!Automation::active()) {
        return;  // only a script waits for pages
    }
    BrowserProgram& program = browserProgram();
    const std::chrono::milliseconds bound = program.loadWaitBound;
    program.loadDeadline = std::chrono::steady_clock::now() + bound;
    program.loadPending = true;
    // Wakes the UI thread just after the deadline, so that a wait for a page
    // that never comes ends.
    HWND window = program.mainWindow;
    // The thread is detached and may outlast the load, so it works on copies of the handle and the
    // bound and not on the program object. WM_NULL does nothing itself; it just makes a waiting
    // getMessage return.
    std::thread([window, bound] {
        std::this_thread::sleep_for(bound + kLoadWakeMargin);
        if (window) {
            postMessage(window, WM_NULL, 0, 0);
        }
    }).detach();
}

void NoteLoadEnded() { browserProgram().loadPending = false; }

// Allows one running program: a window of the same class is brought to the front, and false ends
// this start. Otherwise the window class is registered, which InitInstance needs for createWindow.
bool InitApplication(HINSTANCE instance) {
    if (HWND running = findWindow(kBrowserWindowClass, nullptr)) {
        setForegroundWindow(running);
        return false;
    }
    WNDCLASS windowClass;
    windowClass.style = kClassStyle;
    windowClass.lpfnWndProc = &MainWndProc;
    windowClass.cbWndExtra = kMainWindowWords * 4;
    windowClass.hInstance = instance;
    // The Windows convention for a system colour as class brush is the colour's index plus one.
    windowClass.hbrBackground = plat::gdi::COLOR_WINDOW + 1;
    windowClass.lpszClassName = kBrowserWindowClass;
    return registerClass(windowClass) != 0;
}

// Creates and shows the window, asks for settings when there is no user name, and opens the
// command line's text. g_startingUp covers all of this and must be cleared on each way out, or the
// start page and the import would wait for good.
bool InitInstance(HINSTANCE instance, int show, std::u16string_view commandLine) {
    BrowserProgram& program = browserProgram();
    program.instance = instance;
    g_startingUp = true;
    HWND window = createWindow(0, kBrowserWindowClass, kBrowserTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!window) {
        g_startingUp = false;
        return false;
    }
    showWindow(window, show);
    updateWindow(window);
    // Fits the window to the visible area and lays out its children at once, without waiting for
    // an activation message.
    OnActivate(window, WA_ACTIVE);
    // The sheet's modal loop may dispatch the messages that OnCreate posted, which is the case the
    // two waiting flags are for.
    if (programSettings().userName[0] == u'\0') {
        ShowSettingsSheet(window, 0);
    }
    if (!commandLine.empty()) {
        std::u16string text(commandLine);
        // Set before Navigate, so that it already holds when the start page's message is handled.
        g_commandLinePage = !startsWith(text, kLoopPrefix) && !startsWith(text, kDrovixPrefix);
        Navigate(window, text.c_str(), -1, 0);
    }
    // Cleared before the two messages are posted again; otherwise their handlers would merely set
    // the waiting flags once more.
    g_startingUp = false;
    if (g_startPageWaiting) {
        postMessage(window, WM_BROWSER_STARTPAGE, 0, 0);
    }
    if (g_importWaiting) {
        postMessage(window, WM_BROWSER_IMPORTDROVIX, 0, 0);
    }
    return true;
}

// Returns the exit code carried by the last WM_QUIT. A close asked for inside a modal loop takes
// two of them: the first ends the inner loop with closeWanted set, OnClose then runs here, and the
// window's destruction posts the second, which leaves the outer loop.
int RunMessageLoop() {
    BrowserProgram& program = browserProgram();
    MSG msg;
    for (;;) {
        while (getMessage(&msg, nullptr, 0, 0)) {
            // Both are null after OnDestroy, so messages still queued then are dispatched without
            // accelerators.
            if (program.mainWindow && program.accelerators &&
                translateAccelerator(program.mainWindow, program.accelerators, &msg)) {
                continue;
            }
            translateMessage(&msg);
            dispatchMessage(&msg);
        }
        // The WM_QUIT that ended the modal loops for a close: the close
        // itself, whose window's end posts the WM_QUIT that ends this loop.
        if (!program.closeWanted) {
            break;
        }
        // Cleared before OnClose, so that the WM_QUIT posted while the window is destroyed ends
        // the loop.
        program.closeWanted = false;
        if (program.mainWindow && isWindow(program.mainWindow)) {
            OnClose(program.mainWindow);
        }
    }
    return static_cast<int>(msg.wParam);
}

int WinMain(HINSTANCE instance, HINSTANCE, std::u16string_view commandLine, int show) {
    if (!InitApplication(instance)) {
        return 0;
    }
    if (!InitInstance(instance, show, commandLine)) {
        return 0;
    }
    const int exitCode = RunMessageLoop();
    // A loop ended from outside (the automation's end) leaves the window: it
    // goes with its widget, without saving a last page.
    if (HWND window = browserProgram().mainWindow; window && isWindow(window)) {
        // The widget goes before the window, as in OnClose, so that OnDestroy finds no widget and
        // waits for the imports.
        if (qvr::WidgetInstance* widget = MainWidget(window)) {
            zorbWidDestroy(&widget);
            setWindowLong(window, kMainWindowWidgetWord, 0);
        }
        destroyWindow(window);
        MSG msg;
        // Hands out the messages still queued, such as tasks that free themselves when run. The
        // WM_QUIT from OnDestroy is dropped, since exitCode was taken before.
        while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT) {
                dispatchMessage(&msg);
            }
        }
    }
    return exitCode;
}

// Stacks the children from the bottom up: menu bar, status bar, and the widget in what is left. In
// a client area 300 high, with a menu bar of 26 and a status bar of 24, the widget gets 250, the
// status bar starts at 250 and the menu bar at 274. Must be called again whenever a bar is shown
// or hidden, because a hidden bar takes no space.
void LayoutMainWindow(HWND window) {
    RECT client;
    if (!getClientRect(window, &client)) {
        return;
    }
    HWND statusBar = getDlgItem(window, kStatusBarId);
    int statusHeight = 0;
    if (statusBar && isWindowVisible(statusBar)) {
        RECT bar;
        getWindowRect(statusBar, &bar);
        statusHeight = bar.bottom - bar.top;
    }
    HWND menuBar = browserProgram().menuBar;
    int menuHeight = 0;
    // A menu bar that is not a child of this window is neither moved nor given space.
    if (menuBar && isWindowVisible(menuBar) && getParent(menuBar) == window) {
        menuHeight = kMenuBarHeight;
        moveWindow(menuBar, 0, client.bottom - menuHeight, client.right, menuHeight, TRUE);
    }
    // Kept at 0 or more, for a client area smaller than the two bars together.
    const int widgetHeight = std::max(0, static_cast<int>(client.bottom) - statusHeight - menuHeight);
    if (qvr::WidgetInstance* widget = MainWidget(window)) {
        // The widget can exist while its window handle is still null; a later layout then places
        // it.
        if (HWND widgetWindow = widget->window.load()) {
            moveWindow(widgetWindow, 0, 0, client.right, widgetHeight, TRUE);
        }
    }
    if (statusBar && statusHeight) {
        moveWindow(statusBar, 0, widgetHeight, client.right, statusHeight, TRUE);
    }
}

// Fits the window to the part of the desktop that the input panel leaves free. It also runs when
// the panel's setting changes, so the window follows the panel.
void OnActivate(HWND window, int activation) {
    if (activation != WA_ACTIVE) {
        return;
    }
    SIPINFO sip;
    if (sipGetInfo(&sip)) {
        RECT area = sip.rcVisibleDesktop;
        moveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
    // Called directly, because a move that leaves the size as it was need not bring a WM_SIZE.
    LayoutMainWindow(window);
    postConnectionRefresh(window);
}

// Entry for text that may be a command. The loop prefix starts the self-test, the drovix prefix
// imports a package and then closes the program, and all other text goes on to NavigateTyped. A
// null window is replaced by the main window.
void Navigate(HWND window, const char16_t* text, int length, uint32_t flags) {
    std::u16string_view input = textOf(text, length);
    if (startsWith(input, kLoopPrefix)) {
        LoopTest& loop = browserProgram().loop;
        if (loop.running) {
            ExclamationBeep();
            return;
        }
        // Starts from a fresh state, so that counts from an earlier test don't carry over.
        loop = LoopTest{};
        loop.running = true;
        int wanted = 0;
        for (char16_t c : input.substr(kLoopPrefix.size())) {
            // Reading stops at the first character that is not a digit: "qvrloop:12x" gives 12.
            // The size is tested before the multiplication, so the value stays at or below 1000009
            // and cannot overflow an int.
            if (c < u'0' || c > u'9' || wanted > 100000) {
                break;
            }
            wanted = wanted * 10 + (c - u'0');
        }
        loop.loopsWanted = wanted;
        postMessage(window ? window : browserProgram().mainWindow, WM_BROWSER_LOOPTEST, 0, 0);
        return;
    }
    if (startsWith(input, kDrovixPrefix)) {
        HWND target = window ? window : browserProgram().mainWindow;
        ImportPackage(MainWidget(target), target, input.substr(kDrovixPrefix.size()), false);
        // Posted, so the close is handled after the caller has returned; the import has been
        // called by then.
        postMessage(target, WM_CLOSE, 0, 0);
        return;
    }
    NavigateTyped(window, text, length, flags);
}

// Passes an address to the widget as narrow text, without looking at the special prefixes. Null or
// empty text beeps; without a widget nothing happens.
void NavigateTyped(HWND window, const char16_t* text, int length, uint32_t) {
    if (!text) {
        ExclamationBeep();
        return;
    }
    std::u16string_view input = textOf(text, length);
    if (input.empty()) {
        ExclamationBeep();
        return;
    }
    const std::string address = plat::wideToAnsi(input);
    if (qvr::WidgetInstance* widget = MainWidget(window)) {
        zorbWidGetURL(widget, address.c_str(), 0);
    }
}

// Unpacks each message and hands it to its handler. The messages that carry pointers rely on their
// handlers to free them, so each must be dispatched exactly once.
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // -1 from WM_CREATE makes createWindow fail, and InitInstance then returns false.
    case WM_CREATE: return OnCreate(window) ? 0 : -1;
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_SIZE: LayoutMainWindow(window); return 0;
    case WM_ACTIVATE: OnActivate(window, LOWORD(wParam)); return 0;
    // The main window passes the focus on, so that keys reach the page.
    case WM_SETFOCUS:
        if (qvr::WidgetInstance* widget = MainWidget(window)) {
            if (HWND widgetWindow = widget->window.load()) {
                setFocus(widgetWindow);
            }
        }
        return 0;
    case WM_CLOSE: OnCloseRequest(window); return 0;
    case WM_SETTINGCHANGE:
        if (wParam == kSipSettingChange) {
            OnActivate(window, WA_ACTIVE);
        }
        return 0;
    case WM_DRAWITEM: DrawStatusItem(window, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_NOTIFY: OnStatusNotify(window, reinterpret_cast<const NMHDR*>(lParam)); return 0;
    case WM_COMMAND: OnCommand(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam)); return 0;
    case WM_TIMER:
        if (wParam == kLoopTestTimerId) {
            LoopTestOpenNext(window);
        } else if (wParam == kBusyTimerId) {
            OnBusyTimer(window);
        }
        return 0;
    case WM_INITMENUPOPUP: OnInitMenuPopup(window, reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_BROWSER_STATUS: OnBrowserStatus(window, wParam, lParam); return 0;
    case WM_BROWSER_PROGRESS: OnBrowserProgress(window, static_cast<int>(lParam)); return 0;
    case WM_BROWSER_BUSY: StartBusy(window); return 0;
    case WM_BROWSER_IDLE: StopBusy(window); return 0;
    case WM_BROWSER_DOCUMENT: OnDocumentShown(window, wParam, lParam); return 0;
    case WM_BROWSER_MESSAGE: OnEngineMessage(window, wParam, lParam); return 0;
    case WM_BROWSER_LOOPTEST: LoopTestStep(window); return 0;
    case WM_BROWSER_STARTPAGE: OpenStartPage(window); return 0;
    case WM_BROWSER_IMPORTDROVIX: ImportStartPackage(window); return 0;
    case WM_BROWSER_RUN_TASK: runTask(lParam); return 0;
    case WM_BROWSER_REFRESH_CONNECTION:
        // Idle time comes also in the modal loops of a connection question;
        // the question's dial keeps the handle itself and must not see a
        // check of the line it is dialling.
        if (browserProgram().connectionQuestion) {
            // The check is skipped, but the posted flag must still be cleared, or no later refresh
            // could be posted.
            browserProgram().connectionRefreshPosted = false;
        } else {
            refreshConnection();
        }
        return 0;
    case WM_BROWSER_DEFERRED_CANCEL:
        if (qvr::WidgetInstance* widget = MainWidget(window)) {
            zorbWidCancelRequest(widget, 1);
        }
        return 0;
    case WM_RASDIALEVENT: RasStatusText(window, static_cast<DWORD>(wParam)); return 0;
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace qvrweb
