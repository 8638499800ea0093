#pragma once
// The "Edit" control: one or more lines of text with a selection, a one-step
// undo, the clipboard, a length limit, password display and read-only mode.

#include <string>

#include "platform/ui/ControlSupport.h"

namespace plat::ui {

class EditControl : public WindowState {
public:
    EditControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    const std::u16string& text() const { return text_; }
    // What the control shows: the password character in place of each character.
    std::u16string displayText() const;

private:
    DWORD style() const;
    bool multiLine() const { return style() & ES_MULTILINE; }
    // Replaces the selection; false when the limit refused it.
    bool replaceSelection(std::u16string_view with, bool canUndo, bool notify);
    void setSelection(long start, long end);
    void changed(bool notify);
    std::u16string selectedText() const;
    int lineCount() const;
    int lineStart(int line) const;  // -1 past the last line
    int lineOf(size_t position) const;
    size_t lineLength(size_t position) const;
    // WM_CUT and WM_COPY: the selection to the clipboard, taken away for a cut.
    void copySelection(bool cut);

    // One function a message (the table is in handle()).
    LRESULT onSetText(WPARAM wParam, LPARAM lParam);
    LRESULT onGetText(WPARAM wParam, LPARAM lParam);
    LRESULT onGetTextLength(WPARAM wParam, LPARAM lParam);
    LRESULT onCharacter(WPARAM wParam, LPARAM lParam);
    LRESULT onKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT onGetSelection(WPARAM wParam, LPARAM lParam);
    LRESULT onSetSelection(WPARAM wParam, LPARAM lParam);
    LRESULT onReplaceSelection(WPARAM wParam, LPARAM lParam);
    LRESULT onLimitText(WPARAM wParam, LPARAM lParam);
    LRESULT onGetLimitText(WPARAM wParam, LPARAM lParam);
    LRESULT onCanUndo(WPARAM wParam, LPARAM lParam);
    LRESULT onUndo(WPARAM wParam, LPARAM lParam);  // EM_UNDO and WM_UNDO
    LRESULT onEmptyUndoBuffer(WPARAM wParam, LPARAM lParam);
    LRESULT onSetReadOnly(WPARAM wParam, LPARAM lParam);
    LRESULT onSetPasswordChar(WPARAM wParam, LPARAM lParam);
    LRESULT onGetPasswordChar(WPARAM wParam, LPARAM lParam);
    LRESULT onGetModify(WPARAM wParam, LPARAM lParam);
    LRESULT onSetModify(WPARAM wParam, LPARAM lParam);
    LRESULT onGetLineCount(WPARAM wParam, LPARAM lParam);
    LRESULT onLineIndex(WPARAM wParam, LPARAM lParam);
    LRESULT onLineFromChar(WPARAM wParam, LPARAM lParam);
    LRESULT onLineLength(WPARAM wParam, LPARAM lParam);
    LRESULT onGetLine(WPARAM wParam, LPARAM lParam);
    LRESULT onCut(WPARAM wParam, LPARAM lParam);
    LRESULT onCopy(WPARAM wParam, LPARAM lParam);
    LRESULT onClear(WPARAM wParam, LPARAM lParam);
    LRESULT onPaste(WPARAM wParam, LPARAM lParam);
    LRESULT onStylusDown(WPARAM wParam, LPARAM lParam);
    LRESULT onSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT onKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT onGetDialogCode(WPARAM wParam, LPARAM lParam);
    LRESULT onPaint(WPARAM wParam, LPARAM lParam);

    HWND window_;
    std::u16string text_;
    size_t selStart_ = 0;
    size_t selEnd_ = 0;
    size_t limit_;
    std::u16string undoText_;
    size_t undoSelStart_ = 0;
    size_t undoSelEnd_ = 0;
    bool canUndo_ = false;
    bool modified_ = false;
    char16_t passwordChar_ = 0;
};

}  // namespace plat::ui
