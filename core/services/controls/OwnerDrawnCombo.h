#pragma once
// QVR_DLL's exported owner-drawn combo box for the browser engine's select
// elements. Combos are kept in a process-wide list and referred to by their
// window handle. User-interface thread only.

#include "platform/Error.h"
#include "platform/ui/WindowTypes.h"

extern "C" {

// S_OK, E_OUTOFMEMORY, or the system error when the window cannot be made.
HRESULT qvrComboCreate(const RECT* rect, HWND parent, HWND* out, UINT id);
HRESULT qvrComboDestroy(HWND window);  // 0; an unknown handle is ignored
HRESULT qvrComboDestroyAll();
// The new item's index, -1 for an unknown handle.
int qvrComboAddString(HWND window, const char16_t* text);
void qvrComboSetCurSel(HWND window, int index);
// The selected index; -1 for none or for an unknown handle.
int qvrComboGetCurSel(HWND window);
// Copies the selected item's text, cut to capacity - 1 characters and always
// terminated; the buffer is emptied first.
void qvrGetSelText(HWND window, char16_t* buffer, int capacity);
// Closes the list of every combo but this one (nullptr: all of them).
void qvrComboUnpopAll(HWND except);

}  // extern "C"

size_t qvrComboCount();
