// German copies of chooser's own strings, dialogs and menu bar: for each
// English text of chooser's resources, its German text. The texts chooser shares
// with QVR_DLL's dialogs come from QVR_DLL's German table.
#include <iterator>

#include "assistant/ChooserLanguageCopies.h"

namespace {

// The rows follow the same English texts, in the same order, as the French table, so a text added
// or reworded in one needs the same change in the other. The unnamed namespace keeps this kTexts
// apart from the French array of the same name. Names such as QVRConnection, QVRUtil.dll and "Tavo
// Phone" stay untranslated, whereas "Assistant" becomes "Assistent" and is inflected to fit its
// sentence. Umlauts and ß stand directly in the UTF-16 literals, so the source has to be saved in
// the encoding the compiler expects, or the texts come out garbled.
constexpr TextTranslation kTexts[] = {
    {u"QVR Connection settings exist.", u"QVR-Verbindungseinstellungen sind vorhanden."},
    {u"Please open the \"Assistant\" and perform an \"Autodetect\" before your first connection. ",
     u"Bitte öffnen Sie den \"Assistenten\" und führen Sie vor Ihrer ersten Verbindung eine \"Automatische Erkennung\" "
     u"aus. "},
    {u"QVR-Connection is not active.", u"Die QVR-Verbindung ist nicht aktiv."},
    {u"QVR-Connection already running.", u"Die QVR-Verbindung besteht bereits."},
    {u"Currently another connection is active.", u"Zurzeit ist eine andere Verbindung aktiv."},
    {u"QVR-Connection established.", u"Die QVR-Verbindung ist hergestellt."},
    {u"QVR Database not found. Please re-install Velmora.",
     u"QVR-Datenbank nicht gefunden. Bitte installieren Sie Velmora neu."},
    {u"The mobile provider that you are currently using is no longer a valid provider for Velmora. Please contact "
     u"Velmora support.",
     u"Ihr aktueller Mobilfunkanbieter wird von Velmora nicht mehr unterstützt. Bitte wenden Sie sich an den "
     u"Velmora-Support."},
    {u"Currently active connection is not a valid QVRConnection.",
     u"Die aktive Verbindung ist keine gültige QVRConnection."},
    {u"An error occured while dialing. Please check the connection between your PDA and Mobile.",
     u"Beim Wählen ist ein Fehler aufgetreten. Bitte prüfen Sie die Verbindung zwischen PDA und Mobiltelefon."},
    {u"Connection handle is invalid. Unable to disconnect.",
     u"Das Verbindungshandle ist ungültig. Trennen nicht möglich."},
    {u"QVR-Connection disconnected", u"Die QVR-Verbindung wurde getrennt"},
    {u"Error occured due to insufficient memory. \nPlease close other running programs and try again.",
     u"Nicht genügend Speicher. \nBitte schließen Sie andere Programme und versuchen Sie es erneut."},
    {u"An unknown error occured. Please contact Velmora support.",
     u"Ein unbekannter Fehler ist aufgetreten. Bitte wenden Sie sich an den Velmora-Support."},
    {u"QVRConnection in progress.", u"QVRConnection wird hergestellt."},
    {u"QVRConnection canceled while connecting.", u"QVRConnection wurde beim Verbinden abgebrochen."},
    {u"Invalid Dial-In Number. Please set the connection with \"Assistant\".",
     u"Ungültige Einwahlnummer. Bitte richten Sie die Verbindung mit dem \"Assistenten\" ein."},
    {u"GPRS Error: Accesspoint not found or corrupted.", u"GPRS-Fehler: Zugangspunkt nicht gefunden oder beschädigt."},
    {u"Needed connection information missing. Please reset the connection using \"Assistant\".",
     u"Benötigte Verbindungsdaten fehlen. Bitte richten Sie die Verbindung mit dem \"Assistenten\" neu ein."},
    {u"GPRS connection is invalid. Reset the connection with \"Assistant\".",
     u"Die GPRS-Verbindung ist ungültig. Richten Sie die Verbindung mit dem \"Assistenten\" neu ein."},
    {u"The username of the current connection doesnot match with QVRConnection username. Please reset the connection "
     u"with \"Assistant\"",
     u"Der Benutzername der aktuellen Verbindung stimmt nicht mit dem der QVRConnection überein. Bitte richten Sie die "
     u"Verbindung mit dem \"Assistenten\" neu ein"},
    {u"The password of the current connection doesnot match with QVRConnection password. Please reset the connection "
     u"with \"Assistant\".",
     u"Das Kennwort der aktuellen Verbindung stimmt nicht mit dem der QVRConnection überein. Bitte richten Sie die "
     u"Verbindung mit dem \"Assistenten\" neu ein."},
    {u"Opening port...", u"Port wird geöffnet..."},
    {u"Port Opened.", u"Port geöffnet."},
    {u"Connecting to device...", u"Verbindung zum Gerät wird hergestellt..."},
    {u"Connected to device.", u"Mit dem Gerät verbunden."},
    {u"Authenticating...", u"Authentifizierung..."},
    {u"Authentication successfully completed.", u"Authentifizierung erfolgreich abgeschlossen."},
    {u"Connected.", u"Verbunden."},
    {u"Disconnected.", u"Getrennt."},
    {u"Invalid modem type.", u"Ungültiger Modemtyp."},
    {u"A win32 error occured. ErrorCode = %d", u"Ein Win32-Fehler ist aufgetreten. Fehlercode = %d"},
    {u"Required connection information missing in the registry",
     u"In der Registrierung fehlen benötigte Verbindungsdaten"},
    {u"You are attempting to use your home network GPRS settings abroad. Proceed?",
     u"Sie verwenden die GPRS-Einstellungen Ihres Heimatnetzes im Ausland. Fortfahren?"},
    {u"Invalid ISP in Assistant data.", u"Ungültiger Anbieter in den Daten des Assistenten."},
    {u"Invalid phone type in Assistant data.", u"Ungültiger Telefontyp in den Daten des Assistenten."},
    {u"Invalid country in Assistant data", u"Ungültiges Land in den Daten des Assistenten"},
    {u"Invalid connection type in Assistant data.", u"Ungültiger Verbindungstyp in den Daten des Assistenten."},
    {u"Unable to instantiate QVRUtil.dll. Please make sure that the dll exists.",
     u"QVRUtil.dll kann nicht geladen werden. Bitte prüfen Sie, ob die DLL vorhanden ist."},
    {u"QVRConnection is corrupted. Please reset the connection with \"Assistant\".",
     u"QVRConnection ist beschädigt. Bitte richten Sie die Verbindung mit dem \"Assistenten\" neu ein."},
    {u"The account you are trying to add already exists.",
     u"Das Konto, das Sie hinzufügen möchten, ist bereits vorhanden."},
    {u"Velmora cannot connect as the \"Tavo Phone\" is currently blocking the port.",
     u"Velmora kann keine Verbindung herstellen, da das \"Tavo Phone\" den Port belegt."},
    {u"Please select the type of connection you want to use with your mobile",
     u"Bitte wählen Sie die Art der Verbindung, die Sie mit Ihrem Mobiltelefon nutzen möchten"},
    {u"Velmora is being initialized ", u"Velmora wird initialisiert "},
    {u"Options", u"Optionen"},
    {u"Administrator", u"Verwaltung"},
    {u"VPN Settings", u"VPN-Einstellungen"},
    {u"Security...", u"Sicherheit..."},
    {u"WINS Configuration", u"WINS-Konfiguration"},
    {u"Export Database", u"Datenbank exportieren"},
    {u"E-Mail Wizard...", u"E-Mail-Assistent..."},
    {u"Application", u"Anwendung"},
    {u"About", u"Info"},
    {u"Help", u"Hilfe"},
    {u"Exit", u"Beenden"},
    // A name, the same in every language.
    {u"Velmora Wireless Internet", u"Velmora Wireless Internet"},
};

}  // namespace

// The German counterpart of ChooserFrenchTexts(), with the same layout: three numbers for the
// language, then the table and its row count. The values are positional, so swapping 2000 and 1000
// would still compile and go unnoticed here. The count covers just the rows above; texts shared
// with the QVR_DLL dialogs are not among them and must be looked up in that library's German
// table.
LanguageTexts ChooserGermanTexts() { return {0x07, 2000, 1000, kTexts, std::size(kTexts)}; }
