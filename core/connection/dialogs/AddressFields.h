#pragma once
// The two address rows of a network settings dialog (primary 1068-1071,
// secondary 1072-1075, with their labels and dots): filling them from stored
// text, reading them, showing or hiding them, and the address rule with its
// message.

#include <functional>
#include <string>
#include <string_view>

#include "core/connection/dialogs/AddressRule.h"
#include "platform/ui/WindowTypes.h"

// Limits each number field to three digits.
void LimitAddressFields(HWND dialog);
// Fills a row from stored text; empty text clears the row.
void FillAddressRow(HWND dialog, int firstId, std::u16string_view stored);
void ClearAddressFields(HWND dialog);
AddressNumbers ReadAddressRow(HWND dialog, int firstId);
// Shows or hides both rows with their labels and dots.
void ShowAddressFields(HWND dialog, bool show);

// The addresses of both rows as stored text when the rule holds; otherwise
// the caller's message (by default string 92) is shown and FALSE returned
// (the dialog stays open).
struct StoredAddresses {
    std::u16string primary;
    std::u16string secondary;  // empty: none
};
bool ReadCheckedAddresses(HWND dialog, StoredAddresses* addresses, const std::function<void()>& showBadAddress = {});
