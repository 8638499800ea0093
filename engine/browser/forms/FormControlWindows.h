#pragma once
// The windows behind form elements: making the control of an element (or of
// one radio of a group) with its initial value, reading a control back into a
// kept value, moving and destroying it.
//
//   128       edit field, cut to the maximum length, password / several lines,
//             subclassed with the core library's edit procedure
//   137, 136  list box with a border and a vertical scroll bar (136: multiple
//             selection), one string per option
//   130       owner-drawn combo box (qvrCombo*)
//   138, 132  owner-drawn radio button (btnex) / check box (chkex)
//   133, 134  push button with the label in the small font, widened to fit it
//   131       owner-drawn image button whose user data is the page's image
//   139, 140  date / time picker that may show "none"
//
// Every control but a radio starts a dialog group, so that the radios of one
// form group are walked together. User-interface thread only.

#include <cstdint>

#include "platform/gdi/Geometry.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

class FormElement;
struct FormValue;

// Results of making a control.
inline constexpr int32_t kFormControlMade = 0;
inline constexpr int32_t kFormControlFailed = 4;    // no memory in the controls
inline constexpr int32_t kFormControlRefused = 32;  // a picker refused the value

struct FormControlSpec {
    HWND parent = nullptr;         // the widget window
    HINSTANCE instance = nullptr;  // the host program's module
    UINT id = 0;
    RECT rect{};                       // the element's rectangle in window coordinates, edges included
    const uint8_t* element = nullptr;  // the element record
    const uint8_t* item = nullptr;     // the radio for kind 129, else the element
    const FormValue* kept = nullptr;   // the kept value, or none: the default
    bool boldFont = false;             // the page is one of the service's own
    const uint8_t* image = nullptr;    // kind 131: the page's image record at the same rectangle
};

// Makes the control; kFormControlMade with *out set, else no control is left.
int32_t FormCreateControl(const FormControlSpec& spec, HWND* out);
// Destroys the control of an item of this kind (138 for a radio).
void FormDestroyControl(uint8_t itemKind, HWND control);
// Moves a control so that it sits at the element's rectangle (window
// coordinates) again, keeping its size; nothing when it is there already.
void FormMoveControl(uint8_t itemKind, HWND control, const RECT& rect);
// Where the window of a control sits for an element rectangle.
POINT FormControlOrigin(uint8_t itemKind, const RECT& rect);

// The check state of a radio button or check box control.
bool FormControlChecked(HWND control);
void FormSetControlChecked(HWND control, bool checked);

// Slot 9 of the element classes: reads the live control of the element's
// current item. FormReadResult.
int32_t FormReadText(const FormElement& element, HWND control, FormValue* out);
int32_t FormReadSingleList(const FormElement& element, HWND control, FormValue* out);
int32_t FormReadMultipleList(const FormElement& element, HWND control, FormValue* out);
int32_t FormReadDropDown(const FormElement& element, HWND control, FormValue* out);
int32_t FormReadRadio(const FormElement& element, HWND control, FormValue* out);
int32_t FormReadCheckBox(const FormElement& element, HWND control, FormValue* out);
int32_t FormReadDate(const FormElement& element, HWND control, FormValue* out);
int32_t FormReadTime(const FormElement& element, HWND control, FormValue* out);
int32_t FormReadNothing(const FormElement& element, HWND control, FormValue* out);

// The numbers of a date ("%04i-%02i-%02i", read at positions 0, 5 and 8) or
// time ("%02i:%02i", at 0 and 3) text, each read as far as its digits go
// within the text; a part beyond the text is 0.
void FormParseDateText(const char* text, int32_t* year, int32_t* month, int32_t* day);
void FormParseTimeText(const char* text, int32_t* hour, int32_t* minute);

}  // namespace qvr
