#include "platform/ui/MessageBoxWindow.h"

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenLink.h"

namespace plat::ui {

namespace {

// The box, in dialog units: 200 x 120 pixels, centred on the screen.
constexpr short kBoxWidth = 133;
constexpr short kBoxHeight = 74;
constexpr short kTextTop = 16;
constexpr short kButtonTop = 54;
constexpr short kButtonWidth = 38;
constexpr short kButtonHeight = 14;
constexpr short kButtonGap = 4;
constexpr int kCaptionHeight = 20;  // pixels

struct Button {
    int id;
    const char16_t* text;
};

std::vector<Button> buttonsFor(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
    }
}

struct BoxState {
    std::u16string caption;
    std::vector<Button> buttons;
};

BOOL boxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<BoxState*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: setWindowLong(dialog, DWL_USER, lParam); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = beginPaint(dialog, &paint);
        if (dc && state) {
            RECT client;
            getClientRect(dialog, &client);
            dc->fillRect(RECT{0, 0, client.right, kCaptionHeight}, gdi::sysColor(gdi::COLOR_ACTIVECAPTION));
            dc->selectBrush(gdi::hollowBrush());
            dc->rectangle(client);
            dc->setBkMode(gdi::TRANSPARENT);
            dc->setTextColor(gdi::sysColor(gdi::COLOR_CAPTIONTEXT));
            RECT caption{6, 0, client.right - 6, kCaptionHeight};
            dc->drawText(state->caption, caption,
                         gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
        }
        endPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (!state) {
            return FALSE;
        }
        for (const auto& button : state->buttons) {
            if (button.id == id) {
                endDialog(dialog, id);
                return TRUE;
            }
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace

std::optional<int> showMessageBoxWindow(HWND owner, const MessageBoxRequest& request) {
    if (!ScreenLink::screenProcess()) {
        return std::nullopt;
    }
    BoxState state{request.caption, buttonsFor(request.flags)};
    int defaultIndex = (request.flags & MB_DEFBUTTON3) ? 2 : (request.flags & MB_DEFBUTTON2) ? 1 : 0;
    DialogTemplate box;
    box.caption = state.caption.c_str();
    box.style = WS_POPUP | WS_VISIBLE | DS_CENTER | DS_MODALFRAME;
    box.cx = kBoxWidth;
    box.cy = kBoxHeight;
    box.items.push_back(
        {WC_STATIC, -1, request.text.c_str(), 4, kTextTop, kBoxWidth - 8, kButtonTop - kTextTop - 2, 0});
    const short count = static_cast<short>(state.buttons.size());
    short left = static_cast<short>((kBoxWidth - count * kButtonWidth - (count - 1) * kButtonGap) / 2);
    for (short i = 0; i < count; ++i) {
        DWORD style = WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        box.items.push_back({WC_BUTTON, state.buttons[static_cast<size_t>(i)].id,
                             state.buttons[static_cast<size_t>(i)].text,
                             static_cast<short>(left + i * (kButtonWidth + kButtonGap)), kButtonTop, kButtonWidth,
                             kButtonHeight, style});
    }
    INT_PTR answer = dialogBoxIndirectParam(nullptr, box, owner, boxProc, reinterpret_cast<LPARAM>(&state));
    if (answer <= 0) {
        return std::nullopt;
    }
    return static_cast<int>(answer);
}

}  // namespace plat::ui
