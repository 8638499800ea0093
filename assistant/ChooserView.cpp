#include "assistant/ChooserView.h"

#include "adapters/util/MailAccountExports.h"
#include "assistant/Beaming.h"
#include "assistant/ChooserApp.h"
#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/DialerControl.h"
#include "assistant/ErrorText.h"
#include "assistant/PanelCaptions.h"
#include "assistant/PersonalNetworkRoad.h"
#include "assistant/PocketInboxAccounts.h"
#include "assistant/ProgramStart.h"
#include "assistant/ResourceLanguage.h"
#include "assistant/WindowWait.h"
#include "core/connection/ConnStatus.h"
#include "core/connection/PortLink.h"
#include "core/database/LastError.h"
#include "core/services/DeviceType.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/fs/File.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/process/Process.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageBox.h"

namespace {

using plat::ui::MB_ICONHAND;
using plat::ui::MB_ICONQUESTION;
using plat::ui::MB_OK;
using plat::ui::MB_YESNO;

constexpr char16_t kBrowserProgram[] = u"QVRWeb.exe";
constexpr char16_t kSystemBrowser[] = u"\\windows\\iexplore.exe";
constexpr char16_t kRunningElsewhereCaption[] = u"Connected";
constexpr int kMailClientStarts = 9;
constexpr int kMakerLogoShiftX = -18;
constexpr int kMakerLogoShiftY = 1;
constexpr size_t kConnectCaptionBlank = 24;
constexpr DWORD kStatusUntouched = 0;
constexpr DWORD kStatusCorrupted = 5023;

struct Pictures {
    int id;
    UINT up;
    UINT down;
};

const Pictures kPanelPictures[] = {
    {kAssistantButton, 132, 133}, {kWWWButton, 137, 138},      {kEMailButton, 140, 139},
    {kBeamButton, 142, 141},      {kConnectButton, 156, 157},  {kExplorerButton, 168, 167},
};

int showText(HWND owner, UINT id, UINT flags)
{
    return ShowChooserMessage(owner, LoadChooserString(id), flags);
}

void showStatus(HWND owner, DWORD status)
{
    ShowChooserMessage(owner, ErrorText(status, g_dwLastError), MB_OK | MB_ICONHAND);
}

// The device maker's edition closes its dialer before the phone's port is
// used, unless a multiplexer shares the port.
BOOL dialerOutOfTheWay(HWND owner)
{
    if (!IsBraktonBuild() || IsMultiplexerInstalled(nullptr, nullptr))
        return TRUE;
    DWORD status = 0;
    if (CloseDialer(&status))
        return TRUE;
    GetLog()->LogWriteLine("CloseDialer failed");
    showStatus(owner, status);
    return FALSE;
}

}  // namespace

std::u16string ProgramFolder()
{
    std::u16string path = plat::executablePath();
    size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? std::u16string(u"\\") : path.substr(0, slash + 1);
}

BOOL ChooserHasMailAccounts()
{
    LogScope scope(u"AreThereAnyMailAccounts");
    CChooserApp* app = CChooserApp::Get();
    if (app && app->utilModule()) {
        auto any = app->utilModule()->function<AreThereAnyMailAccountsFn>("AreThereAnyMailAccounts");
        return any ? any() : FALSE;
    }
    return ppc2000::AreThereAnyMailAccounts();
}

BOOL RestartMailClient()
{
    std::u16string caption = LoadChooserString(kStringInboxFolder);
    if (HWND running = plat::ui::findWindow(nullptr, caption.c_str())) {
        plat::ui::postMessage(running, WM_QUIT, 1, 0);
        WaitForWindowGone(running, caption, kProgramWindowWaitMs);
    }
    const std::u16string& client = CChooserApp::Get()->mailClientPath();
    for (int start = 0; start < kMailClientStarts; ++start) {
        if (!StartProgram(client)) {
            showText(nullptr, kTextInboxFailed, MB_OK | MB_ICONHAND);
            return FALSE;
        }
        if (WaitForWindowTitled(caption, kProgramWindowWaitMs))
            break;
    }
    return TRUE;
}

CChooserView::CChooserView() : FormView(chooserResources().instance(), int(kHomePanelForm)) {}

CMainFrame* CChooserView::mainFrame() const
{
    return static_cast<CMainFrame*>(frame());
}

