/*
 * Turns a numeric transport result into text in the user's language. TransportMessageId maps the
 * result to a base string id, and LoadEngineText lets LocalizedResourceId shift that id to the
 * language before it loads the string from the module. The strings themselves come from kTexts,
 * which AddTransportMessageStrings puts into a module under one id per language. Loading relies on
 * them being in the module by then.
 */
#include "engine/browser/TransportMessages.h"

#include "engine/browser/LocalizedResourceId.h"
#include "platform/ui/ResourceModule.h"

namespace qvr {

namespace {

// One row of the result lookup. The id is the base one, without a language offset; the offset is
// added only when the text is loaded, so this table does not depend on the language.
struct CodeMessage {
    int32_t result;
    UINT id;
};

// The ids do not follow from the codes by arithmetic: 21 gives 4114 and 23 gives 4115, but 22
// gives 4124. Several codes may share one text, as 32, 33, 34, 36 and 52 do with 4120. Codes left
// out, such as 13, 14 or 26, get the general message from TransportMessageId. Each id used here
// needs a row in kTexts, or there is no text to load for it.
constexpr CodeMessage kCodeMessages[] = {
    {1, 4097},  {2, 4098},  {3, 4099},  {4, 4100},  {5, 4101},  {6, 4102},  {7, 4103},  {8, 4104},  {9, 4105},
    {10, 4106}, {11, 4107}, {12, 4108}, {15, 4110}, {16, 4111}, {17, 4111}, {18, 4112}, {19, 4113}, {20, 4113},
    {21, 4114}, {22, 4124}, {23, 4115}, {24, 4116}, {25, 4117}, {27, 4117}, {28, 4118}, {29, 4118}, {32, 4120},
    {33, 4120}, {34, 4120}, {36, 4120}, {37, 4121}, {38, 4121}, {39, 4123}, {40, 4134}, {41, 4125}, {42, 4126},
    {43, 4127}, {44, 4128}, {45, 4129}, {46, 4130}, {47, 4131}, {51, 4133}, {52, 4120},
};

// Offsets of the language copies (see LocalizedResourceId).
constexpr UINT kEnglish = 10000;
// These values must equal those languageIdOffset returns. If one differed, the strings would be
// stored under ids that LocalizedResourceIdFor does not ask for, and that language would fall back
// to the German text.
constexpr UINT kSpanish = 20000;
// French starts only 5000 above Spanish, so two base ids exactly 5000 apart would collide. The ids
// in kTexts run from 4097 to 5123, which puts Spanish at 24097 to 25123 and French at 29097 to
// 30123, well clear of each other.
constexpr UINT kFrench = 25000;
constexpr UINT kItalian = 30000;

// One text in its five languages. The German copy is stored under the id itself, which makes it
// the text shown when a translation is not in the module.
struct Texts {
    UINT id;
    const char16_t* german;
    const char16_t* english;
    const char16_t* spanish;
    const char16_t* french;
    const char16_t* italian;
};

// The order of the rows does not matter, since each is added under its own ids, but an id must not
// appear twice. A new message needs a row here with all five texts, and a row in kCodeMessages if
// a result code is to lead to it.
const Texts kTexts[] = {
    {4097, u"Nicht genügend Speicher", u"Out of memory", u"Memoria insuficiente", u"Mémoire insuffisante",
     u"Memoria insufficiente"},
    {4098, u"Fehler bei der Netzwerkinitialisierung", u"Network initialization failure", u"Error al inicializar la red",
     u"Échec de l'initialisation du réseau", u"Errore di inizializzazione della rete"},
    {4099, u"Ungültiger Kontext", u"Invalid context", u"Contexto no válido", u"Contexte non valide",
     u"Contesto non valido"},
    {4100, u"Ungültiger Parameter", u"Invalid parameter", u"Parámetro no válido", u"Paramètre non valide",
     u"Parametro non valido"},
    {4101, u"Ungültiger Lesezustand", u"Invalid read state", u"Estado de lectura no válido",
     u"État de lecture non valide", u"Stato di lettura non valido"},
    {4102, u"Nicht unterstützte Anwendung", u"Unsupported application", u"Aplicación no admitida",
     u"Application non prise en charge", u"Applicazione non supportata"},
    {4103, u"Nicht unterstützte Anwendungsversion", u"Unsupported application version",
     u"Versión de aplicación no admitida", u"Version d'application non prise en charge",
     u"Versione dell'applicazione non supportata"},
    {4104, u"Nicht unterstütztes Gerät", u"Unsupported device", u"Dispositivo no admitido",
     u"Appareil non pris en charge", u"Dispositivo non supportato"},
    {4105, u"Nicht unterstützte Nutzdaten", u"Unsupported payload", u"Datos útiles no admitidos",
     u"Données utiles non prises en charge", u"Dati utili non supportati"},
    {4106, u"Nicht unterstützte Protokollversion", u"Unsupported protocol version", u"Versión de protocolo no admitida",
     u"Version de protocole non prise en charge", u"Versione del protocollo non supportata"},
    {4107, u"Fehlerhafte Prüfsumme", u"Bad checksum", u"Suma de comprobación incorrecta",
     u"Somme de contrôle incorrecte", u"Checksum errato"},
    {4108, u"Fehlerhafte Adresse", u"Bad address", u"Dirección incorrecta", u"Adresse incorrecte", u"Indirizzo errato"},
    {4109, u"Bereits verbunden", u"Already connected", u"Ya conectado", u"Déjà connecté", u"Già connesso"},
    {4110, u"Nicht unterstützte Komprimierung", u"Unsupported compression", u"Compresión no admitida",
     u"Compression non prise en charge", u"Compressione non supportata"},
    {4111, u"Fehler bei der Komprimierung", u"Compression operation failure", u"Error en la operación de compresión",
     u"Échec de l'opération de compression", u"Errore nell'operazione di compressione"},
    {4112, u"Nicht unterstützte Verschlüsselung", u"Unsupported encryption", u"Cifrado no admitido",
     u"Chiffrement non pris en charge", u"Cifratura non supportata"},
    {4113, u"Verschlüsselungsfehler", u"Encryption operation failure", u"Operación criptográfica fallida",
     u"Échec de l'opération de chiffrement", u"Errore nell'operazione di codifica"},
    {4114, u"Nicht implementierte Funktion", u"Unimplemented feature", u"Función no implementada",
     u"Fonction non implémentée", u"Funzione non implementata"},
    {4115, u"Beschädigte Protokollerweiterung", u"Corrupt protocol extension", u"Extensión de protocolo dañada",
     u"Extension de protocole endommagée", u"Estensione del protocollo danneggiata"},
    {4116, u"Fehler im Rückruf", u"Callback failure", u"Error de devolución de llamada", u"Échec du rappel",
     u"Errore di callback"},
    {4117, u"Ungültiges Paket", u"Invalid packet", u"Paquete no válido", u"Paquet non valide", u"Pacchetto non valido"},
    {4118, u"Ungültige WRP-Daten", u"Invalid WRP data", u"Datos WRP no válidos", u"Données WRP non valides",
     u"Dati WRP non validi"},
    {4120, u"Ungültiges Netzwerk", u"Invalid network", u"Red no válida", u"Réseau non valide", u"Rete non valida"},
    {4121, u"Netzwerkfehler", u"Network error", u"Error de red", u"Erreur réseau", u"Errore di rete"},
    {4122, u"Netzwerkfehler", u"Network Error", u"Error de red", u"Erreur réseau", u"Errore di rete"},
    {4123, u"Zeitüberschreitung der Verbindung", u"Connection timed out", u"Se agotó el tiempo de conexión",
     u"Délai de connexion dépassé", u"Timeout della connessione"},
    {4124, u"Ungültiger Sitzungsschlüssel. Bitte überprüfen Sie Benutzername und Kennwort.",
     u"Invalid session key. Please verify your username and password.",
     u"Clave de sesión no válida. Compruebe su nombre de usuario y contraseña.",
     u"Clé de session non valide. Veuillez vérifier votre nom d'utilisateur et votre mot de passe.",
     u"Chiave di sessione non valida. Verificare nome utente e password."},
    {4125, u"ungültiges Gerät", u"invalid device", u"dispositivo no válido", u"appareil non valide",
     u"dispositivo non valido"},
    {4126, u"Host konnte nicht aufgelöst werden", u"Unable to resolve host", u"No se puede resolver el host",
     u"Impossible de résoudre l'hôte", u"Impossibile risolvere l'host"},
    {4127, u"Empfang fehlgeschlagen", u"Receiving failed", u"Error de recepción", u"Échec de la réception",
     u"Ricezione non riuscita"},
    {4128, u"Auswahl fehlgeschlagen", u"Selection failed", u"Error de selección", u"Échec de la sélection",
     u"Selezione non riuscita"},
    {4129, u"Senden fehlgeschlagen", u"Sending failed", u"Error de envío", u"Échec de l'envoi", u"Invio non riuscito"},
    {4130, u"Verbindung fehlgeschlagen", u"Connection failed", u"Error de conexión", u"Échec de la connexion",
     u"Connessione non riuscita"},
    {4131, u"Socket konnte nicht belegt werden", u"Unable to aquire socket", u"No se puede obtener un socket",
     u"Impossible d'obtenir un socket", u"Impossibile ottenere un socket"},
    {4132, u"Fehler beim Beenden des Netzwerks", u"Network shutdown failure", u"Error al cerrar la red",
     u"Échec de l'arrêt du réseau", u"Errore di chiusura della rete"},
    {4133, u"Benutzername oder Kennwort ungültig.  Bitte prüfen Sie unter Extras->Optionen->Sicherheit",
     u"You have entered an invalid username or password.  Please verify at Tools->Options->Security",
     u"Nombre de usuario o contraseña no válidos.  Compruébelos en Herramientas->Opciones->Seguridad",
     u"Nom d'utilisateur ou mot de passe non valide.  Vérifiez-les dans Outils->Options->Sécurité",
     u"Nome utente o password non validi.  Verificare in Strumenti->Opzioni->Sicurezza"},
    {4134, u"Sitzungsschlüssel verloren.  Bitte starten Sie QVRWeb neu und melden Sie das Problem an Velmora.",
     u"Session key lost.  Please restart QVRWeb and report problem to Velmora.",
     u"Se perdió la clave de sesión.  Reinicie QVRWeb e informe del problema a Velmora.",
     u"Clé de session perdue.  Redémarrez QVRWeb et signalez le problème à Velmora.",
     u"Chiave di sessione persa.  Riavviare QVRWeb e segnalare il problema a Velmora."},
    {4351, u"Verbindungsproblem", u"Connection problem", u"Problema de conexión", u"Problème de connexion",
     u"Problema di connessione"},
    {kTitleCache, u"Cache", u"Cache", u"Caché", u"Cache", u"Cache"},
    {kTitleTransport, u"Transport", u"Transport", u"Transporte", u"Transport", u"Trasporto"},
    {kTitleServer, u"Server", u"Server", u"Servidor", u"Serveur", u"Server"},
};

}  // namespace

// Searches the table from the start and takes the first match, so a code listed twice would use
// its earlier row. Result 22 gives 4124; 26 has no row and gives 4351. Result 0 has no row either
// and also gives 4351, so a caller has to tell success from failure before asking for a message.
UINT TransportMessageId(int32_t result) {
    for (const CodeMessage& entry : kCodeMessages) {
        if (entry.result == result) {
            return entry.id;
        }
    }
    return kMessageConnectionProblem;
}

void AddTransportMessageStrings(plat::ui::ResourceModule& module) {
    for (const Texts& t : kTexts) {
        // Each row becomes five strings. The title 5122, for example, is stored as 5122 in German,
        // 15122 in English, 25122 in Spanish, 30122 in French and 35122 in Italian.
        module.addStrings({{t.id, t.german},
                           {t.id + kEnglish, t.english},
                           {t.id + kSpanish, t.spanish},
                           {t.id + kFrench, t.french},
                           {t.id + kItalian, t.italian}});
    }
}

// The same module is used for choosing the id and for loading the string, so the language copy
// found by the first step is the one the second step reads.
std::u16string LoadEngineText(HINSTANCE module, UINT baseId, int maxLength) {
    std::u16string text = plat::ui::loadString(module, LocalizedResourceId(module, baseId, RT_STRING));
    // The length counts UTF-16 units. With kTitleLength, a text of 40 units keeps its first 32 and
    // a shorter one is left as it is. A negative maxLength turns the cut off, and 0 gives an empty
    // text.
    if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength)) {
        text.resize(static_cast<size_t>(maxLength));
    }
    return text;
}

}  // namespace qvr
