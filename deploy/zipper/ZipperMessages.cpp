/*
 * Holds the program's user-visible texts in one string table and displays them by message id. A
 * caller passes the English id to show, which asks text for the wording; text adds the offset of
 * the user's language and loads the string from the module. The table is built and registered
 * once, on the first call that reaches module, and is shared from then on. A missing copy ends as
 * an empty string and no box, so SelfInstaller reports a failure through its return value as well.
 */
#include "deploy/zipper/ZipperMessages.h"

#include "platform/process/Process.h"
#include "platform/ui/MessageBox.h"

namespace {

// The ids below must match the ZipperMessage enum, with each translation exactly 100, 200, 300 or
// 400 above its English text. A new message needs an entry in every language block whose users
// should see it, and an id below 100 to keep clear of the translations.
plat::ui::ResourceModule& buildModule() {
    // Static, because the registered module and the returned reference outlive this call.
    static plat::ui::ResourceModule module(u"zipper");
    module.addStrings({
        {1, u"Velmora successfully installed!"},
        {2, u"Not enough memory for the compress process"},
        {3, u"Cannot open file to compress 1"},
        {4, u"Cannot open file to compres 2"},
        {5, u"Archive file not created"},
        {6, u"Cannot open file to paste"},
        {7, u"Cannot open file to read"},
        {8, u"Zip File is not created"},
        {9, u"The file Velmora.exe was not opened"},
        {10, u"Package could not be opened"},
        {11, u"The file ZipFile.gz could not be created"},
        {12, u"The final file could not be opened"},
        {13, u"Archive error"},
        {14, u"Cannot read compressed file"},
        {15, u"Cannot open file to paste 2"},
        // German
        {101, u"Velmora wurde erfolgreich installiert!"},
        {102, u"Nicht genügend Speicher für die Komprimierung"},
        {103, u"Datei zum Komprimieren kann nicht geöffnet werden 1"},
        {104, u"Datei zum Komprimieren kann nicht geöffnet werden 2"},
        {105, u"Archivdatei wurde nicht erstellt"},
        {106, u"Datei zum Einfügen kann nicht geöffnet werden"},
        {107, u"Datei kann nicht zum Lesen geöffnet werden"},
        {108, u"Zip-Datei wurde nicht erstellt"},
        {109, u"Die Datei Velmora.exe wurde nicht geöffnet"},
        {110, u"Paket konnte nicht geöffnet werden"},
        {111, u"Die Datei ZipFile.gz konnte nicht erstellt werden"},
        {112, u"Die Zieldatei konnte nicht geöffnet werden"},
        {113, u"Archivfehler"},
        {114, u"Komprimierte Datei kann nicht gelesen werden"},
        {115, u"Datei zum Einfügen kann nicht geöffnet werden 2"},
        // Italian
        {201, u"Velmora installato con successo!"},
        {202, u"Memoria insufficiente per la compressione"},
        {203, u"Impossibile aprire il file da comprimere 1"},
        {204, u"Impossibile aprire il file da comprimere 2"},
        {205, u"File di archivio non creato"},
        {206, u"Impossibile aprire il file da incollare"},
        {207, u"Impossibile aprire il file in lettura"},
        {208, u"File zip non creato"},
        {209, u"Il file Velmora.exe non è stato aperto"},
        {210, u"Impossibile aprire il pacchetto"},
        {211, u"Impossibile creare il file ZipFile.gz"},
        {212, u"Impossibile aprire il file finale"},
        {213, u"Errore nell'archivio"},
        {214, u"Impossibile leggere il file compresso"},
        {215, u"Impossibile aprire il file da incollare 2"},
        // French (there is no French text for message 2)
        {301, u"Velmora a été installé avec succès !"},
        {303, u"Impossible d'ouvrir le fichier à compresser 1"},
        {304, u"Impossible d'ouvrir le fichier à compresser 2"},
        {305, u"Fichier d'archive non créé"},
        {306, u"Impossible d'ouvrir le fichier à coller"},
        {307, u"Impossible d'ouvrir le fichier en lecture"},
        {308, u"Le fichier zip n'est pas créé"},
        {309, u"Le fichier Velmora.exe n'a pas été ouvert"},
        {310, u"Impossible d'ouvrir le paquet"},
        {311, u"Impossible de créer le fichier ZipFile.gz"},
        {312, u"Impossible d'ouvrir le fichier final"},
        {313, u"Erreur d'archive"},
        {314, u"Impossible de lire le fichier compressé"},
        {315, u"Impossible d'ouvrir le fichier à coller 2"},
        // Spanish
        {401, u"¡Velmora se instaló correctamente!"},
        {402, u"No hay memoria suficiente para la compresión"},
        {403, u"No se puede abrir el archivo para comprimir 1"},
        {404, u"No se puede abrir el archivo para comprimir 2"},
        {405, u"No se creó el archivo de almacenamiento"},
        {406, u"No se puede abrir el archivo para pegar"},
        {407, u"No se puede abrir el archivo para leer"},
        {408, u"No se creó el archivo zip"},
        {409, u"No se abrió el archivo Velmora.exe"},
        {410, u"No se pudo abrir el paquete"},
        {411, u"No se pudo crear el archivo ZipFile.gz"},
        {412, u"No se pudo abrir el archivo final"},
        {413, u"Error de archivo"},
        {414, u"No se puede leer el archivo comprimido"},
        {415, u"No se puede abrir el archivo para pegar 2"},
    });
    plat::ui::ResourceModule::add(module);
    return module;
}

}  // namespace

plat::ui::ResourceModule& ZipperMessages::module() {
    // The static reference makes buildModule run a single time, so the strings are not added and
    // the module is not registered twice. Zipper::run calls this before anything else, which puts
    // the module in place even if no message is shown.
    static plat::ui::ResourceModule& module = buildModule();
    return module;
}

UINT ZipperMessages::languageOffset(DWORD primaryLanguage) {
    switch (primaryLanguage) {
    case 0x07: return 100;
    case 0x10: return 200;
    case 0x0C: return 300;
    case 0x0A: return 400;
    // An unlisted language falls back to the English ids; a listed language with a missing entry
    // does not.
    default: return 0;
    }
}

std::u16string ZipperMessages::text(UINT id) {
    // IDS_ARCHIVE_ERROR is 13, so an Italian user gets 13 + 200 = 213. In French, message 2
    // becomes 302, which the table lacks, and the result is empty.
    return plat::ui::loadString(module().instance(), id + languageOffset(plat::defaultPrimaryLanguage()));
}

void ZipperMessages::show(UINT id) {
    std::u16string message = text(id);
    if (message.empty())
        return;
    // The title is chosen by the id as passed in, without the language offset, so IDS_INSTALLED
    // still matches when the text came from 101 or 401.
    plat::ui::messageBox(message, id == IDS_INSTALLED ? u"Velmora" : u"Zipper",
                         plat::ui::MB_OK | plat::ui::MB_SETFOREGROUND);
}
