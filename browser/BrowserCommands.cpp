/*
 * Carries out the browser window's menu and toolbar commands, and builds and tears down the bars
 * that send them. OnCommand offers a command to the edit handling first and then hands it to a
 * helper, which mostly asks the window's widget to act and reports trouble by a message or a beep.
 * Handles for the bar and its images live in the shared program state, while the toolbar tables
 * hang on window words. CreateCommandBars and DestroyCommandBars must therefore be paired, and the
 * offline bit has to be settled before the bars are rebuilt.
 */
#include "browser/BrowserCommands.h"

#include <memory>
#include <string_view>

#include "browser/BookmarkFiles.h"
#include "browser/BrowserMessages.h"
#include "browser/BrowserProgram.h"
#include "browser/BrowserResourceIds.h"
#include "browser/MainWindowWords.h"
#include "browser/OpenSheet.h"
#include "browser/QVRSettings.h"
#include "browser/SavedPageFile.h"
#include "browser/SettingsResources.h"
#include "browser/SettingsSheet.h"
#include "browser/SheetEditCommands.h"
#include "browser/ToolbarResource.h"
#include "browser/WidgetEvents.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/widget/WidgetApi.h"
#include "platform/fs/File.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/ToolBarControl.h"
#include "platform/ui/Window.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr uint16_t kStatusTextChars = 256;
constexpr size_t kPageInfoFieldChars = 29;
constexpr size_t kPageInfoWholeChars = 30;
constexpr DWORD kOpenFileChars = 261;
constexpr DWORD kSaveFileChars = 260;
constexpr char16_t kBeamProgram[] = u"\\windows\\irsquirt.exe";
constexpr char16_t kAssistantProgram[] = u"chooser.exe";
constexpr char kProfileAddress[] = "zorbtp://prefs/";
constexpr uint32_t kProfileFlags = 3;

HINSTANCE module() { return browserProgram().instance; }

UINT localized(UINT id, UINT type) { return qvr::LocalizedResourceId(module(), id, type); }

std::u16string text(UINT id) { return loadString(module(), localized(id, qvr::RT_STRING)); }

void showMessage(HWND window, UINT id, UINT icon = 0) { messageBox(window, text(id), text(IDS_CAPTION), icon); }

// Title and address of the widget's current page (wide copies).
struct PageStatus {
    bool ok = false;
    bool noDocument = true;
    std::u16string title;
    std::u16string address;
};

// Returns a fresh copy of the page's state. If the widget gives no status, the defaults remain:
// not ok, no document and empty texts, so callers that use only the texts need no check of their
// own.
PageStatus pageStatus(HWND window) {
    PageStatus out;
    // One element more than the size passed on, and zeroed, so that a text filling all 256
    // characters still ends with a zero.
    char16_t title[kStatusTextChars + 1] = {};
    char16_t address[kStatusTextChars + 1] = {};
    qvr::ZorbWidStatus status;
    if (zorbWidGetStatus(MainWidget(window), &status, title, kStatusTextChars, address, kStatusTextChars) == 0) {
        out.ok = true;
        out.noDocument = status.noDocument != 0;
        out.title = title;
        out.address = address;
    }
    return out;
}

// The window word holds the owning pointer to a toolbar table: CreateCommandBars stores it and
// DestroyCommandBars deletes it.
ToolbarTable* tableAt(HWND window, int word) { return reinterpret_cast<ToolbarTable*>(getWindowLong(window, word)); }

// Any button closes the dialogs that only show something.
BOOL closeOnCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: endDialog(dialog, LOWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

struct PageInfoTexts {
    std::u16string title;
    std::u16string address;
};

// The texts live on ShowPageInfo's stack, which is enough because they are read once, while the
// modal dialog starts. With 29 characters to a field, a title shows up to 58 characters and an
// address up to 87.
BOOL pageInfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* texts = reinterpret_cast<const PageInfoTexts*>(lParam);
        setDlgItemText(dialog, IDC_INFO_TITLE_1, PageInfoLine(texts->title, 0));
        setDlgItemText(dialog, IDC_INFO_TITLE_2, PageInfoLine(texts->title, 1));
        setDlgItemText(dialog, IDC_INFO_ADDRESS_1, PageInfoLine(texts->address, 0));
        setDlgItemText(dialog, IDC_INFO_ADDRESS_2, PageInfoLine(texts->address, 1));
        setDlgItemText(dialog, IDC_INFO_ADDRESS_3, PageInfoLine(texts->address, 2));
        return TRUE;
    }
    return closeOnCommand(dialog, message, wParam, lParam);
}

