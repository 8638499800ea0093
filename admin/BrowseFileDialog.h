#pragma once
// The "Browse File" dialog: a folder tree of the device under "PocketPC"
// and, unless in folder mode ("Browse Folder"), the files of the chosen
// folder. The caller presets the result path (shown in the path field) and
// reads it after OK: "\folder\" for a folder, "\folder\name" for a file.

#include <string>

#include "platform/ui/WindowTypes.h"

namespace admin {

struct BrowseFileRequest {
    bool folderMode = false;
    std::u16string result;         // in: shown at the start; out: the choice
    std::u16string currentFolder;  // the folder chosen last ("" for the root)
};

// Runs the dialog modally; IDOK or IDCANCEL.
int RunBrowseFileDialog(HWND owner, BrowseFileRequest& request);

}  // namespace admin
