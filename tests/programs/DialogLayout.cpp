/*
 * Builds a module's dialogs from their templates and reports controls that leave their room or
 * cannot hold their captions. The sheets named by the caller are walked first, and the templates
 * that belong to none of them follow as dialogs, forms or pages of one common sheet. Each window
 * is really created, measured on screen and destroyed again, so the results follow the actual
 * fonts and layout. Property sheets run modally; there the walk starts from a message posted to
 * the sheet, which closes itself afterwards. Faults gather as lines of text in one list, which is
 * returned.
 */
#include "tests/programs/DialogLayout.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/StockObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/Window.h"

namespace velmora::test {

namespace {

using namespace plat::ui;
namespace gdi = plat::gdi;

// A check box's or radio button's mark and the gap before its caption, as
// the controls are drawn.
constexpr LONG kCheckMarkRoom = 11 + 4;
// A push button's frame on either side of its caption.
constexpr LONG kButtonFrame = 1;
// A group box's caption starts this far in.
constexpr LONG kGroupCaptionIndent = 8;

// Stands in for the program's own procedure: it accepts the initial focus and leaves other
// messages to default handling, so the controls keep what the template gave them.
BOOL quietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

std::string describe(const std::u16string& text) { return "\"" + plat::wideToUtf8(text) + "\""; }

// Measures controls and writes down faults. The module, the captions and the fault list are held
// by reference and must outlive it. The rectangles are in screen coordinates, as getWindowRect
// gives them, and are read once on construction.
class Walk {
public:
    Walk(const ResourceModule& module, const std::vector<RunTimeCaptions>& captions, std::vector<std::string>& faults)
        : module_(module), captions_(captions), faults_(faults) {
        work_ = workArea();
        // The work area less the menu bar at its foot, which is the room of a dialog or form.
        contents_ = RECT{work_.left, work_.top, work_.right, work_.bottom - kMenuBarHeight};
        screen_ = RECT{0, 0, screenSize().cx, screenSize().cy};
    }

    // Every control of `holder` (a dialog or a page) against the room it has.
    void check(HWND holder, const DialogTemplate& made, const RECT& room, const char* roomEnd) {
        for (HWND control : childWindows(holder)) {
            // Dialogs nested in the holder are skipped, since their controls are measured in a
            // check of their own with different room.
            if (!isWindowVisible(control) || isDialog(control)) {
                continue;
            }
            checkControl(made, control, room, roomEnd);
        }
    }

    // A null control makes the fault one of the dialog as a whole. The control is quoted with its
    // text of the moment, so a run-time caption that does not fit appears in its own line.
    void fault(const DialogTemplate& made, HWND control, const std::string& what) {
        std::string line = plat::wideToUtf8(module_.name()) + " dialog " + std::to_string(made.id) + " " +
                           describe(made.caption ? made.caption : u"");
        if (control) {
            line += ": control " + std::to_string(getDlgCtrlID(control)) + " " + describe(windowText(control));
        }
        faults_.push_back(line + " " + what);
    }

    RECT work_;
    RECT contents_;
    RECT screen_;

private:
    void checkControl(const DialogTemplate& made, HWND control, const RECT& room, const char* roomEnd) {
        RECT place;
        getWindowRect(control, &place);
        const std::u16string kind = plat::wideToLower(className(control));
        if (kind == plat::wideToLower(WC_COMBOBOX)) {
            // Only the closed box lies on the form; the list opens over what is below.
            const LONG closed = static_cast<LONG>(sendMessage(control, CB_GETITEMHEIGHT, 0, 0)) + 4;
            place.bottom = std::min(place.bottom, place.top + closed);
        }
        // The first match wins, so a control gets at most one fault for its place. The screen
        // comes first because a control below its edge would also lie past the room's bottom. The
        // captions are checked in either case.
        if (place.left < screen_.left || place.right > screen_.right || place.top < screen_.top ||
            place.bottom > screen_.bottom) {
            fault(made, control, "lies outside the screen");
        } else if (place.top < contents_.top) {
            fault(made, control, "lies under the navigation bar");
        } else if (place.bottom > room.bottom) {
            fault(made, control, std::string("lies under the ") + roomEnd);
        }
        checkCaption(made, control, kind, place.right - place.left, place.bottom - place.top);
        checkRunTimeCaptions(made, control, kind, place.right - place.left, place.bottom - place.top);
    }

