/*
 * Runs the home panel: picture buttons subclassed over the form's controls, captions painted by
 * onDraw, and a click handler that sends each button to its road. The Connect button and its
 * caption follow two values, the connection handle shared by the process and m_runningElsewhere,
 * and the handle wins when both are set. Activation posts kRefreshConnectionMessage, whose handler
 * brings the flag up to date before it updates the button. Code that changes the handle or the
 * flag has to call updateConnectButton afterwards, or picture and caption go stale.
 */
#include "assistant/ChooserView.h"

#include "assistant/Beaming.h"
#include "assistant/ChooserApp.h"
#include "assistant/ChooserLanguageCopies.h"
#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/DialerControl.h"
#include "assistant/ErrorText.h"
#include "assistant/PanelCaptions.h"
#include "assistant/PanelRoads.h"
#include "assistant/PersonalNetworkRoad.h"
#include "assistant/PocketInboxAccounts.h"
#include "assistant/ProgramStart.h"
#include "assistant/ResourceLanguage.h"
#include "assistant/WindowWait.h"
#include "core/connection/ConnStatus.h"
#include "core/connection/link/PortLink.h"
#include "core/connection/modules/MailAccountExports.h"
#include "core/database/LastError.h"
#include "core/services/DeviceType.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/fs/File.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/process/Process.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageLoop.h"

namespace {

constexpr char16_t kRunningElsewhereCaption[] = u"Connected";
constexpr int kMakerLogoShiftX = -18;
constexpr int kMakerLogoShiftY = 1;
constexpr size_t kConnectCaptionBlank = 24;

// The bitmaps of a button whose pictures are the same in both builds. The pair goes by role, not
// by number: WWW has 137 up and 138 down, E-Mail 140 up and 139 down.
struct Pictures {
    int id;
    UINT up;
    UINT down;
};

const Pictures kPanelPictures[] = {
    {kAssistantButton, 132, 133}, {kWWWButton, 137, 138},     {kEMailButton, 140, 139},
    {kBeamButton, 142, 141},      {kConnectButton, 156, 157}, {kExplorerButton, 168, 167},
};

}  // namespace

CChooserView::CChooserView() : FormView(chooserResources().instance(), int(kHomePanelForm)) {}

// The callback holds a bare this, so it must not outlive the view.
ValidateFn CChooserView::validator() {
    return [this](BOOL show) { return ValidateConnection(show); };
}

CMainFrame* CChooserView::mainFrame() const { return static_cast<CMainFrame*>(frame()); }

void CChooserView::loadPictures() {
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
    // The dialer takes over Beam's place, which is the same rectangle in the form, so only one of
    // the two may be visible.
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

// Sets the default visibility before loadPictures, which may swap Beam for the dialer; the other
// way round the swap would be undone.
void CChooserView::onInitialUpdate() {
    LogScope scope(u"Chooser-OnInitialUpdate");
    plat::ui::showWindow(control(kBeamButton), plat::ui::SW_SHOW);
    plat::ui::showWindow(control(kDialerButton), plat::ui::SW_HIDE);
    plat::ui::showWindow(control(kSpareButton), plat::ui::SW_HIDE);
    if (IsBraktonBuild()) {
        // The shift starts from the current position, so a second run would move the logo again.
        RECT logo = buttonRect(kLogoButton);
        plat::ui::setWindowPos(control(kLogoButton), nullptr, logo.left + kMakerLogoShiftX, logo.top + kMakerLogoShiftY,
                               0, 0, plat::ui::SWP_NOSIZE | plat::ui::SWP_NOZORDER);
    }
    loadPictures();
    invalidate();
    mainFrame()->SetExportEnabled(ExportWanted());
}

// Place of a control in client coordinates, or an empty rectangle when it does not exist. Only the
// corner is converted and the size added back: with the client origin at screen 10,30, a button at
// 110,150 to 160,180 gives 100,120 to 150,150.
RECT CChooserView::buttonRect(int id) const {
    RECT place{0, 0, 0, 0};
    HWND button = control(id);
    if (!button)
        return place;
    plat::ui::getWindowRect(button, &place);
    POINT topLeft{place.left, place.top};
    plat::ui::screenToClient(window(), &topLeft);
    return RECT{topLeft.x, topLeft.y, topLeft.x + (place.right - place.left), topLeft.y + (place.bottom - place.top)};
}

// Returning true says the background is done, so no default erase follows the white fill.
bool CChooserView::onEraseBackground(HDC dc) {
    RECT client;
    plat::ui::getClientRect(window(), &client);
    dc->fillRect(client, plat::gdi::kWhite);
    return true;
}

void CChooserView::onDraw(HDC dc) {
    struct Caption {
        int id;
        std::u16string text;
        int offset;
    };
    // Same precedence as updateConnectButton: an own handle reads Disconnect even while
    // m_runningElsewhere is set.
    std::u16string connectCaption = ChooserConnection()  ? LoadChooserString(kTextDisconnect)
                                    : m_runningElsewhere ? ChooserText(kRunningElsewhereCaption)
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
        // Skipping hidden buttons keeps the Beam and dialer captions from being drawn over each
        // other; the test for empty text drops the logo caption in the maker's build.
        if (plat::ui::isWindowVisible(control(caption.id)) && !caption.text.empty())
            DrawPanelCaption(dc, buttonRect(caption.id), caption.text, caption.offset);
    }
    RECT connect = buttonRect(kConnectButton);
    DrawPanelCaption(dc, connect, std::u16string(kConnectCaptionBlank, u' '), kButtonCaptionOffset);
    DrawPanelCaption(dc, connect, connectCaption, kButtonCaptionOffset);
}

