// French copies of chooser's own strings, dialogs and menu bar: for each
// English text of chooser's resources, its French text. The texts chooser shares
// with QVR_DLL's dialogs come from QVR_DLL's French table.
#include <iterator>

#include "assistant/ChooserLanguageCopies.h"

namespace {

// Each row pairs an English text with its French one, and the English text itself is the key, with
// no id beside it. Reword a text in the resources and its row here has to change with it, down to
// spellings such as "occured" and "doesnot", a missing full stop or a blank at the end. The French
// side keeps what the program or the layout relies on: "%d" for the error code, the "\n" in the
// memory message, the closing blank of "Initialisation de Velmora en cours " and the dots of
// "Sécurité...". Neighbouring literals in a row are joined by the compiler into one text.
constexpr TextTranslation kTexts[] = {
    {u"QVR Connection settings exist.", u"Les paramètres de connexion QVR existent."},
    {u"Please open the \"Assistant\" and perform an \"Autodetect\" before your first connection. ",
     u"Veuillez ouvrir l'\"Assistant\" et lancer une \"Détection automatique\" avant votre première connexion. "},
    {u"QVR-Connection is not active.", u"La connexion QVR n'est pas active."},
    {u"QVR-Connection already running.", u"La connexion QVR est déjà établie."},
    {u"Currently another connection is active.", u"Une autre connexion est active en ce moment."},
    {u"QVR-Connection established.", u"Connexion QVR établie."},
    {u"QVR Database not found. Please re-install Velmora.",
     u"Base de données QVR introuvable. Veuillez réinstaller Velmora."},
    {u"The mobile provider that you are currently using is no longer a valid provider for Velmora. Please contact "
     u"Velmora support.",
     u"L'opérateur mobile que vous utilisez n'est plus un opérateur valable pour Velmora. Veuillez contacter le "
     u"support Velmora."},
    {u"Currently active connection is not a valid QVRConnection.",
     u"La connexion active n'est pas une QVRConnection valable."},
    {u"An error occured while dialing. Please check the connection between your PDA and Mobile.",
     u"Une erreur s'est produite pendant la numérotation. Veuillez vérifier la liaison entre votre PDA et le mobile."},
    {u"Connection handle is invalid. Unable to disconnect.",
     u"Le descripteur de connexion n'est pas valable. Déconnexion impossible."},
    {u"QVR-Connection disconnected", u"Connexion QVR interrompue"},
    {u"Error occured due to insufficient memory. \nPlease close other running programs and try again.",
     u"Mémoire insuffisante. \nVeuillez fermer les autres programmes et réessayer."},
    {u"An unknown error occured. Please contact Velmora support.",
     u"Une erreur inconnue s'est produite. Veuillez contacter le support Velmora."},
    {u"QVRConnection in progress.", u"QVRConnection en cours."},
    {u"QVRConnection canceled while connecting.", u"QVRConnection annulée pendant la connexion."},
    {u"Invalid Dial-In Number. Please set the connection with \"Assistant\".",
     u"Numéro d'accès non valable. Veuillez régler la connexion avec l'\"Assistant\"."},
    {u"GPRS Error: Accesspoint not found or corrupted.", u"Erreur GPRS : point d'accès introuvable ou endommagé."},
    {u"Needed connection information missing. Please reset the connection using \"Assistant\".",
     u"Des données de connexion nécessaires manquent. Veuillez refaire la connexion avec l'\"Assistant\"."},
    {u"GPRS connection is invalid. Reset the connection with \"Assistant\".",
     u"La connexion GPRS n'est pas valable. Refaites la connexion avec l'\"Assistant\"."},
    {u"The username of the current connection doesnot match with QVRConnection username. Please reset the connection "
     u"with \"Assistant\"",
     u"Le nom d'utilisateur de la connexion actuelle ne correspond pas à celui de QVRConnection. Veuillez refaire la "
     u"connexion avec l'\"Assistant\""},
    {u"The password of the current connection doesnot match with QVRConnection password. Please reset the connection "
     u"with \"Assistant\".",
     u"Le mot de passe de la connexion actuelle ne correspond pas à celui de QVRConnection. Veuillez refaire la "
     u"connexion avec l'\"Assistant\"."},
    {u"Opening port...", u"Ouverture du port..."},
    {u"Port Opened.", u"Port ouvert."},
    {u"Connecting to device...", u"Connexion au périphérique..."},
    {u"Connected to device.", u"Connecté au périphérique."},
    {u"Authenticating...", u"Authentification..."},
    {u"Authentication successfully completed.", u"Authentification réussie."},
    {u"Connected.", u"Connecté."},
    {u"Disconnected.", u"Déconnecté."},
    {u"Invalid modem type.", u"Type de modem non valable."},
    {u"A win32 error occured. ErrorCode = %d", u"Une erreur Win32 s'est produite. Code d'erreur = %d"},
    {u"Required connection information missing in the registry",
     u"Des données de connexion nécessaires manquent dans le registre"},
    {u"You are attempting to use your home network GPRS settings abroad. Proceed?",
     u"Vous utilisez à l'étranger les paramètres GPRS de votre réseau d'origine. Continuer ?"},
    {u"Invalid ISP in Assistant data.", u"Opérateur non valable dans les données de l'Assistant."},
    {u"Invalid phone type in Assistant data.", u"Type de téléphone non valable dans les données de l'Assistant."},
    {u"Invalid country in Assistant data", u"Pays non valable dans les données de l'Assistant"},
    {u"Invalid connection type in Assistant data.", u"Type de connexion non valable dans les données de l'Assistant."},
    {u"Unable to instantiate QVRUtil.dll. Please make sure that the dll exists.",
     u"Impossible de charger QVRUtil.dll. Veuillez vérifier que la DLL existe."},
    {u"QVRConnection is corrupted. Please reset the connection with \"Assistant\".",
     u"QVRConnection est endommagée. Veuillez refaire la connexion avec l'\"Assistant\"."},
    {u"The account you are trying to add already exists.", u"Le compte que vous voulez ajouter existe déjà."},
    {u"Velmora cannot connect as the \"Tavo Phone\" is currently blocking the port.",
     u"Velmora ne peut pas se connecter car le \"Tavo Phone\" occupe le port."},
    {u"Please select the type of connection you want to use with your mobile",
     u"Veuillez choisir le type de connexion à utiliser avec votre mobile"},
    {u"Velmora is being initialized ", u"Initialisation de Velmora en cours "},
    {u"Options", u"Réglages"},
    {u"Administrator", u"Administrateur"},
    {u"VPN Settings", u"Paramètres VPN"},
    {u"Security...", u"Sécurité..."},
    {u"WINS Configuration", u"Configuration WINS"},
    {u"Export Database", u"Exporter la base de données"},
    {u"E-Mail Wizard...", u"Assistant e-mail..."},
    {u"Application", u"Programme"},
    {u"About", u"À propos"},
    {u"Help", u"Aide"},
    {u"Exit", u"Quitter"},
    // A name, the same in every language.
    {u"Velmora Wireless Internet", u"Velmora Wireless Internet"},
};

}  // namespace

// Hands out a pointer to the table and not a copy; kTexts has static storage, so the pointer stays
// valid for as long as the program runs. std::size takes the row count from the array at compile
// time, so a row can be added or removed without touching this line. The three numbers in front
// belong to this language alone: the German function passes 0x07, 2000 and 1000 in the same
// places, so a further language needs its own set.
LanguageTexts ChooserFrenchTexts() { return {0x0C, 5000, 4000, kTexts, std::size(kTexts)}; }
