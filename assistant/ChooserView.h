#pragma once
// The home view: a panel of picture buttons (About, Assistant, WWW, E-Mail,
// Beam or the dialer, Connect/Disconnect, Explorer) with captions, and the
// roads behind them. It shares the process's connection handle with the
// launcher. UI thread.

#include <map>

#include "assistant/MainFrame.h"
#include "assistant/PanelRoads.h"
#include "platform/ui/BitmapButton.h"
#include "platform/ui/FormView.h"

class CChooserView : public plat::ui::FormView {
public:
    CChooserView();

    void onInitialUpdate() override;
    void onActivateView(bool active) override;
    bool onEraseBackground(HDC dc) override;
    void onDraw(HDC dc) override;
    bool onCommand(UINT command) override;

    // Asks the connection library whether the connection is set up; 5002
    // and 5023 clear the handle, refresh the Connect button and, with
    // `show`, say so and open the assistant view (FALSE).
    BOOL ValidateConnection(BOOL show);

    // The roads of the buttons.
    void OnConnect();
    void OnAssistant();
    void OnWWW();
    void OnEMail();
    void OnExplorer();
    void OnDialer();

protected:
    bool onControl(int id, WORD code) override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CMainFrame* mainFrame() const;
    ValidateFn validator();
    void refreshConnectionState();
    void updateConnectButton();
    void loadPictures();
    RECT buttonRect(int id) const;

    std::map<int, plat::ui::BitmapButton> m_buttons;
    BOOL m_runningElsewhere = FALSE;
};
