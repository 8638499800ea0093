#pragma once
// chooser's frame: the language's menu bar with the items the edition, the
// user level and the administrator's access rights allow, the fixed
// two-row splitter whose pane (0, 0) holds the current view, the three view
// switches and the frame's own commands (Administrator, Security, Export
// Database, E-Mail Wizard, About, Help). UI thread.

#include "assistant/MainFrameActions.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/View.h"

// Areas of the ACCESS records that a user level may open.
enum AccessArea : DWORD {
    kAreaPersonalNetwork = 0,
    kAreaVPN = 1,
    kAreaAssistant = 2,
    kAreaSecurity = 3,
    kAreaWINS = 4,
    kAreaMailWizard = 5,
    kAreaCount = 6,
};

// The factory of the home view: the launcher in the corporate edition,
// else the button panel.
plat::ui::ViewFactory HomeViewFactory(bool corporate);

class CMainFrame : public plat::ui::FrameWindow, public MainFrameActions {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Initial update of the views, the first one becoming active.
    void InitialUpdate();

    BOOL ShowHomeView();
    BOOL ShowMailView();
    BOOL ShowAssistantView() override;
    void SetExportEnabled(BOOL enabled) override;

    BOOL IsAreaAllowed(AccessArea area) const { return m_allowed[area]; }
    BOOL IsCorporate() const { return m_corporate; }
    DWORD UserLevel() const { return m_userLevel; }

    bool onCommand(UINT command) override;

    // The frame of the running program (null before it exists).
    static CMainFrame* Get();

protected:
    bool onCreateClient() override;

private:
    BOOL replacePane(const plat::ui::ViewFactory& factory);
    void removeForbiddenItems();
    void runAdministrator();
    void exportDatabase();

    DWORD m_userLevel;
    BOOL m_corporate;
    BOOL m_administrator;
    BOOL m_allowed[kAreaCount] = {};
};
