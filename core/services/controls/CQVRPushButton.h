#pragma once
// The engine's push button: a flat, bordered "BUTTON" with centred caption in
// the library's 8-point control font.

#include <memory>
#include <string>

#include "platform/Error.h"
#include "platform/gdi/Font.h"
#include "platform/ui/WindowTypes.h"

class CQVRPushButton {
public:
    // child, visible, border, tab stop, flat, centred both ways
    static constexpr DWORD kStyle = 0x50810F00;

    CQVRPushButton() = default;
    ~CQVRPushButton();
    CQVRPushButton(const CQVRPushButton&) = delete;
    CQVRPushButton& operator=(const CQVRPushButton&) = delete;

    HRESULT create(const RECT& rect, HWND parent, UINT id, const char16_t* caption);
    void destroyWindow();
    HWND window() const { return window_; }
    HWND parent() const { return parent_; }
    const std::shared_ptr<const plat::gdi::Font>& font() const { return font_; }

private:
    HWND window_ = nullptr;
    HWND parent_ = nullptr;
    std::shared_ptr<const plat::gdi::Font> font_;
};
