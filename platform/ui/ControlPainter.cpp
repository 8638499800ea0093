/*
 * Draws the standard controls onto a device context from the rectangles, texts and flags it is
 * given, and holds no state of its own. A control's WM_PAINT enters through paint, whose callback
 * then calls the drawing function for that control. The composite drawings are built from frame
 * and text, which save and restore the context, so the pen, brush and text colour they select do
 * not leak into the caller's next step. Tab strips take two stages: one function works out the
 * rectangles, another draws into them.
 */
#include "platform/ui/ControlPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

namespace plat::ui {

using namespace plat::gdi;

// The callback is skipped when beginPaint gives no context, but endPaint still runs, so the pair
// stays balanced.
void ControlPainter::paint(HWND window, const std::function<void(HDC, const RECT&)>& paint) {
    PAINTSTRUCT ps;
    HDC dc = beginPaint(window, &ps);
    if (dc) {
        RECT client;
        getClientRect(window, &client);
        // The control answers with a bare pointer to a font it does not own. The empty deleter
        // makes a shared_ptr that never frees it; an answer of 0 leaves the context's font in
        // place.
        if (auto* font = reinterpret_cast<const Font*>(sendMessage(window, WM_GETFONT, 0, 0))) {
            dc->selectFont(std::shared_ptr<const Font>(font, [](const Font*) {}));
        }
        paint(dc, client);
    }
    endPaint(window, &ps);
}

// The parent gets this very context in wParam, so a text colour it sets there stays for later
// drawing; text needs keepColor to leave it alone. Without a parent, or with an answer of 0,
// nothing is filled.
bool ControlPainter::parentColors(HDC dc, HWND window, UINT message, const RECT& client) {
    HWND parent = getParent(window);
    LRESULT answer =
        parent ? sendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)) : 0;
    if (!answer) {
        return false;
    }
    dc->fillRect(client, *reinterpret_cast<const Brush*>(answer));
    return true;
}

// The hollow brush leaves the inside as it was, so a frame can go over an area already filled.
void ControlPainter::frame(HDC dc, const RECT& r, COLORREF color) {
    dc->save();
    dc->selectPen(createPen(PS_SOLID, 1, color));
    dc->selectBrush(hollowBrush());
    dc->rectangle(r);
    dc->restore();
}

// Being disabled outweighs keepColor: the text is then grey even if the parent chose a colour.
// DT_NOPREFIX is added for every caller, so an ampersand is drawn as a character and does not
// underline the next one.
void ControlPainter::text(HDC dc, HWND window, std::u16string_view shown, RECT r, UINT format, bool keepColor) {
    dc->save();
    dc->setBkMode(TRANSPARENT);
    if (!isWindowEnabled(window)) {
        dc->setTextColor(sysColor(COLOR_GRAYTEXT));
    } else if (!keepColor) {
        dc->setTextColor(sysColor(COLOR_WINDOWTEXT));
    }
    dc->drawText(shown, r, format | DT_NOPREFIX);
    dc->restore();
}

