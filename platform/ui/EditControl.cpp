/*
 * Holds an edit control's text, selection and undo copy, and changes them in answer to window
 * messages. handle() finds a message's handler in a table; typing, deleting, cutting, pasting and
 * EM_REPLACESEL then meet in replaceSelection, which applies the style and the limit, keeps the
 * undo copy and lets changed() redraw and tell the parent. WM_SETTEXT and undo write the text
 * themselves. Positions are offsets in char16_t units, and the handlers keep selStart_ <= selEnd_
 * <= text_.size(), which the substr and replace calls rely on.
 */
#include "platform/ui/EditControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SystemColors.h"
#include "platform/text/WideText.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/MessageTable.h"

namespace plat::ui {

namespace {
constexpr size_t kDefaultLimit = 30000;
}

// The password character is taken from the creation style once; afterwards passwordChar_ alone
// decides about masking, not ES_PASSWORD. The text given at creation is taken whole, without a
// check against the limit.
EditControl::EditControl(HWND window, const CREATESTRUCT& create)
    : window_(window), limit_(kDefaultLimit), passwordChar_((create.style & ES_PASSWORD) ? u'*' : 0) {
    // A window may be made without a name; a string cannot be built from a null pointer, so the
    // text then stays empty.
    if (create.lpszName) {
        text_ = create.lpszName;
    }
}

// Read from the window at each use, so a change made by EM_SETREADONLY counts from the next
// message on.
DWORD EditControl::style() const { return static_cast<DWORD>(getWindowLong(window_, GWL_STYLE)); }

std::u16string EditControl::displayText() const {
    if (passwordChar_) {
        return std::u16string(text_.size(), passwordChar_);
    }
    return text_;
}

std::u16string EditControl::selectedText() const { return text_.substr(selStart_, selEnd_ - selStart_); }

// Takes the conventions of EM_SETSEL: a negative end means the end of the text, and the two ends
// may come in either order. With "hello", (0, -1) selects 0 to 5, (4, 1) selects 1 to 4 and (2,
// 99) selects 2 to 5.
void EditControl::setSelection(long start, long end) {
    size_t size = text_.size();
    if (start == -1) {
        // Removes the selection, leaving the caret where the selection ended.
        selStart_ = selEnd_ = std::min(selEnd_, size);
        return;
    }
    // The start is raised to 0 before the cast; a negative value cast to size_t would be huge and
    // land at the end of the text instead.
    size_t from = std::min(static_cast<size_t>(std::max(start, 0L)), size);
    size_t to = end < 0 ? size : std::min(static_cast<size_t>(end), size);
    selStart_ = std::min(from, to);
    selEnd_ = std::max(from, to);
    invalidateRect(window_, nullptr, FALSE);
}

// Call it after the text and selection are final, since the parent may ask for them when it is
// notified. EN_UPDATE goes before EN_CHANGE.
void EditControl::changed(bool notify) {
    modified_ = true;
    invalidateRect(window_, nullptr, TRUE);
    if (notify) {
        notifyParent(window_, EN_UPDATE);
        notifyParent(window_, EN_CHANGE);
    }
}

// Works in a fixed order: case, line break, limit, undo copy, replacement. It does not look at
// ES_READONLY; the handlers for typing, Delete, cut, clear and paste test that first, while
// EM_REPLACESEL goes through on a read-only control too.
bool EditControl::replaceSelection(std::u16string_view with, bool canUndo, bool notify) {
    std::u16string insert(with);
    DWORD s = style();
    if (s & ES_UPPERCASE) {
        for (auto& c : insert) {
            // Capitals lie 32 below the small letters: 'b' (98) becomes 'B' (66). Characters
            // outside a to z stay as they are.
            c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
        }
    } else if (s & ES_LOWERCASE) {
        for (auto& c : insert) {
            c = wideToLower(c);
        }
    }
    if (!multiLine()) {
        // A single line keeps only what comes before a line break.
        auto cut = insert.find_first_of(u"\r\n");
        // Text that starts with a break shrinks to nothing, so putting it over a selection just
        // removes the selection.
        if (cut != std::u16string::npos) {
            insert.resize(cut);
        }
    }
    // The selected characters make room for the new ones. With a limit of 10, a text of 9 and 2
    // selected, 7 remain, so 3 characters of a longer insert go in.
    size_t remaining = text_.size() - (selEnd_ - selStart_);
    if (remaining + insert.size() > limit_) {
        // EM_LIMITTEXT can set a limit below the present length; the test keeps the unsigned
        // subtraction from wrapping round to a huge room.
        size_t room = limit_ > remaining ? limit_ - remaining : 0;
        insert.resize(room);
        notifyParent(window_, EN_MAXTEXT);
        // With a selection the work goes on even when nothing can be inserted, so deleting still
        // works in a text that is over its limit.
        if (insert.empty() && selStart_ == selEnd_) {
            return false;
        }
    }
    // The copy must be taken before the replacement. It holds the whole text with its selection,
    // which makes undo a plain swap.
    if (canUndo) {
        undoText_ = text_;
        undoSelStart_ = selStart_;
        undoSelEnd_ = selEnd_;
        canUndo_ = true;
    }
    text_.replace(selStart_, selEnd_ - selStart_, insert);
    // The caret ends up behind the inserted text: "abcd" with 1 to 3 selected and "xyz" inserted
    // gives "axyzd" and caret 4.
    selStart_ = selEnd_ = selStart_ + insert.size();
    changed(notify);
    return true;
}

// Lines are counted by their '\n', so an empty text has one line and a text that ends with a break
// has an empty last one.
int EditControl::lineCount() const {
    if (!multiLine()) {
        return 1;
    }
    int lines = 1;
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == u'\n') {
            ++lines;
        }
    }
    return lines;
}

