// Spanish copies of chooser's own strings, dialogs and menu bar: for each
// English text of chooser's resources, its Spanish text. The texts chooser shares
// with QVR_DLL's dialogs come from QVR_DLL's Spanish table.
#include <iterator>

#include "assistant/ChooserLanguageCopies.h"

namespace {

// One row serves each resource that has its English text: "Authenticating..." is both string 46
// and string 47, so 3046 and 3047 get the same Spanish text. "OK", "Cancel", "Select Connection"
// and "Personal Network Settings" have no row here, so lookupFor turns to QVR_DLL's Spanish table
// for them. If that lacks one too, the dialog or menu bar that holds it gets no Spanish copy.
// String 83 needs no row because it is never copied. A key must repeat the English text exactly,
// down to the space that ends "before your first connection. ", and a row removed here turns its
// text back to English.
constexpr TextTranslation kTexts[] = {
    {u"QVR Connection settings exist.", u"La configuración de la conexión QVR ya existe."},
    {u"Please open the \"Assistant\" and perform an \"Autodetect\" before your first connection. ",
     u"Abra el \"Asistente\" y realice una \"Detección automática\" antes de su primera conexión. "},
    {u"QVR-Connection is not active.", u"La conexión QVR no está activa."},
    {u"QVR-Connection already running.", u"La conexión QVR ya está en marcha."},
    {u"Currently another connection is active.", u"Hay otra conexión activa en este momento."},
    {u"QVR-Connection established.", u"Conexión QVR establecida."},
    {u"QVR Database not found. Please re-install Velmora.",
     u"No se encuentra la base de datos QVR. Vuelva a instalar Velmora."},
    {u"The mobile provider that you are currently using is no longer a valid provider for Velmora. Please contact "
     u"Velmora support.",
     u"El operador móvil que está usando ya no es un operador válido para Velmora. Póngase en contacto con el soporte "
     u"de Velmora."},
    {u"Currently active connection is not a valid QVRConnection.",
     u"La conexión activa no es una QVRConnection válida."},
    {u"An error occured while dialing. Please check the connection between your PDA and Mobile.",
     u"Se ha producido un fallo al marcar. Compruebe la conexión entre la PDA y el móvil."},
    {u"Connection handle is invalid. Unable to disconnect.",
     u"El identificador de la conexión no es válido. No se puede desconectar."},
    {u"QVR-Connection disconnected", u"Conexión QVR desconectada"},
    {u"Error occured due to insufficient memory. \nPlease close other running programs and try again.",
     u"Memoria insuficiente. \nCierre otros programas y vuelva a intentarlo."},
    {u"An unknown error occured. Please contact Velmora support.",
     u"Se ha producido un fallo desconocido. Póngase en contacto con el soporte de Velmora."},
    {u"QVRConnection in progress.", u"QVRConnection en curso."},
    {u"QVRConnection canceled while connecting.", u"QVRConnection cancelada durante la conexión."},
    {u"Invalid Dial-In Number. Please set the connection with \"Assistant\".",
     u"Número de acceso no válido. Configure la conexión con el \"Asistente\"."},
    {u"GPRS Error: Accesspoint not found or corrupted.", u"Fallo de GPRS: punto de acceso no encontrado o dañado."},
    {u"Needed connection information missing. Please reset the connection using \"Assistant\".",
     u"Faltan datos de conexión necesarios. Restablezca la conexión con el \"Asistente\"."},
    {u"GPRS connection is invalid. Reset the connection with \"Assistant\".",
     u"La conexión GPRS no es válida. Restablezca la conexión con el \"Asistente\"."},
    {u"The username of the current connection doesnot match with QVRConnection username. Please reset the connection "
     u"with \"Assistant\"",
     u"El nombre de usuario de la conexión actual no coincide con el de QVRConnection. Restablezca la conexión con el "
     u"\"Asistente\""},
    {u"The password of the current connection doesnot match with QVRConnection password. Please reset the connection "
     u"with \"Assistant\".",
     u"La contraseña de la conexión actual no coincide con la de QVRConnection. Restablezca la conexión con el "
     u"\"Asistente\"."},
    {u"Opening port...", u"Abriendo puerto..."},
    {u"Port Opened.", u"Puerto abierto."},
    {u"Connecting to device...", u"Conectando con el dispositivo..."},
    {u"Connected to device.", u"Conectado con el dispositivo."},
    {u"Authenticating...", u"Autenticando..."},
    {u"Authentication successfully completed.", u"Autenticación completada correctamente."},
    {u"Connected.", u"Conectado."},
    {u"Disconnected.", u"Desconectado."},
    {u"Invalid modem type.", u"Tipo de módem no válido."},
    {u"A win32 error occured. ErrorCode = %d", u"Se ha producido un fallo de Win32. Código = %d"},
    {u"Required connection information missing in the registry", u"Faltan en el registro datos de conexión necesarios"},
    {u"You are attempting to use your home network GPRS settings abroad. Proceed?",
     u"Está usando en el extranjero la configuración GPRS de su red local. ¿Continuar?"},
    {u"Invalid ISP in Assistant data.", u"Operador no válido en los datos del Asistente."},
    {u"Invalid phone type in Assistant data.", u"Tipo de teléfono no válido en los datos del Asistente."},
    {u"Invalid country in Assistant data", u"País no válido en los datos del Asistente"},
    {u"Invalid connection type in Assistant data.", u"Tipo de conexión no válido en los datos del Asistente."},
    {u"Unable to instantiate QVRUtil.dll. Please make sure that the dll exists.",
     u"No se puede cargar QVRUtil.dll. Compruebe que la DLL existe."},
    {u"QVRConnection is corrupted. Please reset the connection with \"Assistant\".",
     u"QVRConnection está dañada. Restablezca la conexión con el \"Asistente\"."},
    {u"The account you are trying to add already exists.", u"La cuenta que intenta añadir ya existe."},
    {u"Velmora cannot connect as the \"Tavo Phone\" is currently blocking the port.",
     u"Velmora no puede conectar porque el \"Tavo Phone\" está ocupando el puerto."},
    {u"Please select the type of connection you want to use with your mobile",
     u"Seleccione el tipo de conexión que desea usar con su móvil"},
    {u"Velmora is being initialized ", u"Velmora se está iniciando "},
    {u"Options", u"Opciones"},
    {u"Administrator", u"Administrador"},
    {u"VPN Settings", u"Configuración VPN"},
    {u"Security...", u"Seguridad..."},
    {u"WINS Configuration", u"Configuración WINS"},
    {u"Export Database", u"Exportar base de datos"},
    {u"E-Mail Wizard...", u"Asistente de correo..."},
    {u"Application", u"Aplicación"},
    {u"About", u"Acerca de"},
    {u"Help", u"Ayuda"},
    {u"Exit", u"Salir"},
    // A name, the same in every language.
    {u"Velmora Wireless Internet", u"Velmora Wireless Internet"},
};

}  // namespace

// Dialogs start at 4000 and strings at 3000, so string 18 becomes 3018 and dialog 1171 becomes
// 4171. ChooserTextForDialog relies on the dialog base being unlike that of any other language: it
// takes 4171, finds 4000 and so chooses this table. The string base has to agree with the Spanish
// folder names that ChooserResources.cpp adds at 3075 to 3077. 0x0A is Windows' primary id for
// Spanish, which leaves out the country, so the variants of Spanish share these texts. The count
// comes from std::size, so rows can be added without changing this line.
LanguageTexts ChooserSpanishTexts() { return {0x0A, 4000, 3000, kTexts, std::size(kTexts)}; }
