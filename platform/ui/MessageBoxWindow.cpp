/*
 * Shows a message box as a modal dialog and computes its pixel layout from the text and button
 * captions. showMessageBoxWindow keeps a BoxState on its stack and runs a dialog template with
 * placeholder sizes. boxProc gets the state's address with WM_INITDIALOG, has the controls moved
 * to the rectangles of messageBoxLayout, paints the frame and caption, and ends the dialog with
 * the id of the pressed button. The state must therefore outlive the dialog.
 */
#include "platform/ui/MessageBoxWindow.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/StockObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/process/Process.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

// Pixels.
constexpr int kScreenMargin = 8;  // between the box and each side of the screen
constexpr int kCaptionHeight = 20;
constexpr int kTextInset = 6;  // between the box's sides and its text
constexpr int kTextTop = kCaptionHeight + 6;
constexpr int kTextToButtons = 8;
constexpr int kButtonHeight = 22;
constexpr int kButtonMinWidth = 57;
constexpr int kButtonPadding = 10;  // beside a button's caption, both sides together
constexpr int kButtonGap = 4;
constexpr int kBottomMargin = 8;

// Primary language ids.
constexpr DWORD kGerman = 0x07;
constexpr DWORD kSpanish = 0x0A;
constexpr DWORD kFrench = 0x0C;
constexpr DWORD kItalian = 0x10;

struct Captions {
    const char16_t* ok;
    const char16_t* cancel;
    const char16_t* yes;
    const char16_t* no;
    const char16_t* abort;
    const char16_t* retry;
    const char16_t* ignore;
};

// The tables are static, so the caption pointers handed out in MessageBoxButton stay valid without
// copies.
const Captions& captionsFor(DWORD primaryLanguage) {
    static const Captions english{u"OK", u"Cancel", u"Yes", u"No", u"Abort", u"Retry", u"Ignore"};
    static const Captions german{u"OK", u"Abbrechen", u"Ja", u"Nein", u"Abbrechen", u"Wiederholen", u"Ignorieren"};
    static const Captions french{u"OK", u"Annuler", u"Oui", u"Non", u"Abandonner", u"Réessayer", u"Ignorer"};
    static const Captions italian{u"OK", u"Annulla", u"Sì", u"No", u"Interrompi", u"Riprova", u"Ignora"};
    static const Captions spanish{u"Aceptar", u"Cancelar", u"Sí", u"No", u"Anular", u"Reintentar", u"Omitir"};
    switch (primaryLanguage) {
    case kGerman: return german;
    case kFrench: return french;
    case kItalian: return italian;
    case kSpanish: return spanish;
    default: return english;
    }
}

struct BoxState {
    std::u16string caption;
    std::u16string text;
    std::vector<MessageBoxButton> buttons;
};