struct FindRequest {
    std::u16string text;
    bool ignoreCase = false;
};

// Fills the FindRequest that findInPage keeps on its stack, reached through the dialog's user
// data. The OK button starts disabled and follows the text field: each change enables it if there
// is text and disables it if there is none.
BOOL findProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* request = reinterpret_cast<FindRequest*>(getWindowLong(dialog, GWL_USERDATA));
    switch (message) {
    case WM_INITDIALOG:
        setWindowLong(dialog, GWL_USERDATA, lParam);
        enableWindow(getDlgItem(dialog, IDOK), FALSE);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_FIND_TEXT:
            if (HIWORD(wParam) == EN_CHANGE) {
                enableWindow(getDlgItem(dialog, IDOK), dlgItemText(dialog, IDC_FIND_TEXT).empty() ? FALSE : TRUE);
            }
            return TRUE;
        case IDOK:
            if (request) {
                request->text = dlgItemText(dialog, IDC_FIND_TEXT);
                request->ignoreCase = isDlgButtonChecked(dialog, IDC_FIND_IGNORE_CASE) == BST_CHECKED;
            }
            // An empty pattern keeps the dialog open even if IDOK arrives while the button is
            // disabled, so findInPage gets IDOK only with something to look for.
            if (request && request->text.empty()) {
                return TRUE;
            }
            endDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void findInPage(HWND window) {
    FindRequest request;
    if (dialogBoxParam(module(), static_cast<int>(localized(IDD_FIND, qvr::RT_DIALOG)), window, findProc,
                       reinterpret_cast<LPARAM>(&request)) != IDOK) {
        return;
    }
    const std::string pattern = plat::wideToAnsi(request.text);
    qvr::FindState* state = nullptr;
    qvr::FindMatchRect rect{};
    // The flag travels as the value 1 or 0 in a pointer-typed parameter; it is not the address of
    // anything.
    const uintptr_t ignoreCase = request.ignoreCase ? 1 : 0;
    const int32_t result = zorbWidFindInPage(MainWidget(window), &rect, pattern.c_str(),
                                             reinterpret_cast<const void*>(ignoreCase), &state);
    // Reaching the end and failing get different messages; a match shows none.
    if (result == qvr::kFindEnd) {
        showMessage(window, IDS_FIND_FINISHED);
    } else if (result != qvr::kFindOk) {
        showMessage(window, IDS_FIND_ERROR);
    }
    // Made whatever the search returned, with nothing but the state the first call may have filled
    // in. An early return added above would skip it.
    zorbWidFindInPage(nullptr, nullptr, nullptr, nullptr, &state);
}

// Builds the file dialog's filter: for every entry a label, a zero, the pattern and a zero, then
// one more zero to end the list. One entry gives "label\0*.qvr\0\0". The zeros are pushed one at a
// time because appending them as a C string would add nothing.
std::u16string filterList(std::initializer_list<std::pair<UINT, const char16_t*>> entries) {
    std::u16string list;
    for (const auto& [id, extension] : entries) {
        list += text(id);
        list.push_back(0);
        list += plat::formatWide(u"*.%s", extension);
        list.push_back(0);
    }
    list.push_back(0);
    return list;
}

void openFile(HWND window) {
    const std::u16string filter = filterList({{IDS_FILES_FILTER, u"qvr"}, {IDS_OFFLINE_FILES_FILTER, u"pdb"}});
    std::u16string buffer(kOpenFileChars, u'\0');
    OPENFILENAME request;
    request.hwndOwner = window;
    request.lpstrFilter = filter.c_str();
    request.lpstrFile = buffer.data();
    request.nMaxFile = kOpenFileChars;
    request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    request.lpstrDefExt = u"bxd";
    if (!getOpenFileName(&request)) {
        return;
    }
    // The buffer is 261 characters long and padded with zeros. Going through c_str() cuts it at
    // the first zero, so the address does not carry the padding.
    const std::u16string address = u"file:" + std::u16string(buffer.c_str());
    Navigate(window, address.c_str(), -1, 0);
}

void saveFile(HWND window) {
    const PageStatus page = pageStatus(window);
    std::u16string buffer(kSaveFileChars, u'\0');
    // A page without a title, or a widget without a status, offers the "untitled" text as the file
    // name.
    const std::u16string initial = page.title.empty() ? text(IDS_UNTITLED) : page.title;
    plat::copyToField(buffer.data(), kSaveFileChars, initial);
    const std::u16string filter = filterList({{IDS_FILES_FILTER, u"qvr"}});
    OPENFILENAME request;
    request.hwndOwner = window;
    request.lpstrFilter = filter.c_str();
    request.lpstrFile = buffer.data();
    request.nMaxFile = kSaveFileChars;
    request.Flags = OFN_PATHMUSTEXIST;
    request.lpstrDefExt = u"qvr";
    if (!getSaveFileName(&request)) {
        return;
    }
    zorbWidSaveLocation(MainWidget(window), buffer.c_str());
}

void startAssistant() {
    std::u16string path = plat::executablePath();
    const size_t slash = path.find_last_of(u'\\');
    // Takes the folder of the running program, backslash included: for "\windows\x.exe" the last
    // backslash is at 8, so the first 9 characters are kept and the result is
    // "\windows\chooser.exe". Without a backslash the bare program name is started.
    path = (slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1)) + kAssistantProgram;
    plat::ProcessLauncher::start(path, {});
}