// Fills first, then outlines. An enabled button gets a black frame, and the default one a second
// frame a pixel further in; a disabled button has one grey outline and no default mark.
void ControlPainter::pushButton(HDC dc, HWND window, const RECT& client, bool pushed, bool isDefault) {
    dc->fillRect(client, pushed ? sysColor(COLOR_HIGHLIGHT) : sysColor(COLOR_BTNFACE));
    if (isWindowEnabled(window)) {
        frame(dc, client);
        if (isDefault) {
            frame(dc, inflateRect(client, -1, -1));
        }
    } else {
        dc->save();
        dc->selectPen(createPen(PS_SOLID, 1, sysColor(COLOR_GRAYTEXT)));
        dc->selectBrush(hollowBrush());
        dc->rectangle(client);
        dc->restore();
    }
    dc->save();
    if (pushed) {
        dc->setTextColor(sysColor(COLOR_HIGHLIGHTTEXT));
    }
    text(dc, window, windowText(window), client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->restore();
}

namespace {

// The side of a check box's square and of a radio button's circle.
constexpr LONG kMarkSize = 11;

// A radio button's circle, pixel by pixel so that it looks the same at every
// size of the control: a ring of `ink` around a white inside, with a dot in
// the middle when `dot`.
void radioCircle(HDC dc, LONG left, LONG top, COLORREF ink, bool dot) {
    // With a side of 11 the middle is 5.0 and the outer radius 5.5, and the ring covers distances
    // above 4.3. Pixel (0,5) lies 5 away and is ring, (1,5) lies 4 away and is white, and (3,4)
    // lies about 2.24 away and belongs to the dot.
    const double middle = (kMarkSize - 1) / 2.0;
    const double outer = kMarkSize / 2.0;
    constexpr double kRing = 1.2;
    constexpr double kDot = 2.3;
    for (LONG y = 0; y < kMarkSize; ++y) {
        for (LONG x = 0; x < kMarkSize; ++x) {
            const double d = std::hypot(x - middle, y - middle);
            // Pixels outside the circle are not touched, so the corners keep the control's
            // background.
            if (d > outer) {
                continue;
            }
            const bool onRing = d > outer - kRing;
            dc->setPixel(left + x, top + y, onRing || (dot && d <= kDot) ? ink : kWhite);
        }
    }
}

// A tick inside the square `box`: a short stroke down to the bottom and a
// long one up to the right, each two pixels thick.
void tick(HDC dc, const RECT& box, COLORREF ink) {
    // For a box from (0,0) to (11,11) the stroke runs (2,5), (4,7), (8,2). The last point is drawn
    // to one step further along its slope, (9,1), and the second pass repeats the stroke one pixel
    // lower.
    const LONG left = box.left + 2;
    const LONG bottom = box.bottom - 3;
    const POINT stroke[] = {{left, bottom - 3}, {left + 2, bottom - 1}, {box.right - 3, box.top + 2}};
    dc->save();
    dc->selectPen(createPen(PS_SOLID, 1, ink));
    for (LONG thickness = 0; thickness < 2; ++thickness) {
        dc->moveTo(stroke[0].x, stroke[0].y + thickness);
        dc->lineTo(stroke[1].x, stroke[1].y + thickness);
        dc->lineTo(stroke[2].x + 1, stroke[2].y + thickness - 1);
    }
    dc->restore();
}

}  // namespace

void ControlPainter::checkMark(HDC dc, HWND window, const RECT& client, bool radio, WPARAM state, bool textLeft) {
    // The client rectangle is taken to start at 0,0, so bottom is the height: at 20 the mark
    // starts at (20 - 11) / 2 = 4.
    LONG top = (client.bottom - kMarkSize) / 2;
    LONG left = textLeft ? client.right - kMarkSize : 0;
    RECT mark{left, top, left + kMarkSize, top + kMarkSize};
    const bool enabled = isWindowEnabled(window);
    const COLORREF ink = enabled ? kBlack : sysColor(COLOR_GRAYTEXT);
    if (radio) {
        // Only BST_CHECKED gives a dot; an indeterminate radio button looks unchecked.
        radioCircle(dc, left, top, ink, state == BST_CHECKED);
    } else {
        dc->fillRect(mark, enabled ? kWhite : sysColor(COLOR_BTNFACE));
        dc->save();
        dc->selectPen(createPen(PS_SOLID, 1, ink));
        dc->selectBrush(hollowBrush());
        dc->rectangle(mark);
        dc->restore();
        if (state == BST_CHECKED) {
            tick(dc, mark, ink);
        } else if (state == BST_INDETERMINATE) {
            tick(dc, mark, sysColor(COLOR_GRAYTEXT));
        }
    }
    // The label keeps clear of the mark. With the mark on the left it starts at 11 + 4 = 15; with
    // the mark on the right of a client 100 wide, the mark starts at 89 and the label ends at 86.
    RECT label = textLeft ? RECT{0, 0, left - 3, client.bottom} : RECT{kMarkSize + 4, 0, client.right, client.bottom};
    text(dc, window, windowText(window), label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void ControlPainter::groupBox(HDC dc, HWND window, const RECT& client) {
    // The frame starts 6 pixels down, so that its top edge runs behind the label and not above it.
    frame(dc, RECT{0, 6, client.right, client.bottom});
    std::u16string label = windowText(window);
    if (!label.empty()) {
        SIZE extent = dc->textExtent(label);
        // Clears the part of the frame behind the label, so it must come after the frame. A label
        // 40 wide clears 6 to 50 and is drawn from 8, which leaves two pixels on either side.
        RECT r{6, 0, 6 + extent.cx + 4, extent.cy};
        dc->fillRect(r, sysColor(COLOR_WINDOW));
        text(dc, window, label, RECT{8, 0, client.right, extent.cy}, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
}

void ControlPainter::rows(HDC dc, const RECT& area, const std::vector<std::u16string>& texts,
                          const std::vector<bool>& selected, int top, int rowHeight) {
    dc->save();
    dc->setBkMode(TRANSPARENT);
    LONG y = area.top;
    // A negative top counts as 0. A row is drawn when it starts above the bottom edge, so the last
    // may reach past it: in an area from 0 to 50 with rows of 16, the fourth spans 48 to 64.
    for (size_t i = static_cast<size_t>(std::max(top, 0)); i < texts.size() && y < area.bottom; ++i, y += rowHeight) {
        RECT row{area.left, y, area.right, y + rowHeight};
        // The selection list may be shorter than the texts; rows beyond its end count as not
        // selected.
        bool on = i < selected.size() && selected[i];
        if (on) {
            dc->fillRect(row, sysColor(COLOR_HIGHLIGHT));
        }
        dc->setTextColor(on ? sysColor(COLOR_HIGHLIGHTTEXT) : sysColor(COLOR_WINDOWTEXT));
        RECT textArea = inflateRect(row, -2, 0);
        dc->drawText(texts[i], textArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc->restore();
}

void ControlPainter::dropDown(HDC dc, HWND window, const RECT& client, std::u16string_view shown) {
    dc->fillRect(client, kWhite);
    frame(dc, client);
    // The right 13 pixels hold the arrow. In a client 100 wide the text may use 3 to 85 and the
    // triangle spans 89 to 96.
    LONG arrowLeft = client.right - 13;
    RECT textArea{3, 0, arrowLeft - 2, client.bottom};
    text(dc, window, shown, textArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    LONG middle = client.bottom / 2;
    POINT arrow[] = {{arrowLeft + 2, middle - 2}, {arrowLeft + 9, middle - 2}, {arrowLeft + 5, middle + 2}};
    dc->save();
    dc->selectBrush(createSolidBrush(kBlack));
    dc->polygon(arrow, 3);
    dc->restore();
}

void ControlPainter::progress(HDC dc, const RECT& client, int low, int high, int position) {
    dc->fillRect(client, kWhite);
    frame(dc, client);
    // At least 1, so that an empty or reversed range does not divide by zero.
    int span = std::max(1, high - low);
    // The product is taken in 64 bits, as width times position can exceed 32. For a client 102
    // wide, range 0 to 200 and position 50, this is 100 * 50 / 200 = 25 pixels; a position below
    // low is cut to 0 in the next step.
    LONG filled = static_cast<LONG>((client.right - 2) * static_cast<int64_t>(position - low) / span);
    dc->fillRect(RECT{1, 1, 1 + std::max<LONG>(0, filled), client.bottom - 1}, sysColor(COLOR_HIGHLIGHT));
}

namespace {

// Room a tab keeps beside its label.
constexpr LONG kTabLabelMargin = 4;
// The em heights tried, largest first, for a label wider than its tab.
constexpr LONG kSmallerTabLabelEms[] = {11, 10, 9, 8};

// Selects `font`, or the largest smaller one in which `label` fits into
// `room` pixels (the smallest when none does).
void fitTabLabel(HDC dc, const std::shared_ptr<const Font>& font, const std::u16string& label, LONG room) {
    // Each round measures with the font selected at that moment and steps down only if the label
    // is too wide. The last size is selected without being measured, as there is nothing smaller
    // to try.
    dc->selectFont(font);
    for (LONG em : kSmallerTabLabelEms) {
        if (dc->textExtent(label).cx <= room) {
            return;
        }
        LogFont smaller;
        // A negative height asks for an em height, a positive one for the height of the whole
        // cell.
        smaller.height = -em;
        dc->selectFont(Font::create(smaller));
    }
}

// Equal shares of `strip`, one per tab.
std::vector<RECT> equalTabPlaces(const RECT& strip, size_t count) {
    std::vector<RECT> places;
    // The guard avoids dividing by zero when there are no tabs. The division drops the remainder:
    // 3 tabs in 100 pixels get 33 each and end at 99.
    const LONG width = count ? (strip.right - strip.left) / static_cast<LONG>(count) : 0;
    for (size_t i = 0; i < count; ++i) {
        const LONG left = strip.left + width * static_cast<LONG>(i);
        places.push_back(RECT{left, strip.top, left + width, strip.bottom});
    }
    return places;
}

}  // namespace

void ControlPainter::tabs(HDC dc, const RECT& strip, const std::vector<std::u16string>& labels, int current) {
    tabs(dc, equalTabPlaces(strip, labels.size()), labels, current);
}

// Measures with the font selected in the context, so the caller must have selected the one the
// tabs will be drawn with.
std::vector<RECT> ControlPainter::fittedTabPlaces(HDC dc, const RECT& strip,
                                                  const std::vector<std::u16string>& labels) {
    std::vector<RECT> places = equalTabPlaces(strip, labels.size());
    if (places.empty()) {
        return places;
    }
    std::vector<LONG> needs;
    LONG total = 0;
    bool allFit = true;
    for (size_t i = 0; i < labels.size(); ++i) {
        const LONG need = dc->textExtent(labels[i]).cx + kTabLabelMargin;
        allFit = allFit && need <= places[i].right - places[i].left;
        needs.push_back(need);
        total += need;
    }
    if (allFit || total <= 0) {
        return places;
    }
    const LONG room = strip.right - strip.left;
    LONG left = strip.left;
    LONG needed = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        // Each edge comes from the running sum, so rounding errors do not add up, and the last
        // edge is pinned to the strip's end. Needs of 60, 30 and 30 in a strip of 100 give edges
        // at 50, 75 and 100.
        needed += needs[i];
        const LONG right = i + 1 == places.size() ? strip.right : strip.left + room * needed / total;
        places[i] = RECT{left, strip.top, right, strip.bottom};
        left = right;
    }
    return places;
}

void ControlPainter::tabs(HDC dc, const std::vector<RECT>& places, const std::vector<std::u16string>& labels,
                          int current) {
    dc->save();
    dc->setBkMode(TRANSPARENT);
    // Kept because fitTabLabel may leave a smaller font selected; each tab has to start again from
    // this one.
    const std::shared_ptr<const Font> labelFont = dc->font();
    for (size_t i = 0; i < labels.size() && i < places.size(); ++i) {
        const RECT& tab = places[i];
        bool on = static_cast<int>(i) == current;
        dc->fillRect(tab, on ? kWhite : sysColor(COLOR_BTNFACE));
        frame(dc, tab);
        dc->setTextColor(sysColor(COLOR_WINDOWTEXT));
        // The same margin that fittedTabPlaces adds to a label's width, so a label that fits there
        // keeps its full size here.
        fitTabLabel(dc, labelFont, labels[i], tab.right - tab.left - kTabLabelMargin);
        RECT label = tab;
        dc->drawText(labels[i], label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc->restore();
}

void ControlPainter::toolButtons(HDC dc, const RECT& client, const std::vector<std::pair<int, bool>>& widthsEnabled) {
    dc->fillRect(client, sysColor(COLOR_BTNFACE));
    LONG left = 0;
    for (const auto& [width, enabled] : widthsEnabled) {
        // An entry of 8 pixels or less draws nothing and only moves the next one along. Widths 24,
        // 8, 24 give buttons from 1 to 23 and from 33 to 55.
        if (width > 8) {
            RECT button{left + 1, 1, left + width - 1, client.bottom - 1};
            frame(dc, button);
            if (!enabled) {
                dc->fillRect(inflateRect(button, -1, -1), sysColor(COLOR_GRAYTEXT));
            }
        }
        left += width;
    }
}

}  // namespace plat::ui
