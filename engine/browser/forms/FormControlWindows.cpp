/*
 * Makes the native control for a form item, reads it back into a FormValue, and moves or destroys
 * it. FormCreateControl picks a maker by the item's kind, and the maker starts from the kept value
 * if there is a usable one, else from the defaults in the element record. The read functions write
 * the same layouts the makers accept, so a control can be destroyed and made again later with its
 * state. Index blocks hold the top index, then the selected indices, then -1 as the end mark; the
 * two sides must change together.
 */
#include "engine/browser/forms/FormControlWindows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/services/EditContextMenu.h"
#include "core/services/controls/OwnerDrawnButtons.h"
#include "core/services/controls/OwnerDrawnCombo.h"
#include "engine/browser/forms/FormElement.h"
#include "engine/browser/forms/FormValue.h"
#include "engine/browser/forms/ImageButton.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/PageRecord.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace qvr {

using namespace plat::ui;

namespace {

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP;
// Nine digits reach at most 999999999, which fits in int32_t; a tenth could overflow it.
constexpr int32_t kMaxNumberDigits = 9;

// Edges are inclusive: left 10 and right 19 give 10 pixels. An inverted rectangle gives 0 and not
// a negative size.
LONG widthOf(const RECT& r) { return std::max<LONG>(r.right - r.left + 1, 0); }
LONG heightOf(const RECT& r) { return std::max<LONG>(r.bottom - r.top + 1, 0); }

// The rectangle the owner-drawn controls take: right and bottom exclusive.
RECT exclusive(const RECT& r) { return RECT{r.left, r.top, r.left + widthOf(r), r.top + heightOf(r)}; }

// For a child window the menu argument carries the control id, by which commands are later matched
// to the control. The width is separate from the rectangle because a push button may need more
// room.
HWND createChild(const FormControlSpec& spec, const char16_t* className, const std::u16string& text, DWORD style,
                 LONG width) {
    return createWindow(0, className, text.c_str(), style, spec.rect.left, spec.rect.top, width, heightOf(spec.rect),
                        spec.parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(spec.id)), spec.instance, nullptr);
}

const plat::gdi::Font* smallFont(bool bold) { return FontTable::instance().smallFont(bold).get(); }

// The control uses the font without owning it, so the font table has to keep it alive as long as
// the control exists.
void setSmallFont(HWND control, bool bold) {
    sendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(smallFont(bold)), FALSE);
}

void startGroup(HWND control) {
    setWindowLong(control, GWL_STYLE, getWindowLong(control, GWL_STYLE) | static_cast<LONG_PTR>(WS_GROUP));
}

// The value text of a single-item element (kind-129 child), or "".
std::string defaultText(const FormControlSpec& spec) {
    const char* text = FormChildText(spec.element, FormChildrenOffset(RecordKind(spec.element)), kFormValue);
    return text ? std::string(text) : std::string();
}

// A kept text wins over the default from the record, and the length limit is applied to both. A
// limit of 0 means that no limit is set.
int32_t makeEdit(const FormControlSpec& spec, HWND* out) {
    const char* kept = FormValueText(spec.kept);
    std::string text = kept ? std::string(kept) : defaultText(spec);
    const uint32_t limit = GetField(spec.element, kFieldFormNumber);
    // The text is cut before the control is made, because EM_LIMITTEXT restricts typing only and
    // leaves longer text already in the field as it is.
    if (limit != 0 && text.size() > limit) {
        text.resize(limit);
    }
    const uint8_t flags = static_cast<uint8_t>(GetField(spec.element, kFieldFlagByte));
    DWORD style = kChildStyle | WS_BORDER | ES_AUTOHSCROLL;
    if (flags & kFormFlagPassword) {
        style |= ES_PASSWORD;
    }
    if (flags & kFormFlagMultiLine) {
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    }
    HWND edit = createChild(spec, WC_EDIT, plat::ansiToWide(text), style, widthOf(spec.rect));
    if (!edit) {
        return kFormControlFailed;
    }
    if (limit != 0) {
        sendMessage(edit, EM_LIMITTEXT, limit, 0);
    }
    // The previous procedure is stored before MyEditWndProc goes in, so that it is known when the
    // first message reaches the new one.
    SetOldEditWndProc(reinterpret_cast<WNDPROC>(getWindowLong(edit, GWL_WNDPROC)));
    setWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MyEditWndProc));
    *out = edit;
    return kFormControlMade;
}

