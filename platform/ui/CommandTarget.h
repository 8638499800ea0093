#pragma once
// Something that can handle a menu or control command. Commands travel from
// the active view to its frame and then to the application
// (FrameWindow::routeCommand); the first target that handles one ends the
// trip. Called on the UI thread only.

#include "platform/Types.h"

namespace plat::ui {

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when the command was handled.
    virtual bool onCommand(UINT command) {
        (void)command;
        return false;
    }
};

}  // namespace plat::ui
