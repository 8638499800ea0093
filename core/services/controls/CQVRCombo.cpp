/*
 * A combo box that paints itself and shows its choices in a separate list window, created at each
 * opening and destroyed at closing. The texts live in items_ and the choice in selected_, an index
 * into them or -1. openList() fills the list from both, and closeList() brings the list's choice
 * back. windowProc ties window and object together: WM_CREATE links them and WM_DESTROY undoes it.
 * Strings added while the list is open appear at the next opening.
 */
#include "core/services/controls/CQVRCombo.h"

#include <algorithm>

#include "core/services/QvrResourceModule.h"
#include "core/services/controls/ControlFont.h"
#include "core/services/controls/ControlWindows.h"
#include "core/services/controls/OwnerDrawnCombo.h"
#include "platform/Error.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DibBitmap.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

// The arrow image, bitmap 1 of the library.
std::shared_ptr<plat::gdi::Surface> arrowImage() {
    // Loaded at the first painting and shared by all combos. A null result is kept as well, and
    // paint() then leaves the arrow out.
    static const std::shared_ptr<plat::gdi::Surface> image = [] {
        const std::vector<uint8_t>* bytes = qvrResourceModule().bitmap(IDB_COMBO_ARROW);
        return bytes ? plat::gdi::createBitmapFromBmpFile(*bytes) : nullptr;
    }();
    return image;
}

RECT screenClientRect(HWND window) {
    RECT client{};
    getClientRect(window, &client);
    POINT origin{0, 0};
    clientToScreen(window, &origin);
    return RECT{client.left + origin.x, client.top + origin.y, client.right + origin.x, client.bottom + origin.y};
}

}  // namespace

const char16_t* CQVRCombo::windowClass() {
    static const bool registered = [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = &CQVRCombo::windowProc;
        windowClass.hInstance = qvrResourceModule().instance();
        windowClass.lpszClassName = u"QVRComboWnd";
        // A class that already exists is as good as a new one. Any other failure is not reported
        // here but shows when create() cannot make its window.
        return registerClass(windowClass) != 0 || plat::lastError() == plat::kErrAlreadyExists;
    }();
    (void)registered;
    return u"QVRComboWnd";
}

CQVRCombo::CQVRCombo() = default;

// The window holds a raw pointer to this object, so it has to go first; a later message would
// otherwise reach a deleted object.
CQVRCombo::~CQVRCombo() { destroyWindow(); }

HRESULT CQVRCombo::create(const RECT& rect, HWND parent, UINT id) {
    parent_ = parent;
    // Cleared so that an error found after a failed creation does not stem from an earlier call.
    plat::setLastError(0);
    // The object travels as the creation parameter, and the WM_CREATE handler sets window_ and
    // list_ from it before this call returns.
    HWND window =
        createWindow(0, windowClass(), kWindowName, kStyle, rect.left, rect.top, rect.width(), rect.height(), parent,
                     reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), qvrResourceModule().instance(), this);
    if (!window) {
        return windowCreationError();
    }
    font_ = createControlFont(7);  // a font that cannot be made is done without
    return S_OK;
}

void CQVRCombo::destroyWindow() {
    // A local copy, because the WM_DESTROY handler clears window_ during the call. A second call
    // finds null and does nothing.
    HWND window = window_;
    if (window && isWindow(window))
        plat::ui::destroyWindow(window);  // closes the list first (WM_DESTROY)
    window_ = nullptr;
}

int CQVRCombo::addString(std::u16string text) {
    items_.push_back(std::move(text));
    // The index returned is the one setCurSel takes.
    return static_cast<int>(items_.size()) - 1;
}

void CQVRCombo::setCurSel(int index) {
    // An index out of range clears the selection: with three items, 3 and -5 both give -1.
    selected_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
    if (window_)
        invalidateRect(window_, nullptr, TRUE);
}