// Places the box and its controls as messageBoxLayout says.
void layOut(HWND dialog, const BoxState& state) {
    const MessageBoxLayout layout = messageBoxLayout(state.text, state.buttons);
    moveWindow(dialog, layout.box.left, layout.box.top, layout.box.right - layout.box.left,
               layout.box.bottom - layout.box.top, FALSE);
    // -1 is the id that showMessageBoxWindow gives the text control.
    if (HWND text = getDlgItem(dialog, -1)) {
        moveWindow(text, layout.text.left, layout.text.top, layout.text.right - layout.text.left,
                   layout.text.bottom - layout.text.top, FALSE);
    }
    // Buttons and rectangles are paired by index; messageBoxLayout adds one rectangle per button
    // in the same order.
    for (size_t i = 0; i < state.buttons.size() && i < layout.buttons.size(); ++i) {
        if (HWND button = getDlgItem(dialog, state.buttons[i].id)) {
            const RECT& r = layout.buttons[i];
            moveWindow(button, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        }
    }
}

BOOL boxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<BoxState*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        setWindowLong(dialog, DWL_USER, lParam);
        // `state` was read before the pointer was stored, so this message has to take it from
        // lParam.
        if (auto* made = reinterpret_cast<BoxState*>(lParam)) {
            layOut(dialog, *made);
        }
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = beginPaint(dialog, &paint);
        if (dc && state) {
            RECT client;
            getClientRect(dialog, &client);
            dc->fillRect(RECT{0, 0, client.right, kCaptionHeight}, gdi::sysColor(gdi::COLOR_ACTIVECAPTION));
            // With the hollow brush the rectangle draws only its outline and leaves the caption
            // bar filled just before it intact.
            dc->selectBrush(gdi::hollowBrush());
            dc->rectangle(client);
            dc->setBkMode(gdi::TRANSPARENT);
            dc->setTextColor(gdi::sysColor(gdi::COLOR_CAPTIONTEXT));
            RECT caption{6, 0, client.right - 6, kCaptionHeight};
            dc->drawText(state->caption, caption,
                         gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
        }
        // Outside the condition, so that beginPaint is matched by endPaint even when nothing was
        // drawn.
        endPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (!state) {
            return FALSE;
        }
        // Only an id that the box offers ends it: IDCANCEL sent to an MB_YESNO box matches no
        // button and is reported as not handled.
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

std::vector<MessageBoxButton> messageBoxButtons(UINT flags, DWORD primaryLanguage) {
    const Captions& c = captionsFor(primaryLanguage);
    // The order of each list is the order on screen from left to right, and also the order by
    // which MB_DEFBUTTON2 and MB_DEFBUTTON3 count.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, c.ok}, {IDCANCEL, c.cancel}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, c.abort}, {IDRETRY, c.retry}, {IDIGNORE, c.ignore}};
    case MB_YESNOCANCEL: return {{IDYES, c.yes}, {IDNO, c.no}, {IDCANCEL, c.cancel}};
    case MB_YESNO: return {{IDYES, c.yes}, {IDNO, c.no}};
    case MB_RETRYCANCEL: return {{IDRETRY, c.retry}, {IDCANCEL, c.cancel}};
    default: return {{IDOK, c.ok}};
    }
}

MessageBoxLayout messageBoxLayout(std::u16string_view text, const std::vector<MessageBoxButton>& buttons) {
    const std::shared_ptr<const gdi::Font> font = gdi::systemFont();
    const SIZE screen = screenSize();
    RECT area = workArea();
    area.bottom -= kMenuBarHeight;

    MessageBoxLayout layout;
    // The lower bounds here and on the text width keep a very narrow screen from giving negative
    // sizes.
    const int width = std::max(0, static_cast<int>(screen.cx) - 2 * kScreenMargin);
    const int textWidth = std::max(1, width - 2 * kTextInset);
    // A one-pixel surface is enough, because DT_CALCRECT only measures: it extends the bottom of
    // `needed` to the height of the wrapped text.
    auto surface = gdi::Surface::create(1, 1);
    gdi::DeviceContext dc(surface);
    dc.selectFont(font);
    RECT needed{0, 0, textWidth, 0};
    dc.drawText(text, needed, gdi::DT_CALCRECT | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
    // At least 1, since the line height is used as a divisor below.
    const int line = std::max<int>(1, font->metrics().height);
    const int fixed = kTextTop + kTextToButtons + kButtonHeight + kBottomMargin;
    // The fixed parts take 26 + 8 + 22 + 8 = 64 pixels. With an area 200 high and lines of 13,
    // room is 136, which holds 10 whole lines, so the text gets at most 130 pixels and the box at
    // most 194. Room for one line is kept even if the area is too low for it.
    const int room = std::max(line, static_cast<int>(area.bottom - area.top) - fixed);
    // Whole lines only: a line cut across shows as neither.
    const int textHeight = std::min(std::max<int>(line, needed.bottom), room / line * line);
    const int height = fixed + textHeight;

    const int left = (static_cast<int>(screen.cx) - width) / 2;
    // When the box is higher than the area, the offset is held at 0, so the box starts at the
    // area's top and runs over at the bottom instead.
    const int top = static_cast<int>(area.top) + std::max(0, static_cast<int>(area.bottom - area.top) - height) / 2;
    layout.box = RECT{left, top, left + width, top + height};
    layout.text = RECT{kTextInset, kTextTop, kTextInset + textWidth, kTextTop + textHeight};

    // Each button as wide as its caption needs, at least kButtonMinWidth
    // while the row fits across the box.
    const int count = static_cast<int>(buttons.size());
    std::vector<int> needs, widths;
    for (const auto& button : buttons) {
        needs.push_back(static_cast<int>(font->textExtent(button.text).cx) + kButtonPadding);
        widths.push_back(std::max(kButtonMinWidth, needs.back()));
    }
    auto rowOf = [&](const std::vector<int>& row) {
        // One gap fewer than there are buttons, and no negative gap for an empty row.
        int sum = std::max(0, count - 1) * kButtonGap;
        for (int w : row) {
            sum += w;
        }
        return sum;
    };
    // The whole row switches to the narrower widths together. Three buttons of 57 need 171 + 8 =
    // 179 pixels; a box 200 wide allows 192 and keeps them, while one 180 wide allows 172 and
    // falls back to what each caption needs.
    if (rowOf(widths) > width - 2 * kButtonGap) {
        widths = needs;
    }
    const int buttonTop = kTextTop + textHeight + kTextToButtons;
    int x = (width - rowOf(widths)) / 2;
    for (int w : widths) {
        layout.buttons.push_back(RECT{x, buttonTop, x + w, buttonTop + kButtonHeight});
        x += w + kButtonGap;
    }
    return layout;
}

std::optional<int> showMessageBoxWindow(HWND owner, const MessageBoxRequest& request) {
    // With nullopt, messageBox goes on to its unattended answer.
    if (!ScreenLink::screenProcess()) {
        return std::nullopt;
    }
    BoxState state{request.caption, request.text, messageBoxButtons(request.flags, defaultPrimaryLanguage())};
    // A zero-based index into state.buttons: 0x200 gives 2, 0x100 gives 1, neither bit gives 0.
    int defaultIndex = (request.flags & MB_DEFBUTTON3) ? 2 : (request.flags & MB_DEFBUTTON2) ? 1 : 0;
    // The template gives the controls; the box's WM_INITDIALOG places them in
    // pixels (messageBoxLayout).
    constexpr short kPlaceholder = 10;
    DialogTemplate box;
    box.caption = state.caption.c_str();
    box.style = WS_POPUP | WS_VISIBLE | DS_CENTER | DS_MODALFRAME;
    box.cx = kPlaceholder;
    box.cy = kPlaceholder;
    box.items.push_back({WC_STATIC, -1, state.text.c_str(), 0, 0, kPlaceholder, kPlaceholder, 0});
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        DWORD style = WS_TABSTOP | (static_cast<int>(i) == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        box.items.push_back(
            {WC_BUTTON, state.buttons[i].id, state.buttons[i].text, 0, 0, kPlaceholder, kPlaceholder, style});
    }
    // The address of `state` arrives as lParam of WM_INITDIALOG; the call blocks until the box is
    // answered, which keeps the local alive long enough.
    INT_PTR answer = dialogBoxIndirectParam(nullptr, box, owner, boxProc, reinterpret_cast<LPARAM>(&state));
    // Button ids are positive, so zero or less means that no button ended the dialog; the caller
    // then treats the box as not shown.
    if (answer <= 0) {
        return std::nullopt;
    }
    return static_cast<int>(answer);
}

}  // namespace plat::ui
