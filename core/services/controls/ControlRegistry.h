#pragma once
// The process-wide list of the controls of one family, in creation order,
// looked up by window handle. Used on the user-interface thread only.

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/ui/WindowTypes.h"

template <typename Control>
class ControlRegistry {
public:
    void add(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }
    // Makes a control, lets `make` create its window from the rectangle and
    // lists it: S_OK, E_INVALIDARG without a rectangle, E_OUTOFMEMORY, or what
    // `make` returned. *out gets the window, nullptr on failure.
    template <typename Make>
    HRESULT create(const RECT* rect, HWND* out, Make make) {
        if (out)
            *out = nullptr;
        if (!rect)
            return E_INVALIDARG;
        std::unique_ptr<Control> control(new (std::nothrow) Control);
        if (!control)
            return E_OUTOFMEMORY;
        const HRESULT hr = make(*control, *rect);
        if (hr != S_OK)
            return hr;
        if (out)
            *out = control->window();
        add(std::move(control));
        return S_OK;
    }
    Control* find(HWND window) const {
        if (!window)
            return nullptr;  // controls whose window is gone have none
        for (const auto& c : controls_)
            if (c->window() == window)
                return c.get();
        return nullptr;
    }
    // Removes the control of that window from the list and hands it over.
    std::unique_ptr<Control> take(HWND window) {
        if (!window)
            return nullptr;
        auto it =
            std::find_if(controls_.begin(), controls_.end(), [window](const auto& c) { return c->window() == window; });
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