int EditControl::lineStart(int line) const {
    if (line < 0) {
        line = lineOf(selStart_);
    }
    size_t position = 0;
    for (int i = 0; i < line; ++i) {
        position = text_.find(u'\n', position);
        if (position == std::u16string::npos) {
            return -1;
        }
        ++position;
    }
    return static_cast<int>(position);
}

int EditControl::lineOf(size_t position) const {
    position = std::min(position, text_.size());
    return static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<long>(position), u'\n'));
}

// lineOf yields only lines that exist, so lineStart cannot return -1 here. The length leaves out
// the line break: 2 for either line of "ab\r\ncd".
size_t EditControl::lineLength(size_t position) const {
    size_t start = static_cast<size_t>(lineStart(lineOf(position)));
    size_t end = text_.find_first_of(u"\r\n", start);
    return (end == std::u16string::npos ? text_.size() : end) - start;
}

void EditControl::copySelection(bool cut) {
    // A password is neither copied nor cut.
    if (passwordChar_ || selStart_ == selEnd_) {
        return;
    }
    // The clipboard is filled first, because the replacement below empties the selection. A cut in
    // a read-only control ends as a plain copy.
    Clipboard::setText(selectedText());
    if (cut && !(style() & ES_READONLY)) {
        replaceSelection(u"", true, true);
    }
}

// Replaces everything without going through replaceSelection: case styles and line breaks are left
// alone, and text over the limit is cut without EN_MAXTEXT. The new text counts as unmodified.
LRESULT EditControl::onSetText(WPARAM, LPARAM lParam) {
    std::u16string incoming = textParam(lParam);
    if (incoming.size() > limit_) {
        incoming.resize(limit_);
    }
    text_ = incoming;
    // Old offsets could lie past the end of the new text, and the undo copy belongs to the text
    // just replaced, so both are dropped.
    selStart_ = selEnd_ = 0;
    canUndo_ = false;
    modified_ = false;
    invalidateRect(window_, nullptr, TRUE);
    // A multi-line control does not report text set by its program, as is the rule for Windows
    // edit controls.
    if (!multiLine()) {
        notifyParent(window_, EN_UPDATE);
        notifyParent(window_, EN_CHANGE);
    }
    return TRUE;
}

// Gives the real text, not displayText(), so the program reads what was typed and not the mask.
LRESULT EditControl::onGetText(WPARAM wParam, LPARAM lParam) { return copyTextForGetText(text_, wParam, lParam); }

LRESULT EditControl::onGetTextLength(WPARAM, LPARAM) { return static_cast<LRESULT>(text_.size()); }

