/*
 * Builds the program's main window, trims its menu to what the edition and the user may use, and
 * swaps the view in the upper pane. The constructor settles edition, user level and area rights
 * once; menu trimming and the assistant switch then read those fields instead of going back to the
 * database. Creating the client area fills both panes with a home view, InitialUpdate initialises
 * them, and later switches replace the upper one only. Commands arrive at onCommand, which passes
 * them to the switches, dialogs or private helpers.
 */
#include "assistant/MainFrame.h"

#include "assistant/AboutBoxes.h"
#include "assistant/AssistantView.h"
#include "assistant/ChooserApp.h"
#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserView.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/LauncherView.h"
#include "assistant/MailAccountView.h"
#include "assistant/SettingsDialogs.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/FlatFileExport.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/process/LibraryLoader.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Shell.h"

namespace {

constexpr DWORD kAdministratorLevel = 3;
constexpr DWORD kLevelOneBit = 0x01;
constexpr DWORD kOtherLevelsBit = 0x10;
constexpr char16_t kAdminLibrary[] = u"VelmoraAdmin.dll";
constexpr char16_t kExportPath[] = u"\\velmora_db.dat";

CMainFrame* g_frame = nullptr;

}  // namespace

plat::ui::ViewFactory HomeViewFactory(bool corporate) {
    if (corporate)
        return [] { return std::make_unique<CCorpChooserView>(); };
    return [] { return std::make_unique<CChooserView>(); };
}

CMainFrame* CMainFrame::Get() { return g_frame; }

CMainFrame::CMainFrame() : m_userLevel(GetUserLevel()), m_corporate(IsCorpBuild()) {
    g_frame = this;
    m_administrator = m_corporate && m_userLevel == kAdministratorLevel;
    if (!m_corporate)
        return;
    // Rights start at FALSE, so without an access table or a usable record count a corporate user
    // is left with no area.
    if (!CQVRDatabase::IsDatabaseExisting(ELEM_ACCESS))
        return;
    // Level 1 is matched by bit 0x01 and every other level by 0x10, so a record with userLevels
    // 0x10 opens its area to level 3 but not to level 1.
    const DWORD userBit = m_userLevel == 1 ? kLevelOneBit : kOtherLevelsBit;
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_ACCESS);
    if (count == CQVRDatabase::kCountUnavailable)
        return;
    for (LONG i = 0; i < LONG(count); ++i) {
        ACCESS record{};
        if (!db.GetAccess(&record, i, 1))
            continue;
        // The id indexes m_allowed, so anything from kAreaCount up must be dropped. Records only
        // grant: one match is enough, and a later record for the same area cannot take it back.
        if ((record.userLevels & userBit) && record.id < kAreaCount)
            m_allowed[record.id] = TRUE;
    }
}

CMainFrame::~CMainFrame() {
    // Only the frame that is still registered clears the pointer, so destroying an older one does
    // not unregister its successor.
    if (g_frame == this)
        g_frame = nullptr;
}

void CMainFrame::removeForbiddenItems() {
    // Outside the corporate edition the constructor leaves m_allowed all FALSE, which must not be
    // read as refusal: VPN stays, Security depends on the build, and the last three checks are
    // skipped.
    const BOOL vpnAllowed = m_corporate ? m_allowed[kAreaVPN] : TRUE;
    const BOOL securityAllowed = m_corporate ? m_allowed[kAreaSecurity] : IsBraktonBuild();
    if (!m_administrator)
        deleteMenuItem(kCommandAdministrator);
    if (!vpnAllowed)
        deleteMenuItem(kCommandVPNSettings);
    if (!securityAllowed)
        deleteMenuItem(kCommandSecurity);
    if (m_corporate && !m_allowed[kAreaWINS])
        deleteMenuItem(kCommandWINSConfiguration);
    if (m_corporate && !m_allowed[kAreaMailWizard])
        deleteMenuItem(kCommandEMailWizard);
    if (m_corporate && !m_allowed[kAreaPersonalNetwork])
        deleteMenuItem(kCommandPersonalNetwork);
}

