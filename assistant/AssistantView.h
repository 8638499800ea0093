#pragma once
// The assistant view: six linked drop-down lists (country, network to use,
// the SIM's home network, protocol, connection device, phone model) filled
// from the connection database, phone detection, the network editor, and
// OK, which stores the choice and builds the dedicated dial-up entry.
// UI thread.

#include "assistant/MainFrame.h"
#include "core/database/ConnectionRecords.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/ui/BitmapButton.h"
#include "platform/ui/FormView.h"

// Item data of the placeholder " <Please Select>" at index 0 of every list.
inline constexpr LONG kPlaceholderData = 9999;

class CAssistantView : public plat::ui::FormView {
public:
    CAssistantView();

    void onInitialUpdate() override;
    bool onCommand(UINT command) override;

    void Initialize();
    void SetInitialValues();
    void SetComboValues(const CURRENT_SELECTION& selection);
    void FillNetworks(LONG countryId);
    void FillProtocols(LONG phoneId);
    void SyncToSim(LONG simId, BOOL selectCountry);
    void GetSelection(CURRENT_SELECTION* selection);
    // Selects the item whose data is `value`; FALSE when it was selected
    // already or is absent.
    BOOL SelectByData(int listId, LONG value);
    BOOL ApplySelection();
    BOOL HasActiveOverride(const ISP& isp, LONG protocolId);

protected:
    bool onControl(int id, WORD code) override;
    void onSettingChange(WPARAM flag) override;

private:
    CMainFrame* mainFrame() const;
    LONG selectedData(int listId) const;
    bool anyPlaceholder() const;
    void updateEditButton();
    void showDetectButton(bool shown);
    // Selects a stored choice in the lists (the device code may be replaced
    // by the card modem's).
    void selectStored(CURRENT_SELECTION& stored);
    void onAutoDetectClicked();
    void onDetect();
    void onEditNetwork();
    void onPersonalNetwork();

    plat::ui::BitmapButton m_editButton;
};