    // The captions the program gives the control, each in the control in
    // turn, in the language of the dialog's copy.
    void checkRunTimeCaptions(const DialogTemplate& made, HWND control, const std::u16string& kind, LONG width,
                              LONG height) {
        const UINT id = static_cast<UINT>(made.id);
        // The thousands of a dialog's id give its language: 2105 is language 2 and 105 its number
        // within the language. Ids below 1000 give 0 and have no run-time captions checked.
        const UINT language = id / kLanguageStep;
        if (language < 1) {
            return;
        }
        const std::u16string original = windowText(control);
        for (const RunTimeCaptions& entry : captions_) {
            // Compared without the language, so one entry for dialog 105 serves 1105 and 2105
            // alike.
            if (entry.dialogId % kLanguageStep != id % kLanguageStep || entry.controlId != getDlgCtrlID(control)) {
                continue;
            }
            for (UINT english : entry.stringIds) {
                // Strings lie one step lower than dialogs: language 1 uses string 340 itself, and
                // language 2 uses 1340. When the copy is missing, the id as listed is tried before
                // a fault is written.
                const UINT copy = (language - 1) * kLanguageStep + english % kLanguageStep;
                std::optional<std::u16string> text = module_.string(copy);
                if (!text) {
                    text = module_.string(english);
                }
                if (!text) {
                    fault(made, control, "is given string " + std::to_string(english) + ", which does not exist");
                    continue;
                }
                setWindowText(control, *text);
                checkCaption(made, control, kind, width, height);
            }
        }
        // Puts the template's caption back, as the checks above left the last run-time one in the
        // control.
        setWindowText(control, original);
    }

    void checkCaption(const DialogTemplate& made, HWND control, const std::u16string& kind, LONG width, LONG height) {
        const std::u16string caption = windowText(control);
        if (caption.empty()) {
            return;
        }
        const DWORD style = static_cast<DWORD>(getWindowLong(control, GWL_STYLE));
        // Only measures text and draws nothing, so a single pixel is enough.
        auto surface = gdi::Surface::create(1, 1);
        gdi::DeviceContext dc(surface);
        if (auto* font = reinterpret_cast<const gdi::Font*>(sendMessage(control, WM_GETFONT, 0, 0))) {
            // The deleter does nothing because the font belongs to someone else; an ordinary
            // shared pointer would free it while the control still uses it. Without a font from
            // the control, the context's own is used.
            dc.selectFont(std::shared_ptr<const gdi::Font>(font, [](const gdi::Font*) {}));
        }
        const LONG line = dc.font()->metrics().height;
        const LONG single = dc.textExtent(caption).cx;
        // A caption that fills its room exactly passes.
        auto tooWide = [&](LONG room) {
            if (single > room) {
                fault(made, control,
                      "needs " + std::to_string(single) + " pixels for its caption, has " + std::to_string(room));
            }
        };
        if (kind == plat::wideToLower(WC_STATIC)) {
            // The low five bits hold the kind of static. Kinds other than the four text ones are
            // left out, since their text is not laid out as a caption.
            const DWORD type = style & 0x1F;
            if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP) {
                return;
            }
            // A static text wraps between words: each word must fit across,
            // and the lines the text takes must fit down (a single line always
            // counts as fitting down).
            RECT needed{0, 0, width, 0};
            // Nothing is drawn: the call grows the rectangle to what the text takes. A word too
            // long to break pushes the right edge past the given width, which the test below looks
            // for.
            dc.drawText(caption, needed, gdi::DT_CALCRECT | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
            // The lines needed round up and the lines available round down. With a line height of
            // 12, a text 25 high needs 3 lines, while a control 30 high has room for 2. A line
            // height of 0 must not reach the divisions.
            const LONG lines = line > 0 ? (needed.bottom + line - 1) / line : 1;
            const LONG room = std::max<LONG>(1, line > 0 ? height / line : 1);
            if (needed.right > width) {
                fault(made, control,
                      "needs " + std::to_string(needed.right) + " pixels for a word, has " + std::to_string(width));
            } else if (lines > room) {
                fault(made, control, "needs " + std::to_string(lines) + " lines, has room for " + std::to_string(room));
            }
            return;
        }
        // Edits, lists and the like show contents rather than a fixed caption, so their width is
        // not judged.
        if (kind != plat::wideToLower(WC_BUTTON)) {
            return;
        }
        // Each kind loses what it draws beside its caption: of 60 pixels a push button keeps 58, a
        // check box or radio button 45 and a group box 52. Kinds not named here are not measured.
        switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: tooWide(width - 2 * kButtonFrame); break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE: tooWide(width - kCheckMarkRoom); break;
        case BS_GROUPBOX: tooWide(width - kGroupCaptionIndent); break;
        default: break;
        }
    }