LRESULT EditControl::onCharacter(WPARAM wParam, LPARAM) {
    if (style() & ES_READONLY) {
        return 0;
    }
    char16_t c = static_cast<char16_t>(wParam);
    // With nothing selected, Backspace first selects the character before the caret, then removes
    // it like any selection. At position 0 nothing happens and no undo copy is made.
    if (c == VK_BACK) {
        if (selStart_ == selEnd_ && selStart_ > 0) {
            selStart_ -= 1;
        }
        if (selStart_ != selEnd_) {
            replaceSelection(u"", true, true);
        }
        return 0;
    }
    // Both characters of the break go in with one call, so one undo takes them away together.
    if (c == u'\r') {
        if (multiLine() && (style() & ES_WANTRETURN)) {
            replaceSelection(u"\r\n", true, true);
        }
        return 0;
    }
    // Backspace and Enter are also below 0x20, so they have to be dealt with above this test.
    if (c < 0x20 || c == 0x7F) {
        return 0;
    }
    // The digit test applies to typed characters only; pasted text and EM_REPLACESEL do not pass
    // through here.
    if ((style() & ES_NUMBER) && (c < u'0' || c > u'9')) {
        return 0;
    }
    std::u16string one(1, c);
    replaceSelection(one, true, true);
    return 0;
}

LRESULT EditControl::onKeyDown(WPARAM wParam, LPARAM) {
    switch (wParam) {
    case VK_DELETE:
        if (!(style() & ES_READONLY)) {
            // The mirror of Backspace: the character after the caret is selected and then removed;
            // at the end of the text nothing happens.
            if (selStart_ == selEnd_ && selEnd_ < text_.size()) {
                selEnd_ += 1;
            }
            if (selStart_ != selEnd_) {
                replaceSelection(u"", true, true);
            }
        }
        return 0;
    // The arrows drop a selection and step from its near end: with 2 to 5 selected, Left goes to 1
    // and Right to 6, if the text is that long.
    case VK_LEFT: selStart_ = selEnd_ = selStart_ > 0 ? selStart_ - 1 : 0; return 0;
    case VK_RIGHT: selStart_ = selEnd_ = std::min(selEnd_ + 1, text_.size()); return 0;
    case VK_HOME: selStart_ = selEnd_ = 0; return 0;
    case VK_END: selStart_ = selEnd_ = text_.size(); return 0;
    default: return 0;
    }
}

LRESULT EditControl::onGetSelection(WPARAM wParam, LPARAM lParam) {
    if (wParam) {
        *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selStart_);
    }
    if (lParam) {
        *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd_);
    }
    // The result has 16 bits for each end, so a position of 70000 is returned as 65535. The values
    // written through the pointers above are not capped this way.
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<size_t>(selStart_, 0xFFFF)),
                                         static_cast<WORD>(std::min<size_t>(selEnd_, 0xFFFF))));
}

LRESULT EditControl::onSetSelection(WPARAM wParam, LPARAM lParam) {
    setSelection(static_cast<long>(static_cast<intptr_t>(wParam)), static_cast<long>(lParam));
    return 0;
}

LRESULT EditControl::onReplaceSelection(WPARAM wParam, LPARAM lParam) {
    replaceSelection(textParam(lParam), wParam != 0, true);
    return 0;
}

// Zero asks for the largest limit. Text already longer than a new limit is kept; the limit matters
// at the next change.
LRESULT EditControl::onLimitText(WPARAM wParam, LPARAM) {
    limit_ = wParam == 0 ? 0x7FFFFFFE : wParam;
    return 0;
}

LRESULT EditControl::onGetLimitText(WPARAM, LPARAM) { return static_cast<LRESULT>(limit_); }

LRESULT EditControl::onCanUndo(WPARAM, LPARAM) { return canUndo_ ? TRUE : FALSE; }

// Swaps rather than restores, and canUndo_ stays set: after "ab" became "abc", the first undo
// shows "ab" and the second "abc" again. Each one counts as a modification.
LRESULT EditControl::onUndo(WPARAM, LPARAM) {
    if (!canUndo_ || (style() & ES_READONLY)) {
        return FALSE;
    }
    // Undoing twice restores what the first undo took away.
    std::swap(text_, undoText_);
    std::swap(selStart_, undoSelStart_);
    std::swap(selEnd_, undoSelEnd_);
    selStart_ = std::min(selStart_, text_.size());
    selEnd_ = std::min(selEnd_, text_.size());
    changed(true);
    return TRUE;
}

