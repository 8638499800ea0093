#pragma once
// What a window handle names: a window of this process (LocalWindow, its
// record in the table) or a window of another process of the device
// (RemoteWindow, reached through the window directory). A handle is resolved
// once, by resolveWindow, and the window functions that serve both kinds
// (Window.h: messages, class name, longs, relations, text, state and place,
// foreground) ask the target they got; of them, only RemoteWindow asks the
// window directory about another process's window.
//
// A target lives for one call. A local target holds the window's record, so
// the record outlives a destroy that happens meanwhile; a remote target holds
// only the handle and asks the other process on every call (each call is
// bounded, see WindowDirectory.h). Any thread may resolve a handle; what each
// operation may do from which thread is as in Window.h.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

namespace detail {
struct WindowRecord;
}

// A window's parent (child windows) and owner (owned top-level windows).
struct WindowLinks {
    HWND parent = nullptr;
    HWND owner = nullptr;
};

class WindowTarget {
public:
    virtual ~WindowTarget() = default;

    virtual HWND handle() const = 0;
    // Whether the window still exists.
    virtual bool exists() const = 0;
    virtual std::u16string className() const = 0;

    // sendMessage and postMessage to this window (HWND_BROADCAST and the
    // thread queue are the caller's).
    virtual LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool post(const MSG& msg) = 0;

    // getWindowLong: a remote window answers only for plain data (parent,
    // id, styles); other indexes fail with "access denied".
    virtual LONG_PTR readLong(int index) const = 0;

    // Relations; nullopt when the window cannot be reached.
    virtual std::optional<WindowLinks> links() const = 0;
    virtual std::vector<HWND> children() const = 0;  // in creation order
    // The top-level windows of the process that owns the window, front first.
    virtual std::vector<HWND> topLevelOfItsProcess() const = 0;
    virtual HWND childById(int id) const = 0;
    virtual int controlId() const = 0;

    // State and place, as showWindow, isWindowVisible, enableWindow,
    // isWindowEnabled, getWindowRect and getClientRect.
    virtual BOOL show(int command) = 0;
    virtual bool visible() const = 0;
    virtual BOOL enable(BOOL enable) = 0;
    virtual bool enabled() const = 0;
    virtual BOOL windowRect(RECT* out) const = 0;
    virtual BOOL clientRect(RECT* out) const = 0;

    // setForegroundWindow.
    virtual BOOL bringToForeground() = 0;
};

class LocalWindow final : public WindowTarget {
public:
    explicit LocalWindow(std::shared_ptr<detail::WindowRecord> record);

    HWND handle() const override;
    bool exists() const override;
    std::u16string className() const override;
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool post(const MSG& msg) override;
    LONG_PTR readLong(int index) const override;
    std::optional<WindowLinks> links() const override;
    std::vector<HWND> children() const override;
    std::vector<HWND> topLevelOfItsProcess() const override;
    HWND childById(int id) const override;
    int controlId() const override;
    BOOL show(int command) override;
    bool visible() const override;
    BOOL enable(BOOL enable) override;
    bool enabled() const override;
    BOOL windowRect(RECT* out) const override;
    BOOL clientRect(RECT* out) const override;
    BOOL bringToForeground() override;

private:
    std::shared_ptr<detail::WindowRecord> record_;
};

class RemoteWindow final : public WindowTarget {
public:
    explicit RemoteWindow(HWND window) : window_(window) {}

    HWND handle() const override { return window_; }
    bool exists() const override;
    std::u16string className() const override;
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool post(const MSG& msg) override;
    LONG_PTR readLong(int index) const override;
    std::optional<WindowLinks> links() const override;
    std::vector<HWND> children() const override;
    std::vector<HWND> topLevelOfItsProcess() const override;
    HWND childById(int id) const override;
    int controlId() const override;
    BOOL show(int command) override;
    bool visible() const override;
    BOOL enable(BOOL enable) override;
    bool enabled() const override;
    BOOL windowRect(RECT* out) const override;
    BOOL clientRect(RECT* out) const override;
    BOOL bringToForeground() override;

private:
    HWND window_;
};

// The target a handle names, or none (a handle of no window: not one of
// this process and not one that carries another process's id).
class ResolvedWindow {
public:
    ResolvedWindow() = default;
    explicit ResolvedWindow(LocalWindow local) : target_(std::move(local)) {}
    explicit ResolvedWindow(RemoteWindow remote) : target_(remote) {}

    explicit operator bool() const { return !std::holds_alternative<std::monostate>(target_); }
    // Only when there is a target.
    WindowTarget* operator->();

private:
    std::variant<std::monostate, LocalWindow, RemoteWindow> target_;
};

// Resolves a handle; sets no last error.
ResolvedWindow resolveWindow(HWND window);
// The same for calls that fail on a handle of no window: also sets the last
// error to 1400 (invalid window handle) when there is no target.
ResolvedWindow resolveWindowOrFail(HWND window);

}  // namespace plat::ui