bool CMainFrame::onCreateClient() {
    CChooserApp* app = CChooserApp::Get();
    if (!app)
        return false;
    SetExportEnabled(FALSE);
    removeForbiddenItems();
    RECT area = viewArea();
    SIZE ideal{area.right * 3 / 5, area.bottom};
    auto& splitter = app->splitter();
    auto home = HomeViewFactory(m_corporate);
    // The chain stops at the first failure, so the layout is computed only once both panes exist;
    // the comma makes the result true whatever recalcLayout returns.
    return splitter.createStatic(*this, 2, 1) && splitter.createView(0, 0, home, ideal) &&
           splitter.createView(1, 0, home, ideal) && (splitter.recalcLayout(), true);
}

void CMainFrame::InitialUpdate() {
    auto& splitter = CChooserApp::Get()->splitter();
    // The lower row goes first, so the upper view is updated last, just before it becomes active.
    for (int row = 1; row >= 0; --row) {
        if (plat::ui::View* view = splitter.view(row, 0))
            view->onInitialUpdate();
    }
    setActiveView(splitter.view(0, 0));
}

BOOL CMainFrame::replacePane(const plat::ui::ViewFactory& factory) {
    plat::ui::sipShowIM(plat::ui::SIPF_OFF);
    RECT area = viewArea();
    SIZE ideal{area.right * 3 / 4, area.bottom};
    return CChooserApp::Get()->splitter().replaceView(0, 0, factory, ideal) ? TRUE : FALSE;
}

BOOL CMainFrame::ShowHomeView() { return replacePane(HomeViewFactory(m_corporate)); }

BOOL CMainFrame::ShowMailView() {
    return replacePane([] { return std::make_unique<CEmailEditView>(); });
}

BOOL CMainFrame::ShowAssistantView() {
    // Checked here because dialogs and views also reach this switch through MainFrameActions.
    if (m_corporate && !m_allowed[kAreaAssistant])
        return FALSE;
    return replacePane([] { return std::make_unique<CAssistantView>(); });
}

void CMainFrame::SetExportEnabled(BOOL enabled) { enableMenuItem(kCommandExportDatabase, enabled != FALSE); }

void CMainFrame::runAdministrator() {
    auto library = plat::Library::load(kAdminLibrary);
    if (!library)
        return;
    using DoCorporateAdminModalFn = int (*)();
    auto run = library->function<DoCorporateAdminModalFn>("DoCorporateAdminModal");
    if (run)
        run();
    // After the release the pointer is only tested for null, never called.
    library->release();
    if (!run)
        return;
    // The sheet may have changed the applications (its lists, or an import)
    // even when it was cancelled: the launcher is made anew from the records.
    plat::ui::View* view = CChooserApp::Get()->splitter().view(0, 0);
    // A launcher is replaced by a new one; another view keeps its object and is refreshed in
    // place.
    if (dynamic_cast<CCorpChooserView*>(view)) {
        ShowHomeView();
    } else if (view) {
        view->onInitialUpdate();
        view->invalidate();
    }
}

void CMainFrame::exportDatabase() {
    int result = MakeFlatFileFromDatabase(kExportPath, 1, 0, 0);
    if (result == 1)
        ShowChooserMessage(window(), LoadChooserString(kTextExportDone), plat::ui::MB_OK | plat::ui::MB_ICONASTERISK);
    else
        ShowChooserMessage(window(), LoadChooserString(kTextExportFailed), plat::ui::MB_OK | plat::ui::MB_ICONHAND);
}

// True means the command was recognised, not that it succeeded: results of the view switches are
// dropped.
bool CMainFrame::onCommand(UINT command) {
    switch (command) {
    case kCommandAdministrator: runAdministrator(); return true;
    case kCommandSecurity: RunSecurityDialog(this); return true;
    case kCommandExportDatabase: exportDatabase(); return true;
    case kCommandEMailWizard: ShowMailView(); return true;
    case kCommandAbout: ShowAboutBox(window()); return true;
    case kCommandHelp: ShowHelpBox(window()); return true;
    default: return false;
    }
}
