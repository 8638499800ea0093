/*
 * Builds the program's resource module once and hands out the same object on each later call. The
 * German and English file messages go in first, then their copies for the other languages, then
 * the resources of the settings, the browser and the built-in pages. The module is registered
 * last, when it is full.
 */
#include "browser/BrowserModule.h"

#include "browser/BrowserLanguageCopies.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserStrings.h"
#include "browser/BuiltInPageResources.h"
#include "browser/SettingsResources.h"

namespace qvrweb {

namespace {

// One language's file messages; offset is added to each IDS_ base id, so 0 fills the base ids and
// 10000 the English ones.
struct FileMessageTexts {
    UINT offset;
    const char16_t* fileCaption;
    const char16_t* openFailed;
    const char16_t* mapFailed;
    const char16_t* notDrovix;
    const char16_t* notPageFile;
    const char16_t* outOfMemory;
    const char16_t* fileNotFound;
    const char16_t* pathNotFound;
};

// The open and map texts hold two %s, the file first; a new row must keep their number and order,
// since the same ids are formatted whatever the language.
const FileMessageTexts kLanguages[] = {
    {0, u"Datei", u"Die Datei %s kann nicht ge\u00f6ffnet werden\n\n%s",
     u"Die Datei %s kann nicht eingelesen werden\n\n%s", u"Die Datei %s ist keine g\u00fcltige QVRWeb-Drovix-Datei.",
     u"Die Datei %s ist keine g\u00fcltige QVRWeb-Datei.", u"Nicht gen\u00fcgend Speicher", u"Datei nicht gefunden",
     u"Pfad nicht gefunden"},
    {10000, u"File", u"Unable to open file %s\n\n%s", u"Unable to map file %s\n\n%s",
     u"File %s is not a valid QVRWeb drovix file.", u"File %s is not a valid QVRWeb file.", u"Out of memory",
     u"File not found", u"Path not found"},
};

}  // namespace

// The static initializer runs once, even with several threads calling, and the module is never
// deleted, so references to it stay valid until the process ends.
plat::ui::ResourceModule& browserModule() {
    // Registered by name on first use, like every deliverable's module.
    static plat::ui::ResourceModule* module = [] {
        auto* made = new plat::ui::ResourceModule(u"QVRWeb");
        for (const FileMessageTexts& texts : kLanguages) {
            made->addStrings({
                {IDS_FILE_CAPTION + texts.offset, texts.fileCaption},
                {IDS_FILE_OPEN_FAILED + texts.offset, texts.openFailed},
                {IDS_FILE_MAP_FAILED + texts.offset, texts.mapFailed},
                {IDS_FILE_NOT_DROVIX + texts.offset, texts.notDrovix},
                {IDS_FILE_NOT_PAGE_FILE + texts.offset, texts.notPageFile},
                {IDS_SYSTEM_OUT_OF_MEMORY + texts.offset, texts.outOfMemory},
                {IDS_SYSTEM_FILE_NOT_FOUND + texts.offset, texts.fileNotFound},
                {IDS_SYSTEM_PATH_NOT_FOUND + texts.offset, texts.pathNotFound},
            });
        }
        // Must follow the loop above, because the copies are made from the English strings it
        // added. No dialogs or menus are passed here.
        AddBrowserLanguageCopies(
            *made,
            {IDS_FILE_CAPTION, IDS_FILE_OPEN_FAILED, IDS_FILE_MAP_FAILED, IDS_FILE_NOT_DROVIX, IDS_FILE_NOT_PAGE_FILE,
             IDS_SYSTEM_OUT_OF_MEMORY, IDS_SYSTEM_FILE_NOT_FOUND, IDS_SYSTEM_PATH_NOT_FOUND},
            {}, {});
        AddSettingsResources(*made);
        AddBrowserResources(*made);
        AddBuiltInPageResources(*made);
        plat::ui::ResourceModule::add(*made);
        return made;
    }();
    return *module;
}

}  // namespace qvrweb
