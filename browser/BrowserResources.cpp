/*
 * Builds the German and English user interface of the browser in code and registers it with a
 * resource module: strings, menus, dialogs, tool bar data, bitmaps and accelerator keys.
 * AddBrowserResources is the one function reachable from outside, and the rest serves it. kTexts
 * holds one row of wording per language, from which the builder functions make menu and dialog
 * templates, while kStrings pairs both languages under one id. German resources keep the plain id
 * and English ones get the id plus 10000. The bitmaps are computed pixel by pixel from an image
 * index and a position, so no image data is stored.
 */
#include "browser/BrowserResources.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/BrowserLanguageCopies.h"
#include "browser/BrowserResourceIds.h"
#include "browser/IconStrips.h"
#include "browser/SettingsResources.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowStyles.h"

namespace qvrweb {

namespace {

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;
using plat::ui::MenuItemTemplate;
using plat::ui::MenuTemplate;

// The wording of the menus and dialogs in one language. The rows of kTexts fill it by position,
// and the fields after the offset share one type, so a swapped or dropped text still compiles and
// shows up under the wrong control. A new field needs a text at the same place in both rows; a row
// that is too short leaves its last pointers null.
struct Texts {
    // Added to the ids of the menus and dialogs built from this row: the find dialog is IDD_FIND
    // in German and IDD_FIND + 10000 in English.
    UINT offset;
    // Menus.
    const char16_t* go;
    const char16_t* view;
    const char16_t* openUrl;
    const char16_t* addBookmark;
    const char16_t* openFile;
    const char16_t* saveAs;
    const char16_t* beam;
    // Heading of the Edit submenu. It is separate from editItem, the bookmark menu's command,
    // although both read the same in each language today.
    const char16_t* edit;
    const char16_t* undo;
    const char16_t* cut;
    const char16_t* copy;
    const char16_t* paste;
    const char16_t* selectAll;
    const char16_t* onlineOffline;
    const char16_t* exit;
    // Used in three places: the View menu entry, the heading of the bookmark menu and the caption
    // of the Bookmarks page. A change here shows in each of them.
    const char16_t* bookmarks;
    const char16_t* drovixs;
    const char16_t* options;
    const char16_t* profile;
    const char16_t* find;
    const char16_t* about;
    const char16_t* open;
    const char16_t* newItem;
    const char16_t* editItem;
    const char16_t* deleteItem;
    // Dialog texts.
    const char16_t* findCaption;
    const char16_t* ignoreCase;
    const char16_t* findNext;
    const char16_t* pageInfo;
    const char16_t* titleLabel;
    const char16_t* addressLabel;
    const char16_t* aboutCaption;
    // Holds a line break, so the about box shows it as two centred lines.
    const char16_t* aboutText;
    const char16_t* urlPage;
    const char16_t* goButton;
    const char16_t* bookmarkCaption;
    const char16_t* urlLabel;
    const char16_t* folderLabel;
    const char16_t* cancel;
    const char16_t* offlineCaption;
    const char16_t* requestOnline;
    const char16_t* requestOffline;
    const char16_t* needsAuthentication;
    const char16_t* userLabel;
    const char16_t* passwordLabel;
    const char16_t* remember;
    const char16_t* importCaption;
    const char16_t* importingPages;
};

// clang-format off
const Texts kTexts[] = {
    {0, u"Gehe zu", u"Ansicht", u"URL \u00f6ffnen...", u"Lesezeichen hinzuf\u00fcgen", u"Datei \u00f6ffnen...",
     u"Speichern unter...", u"Datei senden", u"Bearbeiten", u"R\u00fcckg\u00e4ngig", u"Ausschneiden", u"Kopieren",
     u"Einf\u00fcgen", u"Alles markieren", u"Online / Offline", u"Beenden", u"Lesezeichen", u"Drovixs",
     u"Optionen...", u"Profil...", u"Suchen", u"Info", u"\u00d6ffnen", u"Neu", u"Bearbeiten", u"L\u00f6schen",
     u"Auf der Seite suchen", u"Gro\u00df-/Kleinschreibung ignorieren", u"Weitersuchen", u"Seiteninfo", u"Titel:",
     u"Adresse:", u"Info", u"QVRWeb\nMobiles Internet von Velmora", u"URL", u"Los", u"Lesezeichen", u"URL:",
     u"Ordner:", u"Abbrechen", u"Offline-Anfrage", u"Online anfordern", u"Offline anfordern",
     u"Anfrage erfordert Anmeldung", u"Benutzername:", u"Kennwort:", u"Anmeldedaten speichern",
     u"Importieren", u"Seiten werden importiert..."},
    {10000, u"Go", u"View", u"Open URL...", u"Add Bookmark", u"Open File...", u"Save as File...", u"Beam File",
     u"Edit", u"Undo", u"Cut", u"Copy", u"Paste", u"Select All", u"Online / Offline", u"Exit", u"Bookmarks",
     u"Drovixs", u"Options...", u"Profile...", u"Find", u"About", u"Open", u"New", u"Edit", u"Delete",
     u"Find in page", u"Ignore case", u"Find Next", u"Page information", u"Title:", u"Address:", u"About",
     u"QVRWeb\nMobile Internet by Velmora", u"URL", u"Go", u"Bookmark", u"URL:", u"Folder:", u"Cancel",
     u"Offline Request", u"Request Online", u"Request Offline", u"Request requires authentication",
     u"User name:", u"Password:", u"Remember username and password", u"Import", u"Importing pages..."},
};
// clang-format on

struct StringPair {
    // The German id. The English text is registered under this number plus kEnglishOffset.
    UINT id;
    const char16_t* german;
    const char16_t* english;
};

// Texts looked up by number at run time. Entries with printf conversions must keep the same
// conversions in the same order in both languages, because the caller passes one list of
// arguments: IDS_PREFS_CONFIRM takes server, port and user, in that order, and
// IDS_DROVIX_DELETE_FAILED takes one 32-bit error code. The button texts repeat the same wording
// on both sides of a line break. The start page address is also kept here, so it depends on the
// language.
const StringPair kStrings[] = {
    {IDM_OPEN, u"\u00d6ffnen\n\u00d6ffnen", u"Open\nOpen"},
    {IDM_BACK, u"Zur\u00fcck\nZur\u00fcck", u"Previous\nPrevious"},
    {IDM_FORWARD, u"Vorw\u00e4rts\nVorw\u00e4rts", u"Next\nNext"},
    {IDM_HOME, u"Startseite\nStartseite", u"Home\nHome"},
    {IDM_REFRESH, u"Aktualisieren\nAktualisieren", u"Refresh\nRefresh"},
    {IDM_ASSISTANT, u"Assistent\nAssistent", u"Assistant\nAssistant"},
    {IDM_VIEW_TOOLTIP, u"Ansicht\nAnsicht", u"View\nView"},
    {IDM_TOOLS_TOOLTIP, u"Extras\nExtras", u"Tools\nTools"},
    {IDM_HIDDEN_BUTTON, u"Lesezeichen\nLesezeichen", u"Bookmarks\nBookmarks"},
    {IDS_GO_MENU, u"Gehe zu", u"Go"},
    {IDS_VIEW_MENU, u"Ansicht", u"View"},
    {IDS_UNTITLED, u"Unbenannt", u"Untitled"},
    {IDS_CAPTION, u"QVRWeb", u"QVRWeb"},
    {IDS_CONNECT_NO_DATABASE, u"Die Velmora-Datenbank ist nicht auf dem Ger\u00e4t.",
     u"Velmora database is not on device."},
    {IDS_CONNECT_OTHER_CONNECTION,
     u"Das Ger\u00e4t ist bereits verbunden, aber nicht \u00fcber die Velmora-Einwahlnummer...",
     u"Device is already connected but not through Velmora dial in number..."},
    {IDS_CONNECT_DIAL_ERROR, u"Beim W\u00e4hlen der Velmora-Verbindung ist ein Fehler aufgetreten",
     u"An error occured while dialing Velmora connection"},
    {IDS_CONNECT_UNKNOWN, u"Unbekannter Verbindungsfehler.", u"Unknown connection error."},
    {IDS_FIND_FINISHED, u"Das Dokument wurde durchsucht.", u"Finished searching the document."},
    {IDS_FIND_ERROR, u"Fehler beim Suchen auf der Seite.", u"Error while finding item on page."},
    {IDS_RAS_PORT_OPENED, u"Anschluss ge\u00f6ffnet", u"Port Opened"},
    {IDS_RAS_WAITING, u"Warten", u"Waiting"},
    {IDS_RAS_CONNECTING, u"Verbinden", u"Connecting"},
    {IDS_RAS_LINK, u"Verbindung hergestellt.", u"Link established."},
    {IDS_RAS_AUTHENTICATING, u"Authentifizierung", u"Authenticating"},
    {IDS_RAS_RETRY_AUTH, u"Authentifizierung wird wiederholt", u"Retrying authentication"},
    {IDS_RAS_PROJECTION, u"Projektionsphase", u"Projection phase"},
    {IDS_RAS_AUTH_ACK, u"Authentifizierung best\u00e4tigt", u"Authentication ack received"},
    {IDS_RAS_AUTHENTICATED, u"Authentifiziert", u"Authenticated"},
    {IDS_RAS_WAIT_RESET, u"Warten auf R\u00fccksetzen", u"Waiting for reset"},
    {IDS_RAS_PROJECTED, u"Projektion abgeschlossen", u"Projection done"},
    {IDS_RAS_PAUSED, u"Angehalten", u"Paused"},
    {IDS_RAS_CONNECTED, u"Verbunden", u"Connected"},
    {IDS_CONNECT_CANCELLED, u"W\u00e4hlen abgebrochen", u"Dialing cancelled"},
    {IDS_WORKING_ONLINE, u"Online", u"Working Online"},
    {IDS_WORKING_OFFLINE, u"Offline", u"Working Offline"},
    {IDS_FILES_FILTER, u"QVRWeb-Dateien", u"QVRWeb Files"},
    {IDS_OFFLINE_FILES_FILTER, u"QVRWeb-Offline-Dateien", u"QVRWeb Offline Files"},
    {IDS_NOTHING_TO_BEAM, u"Es gibt nichts zu senden.", u"There is nothing to beam."},
    {IDS_BEAM_FILE_FAILED, u"Die Datei zum Senden kann nicht angelegt werden.", u"Cannot create file to beam."},
    {IDS_BEAM_SEND_FAILED, u"Senden fehlgeschlagen.", u"Send failed."},
    {IDS_CONNECT_NOT_SET, u"Velmora-Einstellungen nicht gesetzt", u"Velmora settings not set"},
    {IDS_CONNECT_BAD_APN, u"Der aktuelle APN ist nicht Velmora-kompatibel.", u"Current APN is not Velmora compatible."},
    {IDS_CONNECT_MISSING, u"Velmora-Einstellungen fehlen.", u"Missing Velmora settings."},
    {IDS_CONNECT_BAD_GPRS, u"Falsche GPRS-Einstellungen", u"Bad GPRS settings"},
    {IDS_CONNECT_BAD_USER, u"Ung\u00fcltige Velmora-Benutzerkennung", u"Invalid Velmora Userid"},
    {IDS_CONNECT_BAD_PASSWORD, u"Ung\u00fcltiges Velmora-Kennwort", u"Invalid Velmora Password"},
    {IDS_CONNECT_CORRUPTED, u"Besch\u00e4digte Velmora-Einstellungen.", u"Corrupted Velmora Settings."},
    {IDS_CONNECT_BAD_ISP, u"Ung\u00fcltige Einstellung f\u00fcr den Velmora-ISP", u"Invalid setting for Velmora ISP"},
    {IDS_CONNECT_MISSING_DLLS, u"Velmora-Bibliotheken fehlen.  Bitte neu installieren.",
     u"Missing Velmora dlls.  Please reinstall."},
    {IDS_WORK_ONLINE, u"Online arbeiten", u"Work online"},
    {IDS_WORK_OFFLINE, u"Offline arbeiten", u"Work offline"},
    {IDS_PHASE_CONNECTING, u"Verbindung zum Server", u"Connecting to server"},
    {9271, u"Anfrage wird vorbereitet", u"Preparing request"},
    {9272, u"Verschl\u00fcsseln", u"Encrypting"},
    {9273, u"Komprimieren", u"Compressing"},
    {9274, u"Zusammenfassen", u"Aggregating"},
    {9275, u"Server wird gesucht", u"Finding server"},
    {9276, u"Ruhezustand", u"Sleeping"},
    {9277, u"Aufwachen", u"Waking up"},
    {9278, u"Senden", u"Sending"},
    {9279, u"Warten", u"Waiting"},
    {9280, u"Entschl\u00fcsseln", u"Decrypting"},
    {9281, u"Dekomprimieren", u"Decompressing"},
    {9282, u"Sitzungsschl\u00fcssel wird ausgehandelt", u"Negotiating session key"},
    {9283, u"Bereit", u"Idle"},
    {9284, u"Kopfdaten werden geholt", u"Getting the header"},
    {IDS_PHASE_ERROR, u"Fehler", u"Error"},
    {IDS_START_PAGE, u"http://mobil.velmora.net/de/start/", u"http://mobile.velmora.net/en/start/"},
    {IDS_BOOKMARK_TITLE_COLUMN, u"Titel", u"Title"},
    {IDS_DROVIX_DELETE_FAILED, u"Drovix kann nicht gel\u00f6scht werden. Fehler:%08lx",
     u"Unable to delete drovix. Error:%08lx"},
    {IDS_DROVIX_IN_USE, u"Drovix kann nicht gel\u00f6scht werden, da es ge\u00f6ffnet ist",
     u"Unable to delete drovix because it is open"},
    {IDS_BOOKMARK_FOLDER_COLUMN, u"Ordner", u"Folder"},
    {IDS_PREFS_CONFIRM,
     u"Eine Seite m\u00f6chte Ihre Einstellungen \u00e4ndern:\n\nServer: %s\nAnschluss: %s\nBenutzer: %s\n\n"
     u"\u00c4nderungen \u00fcbernehmen?",
     u"A page wants to change your settings:\n\nServer: %s\nPort: %s\nUser: %s\n\nApply the changes?"},
    {IDS_BOOKMARK_BAD_URL, u"Die Adresse darf keinen Zeilenumbruch enthalten.",
     u"The address must not contain a line break."},
    {IDS_BOOKMARK_BAD_TITLE, u"Der Titel kann nicht als Name des Lesezeichens dienen.",
     u"The title cannot be used as the bookmark's name."},
};

// Must equal the offset in the English row of kTexts, or strings and dialogs of one language would
// sit at different distances from their German ids. No base id may lie exactly 10000 above another
// of the same kind, since the German text of one and the English text of the other would then
// claim the same number.
constexpr UINT kEnglishOffset = 10000;

// Builds the bar with its two popups, Go and View, in that order from the left. The popups carry
// the ids IDR_GO_BUTTON and IDR_VIEW_BUTTON, while the entries below them carry command ids.
MenuTemplate mainMenuBar(const Texts& t) {
    // Made first because it becomes an entry of the Go popup below, as a submenu and not as a
    // third item on the bar.
    const MenuItemTemplate edit = EditMenu(0, {t.edit, t.undo, t.cut, t.copy, t.paste, t.selectAll});
    MenuItemTemplate go{t.go, IDR_GO_BUTTON, plat::ui::MF_POPUP, {}};
    // An entry with null text and id 0 carries no command and only divides the groups.
    go.popup = {
        {t.openUrl, IDM_OPEN_URL, 0, {}},
        {t.addBookmark, IDM_ADD_BOOKMARK, 0, {}},
        {nullptr, 0, 0, {}},
        {t.openFile, IDM_FILE_OPEN, 0, {}},
        {t.saveAs, IDM_FILE_SAVE_AS, 0, {}},
        {t.beam, IDM_BEAM, 0, {}},
        {nullptr, 0, 0, {}},
        edit,
        {t.onlineOffline, IDM_ONLINE_OFFLINE, 0, {}},
        {t.exit, IDM_EXIT, 0, {}},
    };
    MenuItemTemplate view{t.view, IDR_VIEW_BUTTON, plat::ui::MF_POPUP, {}};
    view.popup = {
        {t.bookmarks, IDM_BOOKMARKS, 0, {}},
        {t.drovixs, IDM_DROVIXS, 0, {}},
        {nullptr, 0, 0, {}},
        {t.options, IDM_OPTIONS, 0, {}},
        {t.profile, IDM_PROFILE, 0, {}},
        {nullptr, 0, 0, {}},
        {t.find, IDM_FIND, 0, {}},
        {nullptr, 0, 0, {}},
        {t.about, IDM_ABOUT, 0, {}},
    };
    return MenuTemplate{{go, view}};
}

// A single popup wrapped in a menu. Its Open entry uses IDM_OPEN, the same number as the tool
// bar's open button, so the command id alone does not tell which of the two was chosen.
MenuTemplate bookmarkMenu(const Texts& t) {
    MenuItemTemplate popup{t.bookmarks, 0, plat::ui::MF_POPUP, {}};
    popup.popup = {
        {t.open, IDM_OPEN, 0, {}}, {t.newItem, IDM_BOOKMARK_NEW, 0, {}},       {t.editItem, IDM_BOOKMARK_EDIT, 0, {}},
        {nullptr, 0, 0, {}},       {t.deleteItem, IDM_BOOKMARK_DELETE, 0, {}},
    };
    return MenuTemplate{{popup}};
}

// Shared by the text fields. ES_AUTOHSCROLL lets the text scroll sideways; without it, typing
// would stop at the width of the box, which is too narrow for a long address.
constexpr DWORD kEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// Makes a one-line static text, 10 dialog units high. The default id of -1 suits fixed wording; a
// label that is filled in later needs an id of its own. SS_NOPREFIX shows an ampersand as it is,
// which matters for page titles and addresses, where it would otherwise vanish and underline the
// next letter. Long text is cut at the right edge and does not wrap.
DialogItemTemplate label(const char16_t* text, short x, short y, short cx, int id = -1) {
    return {WC_STATIC, id, text, x, y, cx, 10, SS_LEFTNOWORDWRAP | SS_NOPREFIX};
}

// The two buttons are 66 units wide with a gap of 6 and keep the 6-unit margin on both sides: 6 to
// 72 and 78 to 144 in a width of 150. The find button is the default one, so Enter in the text
// field starts the search.
DialogTemplate findDialog(const Texts& t) {
    DialogTemplate d{
        static_cast<int>(IDD_FIND + t.offset), t.findCaption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 150, 70, {}};
    d.items = {
        {WC_EDIT, IDC_FIND_TEXT, u"", 6, 6, 138, 12, kEditStyle},
        {WC_BUTTON, IDC_FIND_IGNORE_CASE, t.ignoreCase, 6, 24, 138, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
        {WC_BUTTON, IDOK, t.findNext, 6, 44, 66, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {WC_BUTTON, IDCANCEL, t.cancel, 78, 44, 66, 14, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return d;
}

// Since a label does not wrap, a long title is given two lines and a long address three, each with
// its own id. The caller has to split the text over them; they start out empty.
DialogTemplate pageInfoDialog(const Texts& t) {
    DialogTemplate d{
        static_cast<int>(IDD_PAGE_INFO + t.offset), t.pageInfo, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 156, 124, {}};
    d.items = {
        label(t.titleLabel, 4, 4, 148),
        label(u"", 4, 16, 148, IDC_INFO_TITLE_1),
        label(u"", 4, 28, 148, IDC_INFO_TITLE_2),
        label(t.addressLabel, 4, 44, 148),
        label(u"", 4, 56, 148, IDC_INFO_ADDRESS_1),
        label(u"", 4, 68, 148, IDC_INFO_ADDRESS_2),
        label(u"", 4, 80, 148, IDC_INFO_ADDRESS_3),
        {WC_BUTTON, IDOK, u"OK", 53, 100, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
    };
    return d;
}

DialogTemplate aboutDialog(const Texts& t) {
    DialogTemplate d{
        static_cast<int>(IDD_ABOUT + t.offset), t.aboutCaption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 150, 70, {}};
    // The text gets a height of 30 units, enough for its two lines, and ends at 36, above the
    // button at 44.
    d.items = {
        {WC_STATIC, IDC_ABOUT_TEXT, t.aboutText, 6, 6, 138, 30, SS_CENTER | SS_NOPREFIX},
        {WC_BUTTON, IDOK, u"OK", 50, 44, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
    };
    return d;
}

// A page with neither caption bar nor size of its own: the style is WS_POPUP alone and the extent
// is 0 by 0. CBS_DROPDOWN lets the user type an address or pick one from the list. The height of
// 80 covers the opened list as well; closed, the box takes a single line.
DialogTemplate urlPage(const Texts& t) {
    DialogTemplate d{static_cast<int>(IDD_URL_PAGE + t.offset), t.urlPage, WS_POPUP, 0, 0, 0, 0, {}};
    d.items = {
        label(t.urlLabel, 6, 6, 140),
        {WC_COMBOBOX, IDC_URL_COMBO, u"", 6, 18, 112, 80, WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL},
        {WC_BUTTON, IDC_URL_GO, t.goButton, 122, 17, 28, 14, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return d;
}

// The Bookmarks and Drovixs pages of the Open sheet: the folder list above the
// page's list of entries.
DialogTemplate folderListPage(UINT templateId, const Texts& t, const char16_t* caption, int listId) {
    // Both pages use the same id for the folder list, so code that fills it can serve either page.
    // The entry list has an id per page, passed in as listId.
    DialogTemplate d{static_cast<int>(templateId + t.offset), caption, WS_POPUP, 0, 0, 0, 0, {}};
    d.items = {
        // The folder list drops down over the entry list only while it is open.
        {WC_COMBOBOX, IDC_FOLDER_COMBO, u"", 4, 4, 148, 80, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL},
        {WC_LISTVIEW, listId, u"", 4, 22, 148, 130, WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL},
    };
    return d;
}

DialogTemplate bookmarksPage(const Texts& t) {
    return folderListPage(IDD_BOOKMARKS_PAGE, t, t.bookmarks, IDC_BOOKMARK_LIST);
}

DialogTemplate drovixsPage(const Texts& t) { return folderListPage(IDD_DROVIXS_PAGE, t, t.drovixs, IDC_DROVIX_LIST); }

DialogTemplate bookmarkDialog(const Texts& t) {
    DialogTemplate d{static_cast<int>(IDD_BOOKMARK + t.offset),
                     t.bookmarkCaption,
                     WS_POPUP | WS_CAPTION | WS_VISIBLE,
                     0,
                     0,
                     0,
                     0,
                     {}};
    // The folder box spans 80 units from y = 78 and so reaches across the buttons at y = 100, but
    // only while its list is open. It uses IDC_FOLDER_COMBO like the list pages, and
    // CBS_DROPDOWNLIST restricts the choice to folders in the list.
    d.items = {
        label(t.titleLabel, 6, 6, 140),
        {WC_EDIT, IDC_BOOKMARK_TITLE, u"", 6, 18, 144, 12, kEditStyle},
        label(t.urlLabel, 6, 36, 140),
        {WC_EDIT, IDC_BOOKMARK_URL, u"", 6, 48, 144, 12, kEditStyle},
        label(t.folderLabel, 6, 66, 140),
        {WC_COMBOBOX, IDC_FOLDER_COMBO, u"", 6, 78, 144, 80, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL},
        {WC_BUTTON, IDOK, u"OK", 6, 100, 66, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {WC_BUTTON, IDCANCEL, t.cancel, 84, 100, 66, 14, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return d;
}

// The controls have plain numbers as ids, so the code that reads the answers must use the same
// ones.
DialogTemplate offlineRequestDialog(const Texts& t) {
    DialogTemplate d{static_cast<int>(IDD_OFFLINE_REQUEST + t.offset),
                     t.offlineCaption,
                     WS_POPUP | WS_CAPTION | WS_VISIBLE,
                     0,
                     0,
                     0,
                     0,
                     {}};
    // The order of the items matters. WS_GROUP on 1052 starts the group of radio buttons and
    // WS_GROUP on 1051 ends it, so choosing 1053 clears 1052 and leaves the check boxes alone. An
    // item put between them without WS_GROUP would join the radio group. The password field adds
    // ES_PASSWORD to the common style to hide what is typed.
    d.items = {
        {WC_BUTTON, 1052, t.requestOnline, 6, 6, 140, 12, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        {WC_BUTTON, 1053, t.requestOffline, 6, 20, 140, 12, BS_AUTORADIOBUTTON},
        {WC_BUTTON, 1051, t.needsAuthentication, 16, 38, 134, 12, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
        label(t.userLabel, 16, 54, 130),
        {WC_EDIT, 1046, u"", 16, 66, 130, 12, kEditStyle},
        label(t.passwordLabel, 16, 82, 130),
        {WC_EDIT, 1048, u"", 16, 94, 130, 12, kEditStyle | ES_PASSWORD},
        {WC_BUTTON, 1054, t.remember, 16, 112, 142, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
    };
    return d;
}

// Shown while a package is imported; it has nothing to press.
DialogTemplate importProgressDialog(const Texts& t) {
    DialogTemplate d{static_cast<int>(IDD_IMPORT_PROGRESS + t.offset),
                     t.importCaption,
                     WS_POPUP | WS_CAPTION | WS_VISIBLE,
                     10,
                     50,
                     140,
                     56,
                     {}};
    // The percentage label and the bar have ids so that they can be updated during the import; the
    // first line stays fixed.
    d.items = {
        label(t.importingPages, 6, 6, 128),
        label(u"", 6, 20, 128, IDC_IMPORT_PERCENT),
        {PROGRESS_CLASS, IDC_IMPORT_BAR, u"", 6, 34, 128, 10, WS_BORDER},
    };
    return d;
}

// Packs tool bar data as 16-bit words: version 1, button width 16, height 16, the number of
// buttons, then their command ids. Six commands give 4 + 6 = 10 words, or 20 bytes. The words are
// copied in the machine's own byte order, and a command id has to fit in 16 bits.
std::vector<uint8_t> toolbarResource(std::initializer_list<uint16_t> commands) {
    std::vector<uint16_t> words = {1, 16, 16, static_cast<uint16_t>(commands.size())};
    words.insert(words.end(), commands.begin(), commands.end());
    std::vector<uint8_t> bytes(words.size() * 2);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 128);
// The mask colours fill the area around a drawing, green for status icons and magenta for the busy
// animation. A drawing must not use its own mask colour; the page flag is therefore a darker
// green, with 128 in place of 255.
constexpr COLORREF kGreenMask = RGB(0, 255, 0);
constexpr COLORREF kMagentaMask = RGB(255, 0, 255);

// An arrow across a 16 x 16 image, its point at x = `tip` (2 or 13): a head
// three pixels high each side of the middle and a shaft two pixels high.
bool arrowInk(int tip, int x, int y) {
    // Row 7 is the middle of the arrow.
    const int dy = y - 7;
    const int fromTip = std::abs(x - tip);
    // The head grows by one row on each side for each column away from the tip: one row at the
    // tip, rows 2 to 12 at a distance of 5.
    const bool head = fromTip <= 5 && dy >= -fromTip && dy <= fromTip;
    // The shaft follows on from the head in rows 7 and 8. With the tip at 2 it covers columns 8 to
    // 13, with the tip at 13 columns 2 to 7.
    const bool shaft = fromTip > 5 && fromTip <= 11 && (dy == 0 || dy == 1);
    return head || shaft;
}

// Tool bar images, 16 x 16, in the order of the tool bar's buttons:
// assistant, previous, next, refresh, home, open; then online and offline.
COLORREF toolbarPixel(int index, int x, int y) {
    // Round shapes are centred on pixel (8, 8) and tested by squared distance, which avoids square
    // roots: a limit of 36 means a radius of 6.
    const int dx = x - 8;
    const int dy = y - 8;
    bool ink = false;
    switch (index) {
    // A head, being a small disc around (8, 5), above a body in rows 9 to 14 and columns 4 to 12.
    case 0: ink = (dx * dx + (y - 5) * (y - 5) <= 6) || (y >= 9 && y <= 14 && std::abs(dx) <= 4); break;
    case 1: ink = arrowInk(2, x, y); break;
    case 2: ink = arrowInk(13, x, y); break;
    // A ring between the radii 4 and 6 with its upper right quarter left out, so that it reads as
    // a turning arrow.
    case 3: ink = dx * dx + dy * dy <= 36 && dx * dx + dy * dy >= 16 && !(dx > 0 && dy < 0); break;
    // The roof widens downwards from the single pixel at (8, 2) to columns 3 to 13 in row 7; the
    // walls below fill columns 4 to 11.
    case 4: ink = (y >= 8 && y <= 13 && x >= 4 && x <= 11) || (y < 8 && y >= 2 && std::abs(dx) <= y - 2); break;
    case 5:
        // A folder: its tab, then its body's outline.
        ink = (y == 3 && x >= 2 && x <= 6) || ((y == 4 || y == 13) && x >= 2 && x <= 13) ||
              ((x == 2 || x == 13) && y > 4 && y < 13);
        break;
    // Online is a filled disc of radius 5, and offline below is just its rim, so the two differ by
    // shape and not by colour.
    case 6: ink = dx * dx + dy * dy <= 25; break;
    case 7: ink = dx * dx + dy * dy <= 25 && dx * dx + dy * dy >= 12; break;
    default: break;
    }
    return ink ? kInk : kWhite;
}

// Status icons, 14 x 14, green outside: stop, page flag, page information.
COLORREF statusPixel(int index, int x, int y) {
    const int dx = x - 7;
    const int dy = y - 7;
    switch (index) {
    case 0:
        // A red square of 11 by 11 pixels with a white cross. The two tests pick the diagonals,
        // each three pixels wide: (7, 7) is white, while (12, 7), with dx = 5 and dy = 0, stays
        // red.
        return (std::abs(dx) <= 5 && std::abs(dy) <= 5)
                   ? (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1 ? kWhite : RGB(200, 0, 0))
                   : kGreenMask;
    case 1:
        // A pole in columns 3 and 4 over rows 2 to 12, with the cloth to its right in columns 5 to
        // 11 and rows 2 to 6.
        return (x >= 3 && x <= 4 && y >= 2 && y <= 12) || (x > 4 && x <= 11 && y >= 2 && y <= 6) ? RGB(0, 128, 0)
                                                                                                 : kGreenMask;
    case 2:
        // A blue disc with a white letter i: the dot in row 4, a gap in row 5 and the stroke in
        // rows 6 to 10.
        return dx * dx + dy * dy <= 36 ? ((x == 7 && (y == 4 || (y >= 6 && y <= 10))) ? kWhite : RGB(0, 0, 200))
                                       : kGreenMask;
    default: return kGreenMask;
    }
}

// Busy animation, 16 images of 14 x 14 on magenta: a dot going round.
COLORREF busyPixel(int index, int x, int y) {
    // Centres of the dot, clockwise from the top. The index is used without a check and must stay
    // within 0 to 15, so a longer animation needs more rows here as well as a higher image count
    // in AddBrowserResources.
    static const int kDots[16][2] = {{7, 2},  {9, 3},  {11, 4}, {12, 6}, {12, 8}, {11, 10}, {9, 11}, {7, 12},
                                     {5, 12}, {3, 11}, {2, 9},  {2, 7},  {2, 5},  {3, 3},   {5, 2},  {6, 2}};
    const int dx = x - kDots[index][0];
    const int dy = y - kDots[index][1];
    // A limit of 2 still takes in the corners, as 1 + 1 = 2, so the dot is a block of 3 by 3
    // pixels. Around (7, 2) it covers columns 6 to 8 and rows 1 to 3.
    return dx * dx + dy * dy <= 2 ? kInk : kMagentaMask;
}

}  // namespace

// Registers the resources under their final ids. A new builder function has no effect until it is
// called in the loop over kTexts, which then adds it once per language.
void AddBrowserResources(plat::ui::ResourceModule& module) {
    for (const StringPair& s : kStrings) {
        // Entry 9278, for example, gives "Senden" under 9278 and "Sending" under 19278.
        module.addStrings({{s.id, s.german}, {s.id + kEnglishOffset, s.english}});
    }
    for (const Texts& t : kTexts) {
        module.addMenu(IDR_MAIN_MENU_BAR + t.offset, mainMenuBar(t));
        module.addMenu(IDR_BOOKMARK_MENU + t.offset, bookmarkMenu(t));
        module.addDialog(findDialog(t));
        module.addDialog(pageInfoDialog(t));
        module.addDialog(aboutDialog(t));
        module.addDialog(urlPage(t));
        module.addDialog(bookmarksPage(t));
        module.addDialog(drovixsPage(t));
        module.addDialog(bookmarkDialog(t));
        module.addDialog(offlineRequestDialog(t));
        module.addDialog(importProgressDialog(t));
    }
    // Collects the plain ids without the language offset, taken from the table itself so that a
    // new string is included without further work.
    std::vector<UINT> stringIds;
    for (const StringPair& s : kStrings) {
        stringIds.push_back(s.id);
    }
    // Comes after both loops, when the strings, dialogs and menus named here have been added.
    // Unlike the string ids, the dialog and menu ids are listed by hand, so a new dialog or menu
    // has to be entered here as well as in the loop above.
    AddBrowserLanguageCopies(module, stringIds,
                             {IDD_FIND, IDD_PAGE_INFO, IDD_ABOUT, IDD_URL_PAGE, IDD_BOOKMARKS_PAGE, IDD_DROVIXS_PAGE,
                              IDD_BOOKMARK, IDD_OFFLINE_REQUEST, IDD_IMPORT_PROGRESS},
                             {IDR_MAIN_MENU_BAR, IDR_BOOKMARK_MENU});
    // The commands stand in the same order as the first six images of toolbarPixel. Moving a
    // button means moving its picture too, or the buttons show the wrong images.
    module.addData(kToolbarResourceType, IDR_MAIN_TOOLBAR,
                   toolbarResource({IDM_ASSISTANT, IDM_BACK, IDM_FORWARD, IDM_REFRESH, IDM_HOME, IDM_OPEN}));
    module.addData(kToolbarResourceType, IDR_HIDDEN_TOOLBAR, toolbarResource({IDM_HIDDEN_BUTTON}));
    // Eight images for six buttons: the last two, at index 6 and 7, are the online and offline
    // pictures. The counts and sizes given here must match what the pixel functions draw; an index
    // that toolbarPixel does not know yields a plain white image.
    module.addBitmap(IDB_TOOLBAR_IMAGES, MakeIconStrip(8, 16, 16, toolbarPixel));
    module.addBitmap(IDB_STATUS_ICONS, MakeIconStrip(3, 14, 14, statusPixel));
    module.addBitmap(IDB_BUSY_ANIMATION, MakeIconStrip(16, 14, 14, busyPixel));
    // FVIRTKEY makes the letters virtual-key codes, which for A to Z equal the capital letters, so
    // Ctrl+C works whatever the state of Caps Lock. The keys are the same in both languages and
    // are added once, without an offset.
    module.addAccelerators(IDR_ACCELERATORS, {
                                                 {plat::ui::FVIRTKEY | plat::ui::FCONTROL, 'A', IDM_EDIT_SELECT_ALL},
                                                 {plat::ui::FVIRTKEY | plat::ui::FCONTROL, 'C', IDM_EDIT_COPY},
                                                 {plat::ui::FVIRTKEY | plat::ui::FCONTROL, 'V', IDM_EDIT_PASTE},
                                                 {plat::ui::FVIRTKEY | plat::ui::FCONTROL, 'X', IDM_EDIT_CUT},
                                             });
}

}  // namespace qvrweb