void CChooserView::loadPictures()
{
    HINSTANCE resources = chooserResources().instance();
    const bool maker = IsBraktonBuild();
    m_buttons[kLogoButton].subclass(window(), kLogoButton);
    m_buttons[kLogoButton].loadBitmaps(resources, maker ? 1033 : 131, maker ? 1034 : 130);
    for (const Pictures& pictures : kPanelPictures) {
        m_buttons[pictures.id].subclass(window(), pictures.id);
        m_buttons[pictures.id].loadBitmaps(resources, pictures.up, pictures.down);
    }
    m_buttons[kDialerButton].subclass(window(), kDialerButton);
    m_buttons[kDialerButton].loadBitmaps(resources, 1093, 1094);
    if (maker && IsDialerInstalled()) {
        GetLog()->LogWriteLine("IsDialerInstalled returned TRUE.");
        plat::ui::showWindow(control(kBeamButton), plat::ui::SW_HIDE);
        plat::ui::showWindow(control(kDialerButton), plat::ui::SW_SHOW);
    } else if (maker) {
        GetLog()->LogWriteLine("IsDialerInstalled returned FALSE.");
    }
    for (auto& [id, button] : m_buttons)
        button.sizeToContent();
}

void CChooserView::onInitialUpdate()
{
    LogScope scope(u"Chooser-OnInitialUpdate");
    plat::ui::showWindow(control(kBeamButton), plat::ui::SW_SHOW);
    plat::ui::showWindow(control(kDialerButton), plat::ui::SW_HIDE);
    plat::ui::showWindow(control(kSpareButton), plat::ui::SW_HIDE);
    if (IsBraktonBuild()) {
        RECT logo = buttonRect(kLogoButton);
        plat::ui::setWindowPos(control(kLogoButton), nullptr, logo.left + kMakerLogoShiftX,
                               logo.top + kMakerLogoShiftY, 0, 0, plat::ui::SWP_NOSIZE | plat::ui::SWP_NOZORDER);
    }
    loadPictures();
    invalidate();
    mainFrame()->SetExportEnabled(ExportWanted());
}

RECT CChooserView::buttonRect(int id) const
{
    RECT place {0, 0, 0, 0};
    HWND button = control(id);
    if (!button)
        return place;
    plat::ui::getWindowRect(button, &place);
    POINT topLeft {place.left, place.top};
    plat::ui::screenToClient(window(), &topLeft);
    return RECT {topLeft.x, topLeft.y, topLeft.x + (place.right - place.left), topLeft.y + (place.bottom - place.top)};
}

bool CChooserView::onEraseBackground(HDC dc)
{
    RECT client;
    plat::ui::getClientRect(window(), &client);
    dc->fillRect(client, plat::gdi::kWhite);
    return true;
}

void CChooserView::onDraw(HDC dc)
{
    struct Caption {
        int id;
        std::u16string text;
        int offset;
    };
    std::u16string connectCaption = ChooserConnection() ? LoadChooserString(kTextDisconnect)
                                    : m_runningElsewhere ? std::u16string(kRunningElsewhereCaption)
                                                         : LoadChooserString(kTextConnect);
    const bool maker = IsBraktonBuild();
    const Caption captions[] = {
        {kLogoButton, maker ? std::u16string() : LoadChooserString(kTextWirelessInternet), kLogoCaptionOffset},
        {kAssistantButton, LoadChooserString(kTextAssistant), kButtonCaptionOffset},
        {kWWWButton, LoadChooserString(kTextWWW), kButtonCaptionOffset},
        {kEMailButton, LoadChooserString(kTextEMail), kButtonCaptionOffset},
        {kBeamButton, LoadChooserString(kTextBeam), kButtonCaptionOffset},
        {kDialerButton, kDialerCaption, kButtonCaptionOffset},
        {kExplorerButton, LoadChooserString(kTextExplorer), kButtonCaptionOffset},
    };
    for (const Caption& caption : captions) {
        if (plat::ui::isWindowVisible(control(caption.id)) && !caption.text.empty())
            DrawPanelCaption(dc, buttonRect(caption.id), caption.text, caption.offset);
    }
    RECT connect = buttonRect(kConnectButton);
    DrawPanelCaption(dc, connect, std::u16string(kConnectCaptionBlank, u' '), kButtonCaptionOffset);
    DrawPanelCaption(dc, connect, connectCaption, kButtonCaptionOffset);
}

void CChooserView::refreshConnectionState()
{
    DWORD status = 0;
    HRASCONN found = 0;
    if (QVRValidate2(&status, &found) && status == QVR_STATUS_UP) {
        if (!ChooserConnection())
            m_runningElsewhere = TRUE;
        return;
    }
    DWORD hangUp = 0;
    if (ChooserConnection())
        QVRDisconnect(ChooserConnection(), &hangUp);
    ChooserConnection() = 0;
    if (hangUp == QVR_STATUS_UP)
        m_runningElsewhere = TRUE;
}

void CChooserView::updateConnectButton()
{
    HINSTANCE resources = chooserResources().instance();
    plat::ui::BitmapButton& button = m_buttons[kConnectButton];
    if (ChooserConnection()) {
        button.loadBitmaps(resources, 158, 159);
        plat::ui::enableWindow(control(kConnectButton), TRUE);
    } else if (!m_runningElsewhere) {
        button.loadBitmaps(resources, 156, 157);
        plat::ui::enableWindow(control(kConnectButton), TRUE);
    } else {
        button.loadBitmaps(resources, 159, 159);
        plat::ui::enableWindow(control(kConnectButton), FALSE);
    }
    invalidate();
}

