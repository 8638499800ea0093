/*
 * Moves two four-number addresses between dialog controls and stored text. Filling parses the text
 * into numbers and writes one per edit field; reading goes the other way, and ReadCheckedAddresses
 * applies the address rule before it formats anything. Controls are found as a first identifier
 * plus an index, so the identifiers of each row's numbers and dots must stay consecutive.
 */
#include "core/connection/dialogs/AddressFields.h"

#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/dialogs/NetworkDialogIds.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

constexpr int kNumbersPerRow = 4;
constexpr int kDotsPerRow = 3;
// Three digits still admit 999, so the limit does not replace the check in ReadCheckedAddresses.
constexpr WPARAM kDigitsPerNumber = 3;

// Reaches 16 controls: four numbers, three dots and one label for each row. Because apply is a
// plain function pointer, a lambda passed here cannot capture, which is why flag is handed through
// as an argument.
void forEachAddressControl(HWND dialog, void (*apply)(HWND control, bool flag), bool flag) {
    for (int i = 0; i < kNumbersPerRow; ++i) {
        apply(getDlgItem(dialog, IDC_PRIMARY_ADDRESS + i), flag);
        apply(getDlgItem(dialog, IDC_SECONDARY_ADDRESS + i), flag);
    }
    for (int i = 0; i < kDotsPerRow; ++i) {
        apply(getDlgItem(dialog, IDC_PRIMARY_DOTS + i), flag);
        apply(getDlgItem(dialog, IDC_SECONDARY_DOTS + i), flag);
    }
    apply(getDlgItem(dialog, IDC_PRIMARY_LABEL), flag);
    apply(getDlgItem(dialog, IDC_SECONDARY_LABEL), flag);
}

}  // namespace

void LimitAddressFields(HWND dialog) {
    for (int i = 0; i < kNumbersPerRow; ++i) {
        sendDlgItemMessage(dialog, IDC_PRIMARY_ADDRESS + i, EM_LIMITTEXT, kDigitsPerNumber, 0);
        sendDlgItemMessage(dialog, IDC_SECONDARY_ADDRESS + i, EM_LIMITTEXT, kDigitsPerNumber, 0);
    }
}

void FillAddressRow(HWND dialog, int firstId, std::u16string_view stored) {
    // Blank fields keep "no address stored" distinct from an address of four zeros.
    if (stored.empty()) {
        for (int i = 0; i < kNumbersPerRow; ++i)
            setDlgItemText(dialog, firstId + i, u"");
        return;
    }
    AddressNumbers address = ParseStoredAddress(stored);
    for (int i = 0; i < kNumbersPerRow; ++i) {
        std::string digits = std::to_string(address[size_t(i)]);
        // Decimal digits are ASCII, so widening them one by one gives correct UTF-16.
        setDlgItemText(dialog, firstId + i, std::u16string(digits.begin(), digits.end()));
    }
}

void ClearAddressFields(HWND dialog) {
    FillAddressRow(dialog, IDC_PRIMARY_ADDRESS, u"");
    FillAddressRow(dialog, IDC_SECONDARY_ADDRESS, u"");
}

AddressNumbers ReadAddressRow(HWND dialog, int firstId) {
    AddressNumbers address{};
    for (int i = 0; i < kNumbersPerRow; ++i)
        address[size_t(i)] = AddressNumberOf(dlgItemText(dialog, firstId + i));
    return address;
}

void ShowAddressFields(HWND dialog, bool show) {
    forEachAddressControl(
        dialog, [](HWND control, bool visible) { showWindow(control, visible ? SW_SHOW : SW_HIDE); }, show);
}

// Both rows are read first because the rule judges them together. The output is written only when
// the rule holds; on false, addresses keeps its earlier contents.
bool ReadCheckedAddresses(HWND dialog, StoredAddresses* addresses, const std::function<void()>& showBadAddress) {
    AddressNumbers primary = ReadAddressRow(dialog, IDC_PRIMARY_ADDRESS);
    AddressNumbers secondary = ReadAddressRow(dialog, IDC_SECONDARY_ADDRESS);
    if (!AddressRuleHolds(primary, secondary)) {
        // An empty std::function tests as false, so callers that omit the argument get the
        // standard message.
        if (showBadAddress)
            showBadAddress();
        else
            ShowMessageString(IDS_DNS_RANGE, MB_OK);
        return false;
    }
    addresses->primary = FormatAddress(primary);
    addresses->secondary = FormatSecondaryAddress(secondary);
    return true;
}
