/*
 * Takes chooser from process start to a visible main window, or ends the start early. initInstance
 * runs the checks in order: the clean-up after a beam, the search for a running instance, the
 * adapter library, then either the first-run setup or the database import. Each step that returns
 * false stops everything after it, so makeMainFrame runs only when a database exists. The plain
 * and corporate builds part at the import, where they treat the import file differently.
 */
#include "assistant/ChooserApp.h"

#include "assistant/ChooserLanguageCopies.h"
#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserView.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/FirstRunSetup.h"
#include "assistant/InitializationWindow.h"
#include "assistant/MainFrame.h"
#include "assistant/PanelCaptions.h"
#include "assistant/PanelPictures.h"
#include "assistant/ResourceLanguage.h"
#include "assistant/SettingsDialogs.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/FlatFileImport.h"
#include "core/services/DeviceType.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/fs/File.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/process/NamedMutex.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSearch.h"

namespace {

using plat::ui::MB_ICONEXCLAMATION;
using plat::ui::MB_ICONHAND;
using plat::ui::MB_ICONQUESTION;
using plat::ui::MB_OK;
using plat::ui::MB_YESNO;

// Set by the constructor and cleared by the destructor, the latter only if it still points to the
// object being destroyed. Get() therefore gives null before the application exists and after it is
// gone.
CChooserApp* g_app = nullptr;

constexpr char16_t kCorporateDatabaseMissing[] =
    u"Corporate Database is missing.\r\nPlease store the velmora_db.dat database, given by your administrator, in "
    u"\"My Documents\" folder of your PDA.";
constexpr char16_t kCorporateNoUpdateTarget[] = u"Corporate Database does not exist, to make an update.";
// The type GetImportingDBType gives a plain (not corporate) export.
constexpr LONG kPlainExport = -1;

// The box has no owner window, since these texts appear before the main frame is made.
int showText(UINT id, UINT flags) { return ShowChooserMessage(nullptr, LoadChooserString(id), flags); }

// Waits for a self-installer that still holds the beam mutex, then removes
// the image it was installed from.
void cleanUpAfterBeam() {
    bool heldElsewhere = false;
    auto mutex = plat::NamedMutex::create(kBeamerMutexName, true, &heldElsewhere);
    if (!mutex)
        return;
    // The image is deleted only when another process held the mutex, and only after the wait, when
    // that process has let go. With no other holder, a Velmora.exe in the folder is left alone.
    if (heldElsewhere) {
        mutex->wait();
        plat::deleteFile(plat::shell::specialFolderPath(plat::shell::SpecialFolder::Personal) + kSelfInstallerFile);
    }
}

bool importFileReadable() {
    // Opening the file tests more than its existence: one that another program still holds open
    // for writing fails here too, and start-up then goes on as if there were no import file.
    plat::File file =
        plat::File::open(kImportFile, plat::kFileRead, plat::kShareRead, plat::FileDisposition::OpenExisting);
    return file.isOpen();
}

// The fonts the home panel's first frame draws its pictures and captions
// with, made beside the UI thread while it sets up the frame.
void makePanelFonts() {
    MakePictureFonts();
    MakeCaptionFont();
}

}  // namespace

// Returns a reference so that callers can store a new handle as well as read it. The variable is
// made on the first call and starts as 0.
HRASCONN& ChooserConnection() {
    static HRASCONN connection = 0;
    return connection;
}

CChooserApp::CChooserApp(std::vector<std::u16string> commandLine)
    : Application(kApplicationName, makePanelFonts),
      m_phoneEdition(isNOrbitaSP()),
      m_commandLine(std::move(commandLine)) {
    g_app = this;
}

CChooserApp::~CChooserApp() {
    if (g_app == this)
        g_app = nullptr;
}

CChooserApp* CChooserApp::Get() { return g_app; }

// The arguments "/i" and "x" give "/i x", which isFirstRun() does not accept, while "/i" alone
// does. No arguments give an empty text.
std::u16string CChooserApp::commandLineText() const {
    std::u16string text;
    for (const auto& argument : m_commandLine) {
        if (!text.empty())
            text += u' ';
        text += argument;
    }
    return text;
}

// The window only shows that work is under way: if it cannot be created, the import runs all the
// same. `corporate` is handed on to the import unchanged, and any nonzero result is success.
bool CChooserApp::importFlatFile(int corporate) {
    CInitDlg window;
    if (window.Create())
        window.ShowOnTop();
    int imported = MakeDatabaseFromFlatFile(kImportFile, 1, corporate);
    window.Destroy();
    return imported != 0;
}

// Answering No deletes the file, so the question does not return at the next start. A successful
// import deletes it as well, but a failed one keeps it and ends start-up, so the next start asks
// again. Whatever the answer, a database must exist at the end.
bool CChooserApp::importAtStart() {
    if (importFileReadable()) {
        if (showText(kTextImportQuestion, MB_YESNO | MB_ICONQUESTION) != plat::ui::IDYES) {
            plat::deleteFile(kImportFile);
        } else if (importFlatFile(0)) {
            plat::deleteFile(kImportFile);
        } else {
            showText(kTextImportFailed, MB_OK | MB_ICONHAND);
            return false;
        }
    }
    if (!CQVRDatabase::IsDatabaseExisting(ELEM_ALL)) {
        showText(kTextFilesMissing, MB_OK | MB_ICONHAND);
        return false;
    }
    return true;
}