// Options are added in record order, with an empty string for a missing label, and the list is not
// sorted. List positions therefore equal the element's item indices, which the kept blocks rely
// on.
int32_t makeList(const FormControlSpec& spec, HWND* out) {
    const uint8_t kind = RecordKind(spec.element);
    const bool multiple = kind == kFormMultipleList;
    HWND list = createChild(spec, WC_LISTBOX, u"",
                            kChildStyle | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | (multiple ? LBS_MULTIPLESEL : 0),
                            widthOf(spec.rect));
    if (!list) {
        return kFormControlFailed;
    }
    // A kept block replaces the defaults altogether, even if it selects nothing; a kept value
    // without a block counts as no value.
    const bool kept = spec.kept && spec.kept->block;
    FormElement element(spec.element);
    while (element.next() == 0) {
        const char* label = element.itemText();
        const LRESULT added =
            sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(plat::ansiToWide(label ? label : "").c_str()));
        // LB_ADDSTRING answers with a negative number on failure. A half-filled list would shift
        // or lose indices, so the window is given up.
        if (added < 0) {
            destroyWindow(list);
            return kFormControlFailed;
        }
        const bool on = kept ? element.isOn(spec.kept) : element.selectedByDefault();
        if (on) {
            if (multiple) {
                // The two messages take the index in different places: LB_SETSEL has it in the
                // last argument, LB_SETCURSEL in the first. Setting it inside the loop works
                // because the option was added just above.
                sendMessage(list, LB_SETSEL, TRUE, element.currentIndex());
            } else {
                sendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(element.currentIndex()), 0);
            }
        }
    }
    // The scroll position comes last, when all the strings exist and the selection can no longer
    // scroll the list. A negative top means that none was kept.
    if (kept) {
        const int32_t top = FormValueNumber(spec.kept, 0);
        if (top >= 0) {
            sendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        }
    }
    *out = list;
    return kFormControlMade;
}

// The selection is collected during the walk and set once at the end; if several options are on,
// the last one wins, and -1 leaves the box without a selection.
int32_t makeDropDown(const FormControlSpec& spec, HWND* out) {
    RECT rect = exclusive(spec.rect);
    HWND combo = nullptr;
    if (qvrComboCreate(&rect, spec.parent, &combo, spec.id) != 0 || !combo) {
        return kFormControlFailed;
    }
    const bool kept = spec.kept && spec.kept->block;
    int32_t selected = -1;
    FormElement element(spec.element);
    while (element.next() == 0) {
        const char* label = element.itemText();
        if (qvrComboAddString(combo, plat::ansiToWide(label ? label : "").c_str()) < 0) {
            qvrComboDestroy(combo);
            return kFormControlFailed;
        }
        if (kept ? element.isOn(spec.kept) : element.selectedByDefault()) {
            selected = element.currentIndex();
        }
    }
    qvrComboSetCurSel(combo, selected);
    startGroup(combo);
    *out = combo;
    return kFormControlMade;
}

// Reads the item and not the element, as a radio's flag is in its own record and not in the
// group's. This must agree with keptStateOrDefault.
bool keptOrDefaultState(const FormControlSpec& spec) {
    if (spec.kept && !spec.kept->block && spec.kept->length == 1) {
        return spec.kept->state != 0;
    }
    return (GetField(spec.item, kFieldFlagByte) & kFormFlagOn) != 0;
}

int32_t makeCheck(const FormControlSpec& spec, bool radio, HWND* out) {
    RECT rect = exclusive(spec.rect);
    HWND check = nullptr;
    const HRESULT made =
        radio ? btnexCreate(&rect, spec.parent, &check, spec.id) : chkexCreate(&rect, spec.parent, &check, spec.id);
    if (made != 0 || !check) {
        return kFormControlFailed;
    }
    sendMessage(check, BM_SETCHECK, keptOrDefaultState(spec) ? BST_CHECKED : BST_UNCHECKED, 0);
    // A radio does not start a dialog group here, since that depends on which radios of the group
    // have a control; FormPaint::item settles it on each paint.
    if (radio) {
        setSmallFont(check, spec.boldFont);
    } else {
        startGroup(check);
    }
    *out = check;
    return kFormControlMade;
}