LRESULT EditControl::onEmptyUndoBuffer(WPARAM, LPARAM) {
    canUndo_ = false;
    undoText_.clear();
    return 0;
}

LRESULT EditControl::onSetReadOnly(WPARAM wParam, LPARAM) {
    DWORD s = style();
    setWindowLong(window_, GWL_STYLE,
                  static_cast<LONG_PTR>(wParam ? (s | ES_READONLY) : (s & ~static_cast<DWORD>(ES_READONLY))));
    return TRUE;
}

// Zero shows the text plainly and also lets it be copied again, since copySelection looks at the
// same field.
LRESULT EditControl::onSetPasswordChar(WPARAM wParam, LPARAM) {
    passwordChar_ = static_cast<char16_t>(wParam);
    invalidateRect(window_, nullptr, TRUE);
    return 0;
}

LRESULT EditControl::onGetPasswordChar(WPARAM, LPARAM) { return passwordChar_; }

LRESULT EditControl::onGetModify(WPARAM, LPARAM) { return modified_ ? TRUE : FALSE; }

LRESULT EditControl::onSetModify(WPARAM wParam, LPARAM) {
    modified_ = wParam != 0;
    return 0;
}

LRESULT EditControl::onGetLineCount(WPARAM, LPARAM) { return lineCount(); }

LRESULT EditControl::onLineIndex(WPARAM wParam, LPARAM) {
    return lineStart(static_cast<int>(static_cast<intptr_t>(wParam)));
}

LRESULT EditControl::onLineFromChar(WPARAM wParam, LPARAM) {
    // WPARAM is unsigned, so -1, which stands for the selection's start, shows only after the cast
    // to a signed type.
    return lineOf(static_cast<intptr_t>(wParam) < 0 ? selStart_ : wParam);
}

LRESULT EditControl::onLineLength(WPARAM wParam, LPARAM) {
    return static_cast<LRESULT>(lineLength(static_cast<intptr_t>(wParam) < 0 ? selStart_ : wParam));
}

LRESULT EditControl::onGetLine(WPARAM wParam, LPARAM lParam) {
    // wParam: line; lParam: buffer whose first word holds its capacity.
    auto* buffer = reinterpret_cast<char16_t*>(lParam);
    int start = lineStart(static_cast<int>(wParam));
    if (!buffer || start < 0) {
        return 0;
    }
    // The capacity has to be read before the copy overwrites it. A line "hello" with capacity 3
    // gives "hel" and returns 3; no NUL is added, so the caller must go by the returned length.
    size_t capacity = static_cast<WORD>(buffer[0]);
    size_t length = std::min(lineLength(static_cast<size_t>(start)), capacity);
    std::copy_n(text_.begin() + start, length, buffer);
    return static_cast<LRESULT>(length);
}

LRESULT EditControl::onCut(WPARAM, LPARAM) {
    copySelection(true);
    return 0;
}

LRESULT EditControl::onCopy(WPARAM, LPARAM) {
    copySelection(false);
    return 0;
}

LRESULT EditControl::onClear(WPARAM, LPARAM) {
    if (!(style() & ES_READONLY) && selStart_ != selEnd_) {
        replaceSelection(u"", true, true);
    }
    return 0;
}

LRESULT EditControl::onPaste(WPARAM, LPARAM) {
    if (!(style() & ES_READONLY)) {
        if (auto pasted = Clipboard::text()) {
            // replaceSelection cuts the pasted text to its first line in a single-line control and
            // to the room left under the limit.
            replaceSelection(*pasted, true, true);
        }
    }
    return 0;
}

LRESULT EditControl::onStylusDown(WPARAM, LPARAM) {
    setFocus(window_);
    return 0;
}

LRESULT EditControl::onSetFocus(WPARAM, LPARAM) {
    notifyParent(window_, EN_SETFOCUS);
    return 0;
}

LRESULT EditControl::onKillFocus(WPARAM, LPARAM) {
    notifyParent(window_, EN_KILLFOCUS);
    return 0;
}