void CChooserView::onActivateView(bool active)
{
    if (!active)
        return;
    refreshConnectionState();
    updateConnectButton();
}

BOOL CChooserView::ValidateConnection(BOOL show)
{
    // QVRValidate2 leaves the status alone while a connect is in progress;
    // the road then waits for that connect and says nothing.
    DWORD status = kStatusUntouched;
    HRASCONN found = 0;
    if (!QVRValidate2(&status, &found) && status == kStatusUntouched)
        return FALSE;
    if (status == QVR_STATUS_NO_ENTRY || status == kStatusCorrupted) {
        ChooserConnection() = 0;
        updateConnectButton();
        if (show) {
            showText(window(), kTextRunAssistant, MB_OK | MB_ICONHAND);
            mainFrame()->ShowAssistantView();
        }
        return FALSE;
    }
    return TRUE;
}

void CChooserView::OnConnect()
{
    if (ChooserConnection()) {
        DWORD status = 0;
        QVRDisconnect(ChooserConnection(), &status);
        ChooserConnection() = 0;
        updateConnectButton();
        return;
    }
    if (!ValidateConnection(TRUE))
        return;
    if (!dialerOutOfTheWay(window()))
        return;
    DWORD status = 0;
    HRASCONN connection = 0;
    if (QVRConnect2(&connection, window(), &status, nullptr, TRUE)) {
        ChooserConnection() = connection;
        updateConnectButton();
        return;
    }
    if (status != QVR_STATUS_SHOWN)
        showStatus(window(), status);
}

void CChooserView::OnAssistant()
{
    if (!dialerOutOfTheWay(window()))
        return;
    mainFrame()->ShowAssistantView();
}

void CChooserView::OnWWW()
{
    if (!ValidateConnection(TRUE))
        return;
    std::u16string browser = ProgramFolder() + kBrowserProgram;
    if (!plat::fileExists(browser)) {
        showText(window(), kTextBrowserMissing, MB_OK | MB_ICONHAND);
        return;
    }
    if (!StartProgram(browser))
        showText(window(), kTextBrowserFailed, MB_OK | MB_ICONHAND);
}

void CChooserView::OnEMail()
{
    LogScope scope(u"OnBtnEmail");
    CMainFrame* frame = mainFrame();
    const bool offerWizard = frame->IsCorporate() ? frame->IsAreaAllowed(kAreaMailWizard) != FALSE
                                                  : !IsBraktonBuild();
    if (offerWizard && !ChooserHasMailAccounts()) {
        if (showText(window(), kTextNoMailAccounts, MB_YESNO | MB_ICONQUESTION) == plat::ui::IDYES) {
            frame->ShowMailView();
            return;
        }
    }
    if (!ChooserConnection() && !m_runningElsewhere) {
        if (showText(window(), kTextMailOffline, MB_YESNO | MB_ICONQUESTION) != plat::ui::IDYES)
            return;
    }
    if (!ValidateConnection(TRUE))
        return;
    RestartMailClient();
}

void CChooserView::OnExplorer()
{
    if (!ChooserConnection() && !m_runningElsewhere) {
        OnConnect();
        if (!ChooserConnection())
            return;
    }
    if (!StartProgram(kSystemBrowser))
        showText(window(), kTextExplorerFailed, MB_OK | MB_ICONHAND);
}

void CChooserView::OnDialer()
{
    if (!IsMultiplexerInstalled(nullptr, nullptr)) {
        if (ChooserConnection()) {
            DWORD status = 0;
            QVRDisconnect(ChooserConnection(), &status);
            ChooserConnection() = 0;
        }
        updateConnectButton();
    }
    if (HWND dialer = GetDialerHandle()) {
        plat::ui::setForegroundWindow(dialer);
        plat::ui::bringWindowToTop(dialer);
        return;
    }
    std::u16string path;
    if (!GetDialerPath(&path) || !StartProgram(path))
        showText(window(), kTextDialerFailed, MB_OK | MB_ICONHAND);
}

bool CChooserView::onControl(int id, WORD code)
{
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case kLogoButton:
        mainFrame()->onCommand(kCommandAbout);
        return true;
    case kAssistantButton:
        OnAssistant();
        return true;
    case kWWWButton:
        OnWWW();
        return true;
    case kEMailButton:
        OnEMail();
        return true;
    case kConnectButton:
        OnConnect();
        return true;
    case kExplorerButton:
        OnExplorer();
        return true;
    case kDialerButton:
        OnDialer();
        return true;
    case kBeamButton:
        RunBeam(window());
        return true;
    default:
        return false;
    }
}

bool CChooserView::onCommand(UINT command)
{
    if (command == kCommandPersonalNetwork) {
        RunPersonalNetworkRoad(window(), *mainFrame());
        return true;
    }
    return false;
}