LRESULT CQVRCombo::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* self = static_cast<CQVRCombo*>(create->lpCreateParams);
        setWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
        self->list_ = std::make_unique<CQVRComboList>(self);
        return 0;
    }
    auto* self = reinterpret_cast<CQVRCombo*>(getWindowLong(window, GWL_USERDATA));
    // Messages that come before WM_CREATE or after WM_DESTROY find no object and get the default
    // handling.
    if (!self)
        return defWindowProc(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: self->paint(); return 0;
    case WM_ERASEBKGND: return 1;  // painting fills the whole window
    case WM_LBUTTONDOWN:
        defWindowProc(window, message, wParam, lParam);
        self->tap();
        return 0;
    case WM_DESTROY:
        // The list is closed while window_ and the user data are still set, since closeList() uses
        // window_ and takes over the list's choice.
        self->closeList();
        setWindowLong(window, GWL_USERDATA, 0);
        self->window_ = nullptr;
        return defWindowProc(window, message, wParam, lParam);
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

void CQVRCombo::paint() {
    PAINTSTRUCT ps;
    HDC dc = beginPaint(window_, &ps);
    if (dc) {
        RECT client{};
        getClientRect(window_, &client);
        dc->fillRect(client, dc->bkColor());
        // The right and bottom edges of a client rectangle lie just outside it, so the last
        // visible pixels are at right - 1 and bottom - 1.
        const POINT frame[] = {
            {0, 0}, {client.right - 1, 0}, {client.right - 1, client.bottom - 1}, {0, client.bottom - 1}};
        dc->polygon(frame, 4);
        if (auto arrow = arrowImage())
            dc->drawSurface(2, 3, *arrow);
        if (selected_ >= 0 && selected_ < static_cast<int>(items_.size())) {
            auto previous = dc->selectFont(font_);
            RECT text{10, 1, client.right - 1, client.bottom - 1};
            dc->drawText(items_[selected_], text, plat::gdi::DT_LEFT | plat::gdi::DT_TOP);
            dc->selectFont(previous);
        }
    }
    endPaint(window_, &ps);
}

void CQVRCombo::tap() {
    qvrComboUnpopAll(window_);
    // A tap on a combo whose list is open closes the list, which also takes over what is selected
    // in it.
    if (open_) {
        closeList();
        return;
    }
    openList();
}

void CQVRCombo::openList() {
    if (open_ || !window_ || !list_)
        return;
    if (!list_->create(parent_, qvrResourceModule().instance()))
        return;
    HWND list = list_->window();
    for (size_t i = 0; i < items_.size(); ++i) {
        const LRESULT position = sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_[i].c_str()));
        // The item data keeps the index into items_, so a list position can be turned back into an
        // item even if the list orders its strings differently. A negative position means the
        // string was not added.
        if (position >= 0)
            sendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(position), static_cast<LPARAM>(i));
    }
    const LRESULT count = sendMessage(list, LB_GETCOUNT, 0, 0);
    LRESULT found = LB_ERR;
    // Compares item data rather than positions for the same reason. With nothing selected the loop
    // does not run and found stays LB_ERR.
    for (LRESULT position = 0; position < count && selected_ >= 0; ++position) {
        if (sendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(position), 0) == selected_) {
            found = position;
            break;
        }
    }
    if (font_)
        sendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);

    // Under the combo when it fits above the parent's bottom margin, else
    // ending that margin above the parent's client bottom.
    const LRESULT itemHeight = sendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    // An item height of 0 or less counts as 1, so a list with items does not end up without
    // height.
    LONG height = static_cast<LONG>(count * std::max<LRESULT>(itemHeight, 1));
    RECT combo{}, parentWindow{};
    getWindowRect(window_, &combo);
    getWindowRect(parent_, &parentWindow);
    const RECT parentClient = screenClientRect(parent_);
    const LONG left = combo.left;
    // The list is wider than the combo by the width of a vertical scroll bar.
    const LONG width = combo.width() + plat::gdi::systemMetric(plat::gdi::SM_CXVSCROLL);
    LONG top;
    // If the margin were 20, the parent's bottom 300 and the combo's bottom 200, the room would be
    // 300 - 20 - 200 - 1 = 79, and a list of up to 78 would go underneath.
    if (height < (parentWindow.bottom - kListMargin) - combo.bottom - 1) {
        top = combo.bottom - (parentWindow.top - parentClient.top) + 1;
    } else {
        const LONG bottom = parentClient.bottom - kListMargin;
        // A list too tall for the parent starts at the client top and is shortened. With a client
        // area from 26 to 300, a margin of 20 and a height of 400, bottom is 280, top is 26 and
        // the height becomes 254.
        top = std::max(bottom - height, parentClient.top);
        height = bottom - top;
    }
    setWindowPos(list, HWND_TOP, left, top, width, height, SWP_SHOWWINDOW);
    // The selected item is the first row shown, as far as the rows after it
    // fill the list.
    list_->show(found == LB_ERR ? -1 : static_cast<int>(found));
    setFocus(list);
    // Set last, so the early returns above leave the combo marked as closed.
    open_ = 1;
}

void CQVRCombo::closeList() {
    if (!open_)
        return;
    // Cleared first, so a call that comes back in while the list is being closed returns at once.
    open_ = 0;
    HWND list = list_ ? list_->window() : nullptr;
    if (window_)
        showWindow(window_, SW_SHOW);
    // Stays -1 when the list closes without a selection; the combo then keeps its earlier choice.
    listSelection_ = -1;
    if (list) {
        // The selection has to be read before the list window is destroyed below.
        const LRESULT position = sendMessage(list, LB_GETCURSEL, 0, 0);
        if (position != LB_ERR) {
            listSelection_ = static_cast<int32_t>(position);
            setCurSel(static_cast<int>(sendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(position), 0)));
        }
    }
    // Destroys the window but keeps the list object, which openList() uses again.
    if (list_)
        list_->destroyWindow();
}
