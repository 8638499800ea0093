/*
 * Draws the configured applications as icons around a logo and turns a tap into an action. The
 * constructor reads the APP records once; one of them is the header, whose path, message and
 * number fields give the logo, its text and the background colour. VisibleApplications filters the
 * rest by user level, and both onDraw and onPenUp place its result with LauncherSlot, so the
 * picture and the tap areas agree. runAction sends a built-in name to its own action and anything
 * else to startConfigured. A message posted on activation refreshes the connection state that the
 * Connect icon shows.
 */
#include "assistant/LauncherView.h"

#include <algorithm>
#include <cstring>

#include "assistant/Beaming.h"
#include "assistant/ChooserApp.h"
#include "assistant/ChooserLanguageCopies.h"
#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/ErrorText.h"
#include "assistant/PersonalNetworkRoad.h"
#include "assistant/ProgramStart.h"
#include "core/connection/ConnStatus.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/LastError.h"
#include "core/services/InstallerSwitches.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/fs/File.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DibBitmap.h"
#include "platform/gdi/Font.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageLoop.h"

namespace {

using plat::ui::MB_ICONASTERISK;
using plat::ui::MB_ICONHAND;
using plat::ui::MB_OK;

constexpr LONG kIconSize = 32;
constexpr LONG kCaptionHeight = 16;
constexpr LONG kLogoBox = 120;
constexpr RECT kLogoArea{60, 64, 180, 184};
// Where a BMP file keeps its width and height (two little-endian 32-bit values).
constexpr size_t kBmpSizeOffset = 18;
constexpr DWORD kLevelOneBit = 0x01;
constexpr DWORD kOtherLevelsBit = 0x10;

constexpr char16_t kNoBrowser[] = u"The QVR Browser is not included with the Corporate Edition";
constexpr char16_t kStartFailed[] = u"Failed to load the application !";
constexpr char16_t kConnectedCaption[] = u"Connected";

// A record is a built-in action when its path is exactly one of the names below. The table
// supplies only icon and caption; runAction tests the same names itself, so a name added here
// alone would get an icon but be started as a program.
struct BuiltIn {
    const char16_t* path;
    UINT icon;
    const char16_t* caption;
};

const BuiltIn kBuiltIns[] = {
    {u"QVR_ASSISTANT", 201, u"Assistant"}, {u"QVR_BEAM", 202, u"Beam"},   {u"QVR_EMAIL", 205, u"Email"},
    {u"QVR_BROWSER", 206, u"WWW"},         {u"QVR_IE", 210, u"Explorer"}, {u"QVR_CONNECT", 203, u"Connect"},
};
constexpr UINT kConnectedIcon = 207;
constexpr UINT kProgramIcon = 211;

// Row n - 1 holds the icon corners for n applications; the places beyond n stay zero and are not
// used.
const POINT kSlots[kLauncherSlots][kLauncherSlots] = {
    {{104, 8}},
    {{104, 8}, {104, 200}},
    {{104, 8}, {16, 200}, {192, 200}},
    {{104, 8}, {16, 96}, {192, 96}, {104, 200}},
    {{104, 8}, {16, 96}, {192, 96}, {16, 200}, {192, 200}},
    {{104, 8}, {16, 56}, {192, 56}, {16, 136}, {192, 136}, {104, 200}},
    {{104, 8}, {16, 56}, {192, 56}, {16, 126}, {192, 126}, {16, 200}, {192, 200}},
    {{104, 8}, {16, 46}, {192, 46}, {16, 101}, {192, 101}, {16, 156}, {192, 156}, {104, 200}},
};

const BuiltIn* builtInFor(const APP& application) {
    for (const BuiltIn& builtIn : kBuiltIns) {
        if (std::u16string_view(application.path) == builtIn.path)
            return &builtIn;
    }
    return nullptr;
}

std::shared_ptr<plat::gdi::Surface> picture(UINT id) { return chooserResources().bitmapSurface(id); }

void drawSurface(HDC dc, const std::shared_ptr<plat::gdi::Surface>& image, const RECT& to) {
    if (!image)
        return;
    auto memory = plat::gdi::DeviceContext::createMemory();
    memory->selectBitmap(image);
    dc->stretchBlt(to.left, to.top, to.right - to.left, to.bottom - to.top, *memory, 0, 0, image->width(),
                   image->height());
}

int32_t littleEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return int32_t(plat::bytes::readLE32(bytes.data() + at));
}

}  // namespace

// With three applications the second one, k = 1, comes from row 2 as {16, 200}. No applications,
// or a k that is not below n, gives {-1, -1}.
POINT LauncherSlot(size_t n, size_t k) {
    if (n == 0 || k >= n)
        return POINT{-1, -1};
    n = std::min(n, kLauncherSlots);
    return kSlots[n - 1][k];
}

