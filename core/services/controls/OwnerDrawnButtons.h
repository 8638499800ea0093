#pragma once
// QVR_DLL's exported owner-drawn buttons for the browser engine's forms:
// radio buttons (btnex), check boxes (chkex) and push buttons (qvrPB). Each
// family keeps a process-wide list of the controls it made, so callers refer
// to a control by its window handle alone. User-interface thread only.
//
// Create: S_OK, E_OUTOFMEMORY, or the system error when the window cannot be
// made (the out-handle is then nullptr).

#include "platform/Error.h"
#include "platform/ui/WindowTypes.h"

extern "C" {

HRESULT btnexCreate(const RECT* rect, HWND parent, HWND* out, UINT id);
HRESULT btnexDestroy(HWND window);  // 0; an unknown handle is ignored
HRESULT btnexDestroyAll();
// Forwards the parent's WM_DRAWITEM and WM_COMMAND to the radio button they
// concern, and takes the parent's WM_DESTROY (destroys every radio button).
// TRUE when handled, the control's answer in *result when given.
BOOL btnexSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

HRESULT chkexCreate(const RECT* rect, HWND parent, HWND* out, UINT id);
HRESULT chkexDestroy(HWND window);
HRESULT chkexDestroyAll();
BOOL chkexSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

HRESULT qvrPBCreate(const RECT* rect, HWND parent, HWND* out, UINT id, const char16_t* caption);
HRESULT qvrPBDestroy(HWND window);  // 0, -1 for an unknown handle
HRESULT qvrPBDestroyAll();

}  // extern "C"

// The number of live controls of each family (tests, diagnostics).
size_t btnexCount();
size_t chkexCount();
size_t qvrPBCount();
