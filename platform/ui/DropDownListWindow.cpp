/*
 * Shows a combo box's dropped list as a popup window that holds the mouse capture. The rows, the
 * mark and the scroll position stay in the ComboBoxLogic it is given: painting reads them, and
 * mouse handlers pass input to the logic and hand its outcome to report. Painting and hit testing
 * place the scroll bar with the same function, so they agree on where its parts are. The callback
 * may destroy the window, so the handlers touch nothing after report.
 */
#include "platform/ui/DropDownListWindow.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

constexpr const char16_t* kListClass = u"DropDownList";
constexpr int kMinThumbHeight = 8;
// The scroll bar's track, lighter than the thumb and the arrows on it.
constexpr COLORREF kTrackColor = RGB(232, 232, 232);

// Hangs on the list window. `logic` is only borrowed and must outlive the window's use of it.
struct ListState : WindowState {
    HWND combo = nullptr;
    ComboBoxLogic* logic = nullptr;
    int rowHeight = 16;
    DropDownListChanged changed;
    bool tracking = true;  // the press that dropped the list may slide into it
    bool draggingThumb = false;
    int thumbGrip = 0;  // where the thumb was taken, from its top
};

ListState* stateOf(HWND window) { return windowStateAs<ListState>(window); }

RECT clientOf(HWND window) {
    RECT client;
    getClientRect(window, &client);
    return client;
}

bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The area of the rows: inside the frame, left of the scroll bar.
RECT rowArea(const ListState& state, const RECT& client) {
    auto bar = DropDownScrollBar::place(client, state.logic->items().count(), state.logic->rows(), state.logic->top());
    RECT area = gdi::inflateRect(client, -kDropDownListFrame, -kDropDownListFrame);
    if (bar.shown) {
        area.right = bar.up.left;
    }
    return area;
}

// Counts from the first visible row, without adding top(): 36 pixels down at a row height of 16 is
// row 2. Callers check that the point is in the area first, as a point just above it would also
// give row 0.
int rowAt(const ListState& state, const RECT& area, POINT p) { return (p.y - area.top) / state.rowHeight; }

void arrow(HDC dc, const RECT& box, bool up) {
    LONG middleX = (box.left + box.right) / 2;
    LONG middleY = (box.top + box.bottom) / 2;
    LONG tip = up ? middleY - 2 : middleY + 2;
    LONG base = up ? middleY + 2 : middleY - 2;
    POINT points[] = {{middleX - 4, base}, {middleX + 4, base}, {middleX, tip}};
    // Save and restore keep the black brush from leaking into later drawing.
    dc->save();
    dc->selectBrush(gdi::createSolidBrush(gdi::kBlack));
    dc->polygon(points, 3);
    dc->restore();
}

void paintList(HWND window, ListState& state) {
    ControlPainter::paint(window, [&](HDC dc, const RECT& client) {
        const ComboBoxLogic& logic = *state.logic;
        dc->fillRect(client, gdi::kWhite);
        RECT area = rowArea(state, client);
        std::vector<std::u16string> texts;
        std::vector<bool> marked;
        for (int i = 0; i < logic.items().count(); ++i) {
            texts.push_back(logic.items().at(i).text);
            marked.push_back(i == logic.mark());
        }
        ControlPainter::rows(dc, area, texts, marked, logic.top(), state.rowHeight);
        auto bar = DropDownScrollBar::place(client, logic.items().count(), logic.rows(), logic.top());
        if (bar.shown) {
            dc->fillRect(bar.track, kTrackColor);
            for (const RECT& part : {bar.up, bar.down, bar.thumb}) {
                dc->fillRect(part, gdi::sysColor(gdi::COLOR_BTNFACE));
                ControlPainter::frame(dc, part);
            }
            arrow(dc, bar.up, true);
            arrow(dc, bar.down, false);
        }
        // Drawn last, because the scroll bar's parts reach the client edge and would cover the
        // frame.
        ControlPainter::frame(dc, client);
    });
}

