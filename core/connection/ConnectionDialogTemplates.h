#pragma once
// QVR_DLL's templates of the connection-time dialogs (English copies).

#include "platform/ui/Dialog.h"

// The template of a connection dialog by its English id; nullptr when the
// library has none.
const plat::ui::DialogTemplate* ConnectionDialogTemplate(UINT dialogId);
