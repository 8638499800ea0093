/*
 * Fills in the settings dialogs' source record with chooser's own module, template and bad-address
 * message.
 */
#include "assistant/ChooserDialogSource.h"

#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ResourceLanguage.h"
#include "platform/ui/MessageBox.h"

SettingsDialogSource ChooserDialogSource(UINT englishDialogId) {
    SettingsDialogSource source;
    source.module = chooserResources().instance();
    source.templateId = int(LocalDialogResourceId(englishDialogId));
    source.subclassEdits = true;
    // The text is loaded when the message is shown, not when the source is built.
    source.showBadAddress = [] { ShowChooserMessage(nullptr, LoadChooserString(kStringBadAddress), plat::ui::MB_OK); };
    return source;
}