// Saves the page to a temporary file, has the beam program send it and removes the file again.
// Every way out after CreateOwnFile succeeds must delete the file, or it stays behind on the
// device.
void beamPage(HWND window) {
    const PageStatus page = pageStatus(window);
    if (!page.ok || page.noDocument) {
        showMessage(window, IDS_NOTHING_TO_BEAM);
        return;
    }
    // The file is made new under its final name, so nothing else is overwritten.
    std::optional<std::u16string> name = CreateOwnFile(u"qvr");
    if (!name) {
        showMessage(window, IDS_BEAM_FILE_FAILED);
        return;
    }
    if (zorbWidSaveLocation(MainWidget(window), name->c_str()) != 0) {
        plat::deleteFile(*name);
        showMessage(window, IDS_BEAM_FILE_FAILED);
        return;
    }
    // The file is one argument of the sender, whatever its name holds.
    std::unique_ptr<plat::ChildProcess> sender = plat::ProcessLauncher::start(kBeamProgram, {*name});
    if (!sender) {
        plat::deleteFile(*name);
        showMessage(window, IDS_BEAM_SEND_FAILED);
        return;
    }
    // The file must outlast the sender that reads it, so this waits for the program to end before
    // deleting. The calling thread is held up for that time.
    sender->wait();
    plat::deleteFile(*name);
}

// The folder is left empty, which preselects My Documents in the dialog. Nothing is written unless
// the user confirms.
void addBookmark(HWND window) {
    const PageStatus page = pageStatus(window);
    Bookmark bookmark;
    bookmark.url = page.address;
    bookmark.title = page.title;
    if (BookmarkDialog(module(), window, bookmark) == IDOK) {
        WriteBookmarkReporting(window, bookmark, nullptr);
    }
}

void goBackOrForward(HWND window, bool back) {
    // While progress mode is on, history moves are refused with a beep, the same signal the user
    // gets when there is no page to go to.
    if (browserProgram().progressMode) {
        ExclamationBeep();
        return;
    }
    qvr::WidgetInstance* widget = MainWidget(window);
    const int32_t result = back ? zorbHstPrevious(widget) : zorbHstNext(widget);
    if (result != 0) {
        ExclamationBeep();
    }
}

// Gives a menu item a new text, keeping its place and its state.
void setMenuItemText(HMENU menu, UINT command, const std::u16string& itemText) {
    HMENU holder = findMenuItem(menu, command);
    if (!holder) {
        return;
    }
    for (int position = 0; position < getMenuItemCount(holder); ++position) {
        if (getMenuItemID(holder, position) == command) {
            // The state has to be read before the item is deleted. Only the grayed and checked
            // bits are carried over to the new item, which goes back to the same position.
            const UINT state = getMenuState(holder, command, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED);
            const UINT at = static_cast<UINT>(position);
            deleteMenu(holder, at, MF_BYPOSITION);
            insertMenu(holder, at, MF_BYPOSITION | MF_STRING | state, command, itemText.c_str());
            return;
        }
    }
}

// The old bars must go first: CreateCommandBars overwrites the handles and window words without
// freeing what they held. The layout follows, because the menu bar is a new window.
void rebuildCommandBars(HWND window) {
    DestroyCommandBars(window);
    CreateCommandBars(window);
    LayoutMainWindow(window);
}

}  // namespace