// The button grows to the right if the label does not fit. With a rectangle 60 wide, a label of
// 70, an edge of 2 and a border of 1, needed is 70 + 2 * (2 + 1) = 76, so the button becomes 76
// wide.
int32_t makePushButton(const FormControlSpec& spec, HWND* out) {
    const char* label = FormChildText(spec.element, FormChildrenOffset(RecordKind(spec.element)), kFormLabel);
    const std::string text = label ? label : "";
    LONG width = widthOf(spec.rect);
    LONG labelWidth = 0;
    measureText(nullptr, 0, spec.boldFont ? kSmallBoldFontIndex : kSmallFontIndex, text.c_str(),
                static_cast<int>(text.size()), &labelWidth, nullptr);
    const LONG needed = labelWidth + 2 * (plat::gdi::systemMetric(plat::gdi::SM_CXEDGE) +
                                          plat::gdi::systemMetric(plat::gdi::SM_CXBORDER));
    if (needed > width) {
        width = needed;
    }
    HWND button = createChild(spec, WC_BUTTON, plat::ansiToWide(text),
                              kChildStyle | WS_BORDER | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, width);
    if (!button) {
        return kFormControlFailed;
    }
    setSmallFont(button, spec.boldFont);
    *out = button;
    return kFormControlMade;
}

int32_t makeImageButton(const FormControlSpec& spec, HWND* out) {
    HWND button = createChild(spec, kImageButtonClass, u"", kChildStyle | BS_OWNERDRAW, widthOf(spec.rect));
    if (!button) {
        return kFormControlFailed;
    }
    // Only the pointer is stored, so the image record must outlive the window. It is null when no
    // page image matched the button's rectangle.
    setWindowLong(button, GWL_USERDATA, reinterpret_cast<LONG_PTR>(spec.image));
    *out = button;
    return kFormControlMade;
}

// Dates and times share this path. A picker needs a complete SYSTEMTIME, so the part the text
// lacks is filled in.
int32_t makePicker(const FormControlSpec& spec, bool time, HWND* out) {
    HWND picker = createChild(spec, DATETIMEPICK_CLASS, u"", kChildStyle | DTS_SHOWNONE | (time ? DTS_TIMEFORMAT : 0),
                              widthOf(spec.rect));
    if (!picker) {
        return kFormControlFailed;
    }
    // A kept value without text means that "none" was chosen, and gives an empty string here; the
    // default is used only if nothing was kept. makeEdit differs: there a kept value without text
    // falls back to the default.
    const std::string text =
        spec.kept ? std::string(FormValueText(spec.kept) ? FormValueText(spec.kept) : "") : defaultText(spec);
    SYSTEMTIME value{};
    WPARAM how = GDT_NONE;
    if (!text.empty()) {
        int32_t a = 0, b = 0, c = 0;
        if (time) {
            FormParseTimeText(text.c_str(), &a, &b);
            // The date part is only a valid filler, as a zero month or day would make the whole
            // value invalid.
            value.year = 2000;
            value.month = 1;
            value.day = 1;
            // Clamped before narrowing, so that a number out of range stays out of range: 65537
            // would wrap to 1 and pass as a real hour, whereas 65535 is refused by the picker.
            value.hour = static_cast<WORD>(std::min<int32_t>(a, 0xFFFF));
            value.minute = static_cast<WORD>(std::min<int32_t>(b, 0xFFFF));
        } else {
            FormParseDateText(text.c_str(), &a, &b, &c);
            value.year = static_cast<WORD>(std::min<int32_t>(a, 0xFFFF));
            value.month = static_cast<WORD>(std::min<int32_t>(b, 0xFFFF));
            value.day = static_cast<WORD>(std::min<int32_t>(c, 0xFFFF));
        }
        how = GDT_VALID;
    }
    // The message answers zero if the value is not a real date or time, such as 2023-02-31. The
    // window is destroyed then, so that the caller is left without a control as promised.
    if (!sendMessage(picker, DTM_SETSYSTEMTIME, how, reinterpret_cast<LPARAM>(&value))) {
        destroyWindow(picker);
        return kFormControlRefused;
    }
    *out = picker;
    return kFormControlMade;
}