// Unlike importAtStart, No keeps the file here and the question returns at the next start, while
// Yes deletes it even if the import failed. A failed import does not itself end start-up; the
// database check at the end decides that.
bool CChooserApp::importCorporateAtStart() {
    if (importFileReadable()) {
        // Preset to the plain type, so if the call leaves it untouched the file is handled as a
        // plain export.
        LONG type = kPlainExport;
        GetImportingDBType(kImportFile, &type);
        if (type != kPlainExport) {
            if (showText(kTextImportQuestion, MB_YESNO | MB_ICONQUESTION) == plat::ui::IDYES) {
                if (!importFlatFile(1))
                    showText(kTextImportFailed, MB_OK | MB_ICONHAND);
                plat::deleteFile(kImportFile);
            }
        } else if (CQVRDatabase::IsDatabaseExisting(ELEM_ALL)) {
            if (showText(kTextImportQuestion, MB_YESNO | MB_ICONQUESTION) == plat::ui::IDYES) {
                if (!importFlatFile(0))
                    showText(kTextImportFailed, MB_OK | MB_ICONHAND);
                plat::deleteFile(kImportFile);
            }
        } else {
            // Nothing exists to update, so start-up ends without a question and the import file
            // stays where it is.
            ShowChooserMessage(nullptr, ChooserText(kCorporateNoUpdateTarget), MB_OK);
            return false;
        }
    }
    if (!CQVRDatabase::IsDatabaseExisting(ELEM_ALL)) {
        ShowChooserMessage(nullptr, ChooserText(kCorporateDatabaseMissing), MB_OK | MB_ICONHAND);
        return false;
    }
    return true;
}

bool CChooserApp::makeMainFrame() {
    const bool corporate = IsCorpBuild();
    auto templ = std::make_unique<plat::ui::DocumentTemplate>(
        chooserResources().instance(), kDocumentTemplateString, LocalResourceId(kMenuResource, kMenuBarId), nullptr,
        [] { return std::make_unique<CMainFrame>(); }, HomeViewFactory(corporate));
    // The template is moved to the application, so `templ` is empty from here on.
    // openNewDocument() uses its factories to make the frame, which is why mainFrame() is fetched
    // only afterwards and can be cast to CMainFrame.
    setDocumentTemplate(std::move(templ));
    if (!openNewDocument())
        return false;
    CMainFrame* frame = static_cast<CMainFrame*>(mainFrame());
    // Comes before the window is shown, so the initial update is done by the first paint.
    frame->InitialUpdate();
    HWND window = frame->window();
    plat::ui::showWindow(window, plat::ui::SW_SHOW);
    plat::ui::updateWindow(window);
    plat::ui::setForegroundWindow(window);
    return true;
}

bool CChooserApp::initInstance() {
    // A local object, so it lasts through every return below and the texts loaded during start-up
    // fall within its lifetime.
    plat::ui::ResourceModule::Scope resources(&chooserResources());
    // The input panel stays down while chooser starts.
    plat::ui::sipShowIM(plat::ui::SIPF_OFF);

    cleanUpAfterBeam();
    ChooserConnection() = 0;

    // One instance: a second start brings the first to the front. The other
    // processes are asked now and answer while this one opens the object
    // store, which the checks below read.
    std::u16string caption = LoadChooserString(kDocumentTemplateString);
    // Only the part before the first line break is the window caption: "A\nB" gives "A". Without a
    // line break, find() returns npos and the whole string is kept.
    caption = caption.substr(0, caption.find(u'\n'));
    plat::ui::WindowSearch search(nullptr, caption.c_str());
    plat::PropertyDatabase::openStore();
    if (HWND running = search.found()) {
        plat::ui::setForegroundWindow(running);
        plat::ui::bringWindowToTop(running);
        return false;
    }

    std::u16string commandLine = commandLineText();
    GetLog()->LogPrintf(u"Command line: %s", commandLine.c_str());

    m_ppcType = QVRGetPPCType();
    // Only these two device types need the adapter library, and start-up ends if it cannot be
    // loaded. On others m_utilModule stays null, which users of utilModule() must allow for.
    if (m_ppcType == kPPC2002 || m_ppcType == kPPC2003) {
        if (!Load2002Module() || !GetUtilModule()) {
            showText(kTextUtilMissing, MB_OK | MB_ICONHAND);
            return false;
        }
        m_utilModule = GetUtilModule();
        m_mailClientPath = kPocketPC2002MailClient;
    } else {
        m_mailClientPath = kPocketPC2000MailClient;
    }

    if (!IsCorpBuild()) {
        // A start with "/i" only does the setup and then ends, whether the setup succeeded or not;
        // the main window belongs to a later start. The corporate build does not look at this
        // switch.
        if (isFirstRun()) {
            if (!RunFirstRunSetup(*this))
                showText(kTextInitFailed, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (!importAtStart())
            return false;
    } else if (!importCorporateAtStart()) {
        return false;
    }
    return makeMainFrame();
}

// True marks the command as handled; commands not listed here go on to the base class.
bool CChooserApp::onCommand(UINT command) {
    CMainFrame* frame = static_cast<CMainFrame*>(mainFrame());
    switch (command) {
    case kCommandWINSConfiguration: RunWINSConfigurationDialog(frame); return true;
    case kCommandVPNSettings: RunVPNSettingsDialog(); return true;
    default: return Application::onCommand(command);
    }
}