// Gives the part of a value that belongs in one field, 29 characters each. A value of 29
// characters fits in field 0; one of 30 puts characters 0 to 28 there and the last one in field 1,
// while field 2 would start at 58 and stays empty.
std::u16string PageInfoLine(const std::u16string& value, int field) {
    if (value.size() < kPageInfoWholeChars) {
        return field == 0 ? value : std::u16string();
    }
    const size_t start = static_cast<size_t>(field) * kPageInfoFieldChars;
    return start < value.size() ? value.substr(start, kPageInfoFieldChars) : std::u16string();
}

void ShowPageInfo(HWND window) {
    const PageStatus page = pageStatus(window);
    PageInfoTexts texts{page.title.empty() ? text(IDS_UNTITLED) : page.title, page.address};
    dialogBoxParam(module(), static_cast<int>(localized(IDD_PAGE_INFO, qvr::RT_DIALOG)), window, pageInfoProc,
                   reinterpret_cast<LPARAM>(&texts));
}

void ShowAboutBox(HWND window) {
    dialogBoxParam(module(), static_cast<int>(localized(IDD_ABOUT, qvr::RT_DIALOG)), window, closeOnCommand, 0);
}

// The question's wording comes from a string resource, which must take exactly three strings in
// the order host, port, user. Closing the box in any way other than Yes counts as a refusal.
bool ConfirmPrefs(HWND window, const std::u16string& host, const std::u16string& port, const std::u16string& user) {
    const std::u16string format = text(IDS_PREFS_CONFIRM);
    const std::u16string question = plat::formatWide(format.c_str(), host.c_str(), port.c_str(), user.c_str());
    return messageBox(window, question, text(IDS_CAPTION), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void StopLoading(HWND window) {
    ShowStatusBar(window, false);
    zorbWidCancelRequest(MainWidget(window), 0);
}

// Switches between online and offline. Going offline first ends the running request, then drops
// the connection and sets the bit; going online just clears the bit, and no connection is opened
// here.
void ToggleOnline(HWND window) {
    BrowserProgram& program = browserProgram();
    QVRSettings& settings = programSettings();
    if (!(settings.modeBits & kModeOffline)) {
        // A connection question of the engine may be waiting for this thread
        // (or be answered further up its stack): it ends with "don't go on",
        // and the request is cancelled once the question has returned.
        const bool abandoned = AbandonConnectionQuestion();
        // There are three cases. If a question is still on the stack, the cancel is left to the
        // code that gets its answer; if one was abandoned and none is left, a posted message
        // cancels later; with neither, the request is cancelled at once.
        if (program.connectionQuestion || abandoned) {
            program.cancelAfterQuestion = program.connectionQuestion;
            if (abandoned && !program.connectionQuestion) {
                postMessage(window, WM_BROWSER_DEFERRED_CANCEL, 0, 0);
            }
        } else {
            zorbWidCancelRequest(MainWidget(window), 1);
        }
        if (program.connection) {
            QVRDisconnect(program.connection, nullptr);
            // Clearing the handle keeps a later switch to offline from disconnecting it a second
            // time.
            program.connection = 0;
        }
        settings.modeBits |= kModeOffline;
    } else {
        settings.modeBits &= ~kModeOffline;
    }
    UpdateModeStatus(nullptr);
    // The online button's picture is chosen while the bars are created, so they are rebuilt after
    // the mode bit has changed.
    rebuildCommandBars(window);
}

// Loads the resources, builds the menu bar and records everything for DestroyCommandBars. It
// returns false only before anything has been stored. A missing menu or bar is not a failure: the
// tables and images are kept, menuBar is null and the result is true.
bool CreateCommandBars(HWND window) {
    BrowserProgram& program = browserProgram();
    auto main = LoadToolbarResource(module(), IDR_MAIN_TOOLBAR, kToolbarTooltips | kToolbarButtons);
    auto hidden = LoadToolbarResource(module(), IDR_HIDDEN_TOOLBAR, kToolbarTooltips | kToolbarButtons);
    if (!main || !hidden) {
        return false;
    }
    auto toolbarBitmap = loadBitmap(module(), IDB_TOOLBAR_IMAGES);
    auto statusBitmap = loadBitmap(module(), IDB_STATUS_ICONS);
    HIMAGELIST toolbarImages = imageListCreate(16, 16, ILC_COLOR, 8, 3);
    HIMAGELIST statusIcons = imageListCreate(14, 14, ILC_MASK, 3, 0);
    if (!toolbarBitmap || !statusBitmap || !toolbarImages || !statusIcons ||
        imageListAdd(toolbarImages, toolbarBitmap.get()) < 0 ||
        imageListAddMasked(statusIcons, statusBitmap.get(), RGB(0, 255, 0)) < 0) {
        // Until they are stored in the program state the lists belong to this function, so a
        // failure has to destroy them here.
        imageListDestroy(toolbarImages);
        imageListDestroy(statusIcons);
        return false;
    }
    program.toolbarImages = toolbarImages;
    program.statusIcons = statusIcons;

    HMENU menu = loadMenu(module(), localized(IDR_MAIN_MENU_BAR, qvr::RT_MENU));
    HWND bar = menu ? createMenuBar(window, menu) : nullptr;
    // A menu that no bar took over is destroyed here, as DestroyCommandBars reaches the menu only
    // when there is a bar.
    if (menu && !bar) {
        destroyMenu(menu);
    }
    if (bar) {
        sendMessage(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolbarImages));
        std::vector<TBBUTTON> buttons = main->buttons;
        TBBUTTON online;
        online.idCommand = IDM_ONLINE_OFFLINE;
        online.iBitmap = (programSettings().modeBits & kModeOffline) ? 7 : 6;
        online.fsState = TBSTATE_ENABLED;
        online.fsStyle = TBSTYLE_CHECK;
        buttons.push_back(online);
        sendMessage(bar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
        // The bar's tips in its order: the two menu buttons', then the tool bar's.
        std::vector<std::u16string> tips = {TooltipOf(text(IDM_VIEW_TOOLTIP)), TooltipOf(text(IDM_TOOLS_TOOLTIP))};
        tips.insert(tips.end(), main->tooltips.begin(), main->tooltips.end());
        // These pointers lead into the strings of tips, so tips must not change between here and
        // the message that passes them on.
        std::vector<const char16_t*> tipTexts;
        for (const std::u16string& tip : tips) {
            tipTexts.push_back(tip.c_str());
        }
        sendMessage(bar, TB_SETTOOLTIPS, tipTexts.size(), reinterpret_cast<LPARAM>(tipTexts.data()));
    }
    program.menuBar = bar;
    // Releasing the tables hands them to the window words; from here on DestroyCommandBars is what
    // deletes them.
    setWindowLong(window, kMainWindowToolbarWord, reinterpret_cast<LONG_PTR>(main.release()));
    setWindowLong(window, kMainWindowHiddenToolbarWord, reinterpret_cast<LONG_PTR>(hidden.release()));
    UpdateNavButtons(window);
    return true;
}

void DestroyCommandBars(HWND window) {
    BrowserProgram& program = browserProgram();
    if (program.menuBar) {
        // The menu is fetched before it is detached, since the window could not name it
        // afterwards. It is detached before the bar and the menu are destroyed, so the window
        // never refers to a dead menu.
        HMENU menu = getMenu(window);
        setMenu(window, nullptr);
        destroyWindow(program.menuBar);
        program.menuBar = nullptr;
        if (menu) {
            destroyMenu(menu);
        }
    }
    for (int word : {kMainWindowToolbarWord, kMainWindowHiddenToolbarWord}) {
        delete tableAt(window, word);
        // Zeroing the word, like clearing the handles below, means that a second call finds
        // nothing to free twice.
        setWindowLong(window, word, 0);
    }
    imageListDestroy(program.toolbarImages);
    imageListDestroy(program.statusIcons);
    program.toolbarImages = nullptr;
    program.statusIcons = nullptr;
}

void UpdateNavButtons(HWND window) {
    HWND bar = browserProgram().menuBar;
    if (!bar) {
        return;
    }
    qvr::ZorbWidStatus status;
    // The flags stay 0 if the widget gives no status, which disables both Back and Forward.
    uint32_t flags = 0;
    if (zorbWidGetStatus(MainWidget(window), &status, nullptr, 0, nullptr, 0) == 0) {
        flags = status.flags;
    }
    sendMessage(bar, TB_ENABLEBUTTON, IDM_BACK, (flags & qvr::kStatusBack) ? TRUE : FALSE);
    sendMessage(bar, TB_ENABLEBUTTON, IDM_FORWARD, (flags & qvr::kStatusForward) ? TRUE : FALSE);
}

// Sets the Edit items by the control that has the focus. Only edit fields and combo boxes are
// recognised; with any other focus, or none, all five items are grayed.
void EnableEditMenu(HMENU menu) {
    HWND focus = getFocus();
    const std::u16string name = focus ? className(focus) : std::u16string();
    bool known = false;
    bool selection = false;
    bool undo = false;
    if (plat::wideEqualsNoCase(name, WC_EDIT)) {
        known = true;
        const LRESULT range = sendMessage(focus, EM_GETSEL, 0, 0);
        // The low word is the start of the selection and the high word its end. A bare caret at 5
        // gives 5 and 5, so nothing is selected and Cut and Copy are grayed.
        selection = LOWORD(range) != HIWORD(range);
        undo = sendMessage(focus, EM_CANUNDO, 0, 0) != 0;
    } else if (plat::wideEqualsNoCase(name, WC_COMBOBOX)) {
        known = true;
        const LRESULT range = sendMessage(focus, CB_GETEDITSEL, 0, 0);
        selection = LOWORD(range) != HIWORD(range);
        undo = sendMessage(focus, EM_CANUNDO, 0, 0) != 0;
    }
    auto enable = [&](UINT id, bool on) {
        enableMenuItem(menu, id, MF_BYCOMMAND | (known && on ? MF_ENABLED : MF_GRAYED));
    };
    enable(IDM_EDIT_UNDO, undo);
    enable(IDM_EDIT_CUT, selection);
    enable(IDM_EDIT_COPY, selection);
    enable(IDM_EDIT_PASTE, plat::ui::Clipboard::hasText());
    enable(IDM_EDIT_SELECT_ALL, true);
}

// Packs the command and notification back into the form a WM_COMMAND has. True tells OnCommand
// that the command has been dealt with.
bool DoEditCommand(HWND, UINT command, HWND, UINT notification) {
    // The same commands as the property sheets' Edit menu.
    return RunSheetEditCommand(MAKEWPARAM(static_cast<WORD>(command), static_cast<WORD>(notification)));
}

void OnInitMenuPopup(HWND window, HMENU menu) {
    if (!menu) {
        return;
    }
    if (findMenuItem(menu, IDM_ONLINE_OFFLINE)) {
        const bool offline = (programSettings().modeBits & kModeOffline) != 0;
        // The item names what choosing it will do, not the present mode: while offline it reads
        // "work online".
        setMenuItemText(menu, IDM_ONLINE_OFFLINE, text(offline ? IDS_WORK_ONLINE : IDS_WORK_OFFLINE));
    }
    (void)window;
    EnableEditMenu(menu);
}

void OnCommand(HWND window, UINT command, HWND control, UINT notification) {
    if (DoEditCommand(window, command, control, notification)) {
        return;
    }
    switch (command) {
    case IDM_FILE_OPEN: openFile(window); break;
    case IDM_FILE_SAVE_AS: saveFile(window); break;
    case IDM_REFRESH:
        ShowStatusBar(window, true);
        OnActivate(window, WA_ACTIVE);
        zorbWidRefresh(MainWidget(window));
        break;
    case IDM_OPTIONS: ShowSettingsSheet(window, -1); break;
    case IDM_OPEN: ShowOpenSheet(window, -1); break;
    case IDM_BACK: goBackOrForward(window, true); break;
    case IDM_FORWARD: goBackOrForward(window, false); break;
    case IDM_HOME:
        if (programSettings().homePage) {
            // The address is copied first, so the pointer Navigate works with does not depend on
            // the settings keeping their home page meanwhile.
            const std::u16string home = *programSettings().homePage;
            Navigate(window, home.c_str(), -1, 0);
        }
        break;
    case IDM_BOOKMARKS: ShowOpenSheet(window, 1); break;
    case IDM_DROVIXS: ShowOpenSheet(window, 2); break;
    case IDM_ASSISTANT: startAssistant(); break;
    case IDM_ONLINE_OFFLINE: ToggleOnline(window); break;
    case IDM_ADD_BOOKMARK: addBookmark(window); break;
    case IDM_ABOUT: ShowAboutBox(window); break;
    // Closing is posted, not done here, so this handler has returned before the window begins to
    // close.
    case IDM_EXIT: postMessage(window, WM_CLOSE, 0, 0); break;
    case IDM_PROFILE: zorbWidGetURL(MainWidget(window), kProfileAddress, kProfileFlags); break;
    case IDM_FIND: findInPage(window); break;
    case IDM_BEAM: beamPage(window); break;
    case IDM_OPEN_URL: ShowOpenSheet(window, 0); break;
    default: break;
    }
}

}  // namespace qvrweb