// Reads digits from a fixed position up to the first other character. In "2024-03-09" position 5
// gives 3. A position at or past the end gives 0, because the loop does not run.
int32_t readNumber(const char* text, size_t position) {
    const size_t length = std::char_traits<char>::length(text);
    int32_t number = 0;
    for (size_t i = position; i < length && i < position + kMaxNumberDigits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            break;
        }
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

int32_t keepIndices(const FormElement& element, FormValue* out, const std::vector<int32_t>& numbers) {
    return FormValueSetIndices(out, element.record, numbers) ? kFormReadDone : kFormReadNoMemory;
}

int32_t readPicker(const FormElement& element, HWND control, FormValue* out, bool time) {
    SYSTEMTIME value{};
    // An answer other than GDT_VALID is kept as a value with an element but no text. It still
    // counts as read, so makePicker shows "none" again and not the default.
    if (sendMessage(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&value)) != GDT_VALID) {
        FormValueFree(out);
        out->element = element.record;  // kept as "none"
        return kFormReadDone;
    }
    // The zero padding puts each part at the fixed position where the parse functions look for it.
    const std::string text = time ? plat::formatAnsi("%02i:%02i", value.hour, value.minute)
                                  : plat::formatAnsi("%04i-%02i-%02i", value.year, value.month, value.day);
    return FormValueSetText(out, element.record, text) ? kFormReadDone : kFormReadNoMemory;
}

}  // namespace

// Dispatches on the item's kind, as for a radio the element is the whole group. A kind without a
// window, such as a hidden field, ends in the failure case. The makers set *out only on success,
// so it stays null otherwise.
int32_t FormCreateControl(const FormControlSpec& spec, HWND* out) {
    *out = nullptr;
    if (!spec.parent || !spec.element || !spec.item) {
        return kFormControlFailed;
    }
    switch (RecordKind(spec.item)) {
    case kFormText: return makeEdit(spec, out);
    case kFormSingleList:
    case kFormMultipleList: return makeList(spec, out);
    case kFormDropDown: return makeDropDown(spec, out);
    case kFormRadio: return makeCheck(spec, true, out);
    case kFormCheckBox: return makeCheck(spec, false, out);
    case kFormSubmit:
    case kFormReset: return makePushButton(spec, out);
    case kFormImageButton: return makeImageButton(spec, out);
    case kFormDate: return makePicker(spec, false, out);
    case kFormTime: return makePicker(spec, true, out);
    default: return kFormControlFailed;
    }
}

// The kinds made by a control library's own create function must go back to the matching destroy
// function; the rest are plain windows.
void FormDestroyControl(uint8_t itemKind, HWND control) {
    switch (itemKind) {
    case kFormRadio: btnexDestroy(control); break;
    case kFormCheckBox: chkexDestroy(control); break;
    case kFormDropDown: qvrComboDestroy(control); break;
    default: destroyWindow(control); break;
    }
}

// makeCheck passes the plain rectangle to the create functions, while FormMoveControl compares
// against this point. The offsets must therefore match where those controls place themselves, or a
// repaint would shift them. For a rectangle at (10, 20) a radio is expected at (12, 25).
POINT FormControlOrigin(uint8_t itemKind, const RECT& rect) {
    switch (itemKind) {
    case kFormRadio: return POINT{rect.left + 2, rect.top + 5};
    case kFormCheckBox: return POINT{rect.left, rect.top + 5};
    default: return POINT{rect.left, rect.top};
    }
}

