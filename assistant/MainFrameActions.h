#pragma once
// What the dialogs and views of chooser ask of the main frame: switching to
// the assistant view, and the state of the Export Database item.

#include "platform/Types.h"

class MainFrameActions {
public:
    virtual ~MainFrameActions() = default;
    // Replaces the current view with the assistant view; FALSE when the
    // user may not open it.
    virtual BOOL ShowAssistantView() = 0;
    virtual void SetExportEnabled(BOOL enabled) = 0;
};

// The state the Export Database item should have: TRUE exactly when the
// personal-override database holds a record.
BOOL ExportWanted();
