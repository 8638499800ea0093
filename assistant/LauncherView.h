#pragma once
// The corporate edition's home view: the applications an administrator
// configured (the APP records) as a grid of up to eight icons under the
// company logo, on the header record's background colour. A tap runs a
// built-in action or starts the configured program, connecting first when
// the record asks for it. Only records whose level bits hold the user's bit
// are shown. UI thread.

#include <memory>
#include <string>
#include <vector>

#include "assistant/MainFrame.h"
#include "assistant/PanelRoads.h"
#include "core/database/ConnectionRecords.h"
#include "platform/gdi/Color.h"
#include "platform/ui/FormView.h"

namespace plat::gdi {
class Surface;
}

// The grid has slots for this many applications; more are not shown.
inline constexpr size_t kLauncherSlots = 8;
// The id of the header record (title, logo, message, colour).
inline constexpr DWORD kLauncherHeaderId = 9999;

// Where the k-th of n visible applications has its 32 x 32 icon (view pixels).
POINT LauncherSlot(size_t n, size_t k);

// The logo fitted into the 120 x 120 box, keeping its aspect ratio; zero
// sizes when the size is unusable (zero, missing). A negative height (a
// top-down bitmap) counts by its magnitude.
SIZE FitLogo(LONG width, LONG height);

class CCorpChooserView : public plat::ui::FormView {
public:
    CCorpChooserView();
    ~CCorpChooserView() override;

    void onInitialUpdate() override;
    void onActivateView(bool active) override;
    bool onEraseBackground(HDC dc) override;
    void onDraw(HDC dc) override;
    void onPenUp(POINT point) override;
    bool onCommand(UINT command) override;

    BOOL ValidateConnection(BOOL show);
    // The applications drawn, in order (at most kLauncherSlots).
    std::vector<const APP*> VisibleApplications() const;
    const APP& Header() const { return m_header; }

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CMainFrame* mainFrame() const;
    ValidateFn validator();
    void loadLogo();
    void runAction(const APP& application);
    void startConfigured(const APP& application);
    COLORREF background() const;

    std::vector<APP> m_applications;
    APP m_header{};
    std::u16string m_logoPath;
    std::shared_ptr<plat::gdi::Surface> m_logo;
    SIZE m_logoSize{-1, -1};
    DWORD m_userLevel;
    BOOL m_runningElsewhere = FALSE;
};