void CChooserView::refreshConnectionState() {
    if (RefreshConnectionState())
        m_runningElsewhere = TRUE;
}

void CChooserView::updateConnectButton() {
    HINSTANCE resources = chooserResources().instance();
    plat::ui::BitmapButton& button = m_buttons[kConnectButton];
    if (ChooserConnection()) {
        button.loadBitmaps(resources, 158, 159);
        plat::ui::enableWindow(control(kConnectButton), TRUE);
    } else if (!m_runningElsewhere) {
        button.loadBitmaps(resources, 156, 157);
        plat::ui::enableWindow(control(kConnectButton), TRUE);
    } else {
        // Same picture for up and down, the one a live Disconnect button shows while pressed, so
        // the disabled button looks held down.
        button.loadBitmaps(resources, 159, 159);
        plat::ui::enableWindow(control(kConnectButton), FALSE);
    }
    // The caption is painted in onDraw, so it changes only with a repaint.
    invalidate();
}

void CChooserView::onActivateView(bool active) {
    // Posted, so the refresh runs from the message loop and not inside the activation call.
    if (active)
        plat::ui::postIdleMessage(window(), kRefreshConnectionMessage, 0, 0);
}

LRESULT CChooserView::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRefreshConnectionMessage)
        return FormView::handleMessage(message, wParam, lParam);
    // The flag must be fresh before the button is chosen from it.
    refreshConnectionState();
    updateConnectButton();
    return 0;
}

BOOL CChooserView::ValidateConnection(BOOL show) {
    return ValidateForRoad(window(), show, *mainFrame(), [this] { updateConnectButton(); });
}

void CChooserView::OnConnect() {
    if (RunConnectRoad(window(), validator()))
        updateConnectButton();
}

void CChooserView::OnAssistant() {
    if (DialerOutOfTheWay(window()))
        mainFrame()->ShowAssistantView();
}

void CChooserView::OnWWW() { RunBrowserRoad(window(), validator(), LoadChooserString(kTextBrowserMissing)); }

void CChooserView::OnEMail() { RunEMailRoad(window(), *mainFrame(), m_runningElsewhere, validator()); }

void CChooserView::OnExplorer() {
    // Passing OnConnect rather than the bare road keeps the button update in the path when the
    // user connects from here.
    RunExplorerRoad(window(), m_runningElsewhere, [this] { OnConnect(); });
}

void CChooserView::OnDialer() {
    // Without the multiplexer this program gives up its connection before the dialer is brought
    // up. The handle is zeroed whatever status comes back, and only then is the button updated.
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
    // A missing path and a failed start end in the same message; path is read only after
    // GetDialerPath has filled it.
    if (!GetDialerPath(&path) || !StartProgram(path))
        ShowChooserMessage(window(), LoadChooserString(kTextDialerFailed), plat::ui::MB_OK | plat::ui::MB_ICONHAND);
}

bool CChooserView::onControl(int id, WORD code) {
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case kLogoButton: mainFrame()->onCommand(kCommandAbout); return true;
    case kAssistantButton: OnAssistant(); return true;
    case kWWWButton: OnWWW(); return true;
    case kEMailButton: OnEMail(); return true;
    case kConnectButton: OnConnect(); return true;
    case kExplorerButton: OnExplorer(); return true;
    case kDialerButton: OnDialer(); return true;
    case kBeamButton: RunBeam(window()); return true;
    default: return false;
    }
}

bool CChooserView::onCommand(UINT command) {
    if (command == kCommandPersonalNetwork) {
        RunPersonalNetworkRoad(window(), *mainFrame());
        return true;
    }
    return false;
}