// Hands an outcome on; false when the list closed (its window may be gone).
bool report(HWND window, ListState& state, const ComboBoxLogic::Outcome& outcome) {
    // The repaint is requested before the callback, after which the window may no longer exist.
    if (outcome.listMoved) {
        invalidateRect(window, nullptr, TRUE);
    }
    if (outcome.closed || outcome.selectionChanged || outcome.end != ComboBoxLogic::Outcome::End::None) {
        DropDownListChanged changed = state.changed;  // the call may destroy the state
        changed(outcome);
        return false;
    }
    return true;
}

void press(HWND window, ListState& state, POINT p) {
    RECT client = clientOf(window);
    ComboBoxLogic& logic = *state.logic;
    // With the mouse captured, presses outside the list arrive here too; they close it without a
    // choice.
    if (!contains(client, p)) {
        report(window, state, logic.close(ComboBoxLogic::Close::Cancel));
        return;
    }
    // A press on the scroll bar must not mark or choose rows when it slides onto them; a press on
    // a row turns tracking on again below.
    state.tracking = false;
    auto bar = DropDownScrollBar::place(client, logic.items().count(), logic.rows(), logic.top());
    if (bar.shown && p.x >= bar.up.left) {
        // A page is one row less than is visible, so one row stays in view: 8 rows scroll by 7. A
        // one-row list still moves by 1.
        int page = std::max(1, logic.rows() - 1);
        if (contains(bar.up, p)) {
            report(window, state, logic.scrollBy(-1));
        } else if (contains(bar.down, p)) {
            report(window, state, logic.scrollBy(1));
        } else if (contains(bar.thumb, p)) {
            state.draggingThumb = true;
            // Keeping the grip offset stops the thumb from jumping its top to the pointer when the
            // drag starts.
            state.thumbGrip = p.y - bar.thumb.top;
        } else if (p.y < bar.thumb.top) {
            report(window, state, logic.scrollBy(-page));
        } else {
            report(window, state, logic.scrollBy(page));
        }
        return;
    }
    RECT area = rowArea(state, client);
    if (contains(area, p)) {
        state.tracking = true;
        report(window, state, logic.markRow(rowAt(state, area, p)));
    }
}

void move(HWND window, ListState& state, POINT p) {
    RECT client = clientOf(window);
    ComboBoxLogic& logic = *state.logic;
    // During a drag only the height counts, so the pointer may stray sideways off the bar.
    if (state.draggingThumb) {
        int top = DropDownScrollBar::topForThumb(client, logic.items().count(), logic.rows(), p.y - state.thumbGrip);
        report(window, state, logic.scrollTo(top));
        return;
    }
    RECT area = rowArea(state, client);
    if (state.tracking && contains(area, p)) {
        report(window, state, logic.markRow(rowAt(state, area, p)));
    }
}

void release(HWND window, ListState& state, POINT p) {
    // Tracking starts out true, so the press that opened the list can slide onto a row and choose
    // it on release. A release elsewhere leaves the list open and ends tracking; the next choice
    // needs a fresh press on a row.
    bool wasTracking = state.tracking;
    state.tracking = false;
    if (state.draggingThumb) {
        state.draggingThumb = false;
        return;
    }
    RECT area = rowArea(state, clientOf(window));
    if (wasTracking && contains(area, p)) {
        report(window, state, state.logic->chooseRow(rowAt(state, area, p)));
    }
}

LRESULT listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* state = stateOf(window);
    // The state is attached only after createWindow returns, so messages during creation take the
    // default path.
    if (!state || !state->logic) {
        return defWindowProc(window, message, wParam, lParam);
    }
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: paintList(window, *state); return 0;
    case WM_GETFONT: return isWindow(state->combo) ? sendMessage(state->combo, WM_GETFONT, 0, 0) : 0;
    case WM_LBUTTONDOWN: press(window, *state, p); return 0;
    case WM_MOUSEMOVE: move(window, *state, p); return 0;
    case WM_LBUTTONUP: release(window, *state, p); return 0;
    case WM_DESTROY:
        if (getCapture() == window) {
            releaseCapture();
        }
        return 0;
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