    // Dialog copies of the languages and their strings follow each other at this distance.
    static constexpr UINT kLanguageStep = 1000;

    const ResourceModule& module_;
    const std::vector<RunTimeCaptions>& captions_;
    std::vector<std::string>& faults_;
};

// The window a full-screen program shows, over which its dialogs come.
HWND makeOwner() {
    const RECT work = workArea();
    return createWindow(0, WC_STATIC, u"", WS_POPUP | WS_VISIBLE, work.left, work.top, work.right - work.left,
                        work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
}

// The dialog is modeless, so it can be measured straight after creation without a message loop. It
// is destroyed before the next one is made.
void walkDialog(Walk& walk, const ResourceModule& module, const DialogTemplate& made, HWND owner) {
    HWND dialog = createDialogIndirectParam(module.instance(), made, owner, quietDialogProc, 0);
    if (!dialog) {
        walk.fault(made, nullptr, "could not be made");
        return;
    }
    walk.check(dialog, made, walk.contents_, "menu bar");
    destroyWindow(dialog);
}

void walkForm(Walk& walk, const ResourceModule& module, const DialogTemplate& made, HWND owner) {
    HWND form = createDialogIndirectParam(module.instance(), made, owner, quietDialogProc, 0);
    if (!form) {
        walk.fault(made, nullptr, "could not be made");
        return;
    }
    // A child template need not be visible from the start, and check passes over hidden controls,
    // so an unshown form could pass without being measured.
    showWindow(form, SW_SHOW);
    walk.check(form, made, walk.contents_, "menu bar");
    destroyWindow(form);
}

// The sheet being walked: its pages' templates, and its procedure before the walk's.
struct SheetWalk {
    Walk* walk = nullptr;
    const std::vector<DialogTemplate>* pages = nullptr;
    PFNPROPSHEETCALLBACK programCallback = nullptr;
    WNDPROC sheetProc = nullptr;
};
SheetWalk* g_sheetWalk = nullptr;
constexpr UINT kWalkPages = WM_APP + 1;

// Runs inside the sheet's modal loop. It judges the tab strip once, then brings up each page in
// turn and measures it in the room above the strip.
void walkPages(HWND sheet) {
    SheetWalk& state = *g_sheetWalk;
    Walk& walk = *state.walk;
    const std::vector<DialogTemplate>& pages = *state.pages;
    // Stays all zero when the sheet has no tab control; its top then lies above the contents
    // wherever these start below 0, and that is reported as a fault.
    RECT strip{};
    if (HWND tabs = getDlgItem(sheet, kPropertySheetTabId)) {
        getWindowRect(tabs, &strip);
    }
    // Above the sheet's menu bar when it has one; else at the work area's
    // bottom, so that no strip of the sheet is left empty.
    const LONG bottom = getMenu(sheet) ? walk.contents_.bottom : walk.work_.bottom;
    if (strip.bottom > bottom || strip.top < walk.contents_.top) {
        walk.fault(pages.front(), nullptr, "has its sheet's tab strip under a bar");
    } else if (strip.bottom < bottom) {
        // A strip ending at 280 where the bottom is 294 leaves 14 empty pixels.
        walk.fault(pages.front(), nullptr,
                   "has " + std::to_string(bottom - strip.bottom) + " empty pixels under its sheet's tab strip");
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        // Sent and not posted, so the page has been switched before the children are looked at.
        sendMessage(sheet, PSM_SETCURSEL, i, 0);
        std::vector<HWND> shown;
        for (HWND child : childWindows(sheet)) {
            if (isDialog(child) && isWindowVisible(child)) {
                shown.push_back(child);
            }
        }
        // Exactly one page may show. With none there is nothing to measure, and with several it is
        // unclear which belongs to this template, so the page is reported and passed over.
        if (shown.size() != 1) {
            walk.fault(pages[i], nullptr, "is shown with " + std::to_string(shown.size()) + " pages of its sheet");
            continue;
        }
        RECT room = walk.contents_;
        room.bottom = strip.top;
        walk.check(shown.front(), pages[i], room, "tab strip");
    }
    // Ends the modal loop. No user is there to close the sheet, so without this propertySheet
    // would not return.
    endDialog(sheet, 0);
}

// Takes the walk's own message and forwards the rest to the sheet's procedure. It still runs while
// the sheet is being closed, so the global must stay set until propertySheet has returned.
LRESULT walkingSheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kWalkPages) {
        walkPages(sheet);
        return 0;
    }
    return callWindowProc(g_sheetWalk->sheetProc, sheet, message, wParam, lParam);
}

