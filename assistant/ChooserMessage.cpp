/*
 * Passes owner, text, flags and the result straight through, adding only the fixed caption.
 */
#include "assistant/ChooserMessage.h"

#include "platform/ui/MessageBox.h"

int ShowChooserMessage(HWND owner, std::u16string_view text, UINT flags) {
    return plat::ui::messageBox(owner, text, kApplicationName, flags);
}