void registerListClass() {
    // The class is registered once per process, however many lists are opened.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = listProc;
        windowClass.lpszClassName = kListClass;
        registerClass(windowClass);
    });
}

}  // namespace

// Lays out the bar for the given scroll position, or leaves it not shown when all items fit. With
// a track of 80 pixels and 8 of 20 rows visible, the thumb is 80 * 8 / 20 = 32 high and can travel
// 48; at top 3 of 12 it sits 48 * 3 / 12 = 12 below the track's start.
DropDownScrollBar DropDownScrollBar::place(const RECT& client, int count, int rows, int top) {
    DropDownScrollBar bar;
    if (count <= rows || rows <= 0) {
        return bar;
    }
    bar.shown = true;
    LONG left = client.right - kDropDownScrollBarWidth;
    LONG inner = client.bottom - client.top;
    // At most a third each, so that in a very low list the two arrows still leave room for the
    // track.
    LONG arrowHeight = std::min<LONG>(kDropDownScrollBarWidth, inner / 3);
    bar.up = RECT{left, client.top, client.right, client.top + arrowHeight};
    bar.down = RECT{left, client.bottom - arrowHeight, client.right, client.bottom};
    bar.track = RECT{left, bar.up.bottom, client.right, bar.down.top};
    LONG trackHeight = bar.track.bottom - bar.track.top;
    // Long lists would shrink the thumb to almost nothing, hence the minimum; the track height
    // still caps it.
    LONG thumbHeight = std::min<LONG>(trackHeight, std::max<LONG>(kMinThumbHeight, trackHeight * rows / count));
    LONG travel = trackHeight - thumbHeight;
    int lastTop = count - rows;
    LONG thumbTop = bar.track.top + (lastTop > 0 ? travel * std::clamp(top, 0, lastTop) / lastTop : 0);
    bar.thumb = RECT{left, thumbTop, client.right, thumbTop + thumbHeight};
    return bar;
}

int DropDownScrollBar::topForThumb(const RECT& client, int count, int rows, int thumbTop) {
    // Any top will do here, since the sizes of track and thumb do not depend on it.
    DropDownScrollBar bar = place(client, count, rows, 0);
    if (!bar.shown) {
        return 0;
    }
    LONG travel = (bar.track.bottom - bar.track.top) - (bar.thumb.bottom - bar.thumb.top);
    // A thumb that fills the track cannot move, and the division below needs a travel above zero.
    if (travel <= 0) {
        return 0;
    }
    int lastTop = count - rows;
    // With a travel of 48 and a last top of 12, a thumb moved by 15 gives (180 + 24) / 48 = 4,
    // where plain division would give 3.
    LONG moved = std::clamp<LONG>(thumbTop - bar.track.top, 0, travel);
    // Rounded to the nearest row, so that the thumb follows the stylus.
    return static_cast<int>((moved * lastTop + travel / 2) / travel);
}

HWND createDropDownListWindow(HWND combo, const RECT& place, ComboBoxLogic& logic, int rowHeight,
                              DropDownListChanged changed) {
    registerListClass();
    HWND list = createWindow(0, kListClass, u"", WS_POPUP, place.left, place.top, place.right - place.left,
                             place.bottom - place.top, topLevelAncestor(combo), nullptr, nullptr, nullptr);
    if (!list) {
        return nullptr;
    }
    auto state = std::make_unique<ListState>();
    state->combo = combo;
    state->logic = &logic;
    // At least 1, because rowAt divides by it.
    state->rowHeight = std::max(1, rowHeight);
    state->changed = std::move(changed);
    setWindowState(list, std::move(state));
    // Shown without being activated, so the active window stays as it was.
    showWindow(list, SW_SHOWNA);
    // The capture brings in moves and releases of the press that opened the list, and later
    // presses outside it.
    setCapture(list);
    return list;
}

}  // namespace plat::ui