// The window rectangle is in screen coordinates and has to be turned into the parent's before
// comparing, since a child is positioned relative to its parent. The size is left alone, which
// keeps a widened push button wide.
void FormMoveControl(uint8_t itemKind, HWND control, const RECT& rect) {
    RECT now{};
    getWindowRect(control, &now);
    POINT corner{now.left, now.top};
    screenToClient(getParent(control), &corner);
    const POINT wanted = FormControlOrigin(itemKind, rect);
    if (corner.x != wanted.x || corner.y != wanted.y) {
        setWindowPos(control, nullptr, wanted.x, wanted.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool FormControlChecked(HWND control) { return sendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void FormSetControlChecked(HWND control, bool checked) {
    sendMessage(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int32_t FormReadText(const FormElement& element, HWND control, FormValue* out) {
    return FormValueSetText(out, element.record, plat::wideToAnsi(windowText(control))) ? kFormReadDone
                                                                                        : kFormReadNoMemory;
}

// With option 4 selected and option 2 at the top, this keeps {2, 4, -1}. Without a selection the
// list box answers with a negative number, kept as -1.
int32_t FormReadSingleList(const FormElement& element, HWND control, FormValue* out) {
    const auto top = static_cast<int32_t>(sendMessage(control, LB_GETTOPINDEX, 0, 0));
    const auto selected = static_cast<int32_t>(sendMessage(control, LB_GETCURSEL, 0, 0));
    return keepIndices(element, out, {top, selected < 0 ? -1 : selected, -1});
}

// Keeps the top index, each selected index and the end mark: top 3 with options 5 and 7 selected
// gives {3, 5, 7, -1}. With nothing selected, or on an error, only the top and the mark remain.
int32_t FormReadMultipleList(const FormElement& element, HWND control, FormValue* out) {
    std::vector<int32_t> numbers{static_cast<int32_t>(sendMessage(control, LB_GETTOPINDEX, 0, 0))};
    const LRESULT count = sendMessage(control, LB_GETSELCOUNT, 0, 0);
    if (count > 0) {
        std::vector<int> selected(static_cast<size_t>(count));
        const LRESULT written =
            sendMessage(control, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(selected.data()));
        // Bounded by both the number written and the buffer size, so an error answer of -1 adds
        // nothing.
        for (LRESULT i = 0; i < written && i < count; ++i) {
            if (selected[static_cast<size_t>(i)] >= 0) {
                numbers.push_back(selected[static_cast<size_t>(i)]);
            }
        }
    }
    numbers.push_back(-1);
    return keepIndices(element, out, numbers);
}

// A drop-down has no scroll position to keep; -1 holds its place so that the selection is still
// number 1, where keptSelectionOrDefault reads it.
int32_t FormReadDropDown(const FormElement& element, HWND control, FormValue* out) {
    return keepIndices(element, out, {-1, qvrComboGetCurSel(control), -1});
}

// Answers "unchanged" if the button is as the record has it, so that no value is stored for it.
// Otherwise the state is filed under the radio's own record, not the group's, so each radio can
// have its own value.
int32_t FormReadRadio(const FormElement& element, HWND control, FormValue* out) {
    const uint8_t* radio = element.currentItem();
    if (!radio) {
        return kFormReadNoControl;
    }
    const bool checked = FormControlChecked(control);
    const bool byDefault = (GetField(radio, kFieldFlagByte) & kFormFlagOn) != 0;
    if (checked == byDefault) {
        return kFormReadUnchanged;
    }
    FormValueSetState(out, radio, checked);
    return kFormReadDone;
}

// Unlike a radio, a check box is kept even when it equals its default.
int32_t FormReadCheckBox(const FormElement& element, HWND control, FormValue* out) {
    FormValueSetState(out, element.record, FormControlChecked(control));
    return kFormReadDone;
}

int32_t FormReadDate(const FormElement& element, HWND control, FormValue* out) {
    return readPicker(element, control, out, false);
}

int32_t FormReadTime(const FormElement& element, HWND control, FormValue* out) {
    return readPicker(element, control, out, true);
}

// Buttons and hidden fields have nothing to keep; a caller takes this result as "store no value",
// although a button does have a window.
int32_t FormReadNothing(const FormElement&, HWND, FormValue*) { return kFormReadNoControl; }

// The positions rely on zero padding: "2024-3-9" gives month 3, but day 0, as position 8 is
// already the end of the text.
void FormParseDateText(const char* text, int32_t* year, int32_t* month, int32_t* day) {
    *year = readNumber(text, 0);
    *month = readNumber(text, 5);
    *day = readNumber(text, 8);
}

// The same holds here: "9:30" gives hour 9, but minute 0, because position 3 is the last digit.
void FormParseTimeText(const char* text, int32_t* hour, int32_t* minute) {
    *hour = readNumber(text, 0);
    *minute = readNumber(text, 3);
}

}  // namespace qvr
