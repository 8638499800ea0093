// Italian copies of chooser's own strings, dialogs and menu bar: for each
// English text of chooser's resources, its Italian text. The texts chooser shares
// with QVR_DLL's dialogs come from QVR_DLL's Italian table.
#include <iterator>

#include "assistant/ChooserLanguageCopies.h"

namespace {

// The left column is a lookup key: TranslateText is given the English text exactly as
// ChooserResources.cpp stores it. Spellings such as "occured" and "doesnot", and the space that
// ends "Velmora is being initialized ", therefore belong to the key. If one side is reworded
// alone, the match is lost. Unless QVR_DLL's table has the text, a string then stays English, and
// a dialog or the menu bar loses its whole Italian copy, not just the one text. The Italian text
// of string 82 keeps its single %d, so code that formats the English text can format this one with
// the same argument.
constexpr TextTranslation kTexts[] = {
    {u"QVR Connection settings exist.", u"Le impostazioni della connessione QVR esistono."},
    {u"Please open the \"Assistant\" and perform an \"Autodetect\" before your first connection. ",
     u"Aprire l'\"Assistente\" ed eseguire un \"Rilevamento automatico\" prima della prima connessione. "},
    {u"QVR-Connection is not active.", u"La connessione QVR non è attiva."},
    {u"QVR-Connection already running.", u"La connessione QVR è già attiva."},
    {u"Currently another connection is active.", u"Al momento è attiva un'altra connessione."},
    {u"QVR-Connection established.", u"Connessione QVR stabilita."},
    {u"QVR Database not found. Please re-install Velmora.", u"Database QVR non trovato. Reinstallare Velmora."},
    {u"The mobile provider that you are currently using is no longer a valid provider for Velmora. Please contact "
     u"Velmora support.",
     u"Il gestore mobile in uso non è più un gestore valido per Velmora. Contattare l'assistenza Velmora."},
    {u"Currently active connection is not a valid QVRConnection.",
     u"La connessione attiva non è una QVRConnection valida."},
    {u"An error occured while dialing. Please check the connection between your PDA and Mobile.",
     u"Errore durante la composizione. Controllare il collegamento tra palmare e cellulare."},
    {u"Connection handle is invalid. Unable to disconnect.",
     u"L'handle della connessione non è valido. Impossibile disconnettere."},
    {u"QVR-Connection disconnected", u"Connessione QVR chiusa"},
    {u"Error occured due to insufficient memory. \nPlease close other running programs and try again.",
     u"Memoria insufficiente. \nChiudere gli altri programmi e riprovare."},
    {u"An unknown error occured. Please contact Velmora support.",
     u"Si è verificato un errore sconosciuto. Contattare l'assistenza Velmora."},
    {u"QVRConnection in progress.", u"QVRConnection in corso."},
    {u"QVRConnection canceled while connecting.", u"QVRConnection annullata durante la connessione."},
    {u"Invalid Dial-In Number. Please set the connection with \"Assistant\".",
     u"Numero di accesso non valido. Impostare la connessione con l'\"Assistente\"."},
    {u"GPRS Error: Accesspoint not found or corrupted.", u"Errore GPRS: punto di accesso non trovato o danneggiato."},
    {u"Needed connection information missing. Please reset the connection using \"Assistant\".",
     u"Mancano dati di connessione necessari. Reimpostare la connessione con l'\"Assistente\"."},
    {u"GPRS connection is invalid. Reset the connection with \"Assistant\".",
     u"La connessione GPRS non è valida. Reimpostare la connessione con l'\"Assistente\"."},
    {u"The username of the current connection doesnot match with QVRConnection username. Please reset the connection "
     u"with \"Assistant\"",
     u"Il nome utente della connessione attuale non corrisponde a quello della QVRConnection. Reimpostare la "
     u"connessione con l'\"Assistente\""},
    {u"The password of the current connection doesnot match with QVRConnection password. Please reset the connection "
     u"with \"Assistant\".",
     u"La parola chiave della connessione attuale non corrisponde a quella della QVRConnection. Reimpostare la "
     u"connessione con l'\"Assistente\"."},
    {u"Opening port...", u"Apertura porta..."},
    {u"Port Opened.", u"Porta aperta."},
    {u"Connecting to device...", u"Connessione al dispositivo..."},
    {u"Connected to device.", u"Connesso al dispositivo."},
    {u"Authenticating...", u"Autenticazione..."},
    {u"Authentication successfully completed.", u"Autenticazione completata."},
    {u"Connected.", u"Connesso."},
    {u"Disconnected.", u"Disconnesso."},
    {u"Invalid modem type.", u"Tipo di modem non valido."},
    {u"A win32 error occured. ErrorCode = %d", u"Si è verificato un errore Win32. Codice errore = %d"},
    {u"Required connection information missing in the registry", u"Nel registro mancano dati di connessione necessari"},
    {u"You are attempting to use your home network GPRS settings abroad. Proceed?",
     u"Si stanno usando all'estero le impostazioni GPRS della rete di casa. Continuare?"},
    {u"Invalid ISP in Assistant data.", u"Gestore non valido nei dati dell'Assistente."},
    {u"Invalid phone type in Assistant data.", u"Tipo di telefono non valido nei dati dell'Assistente."},
    {u"Invalid country in Assistant data", u"Paese non valido nei dati dell'Assistente"},
    {u"Invalid connection type in Assistant data.", u"Tipo di connessione non valido nei dati dell'Assistente."},
    {u"Unable to instantiate QVRUtil.dll. Please make sure that the dll exists.",
     u"Impossibile caricare QVRUtil.dll. Verificare che la DLL esista."},
    {u"QVRConnection is corrupted. Please reset the connection with \"Assistant\".",
     u"QVRConnection è danneggiata. Reimpostare la connessione con l'\"Assistente\"."},
    {u"The account you are trying to add already exists.", u"L'account che si desidera aggiungere esiste già."},
    {u"Velmora cannot connect as the \"Tavo Phone\" is currently blocking the port.",
     u"Velmora non può connettersi perché il \"Tavo Phone\" sta occupando la porta."},
    {u"Please select the type of connection you want to use with your mobile",
     u"Selezionare il tipo di connessione da usare con il cellulare"},
    {u"Velmora is being initialized ", u"Inizializzazione di Velmora in corso "},
    {u"Options", u"Opzioni"},
    {u"Administrator", u"Amministratore"},
    {u"VPN Settings", u"Impostazioni VPN"},
    {u"Security...", u"Sicurezza..."},
    {u"WINS Configuration", u"Configurazione WINS"},
    {u"Export Database", u"Esporta database"},
    {u"E-Mail Wizard...", u"Procedura guidata e-mail..."},
    {u"Application", u"Applicazione"},
    {u"About", u"Informazioni"},
    {u"Help", u"Guida"},
    {u"Exit", u"Esci"},
    // A name, the same in every language.
    {u"Velmora Wireless Internet", u"Velmora Wireless Internet"},
};

}  // namespace

// The numbers are the primary language id, the dialog base and the string base, in that order.
// 0x10 is Windows' primary id for Italian; ChooserText compares it with the current language and
// lookupFor uses it to find QVR_DLL's table. String 18 becomes 2018 and dialog 1171 becomes 3171.
// The folder names that ChooserResources.cpp adds at 2075 to 2077 rely on the string base 2000, so
// the two must change together. Spanish strings start at 3000 as well, which causes no clash
// because strings and dialogs are looked up separately. The result refers to kTexts, which lasts
// as long as the program.
LanguageTexts ChooserItalianTexts() { return {0x10, 3000, 2000, kTexts, std::size(kTexts)}; }