int walkingSheetCallback(HWND sheet, UINT message, LPARAM lParam) {
    // The program's callback goes first, so that what it sets up on the sheet is in place before
    // the walk measures, and its answer is passed on unchanged.
    const int answer = g_sheetWalk->programCallback ? g_sheetWalk->programCallback(sheet, message, lParam) : 0;
    if (message == PSCB_INITIALIZED) {
        // Stored before the replacement, since walkingSheetProc may be called at once and forwards
        // through it.
        g_sheetWalk->sheetProc = reinterpret_cast<WNDPROC>(getWindowLong(sheet, GWL_WNDPROC));
        setWindowLong(sheet, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&walkingSheetProc));
        // Posted, because the sheet is still being set up here; the walk starts only when its loop
        // fetches messages.
        postMessage(sheet, kWalkPages, 0, 0);
    }
    return answer;
}

void walkSheet(Walk& walk, const ResourceModule& module, const std::vector<DialogTemplate>& pages, HWND owner,
               PFNPROPSHEETCALLBACK programCallback = nullptr) {
    // Without pages there is no sheet to show, and the faults below name the first page.
    if (pages.empty()) {
        return;
    }
    SheetWalk state{&walk, &pages, programCallback, nullptr};
    g_sheetWalk = &state;
    PROPSHEETHEADER header;
    header.hwndParent = owner;
    header.hInstance = module.instance();
    header.pszCaption = u"Walk";
    header.pfnCallback = walkingSheetCallback;
    for (const DialogTemplate& page : pages) {
        PROPSHEETPAGE made;
        // Points into the caller's vector, which stays unchanged until the modal call below is
        // over.
        made.pResource = &page;
        made.hInstance = module.instance();
        made.pfnDlgProc = quietDialogProc;
        header.pages.push_back(made);
    }
    if (propertySheet(header) < 0) {
        walk.fault(pages.front(), nullptr, "could not be shown in a sheet");
    }
    g_sheetWalk = nullptr;
}

}  // namespace

std::vector<std::string> dialogLayoutFaults(const ResourceModule& module, ChildTemplates children,
                                            const std::vector<RunTimeCaptions>& captions,
                                            const std::vector<Sheet>& sheets) {
    std::vector<std::string> faults;
    Walk walk(module, captions, faults);
    // Owns every dialog and sheet made below, so it is created first and destroyed last.
    HWND owner = makeOwner();
    std::set<UINT> inSheets;
    for (const Sheet& sheet : sheets) {
        std::vector<DialogTemplate> sheetPages;
        for (UINT id : sheet.pageIds) {
            // Noted even when the template turns out to be missing; the second pass uses this set
            // to avoid walking a sheet's page again by itself.
            inSheets.insert(id);
            if (const DialogTemplate* page = module.dialog(id)) {
                sheetPages.push_back(*page);
            } else {
                faults.push_back(plat::wideToUtf8(module.name()) + " dialog " + std::to_string(id) +
                                 " is a sheet's page but does not exist");
            }
        }
        walkSheet(walk, module, sheetPages, owner, sheet.callback);
    }
    std::vector<DialogTemplate> pages;
    for (UINT id : module.dialogIds()) {
        // The id comes from the module's own list, so the lookup is used without a null test.
        const DialogTemplate& made = *module.dialog(id);
        if (inSheets.count(id)) {
            continue;
        } else if (!(made.style & WS_CHILD)) {
            walkDialog(walk, module, made, owner);
        } else if (children == ChildTemplates::SheetPages) {
            pages.push_back(made);
        } else {
            walkForm(walk, module, made, owner);
        }
    }
    // Does nothing when no pages were gathered. No program callback is passed, so this sheet is
    // measured as propertySheet makes it.
    walkSheet(walk, module, pages, owner);
    destroyWindow(owner);
    return faults;
}

}  // namespace velmora::test