LRESULT EditControl::onGetDialogCode(WPARAM, LPARAM) {
    // Asks the dialog for characters and arrows, which it would otherwise use to move between
    // controls. A multi-line control wants all keys, so that Enter can reach onCharacter.
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (multiLine() ? DLGC_WANTALLKEYS : 0);
}

LRESULT EditControl::onPaint(WPARAM, LPARAM) {
    ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
        // A disabled edit looks as the device shows it: grey inside, its
        // frame and its text grey.
        const bool enabled = isWindowEnabled(window_);
        // The parent may supply the colors; a read-only or disabled control asks as a static text
        // does. Only when the parent gives none is the background filled here.
        bool colored = ControlPainter::parentColors(
            dc, window_, (style() & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, client);
        if (!colored) {
            dc->fillRect(client, enabled ? gdi::kWhite : gdi::sysColor(gdi::COLOR_BTNFACE));
        }
        if (getWindowLong(window_, GWL_STYLE) & WS_BORDER) {
            ControlPainter::frame(dc, client, enabled ? gdi::kBlack : gdi::sysColor(gdi::COLOR_GRAYTEXT));
        }
        // The low two bits of the style hold the alignment as one value, so they are compared
        // whole and not tested bit by bit.
        DWORD align = style() & 0x3;
        UINT format = align == ES_CENTER ? gdi::DT_CENTER : align == ES_RIGHT ? gdi::DT_RIGHT : gdi::DT_LEFT;
        format |= multiLine() ? gdi::DT_WORDBREAK : (gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        ControlPainter::text(dc, window_, displayText(), gdi::inflateRect(client, -2, -1), format, colored);
    });
    return 0;
}

LRESULT EditControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // A new message needs a handler and a row here; whatever has no row goes to defWindowProc. Two
    // messages may share a handler, as the undo ones do.
    static constexpr auto kHandlers = messageTable<EditControl>({
        {WM_SETTEXT, &EditControl::onSetText},
        {WM_GETTEXT, &EditControl::onGetText},
        {WM_GETTEXTLENGTH, &EditControl::onGetTextLength},
        {WM_CHAR, &EditControl::onCharacter},
        {WM_KEYDOWN, &EditControl::onKeyDown},
        {EM_GETSEL, &EditControl::onGetSelection},
        {EM_SETSEL, &EditControl::onSetSelection},
        {EM_REPLACESEL, &EditControl::onReplaceSelection},
        {EM_LIMITTEXT, &EditControl::onLimitText},
        {EM_GETLIMITTEXT, &EditControl::onGetLimitText},
        {EM_CANUNDO, &EditControl::onCanUndo},
        {EM_UNDO, &EditControl::onUndo},
        {WM_UNDO, &EditControl::onUndo},
        {EM_EMPTYUNDOBUFFER, &EditControl::onEmptyUndoBuffer},
        {EM_SETREADONLY, &EditControl::onSetReadOnly},
        {EM_SETPASSWORDCHAR, &EditControl::onSetPasswordChar},
        {EM_GETPASSWORDCHAR, &EditControl::onGetPasswordChar},
        {EM_GETMODIFY, &EditControl::onGetModify},
        {EM_SETMODIFY, &EditControl::onSetModify},
        {EM_GETLINECOUNT, &EditControl::onGetLineCount},
        {EM_LINEINDEX, &EditControl::onLineIndex},
        {EM_LINEFROMCHAR, &EditControl::onLineFromChar},
        {EM_LINELENGTH, &EditControl::onLineLength},
        {EM_GETLINE, &EditControl::onGetLine},
        {WM_CUT, &EditControl::onCut},
        {WM_COPY, &EditControl::onCopy},
        {WM_CLEAR, &EditControl::onClear},
        {WM_PASTE, &EditControl::onPaste},
        {WM_LBUTTONDOWN, &EditControl::onStylusDown},
        {WM_SETFOCUS, &EditControl::onSetFocus},
        {WM_KILLFOCUS, &EditControl::onKillFocus},
        {WM_GETDLGCODE, &EditControl::onGetDialogCode},
        {WM_PAINT, &EditControl::onPaint},
    });
    if (auto handler = findMessageHandler(kHandlers, message)) {
        return (this->*handler)(wParam, lParam);
    }
    return defWindowProc(window_, message, wParam, lParam);
}

}  // namespace plat::ui
