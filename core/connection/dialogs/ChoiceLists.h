#pragma once
// Drop-down lists of a dialog whose items carry a data word (a record id or a
// kind): filling one with a wanted item selected, and reading the selected
// item's data.

#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

using ChoiceList = std::vector<std::pair<std::u16string, LONG>>;

// Replaces the combo box's items; selects the item whose data is `wanted`,
// else the first. Returns the selected item's data, -1 when the list is empty.
LONG FillChoiceList(HWND dialog, int comboId, const ChoiceList& items, LONG wanted);
// The data of the selected item, -1 when nothing is selected.
LONG SelectedItemData(HWND dialog, int comboId);
