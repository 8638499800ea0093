/*
 * Keeps a date and time plus a "none" flag, answers the DTM_ messages from them and paints the
 * value as text. Painting, WM_GETTEXT and WM_GETTEXTLENGTH all go through text(), so they agree on
 * what is shown.
 */
#include "platform/ui/DateTimePickerControl.h"

#include <algorithm>

#include "platform/text/Format.h"
#include "platform/ui/ControlPainter.h"

namespace plat::ui {

DateTimePickerControl::DateTimePickerControl(HWND window, const CREATESTRUCT&) : window_(window), value_(localTime()) {}

bool DateTimePickerControl::isValid(const SYSTEMTIME& t) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.hour > 23 || t.minute > 59 ||
        t.second > 59 || t.milliseconds > 999) {
        return false;
    }
    bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    // The range check above must come first, as the month is used as an index here. Century years
    // are leap years only when divisible by 400: February has 28 days in 1900 and 29 in 2000.
    int days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    return t.day >= 1 && t.day <= days;
}

std::u16string DateTimePickerControl::text() const {
    if (none_) {
        return u"";
    }
    // The constant has more than one bit, so all of them must be set; a plain test would also
    // match styles that share just one.
    if ((getWindowLong(window_, GWL_STYLE) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
        return formatWide(u"%02u:%02u:%02u", value_.hour, value_.minute, value_.second);
    }
    return formatWide(u"%02u.%02u.%04u", value_.day, value_.month, value_.year);
}

LRESULT DateTimePickerControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case DTM_GETSYSTEMTIME: {
        auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!out) {
            return GDT_ERROR;
        }
        // The caller's record is left untouched for "none".
        if (none_) {
            return GDT_NONE;
        }
        *out = value_;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        if (static_cast<LRESULT>(wParam) == GDT_NONE) {
            if (!(getWindowLong(window_, GWL_STYLE) & DTS_SHOWNONE)) {
                return FALSE;
            }
            // value_ keeps the last date; only the flag hides it.
            none_ = true;
        } else {
            const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
            if (!in || !isValid(*in)) {
                return FALSE;
            }
            // Reached only by a date that exists, so value_ stays valid; a refused one returns
            // earlier and changes and repaints nothing.
            value_ = *in;
            none_ = false;
        }
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    }
    case DTM_SETFORMAT: {
        const auto* format = reinterpret_cast<const char16_t*>(lParam);
        format_ = format ? format : u"";
        return TRUE;
    }
    case WM_PAINT:
        // Drawn like a drop-down field showing the date or time (empty for "none").
        ControlPainter::paint(
            window_, [this](HDC dc, const RECT& client) { ControlPainter::dropDown(dc, window_, client, text()); });
        return 0;
    case WM_GETTEXT: return copyTextForGetText(text(), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text().size());
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
