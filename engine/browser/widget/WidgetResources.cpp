/*
 * Adds the widget's strings and its tap-and-hold menu to a resource module, once per language, in
 * a loop over one table of texts.
 */
#include "engine/browser/widget/WidgetResources.h"

#include "engine/browser/widget/TapAndHold.h"
#include "platform/ui/Menu.h"

namespace qvr {

namespace {

// One language's texts; `offset` shifts its string and menu ids alike.
struct HoldMenuTexts {
    UINT offset;
    const char16_t* cannotCreate;
    const char16_t* followLink;
    const char16_t* fullSize;
    const char16_t* screenSize;
    const char16_t* cancel;
};

const HoldMenuTexts kLanguages[] = {
    {0, u"Kann nicht Browser Window herstellen", u"Link folgen", u"In voller Gr\u00f6\u00dfe anzeigen",
     u"In Bildschirmgr\u00f6\u00dfe anzeigen", u"Abbrechen"},
    {10000, u"Cannot create browser window", u"Follow link", u"View full size", u"View screen size", u"Cancel"},
    {20000, u"No se puede crear la ventana del navegador", u"Seguir enlace", u"Ver tama\u00f1o completo",
     u"Ver tama\u00f1o de pantalla", u"Cancelar"},
    {25000, u"Impossible de cr\u00e9er la fen\u00eatre du navigateur", u"Suivre le lien", u"Taille r\u00e9elle",
     u"Taille de l'\u00e9cran", u"Annuler"},
    {30000, u"Impossibile creare la finestra del browser", u"Segui il collegamento", u"Dimensioni reali",
     u"Dimensioni dello schermo", u"Annulla"},
};

}  // namespace

void AddWidgetResources(plat::ui::ResourceModule& module) {
    for (const HoldMenuTexts& language : kLanguages) {
        // For English, offset 10000 gives the string ids 14135 and 11024; the caption has the same
        // text in each language.
        module.addStrings({{kStringCannotCreateWidget + language.offset, language.cannotCreate},
                           {kStringWidgetCaption + language.offset, u"QVRWeb"}});
        plat::ui::MenuItemTemplate popup;
        popup.text = u"Popup";
        popup.flags = plat::ui::MF_POPUP;
        // Command ids carry no offset, so a choice is handled the same way in whichever language
        // the menu was loaded.
        popup.popup = {
            {language.followLink, kCommandFollowLink, 0, {}},     {language.fullSize, kCommandViewFullSize, 0, {}},
            {language.screenSize, kCommandViewScreenSize, 0, {}}, {nullptr, 0, 0, {}},
            {language.cancel, kCommandCancelMenu, 0, {}},
        };
        // The items sit one level down: the menu itself holds a single popup entry, and the
        // commands are in its submenu.
        plat::ui::MenuTemplate menu;
        menu.items.push_back(popup);
        module.addMenu(kHoldMenuId + language.offset, menu);
    }
}

}  // namespace qvr
