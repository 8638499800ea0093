#include "adapters/util/UtilResources.h"

#include "platform/ui/WindowStyles.h"

namespace qvrutil {

namespace {

struct LanguageTexts {
    UINT offset;
    const char16_t* connect;
    const char16_t* general;
    const char16_t* modem;
    const char16_t* connectionManager;
    const char16_t* deleteQuestion;
    const char16_t* pleaseWait;
};

const LanguageTexts kLanguages[] = {
    {0, u"Verbinden", u"Allgemein", u"Modem", u"Verbindungsmanager",
     u"Möchten Sie diese Einstellungen endgültig löschen?", u"Bitte warten..."},
    {100, u"Connect", u"General", u"Modem", u"Connection Manager", u"Do you want to permanently delete these settings?",
     u"Please wait..."},
    {200, u"Connetti", u"Generale", u"Modem", u"Gestione connessioni",
     u"Eliminare definitivamente queste impostazioni?", u"Attendere prego..."},
    {300, u"Conectar", u"General", u"Módem", u"Administrador de conexiones",
     u"¿Desea eliminar definitivamente esta configuración?", u"Por favor, espera..."},
    {400, u"Se connecter", u"Général", u"Modem", u"Connection Manager",
     u"Voulez-vous supprimer définitivement ces paramètres?", u"Please wait..."},
};

plat::ui::DialogTemplate coverDialog(const LanguageTexts& texts) {
    plat::ui::DialogTemplate dialog;
    dialog.id = static_cast<int>(kCoverDialogId + texts.offset);
    dialog.caption = u"Velmora";
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    dialog.cx = 122;
    dialog.cy = 95;
    plat::ui::DialogItemTemplate text;
    text.className = u"Static";
    text.id = -1;
    text.text = texts.pleaseWait;
    text.x = 10;
    text.y = 20;
    text.cx = 102;
    text.cy = 12;
    dialog.items.push_back(text);
    return dialog;
}

}  // namespace

plat::ui::ResourceModule& utilResourceModule() {
    static plat::ui::ResourceModule* module = [] {
        auto* made = new plat::ui::ResourceModule(u"QVRUtil");
        for (const LanguageTexts& texts : kLanguages) {
            made->addStrings({{kCaptionConnect + texts.offset, texts.connect},
                              {kCaptionGeneral + texts.offset, texts.general},
                              {kCaptionModem + texts.offset, texts.modem},
                              {kCaptionConnectionManager + texts.offset, texts.connectionManager},
                              {kCaptionDeleteQuestion + texts.offset, texts.deleteQuestion}});
            made->addDialog(coverDialog(texts));
        }
        plat::ui::ResourceModule::add(*made);
        return made;
    }();
    return *module;
}

}  // namespace qvrutil
