#pragma once
// How the standard controls look: each control's WM_PAINT draws through these,
// so that a screenshot of the device screen shows the dialogs as a user
// would see them.

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Color.h"
#include "platform/ui/WindowTypes.h"

namespace plat::ui {

class ControlPainter {
public:
    // Runs `paint` between beginPaint and endPaint with the client rectangle,
    // with the font the control was given (WM_SETFONT with a const gdi::Font*
    // in wParam, kept alive by the sender) selected.
    static void paint(HWND window, const std::function<void(HDC, const RECT&)>& paint);
    // Asks the parent for the control's colours (WM_CTLCOLORSTATIC, ...): the
    // parent sets the text colour on the context and answers with a
    // const gdi::Brush* (kept alive by the parent) for the background, or 0
    // to leave the control's own colours. True when the parent answered.
    static bool parentColors(HDC dc, HWND window, UINT message, const RECT& client);

    static void frame(HDC dc, const RECT& r, COLORREF color = gdi::kBlack);
    // Text in a rectangle with DrawText flags; greyed when the control is
    // disabled; in the context's text colour when `keepColor`.
    static void text(HDC dc, HWND window, std::u16string_view text, RECT r, UINT format, bool keepColor = false);
    static void pushButton(HDC dc, HWND window, const RECT& client, bool pushed, bool isDefault);
    static void checkMark(HDC dc, HWND window, const RECT& client, bool radio, WPARAM state, bool textLeft);
    static void groupBox(HDC dc, HWND window, const RECT& client);
    // Rows of text from `top` on; the selected rows highlighted.
    static void rows(HDC dc, const RECT& area, const std::vector<std::u16string>& texts,
                     const std::vector<bool>& selected, int top, int rowHeight);
    static void dropDown(HDC dc, HWND window, const RECT& client, std::u16string_view shown);
    static void progress(HDC dc, const RECT& client, int low, int high, int position);
    // Tabs in equal shares of `strip`.
    static void tabs(HDC dc, const RECT& strip, const std::vector<std::u16string>& labels, int current);
    // Tabs at `places` (one per label); a label wider than its tab is drawn
    // in a smaller font.
    static void tabs(HDC dc, const std::vector<RECT>& places, const std::vector<std::u16string>& labels, int current);
    // Shares of `strip` for tab labels: equal when every label fits its share,
    // else in proportion to the labels' widths, so that each stays readable.
    static std::vector<RECT> fittedTabPlaces(HDC dc, const RECT& strip, const std::vector<std::u16string>& labels);
    static void toolButtons(HDC dc, const RECT& client, const std::vector<std::pair<int, bool>>& widthsEnabled);
};

}  // namespace plat::ui