// The longer side becomes 120 and the other follows in proportion: 240 x 120 gives 120 x 60, and
// 100 x 200 gives 60 x 120. Fractions are cut off.
SIZE FitLogo(LONG width, LONG height) {
    // A top-down bitmap stores its height negated.
    LONG w = width, h = height < 0 ? -height : height;
    if (w <= 0 || h <= 0)
        return SIZE{0, 0};
    if (w >= h)
        return SIZE{kLogoBox, LONG(double(h) * kLogoBox / double(w))};
    return SIZE{LONG(double(w) * kLogoBox / double(h)), kLogoBox};
}

CCorpChooserView::CCorpChooserView()
    : FormView(plat::ui::DialogTemplate{int(kLauncherForm), u"", WS_CHILD, 0, 0, 160, 200, {}}),
      m_userLevel(GetUserLevel()) {
    // The background colour lives in the header's number fields, so 255 in all three gives white
    // when there is no header record.
    m_header.internet = 255;
    m_header.vpn = 255;
    m_header.userLevels = 255;
    if (CQVRDatabase::IsDatabaseExisting(ELEM_APP)) {
        CQVRDatabase db;
        WORD count = db.GetRecordCount(ELEM_APP);
        if (count == CQVRDatabase::kCountUnavailable)
            count = 0;
        for (LONG i = 0; i < LONG(count); ++i) {
            APP record{};
            if (!db.GetApp(&record, i, 1))
                continue;
            m_applications.push_back(record);
            // The header stays in the list as well, which is why VisibleApplications leaves it out
            // by its id. If several records carry that id, the last one read wins.
            if (record.id == kLauncherHeaderId)
                m_header = record;
        }
    }
    m_logoPath = m_header.path;
    loadLogo();
}

CCorpChooserView::~CCorpChooserView() = default;

CMainFrame* CCorpChooserView::mainFrame() const { return static_cast<CMainFrame*>(frame()); }

// The returned function holds this view's address and so must not be called after the view is
// gone.
ValidateFn CCorpChooserView::validator() {
    return [this](BOOL show) { return ValidateConnection(show); };
}

void CCorpChooserView::loadLogo() {
    if (m_logoPath.empty())
        return;
    std::vector<uint8_t> file;
    if (!plat::readWholeFile(m_logoPath, file)) {
        m_logoSize = SIZE{-1, -1};
        return;
    }
    m_logo = plat::gdi::createBitmapFromBmpFile(file);
    // Both values need the first 26 bytes: the width at 18 to 21, the height at 22 to 25. For a
    // shorter file the size stays at -1, which FitLogo turns into zero.
    if (file.size() >= kBmpSizeOffset + 8)
        m_logoSize = SIZE{littleEndian32(file, kBmpSizeOffset), littleEndian32(file, kBmpSizeOffset + 4)};
}

COLORREF CCorpChooserView::background() const {
    // Each field is cut to its low byte, so 256 counts as 0.
    return RGB(BYTE(m_header.internet), BYTE(m_header.vpn), BYTE(m_header.userLevels));
}

// The pointers lead into m_applications, which is filled only in the constructor, so they stay
// valid while the view lives. Level 1 tests bit 0x01 and every other level bit 0x10: a record with
// 0x10 is hidden from level 1, and one with 0x11 is shown at each level.
std::vector<const APP*> CCorpChooserView::VisibleApplications() const {
    const DWORD userBit = m_userLevel == 1 ? kLevelOneBit : kOtherLevelsBit;
    std::vector<const APP*> visible;
    for (const APP& application : m_applications) {
        if (application.id == kLauncherHeaderId || !(application.userLevels & userBit))
            continue;
        if (visible.size() == kLauncherSlots)
            break;
        visible.push_back(&application);
    }
    return visible;
}

void CCorpChooserView::onInitialUpdate() { mainFrame()->SetExportEnabled(ExportWanted()); }

void CCorpChooserView::onActivateView(bool active) {
    // Posted, so that the activation finishes before the connection state is looked up.
    if (active)
        plat::ui::postIdleMessage(window(), kRefreshConnectionMessage, 0, 0);
}

LRESULT CCorpChooserView::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRefreshConnectionMessage)
        return FormView::handleMessage(message, wParam, lParam);
    if (RefreshConnectionState())
        m_runningElsewhere = TRUE;
    invalidate();
    return 0;
}

bool CCorpChooserView::onEraseBackground(HDC dc) {
    RECT client;
    plat::ui::getClientRect(window(), &client);
    dc->fillRect(client, background());
    return true;
}

