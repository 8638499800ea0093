#pragma once
// The engine's owner-drawn combo box: a plain child window that paints a
// framed box with a small arrow and the selected text, and opens its
// drop-down list (CQVRComboList) under or above itself when tapped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/services/controls/CQVRComboList.h"
#include "platform/Error.h"
#include "platform/gdi/Font.h"
#include "platform/ui/WindowTypes.h"

class CQVRCombo {
public:
    static constexpr const char16_t* kWindowName = u"OurCombo";
    static constexpr DWORD kStyle = 0x50010000;  // child, visible, tab stop
    static constexpr int kListMargin = 20;       // kept free above the parent's bottom

    CQVRCombo();
    ~CQVRCombo();
    CQVRCombo(const CQVRCombo&) = delete;
    CQVRCombo& operator=(const CQVRCombo&) = delete;

    HRESULT create(const RECT& rect, HWND parent, UINT id);
    void destroyWindow();
    HWND window() const { return window_; }

    int addString(std::u16string text);
    // An index at or beyond the count (or negative) selects nothing.
    void setCurSel(int index);
    int curSel() const { return selected_; }
    const std::vector<std::u16string>& items() const { return items_; }
    bool isOpen() const { return open_; }
    int listSelection() const { return listSelection_; }
    HWND listWindow() const { return list_ ? list_->window() : nullptr; }

    void openList();
    // Takes the list's choice and destroys the list window.
    void closeList();

    // The window class of every combo, registered on first use.
    static const char16_t* windowClass();

private:
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void tap();

    HWND window_ = nullptr;
    std::vector<std::u16string> items_;
    int32_t selected_ = -1;
    std::shared_ptr<const plat::gdi::Font> font_;
    std::unique_ptr<CQVRComboList> list_;
    uint8_t open_ = 0;
    HWND parent_ = nullptr;
    int32_t listSelection_ = -1;
};
