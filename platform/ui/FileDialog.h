#pragma once
// The open and save file dialogs. There is no file browser on the screen:
// the automation script answers them (expect-file PATH / expect-file
// cancel); without a script they are cancelled. The flags' checks (the file
// must exist, the default extension) apply to the answer.

#include <string>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_HIDEREADONLY = 0x4;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    const char16_t* lpstrFilter = nullptr;  // pairs of texts, each ending with NUL, the list with two
    char16_t* lpstrFile = nullptr;          // in: initial name; out: the chosen device path
    DWORD nMaxFile = 0;
    const char16_t* lpstrInitialDir = nullptr;
    const char16_t* lpstrTitle = nullptr;
    DWORD Flags = 0;
    const char16_t* lpstrDefExt = nullptr;  // added when the answer has no extension
};

// TRUE with the path in lpstrFile when a file was chosen; FALSE for Cancel
// or an answer the flags refuse (commDlgExtendedError then tells why: 0 for
// Cancel, FNERR_BUFFERTOOSMALL when the path does not fit).
BOOL getOpenFileName(OPENFILENAME* request);
BOOL getSaveFileName(OPENFILENAME* request);
DWORD commDlgExtendedError();

}  // namespace plat::ui