void CCorpChooserView::onDraw(HDC dc) {
    if (m_logo) {
        // The size the file states; the decoded picture's when the file's is unusable.
        SIZE fitted = FitLogo(m_logoSize.cx, m_logoSize.cy);
        if (fitted.cx == 0)
            fitted = FitLogo(m_logo->width(), m_logo->height());
        if (fitted.cx > 0) {
            // Centres the logo in its box: at 120 x 60 it starts at x = 60 and, unscrolled, y =
            // 94.
            LONG x = LONG((kLogoBox - fitted.cx) * 0.5 + kLogoArea.left);
            LONG y = LONG((kLogoBox - fitted.cy) * 0.5 + kLogoArea.top) - scrollPosition().y;
            drawSurface(dc, m_logo, RECT{x, y, x + fitted.cx, y + fitted.cy});
        }
    }
    std::vector<const APP*> visible = VisibleApplications();
    dc->save();
    dc->setBkMode(plat::gdi::OPAQUE);
    dc->setBkColor(background());
    dc->setTextColor(plat::gdi::kBlack);
    for (size_t k = 0; k < visible.size(); ++k) {
        const APP& application = *visible[k];
        POINT at = LauncherSlot(visible.size(), k);
        std::u16string caption = application.title;
        UINT icon = kProgramIcon;
        if (const BuiltIn* builtIn = builtInFor(application)) {
            icon = builtIn->icon;
            caption = ChooserText(builtIn->caption);
            if (icon == 203 && m_runningElsewhere) {
                icon = kConnectedIcon;
                caption = ChooserText(kConnectedCaption);
            }
        }
        drawSurface(dc, picture(icon), RECT{at.x, at.y, at.x + kIconSize, at.y + kIconSize});
        SIZE extent = dc->textExtent(caption);
        // The caption is centred under the icon but does not start left of the view: under an icon
        // at x = 16, a caption 80 wide would start at -8 and is moved to 0.
        LONG left = std::max<LONG>(0, at.x + kIconSize / 2 - extent.cx / 2);
        RECT box{left, at.y + kIconSize, left + extent.cx, at.y + kIconSize + kCaptionHeight};
        dc->drawText(caption, box, plat::gdi::DT_SINGLELINE | plat::gdi::DT_NOPREFIX);
    }
    dc->restore();
}

BOOL CCorpChooserView::ValidateConnection(BOOL show) {
    return ValidateForRoad(window(), show, *mainFrame(), [this] { invalidate(); });
}

void CCorpChooserView::startConfigured(const APP& application) {
    // The tests run in this order, so validation and the dialer come up only when a connection is
    // wanted and none is held. A connection that is refused or fails does not keep the program
    // below from being started.
    if (application.internet == 1 && !ChooserConnection() && ValidateConnection(TRUE) && DialerOutOfTheWay(window())) {
        DWORD status = 0;
        HRASCONN connection = 0;
        if (QVRConnect2(&connection, window(), &status, nullptr, TRUE)) {
            // The handle kept here makes the next tap skip the connecting.
            ChooserConnection() = connection;
            invalidate();
        } else if (status != QVR_STATUS_SHOWN) {
            ShowChooserMessage(window(), ErrorText(status, g_dwLastError), MB_OK | MB_ICONHAND);
        }
    }
    if (application.message[0])
        ShowChooserMessage(window(), application.message, MB_OK);
    if (!StartProgram(application.path))
        ShowChooserMessage(window(), ChooserText(kStartFailed), MB_OK | MB_ICONHAND);
}

void CCorpChooserView::runAction(const APP& application) {
    const std::u16string_view path = application.path;
    if (path == u"QVR_ASSISTANT") {
        if (DialerOutOfTheWay(window()))
            mainFrame()->ShowAssistantView();
    } else if (path == u"QVR_BEAM") {
        RunBeam(window());
    } else if (path == u"QVR_EMAIL") {
        RunEMailRoad(window(), *mainFrame(), m_runningElsewhere, validator());
    } else if (path == u"QVR_BROWSER") {
        RunBrowserRoad(window(), validator(), ChooserText(kNoBrowser));
    } else if (path == u"QVR_IE") {
        RunExplorerRoad(window(), m_runningElsewhere, [this] {
            if (RunConnectRoad(window(), validator()))
                invalidate();
        });
    } else if (path == u"QVR_CONNECT") {
        if (RunConnectRoad(window(), validator()))
            invalidate();
    } else {
        startConfigured(application);
    }
}

void CCorpChooserView::onPenUp(POINT point) {
    std::vector<const APP*> visible = VisibleApplications();
    // With no application shown, a tap on the logo is not answered either.
    if (visible.empty())
        return;
    for (size_t k = 0; k < visible.size(); ++k) {
        POINT at = LauncherSlot(visible.size(), k);
        // The right and lower edges lie outside: an icon at x = 16 takes 16 to 47. The caption
        // below does not react.
        if (point.x >= at.x && point.x < at.x + kIconSize && point.y >= at.y && point.y < at.y + kIconSize) {
            // A copy, so the record stays valid for the whole action whatever happens to the
            // view's list.
            APP chosen = *visible[k];
            runAction(chosen);
            return;
        }
    }
    const bool inLogo = point.x >= kLogoArea.left && point.x < kLogoArea.right && point.y >= kLogoArea.top &&
                        point.y < kLogoArea.bottom;
    if (inLogo && m_header.message[0])
        plat::ui::messageBox(window(), m_header.message, m_header.title, MB_OK | MB_ICONASTERISK);
}

bool CCorpChooserView::onCommand(UINT command) {
    if (command == kCommandPersonalNetwork) {
        RunPersonalNetworkRoad(window(), *mainFrame());
        return true;
    }
    return false;
}
