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
