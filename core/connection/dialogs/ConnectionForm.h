#pragma once
// One run of a simple form dialog of the connection code: texts and check
// marks go into its controls when it opens and are read back when OK ends
// it; an optional list (combo box or list box) carries item data and gives
// back the chosen item's data.

#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

struct ConnectionForm {
    struct Field {
        int id;
        std::u16string text;
        bool checkBox = false;
        bool checked = false;
    };
    UINT dialogId = 0;  // English id
    std::vector<Field> fields;
    std::vector<int> hidden;  // controls hidden when the dialog opens
    std::u16string details;   // the error dialog's details

    // The list: its control, whether it is a combo box, items with their data.
    int listId = 0;
    bool listIsCombo = true;
    std::vector<std::pair<std::u16string, LONG>> items;
    int selection = -1;
    // With nothing chosen, OK does nothing, or ends the dialog with chosen -1.
    bool okWithoutChoiceEnds = false;
    LONG chosen = -1;
    // The input panel comes up when the dialog opens (for typing a PIN).
    bool raiseInputPanel = false;

    Field& field(int id);
    // Runs the dialog modally; IDOK or IDCANCEL.
    int run();
};
