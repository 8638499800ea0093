/*
 * Builds VelmoraAdmin's dialogs, messages and pictures in code and registers them as one resource
 * module. Small helpers give each kind of control its class and usual styles, page() puts the
 * shared top on the four sheet pages, and one function per dialog adds the rest. Pictures are
 * written as rows of letters that bitmapFile encodes as BMP files. adminResourceModule runs all of
 * this on its first call and returns the same module from then on.
 */
#include "admin/AdminResources.h"

#include <cstring>
#include <vector>

#include "admin/AdminIds.h"
#include "platform/gdi/BmpEncoder.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/TreeViewControl.h"
#include "platform/ui/WindowStyles.h"

namespace admin {

namespace {

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;
// The page layouts are worked out for this width. Controls at the right edge end at 156, for
// example 104 + 52 or 46 + 110, which leaves the same margin of 4 as on the left.
constexpr short kPageWidth = 160;
constexpr short kButtonHeight = 14;

// ---- dialog items ----

DialogItemTemplate label(int id, const char16_t* text, short x, short y, short cx) {
    return {WC_STATIC, id, text, x, y, cx, 10, 0};
}

DialogItemTemplate edit(int id, short x, short y, short cx, DWORD style = 0) {
    // ES_AUTOHSCROLL lets a text run on beyond the visible width; without it, typing a long path
    // would stop at the edge of the field.
    return {WC_EDIT, id, u"", x, y, cx, 12, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | style};
}

DialogItemTemplate button(int id, const char16_t* text, short x, short y, short cx) {
    return {WC_BUTTON, id, text, x, y, cx, kButtonHeight, WS_TABSTOP};
}

DialogItemTemplate checkBox(int id, const char16_t* text, short x, short y, short cx) {
    return {WC_BUTTON, id, text, x, y, cx, 12, WS_TABSTOP | BS_AUTOCHECKBOX};
}

// A drop-down list: its height holds the closed box and the dropped rows.
DialogItemTemplate dropDown(int id, short x, short y, short cx, DWORD style = 0) {
    // WS_VSCROLL is what makes rows beyond the dropped height reachable.
    return {WC_COMBOBOX, id, u"", x, y, cx, 70, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | style};
}

// LVS_SINGLESEL keeps at most one row marked, which buttons acting on the marked row count on.
// LVS_SHOWSELALWAYS keeps that row visible while a button has the focus.
DialogItemTemplate listView(int id, short x, short y, short cx, short cy, DWORD style) {
    return {WC_LISTVIEW, id, u"", x,
            y,           cx, cy,  WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | style};
}

// The top of every page: its title, the level combo box and the separator line.
void pageTop(DialogTemplate& page, const char16_t* title) {
    // These three items come first, so the level combo box, the only tab stop among them, leads
    // the tab order. The top ends with the line at y 14, and the pages place their own controls
    // from y 17 down.
    page.items.push_back({WC_STATIC, IDC_PAGE_TITLE, title, 4, 2, 90, 10, 0});
    page.items.push_back(dropDown(IDC_LEVEL, 100, 1, 56));
    page.items.push_back({WC_STATIC, IDC_SEPARATOR, u"", 0, 14, kPageWidth, 1, SS_BITMAP});
}

// The caption serves twice, as the window's caption and as the title label. The height of 160
// leaves room for the lowest buttons, which end at 142 + 14 = 156 on the Networks page.
DialogTemplate page(UINT id, const char16_t* caption) {
    DialogTemplate made{static_cast<int>(id), caption, kPopup, 0, 0, kPageWidth, 160, {}};
    pageTop(made, caption);
    return made;
}

DialogTemplate appPage() {
    DialogTemplate made = page(IDD_APP_PAGE, u"Application");
    made.items.push_back(listView(IDC_APP_LIST, 4, 18, 96, 112, LVS_NOCOLUMNHEADER));
    // The button column starts 4 units right of the list, which ends at 4 + 96 = 100. The buttons
    // follow each other in steps of 17, their height of 14 and a gap of 3; Cancel stands apart at
    // the bottom.
    const short x = 104, cx = 52;
    made.items.push_back(button(IDC_MOVE_UP, u"Move Up", x, 18, cx));
    made.items.push_back(button(IDC_MOVE_DOWN, u"Move Down", x, 35, cx));
    made.items.push_back(button(IDC_PROPERTIES, u"Properties..", x, 52, cx));
    made.items.push_back(button(IDC_NEW, u"New", x, 69, cx));
    made.items.push_back(button(IDC_LOGO, u"Logo..", x, 86, cx));
    made.items.push_back(button(IDC_DELETE, u"Delete", x, 103, cx));
    made.items.push_back(button(IDCANCEL, u"Cancel", x, 134, cx));
    return made;
}

DialogTemplate accessPage() {
    DialogTemplate made = page(IDD_ACCESS_PAGE, u"Access");
    // Labels that no code looks up have the id -1, so they need no constant of their own.
    made.items.push_back(label(-1, u"Enable Options:", 4, 18, 100));
    // The header is hidden, so the column name set by the page does not show and the label above
    // has to say what the ticks mean.
    made.items.push_back(listView(IDC_ACCESS_LIST, 4, 30, 152, 100, LVS_NOCOLUMNHEADER));
    made.items.push_back(button(IDC_SETTINGS, u"Settings", 4, 134, 50));
    made.items.push_back(button(IDCANCEL, u"Cancel", 112, 134, 44));
    return made;
}

DialogTemplate networkPage() {
    DialogTemplate made = page(IDD_NETWORK_PAGE, u"Networks");
    made.items.push_back(checkBox(IDC_DISABLE_ROAMING, u"Disable Roaming", 4, 17, 100));
    made.items.push_back(label(-1, u"Disabled List:", 4, 31, 100));
    made.items.push_back(listView(IDC_DISABLED_LIST, 4, 42, 152, 52, 0));
    made.items.push_back(label(-1, u"Country", 4, 99, 40));
    // CBS_SORT orders entries by their text, so an entry's position does not tell when it was
    // added. Code that needs to know the chosen entry must go by its text or item data. The same
    // holds for the two combo boxes below.
    made.items.push_back(dropDown(IDC_COUNTRY, 46, 97, 110, CBS_SORT));
    made.items.push_back(label(-1, u"Network", 4, 113, 40));
    made.items.push_back(dropDown(IDC_NETWORK, 46, 111, 110, CBS_SORT));
    made.items.push_back(label(-1, u"Protocol", 4, 127, 40));
    made.items.push_back(dropDown(IDC_PROTOCOL, 46, 125, 110, CBS_SORT));
    made.items.push_back(button(IDC_ADD, u"Add", 4, 142, 34));
    made.items.push_back(button(IDC_MODIFY, u"Modify", 41, 142, 36));
    // IDC_REMOVE has the same number as IDC_DELETE, 1007. This works because the two buttons are
    // in different dialogs; they could not share one.
    made.items.push_back(button(IDC_REMOVE, u"Delete", 80, 142, 34));
    made.items.push_back(button(IDCANCEL, u"Cancel", 118, 142, 38));
    return made;
}

DialogTemplate importExportPage() {
    DialogTemplate made = page(IDD_IMPORT_EXPORT_PAGE, u"Import / Export");
    made.items.push_back(label(-1, u"DAT File:", 4, 20, 60));
    // Read only, so the path cannot be typed and has to be set by code.
    made.items.push_back(edit(IDC_DAT_PATH, 4, 32, 152, ES_READONLY));
    made.items.push_back(button(IDC_BROWSE, u"Browse", 4, 48, 48));
    made.items.push_back(button(IDC_IMPORT, u"Import", 56, 48, 48));
    made.items.push_back(button(IDC_EXPORT, u"Export", 108, 48, 48));
    made.items.push_back(button(IDCANCEL, u"Cancel", 112, 134, 44));
    return made;
}

// The top of both App dialogs: the title and message fields, then the path
// field `pathId` under `pathLabel` with its Browse button.
void addTextFields(std::vector<DialogItemTemplate>& items, const char16_t* pathLabel, int pathId) {
    // Both App dialogs get the same ids for title, message and Browse and differ only in the path
    // field's id. The path field ends at y 64 and the Browse button at y 82 on the right, so
    // callers may place items on the left from 64 and across the full width from 82.
    items.push_back(label(-1, u"Title:", 4, 8, 44));
    items.push_back(edit(IDC_TITLE, 50, 6, 106));
    items.push_back(label(-1, u"Message:", 4, 24, 44));
    items.push_back(edit(IDC_MESSAGE, 50, 22, 106));
    items.push_back(label(-1, pathLabel, 4, 40, 100));
    items.push_back(edit(pathId, 4, 52, 152));
    items.push_back(button(IDC_BROWSE, u"Browse", 108, 68, 48));
}

DialogTemplate appPropertiesDialog() {
    DialogTemplate made{static_cast<int>(IDD_APP_PROPERTIES), u"App Properties", kPopup, 0, 0, 0, 0, {}};
    auto& items = made.items;
    addTextFields(items, u"App path:", IDC_APP_PATH);
    items.push_back(checkBox(IDC_INTERNET, u"Internet", 4, 70, 60));
    items.push_back(checkBox(IDC_VPN, u"VPN", 4, 84, 60));
    items.push_back(button(IDOK, u"OK", 60, 104, 44));
    items.push_back(button(IDCANCEL, u"Cancel", 112, 104, 44));
    return made;
}

DialogTemplate appLogoDialog() {
    DialogTemplate made{static_cast<int>(IDD_APP_LOGO), u"App Logo", kPopup, 0, 0, 0, 0, {}};
    auto& items = made.items;
    addTextFields(items, u"Logo path:", IDC_LOGO_PATH);
    items.push_back(label(-1, u"Background Color:", 4, 86, 100));
    items.push_back(label(-1, u"RGB:", 4, 100, 20));
    // The colour fields accept any text, as ES_NUMBER is not set, so whoever reads them has to
    // check for numbers and their range.
    items.push_back(edit(IDC_RED, 26, 98, 30));
    items.push_back(edit(IDC_GREEN, 60, 98, 30));
    items.push_back(edit(IDC_BLUE, 94, 98, 30));
    items.push_back(button(IDOK, u"OK", 60, 120, 44));
    items.push_back(button(IDCANCEL, u"Cancel", 112, 120, 44));
    return made;
}

DialogTemplate browseFileDialog() {
    DialogTemplate made{static_cast<int>(IDD_BROWSE_FILE), u"Browse File", kPopup, 0, 0, 0, 0, {}};
    auto& items = made.items;
    // This label has an id of its own, unlike the -1 labels, so its text can be replaced at run
    // time.
    items.push_back(label(IDC_BROWSE_TITLE, u"Browse File", 4, 2, 150));
    items.push_back(edit(IDC_BROWSE_PATH, 4, 14, 152, ES_READONLY));
    items.push_back(
        {plat::ui::WC_TREEVIEW, IDC_FOLDER_TREE, u"", 4, 30, 152, 70,
         WS_TABSTOP | WS_BORDER | plat::ui::TVS_HASBUTTONS | plat::ui::TVS_HASLINES | plat::ui::TVS_LINESATROOT});
    // With LVS_SORTASCENDING a new row goes where its text belongs, so its final index can differ
    // from the one asked for when inserting.
    items.push_back(listView(IDC_FILE_LIST, 4, 104, 152, 40, LVS_SORTASCENDING));
    items.push_back(button(IDOK, u"OK", 60, 148, 44));
    items.push_back(button(IDCANCEL, u"Cancel", 112, 148, 44));
    return made;
}

// ---- pictures ----

// A 24-bit BMP file from rows of letters: '.' is the mask colour (left out
// where the image is drawn), the others pick a colour.
std::vector<uint8_t> bitmapFile(const std::vector<const char*>& rows) {
    // The size comes from the letters: as many lines as there are rows, as wide as the first row.
    // There must be at least one row, and each must be as long as the first, because the callback
    // below reads every x up to width - 1 and would run past the end of a shorter one.
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(std::strlen(rows.front()));
    return plat::gdi::encodeBmpFile(width, height, [&](int x, int y) {
        // Case matters: G is green and g grey, Y a light and y a darker yellow. A letter not
        // listed, such as a typing mistake, becomes the mask colour and leaves a hole in the
        // picture.
        switch (rows[static_cast<size_t>(y)][x]) {
        case 'K': return RGB(0, 0, 0);
        case 'W': return RGB(255, 255, 255);
        case 'G': return RGB(0, 128, 0);
        case 'g': return RGB(128, 128, 128);
        case 'Y': return RGB(240, 200, 64);
        case 'y': return RGB(200, 150, 32);
        default: return kImageMaskColour;
        }
    });
}

// 16 rows of 16 letters, four rows to a source line. The frame is at the same place as in
// kLevelOn, so the box does not jump when a row's picture is switched.
const std::vector<const char*> kLevelOff = {
    "................", "................", "..KKKKKKKKKKKK..", "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..", "..KWWWWWWWWWWK..", "..KWWWWWWWWWWK..", "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..", "..KWWWWWWWWWWK..", "..KWWWWWWWWWWK..", "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..", "..KKKKKKKKKKKK..", "................", "................"};
const std::vector<const char*> kLevelOn = {
    "................", "................", "..KKKKKKKKKKKK..", "..KWWWWWWWWWWK..",
    "..KWWWWWWWWGWK..", "..KWWWWWWWGGWK..", "..KWWWWWWGGGWK..", "..KWGWWWGGGWWK..",
    "..KWGGWGGGWWWK..", "..KWGGGGGWWWWK..", "..KWWGGGWWWWWK..", "..KWWWGWWWWWWK..",
    "..KWWWWWWWWWWK..", "..KKKKKKKKKKKK..", "................", "................"};
const std::vector<const char*> kFolderClosed = {
    "................", "................", "................", "..yyyyy.........",
    ".yYYYYYy........", ".yyyyyyyyyyyyyy.", ".yYYYYYYYYYYYYy.", ".yYYYYYYYYYYYYy.",
    ".yYYYYYYYYYYYYy.", ".yYYYYYYYYYYYYy.", ".yYYYYYYYYYYYYy.", ".yYYYYYYYYYYYYy.",
    ".yyyyyyyyyyyyyy.", "................", "................", "................"};
// The tab at the top left matches kFolderClosed, so the folder stays in place when a tree item
// switches between the two.
const std::vector<const char*> kFolderOpen = {
    "................", "................", "................", "..yyyyy.........",
    ".yYYYYYy........", ".yyyyyyyyyyyy...", ".yWWWWWWWWWWy...", ".yWyyyyyyyyyyyyy",
    ".yWyYYYYYYYYYYy.", ".yyYYYYYYYYYYy..", ".yyYYYYYYYYYYy..", ".yYYYYYYYYYYy...",
    ".yyyyyyyyyyyy...", "................", "................", "................"};
// A single black pixel, though the separator control is as wide as the page, so the line depends
// on the picture being stretched or repeated when drawn.
const std::vector<const char*> kSeparator = {"K"};

}  // namespace

plat::ui::ResourceModule& adminResourceModule() {
    // Built on the first call, and only once even if threads race for it. The module is never
    // deleted, so references and the instance handle stay valid until the process ends. The
    // pictures above are set up at program start, so this must not be called while static objects
    // of other files are being initialised.
    static plat::ui::ResourceModule* module = [] {
        auto* made = new plat::ui::ResourceModule(u"VelmoraAdmin");
        made->addStrings({
            {IDS_SELECT_APPLICATION, u"Please select an Application."},
            {IDS_APP_FIELDS_MANDATORY, u"Title and App Path fields are mandatory. App update failed."},
            {IDS_IMPORT_FAILED, u"Database Import Failed !"},
            {IDS_IMPORT_DONE, u"Database Successfully Imported."},
            {IDS_EXPORT_CONFIRM, u"The changes will be applied before Export.\nContinue?"},
            {IDS_EXPORT_DONE,
             u"Database successfully exported. Now you can send the database (velmora_db.dat) to your users. "
             u"Please make sure that the database will be stored in \"My Documents\" folder on your users' PDAs."},
            {IDS_EXPORT_FAILED, u"Database Export Failed !"},
            {IDS_SELECT_DISABLED_ITEM, u"Please select a disabled item."},
            {IDS_ENTER_INTEGER, u"Please enter an integer."},
        });
        made->addDialog(appPage())
            .addDialog(accessPage())
            .addDialog(networkPage())
            .addDialog(importExportPage())
            .addDialog(appPropertiesDialog())
            .addDialog(appLogoDialog())
            .addDialog(browseFileDialog());
        made->addBitmap(IDI_LEVEL_OFF, bitmapFile(kLevelOff))
            .addBitmap(IDI_LEVEL_ON, bitmapFile(kLevelOn))
            .addBitmap(IDB_SEPARATOR, bitmapFile(kSeparator))
            .addBitmap(IDI_FOLDER_CLOSED, bitmapFile(kFolderClosed))
            .addBitmap(IDI_FOLDER_OPEN, bitmapFile(kFolderOpen));
        // Registered last, when its strings, dialogs and pictures are complete, so that a lookup
        // cannot meet a half-filled module.
        plat::ui::ResourceModule::add(*made);
        return made;
    }();
    return *module;
}

// Asking for the handle is enough to build and register the module if nothing has used it yet.
HINSTANCE adminInstance() { return adminResourceModule().instance(); }

}  // namespace admin
