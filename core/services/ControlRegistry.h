#pragma once
// The process-wide list of the controls of one family, in creation order,
// looked up by window handle. Used on the user-interface thread only.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/WindowTypes.h"

template <typename Control>
class ControlRegistry {
public:
    void add(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }
    Control* find(HWND window) const {
        for (const auto& c : controls_)
            if (c->window() == window)
                return c.get();
        return nullptr;
    }
    // Removes the control of that window from the list and hands it over.
    std::unique_ptr<Control> take(HWND window) {
        auto it = std::find_if(controls_.begin(), controls_.end(), [window](const auto& c) { return c->window() == window; });
        if (it == controls_.end())
            return nullptr;
        std::unique_ptr<Control> control = std::move(*it);
        controls_.erase(it);
        return control;
    }
    // Empties the list, handing every control over.
    std::vector<std::unique_ptr<Control>> takeAll() { return std::exchange(controls_, {}); }
    const std::vector<std::unique_ptr<Control>>& all() const { return controls_; }
    size_t size() const { return controls_.size(); }

private:
    std::vector<std::unique_ptr<Control>> controls_;
};
