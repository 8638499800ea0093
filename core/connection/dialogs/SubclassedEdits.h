#pragma once
// The edit fields of a dialog subclassed with the shared edit-control
// procedure MyEditWndProc (the tap-and-hold context menu). The previous
// procedure is remembered with SetOldEditWndProc and put back by restore(),
// which the dialog calls when it is destroyed.

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/ui/WindowTypes.h"

class SubclassedEdits {
public:
    SubclassedEdits() = default;
    ~SubclassedEdits() { restore(); }
    SubclassedEdits(const SubclassedEdits&) = delete;
    SubclassedEdits& operator=(const SubclassedEdits&) = delete;

    void attach(HWND dialog, std::initializer_list<int> ids);
    void restore();

private:
    std::vector<std::pair<HWND, WNDPROC>> edits_;
};
