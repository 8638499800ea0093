#include "adapters/util/SystemWindowSearch.h"

#include "platform/clock/DeviceClock.h"
#include "platform/text/WideText.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace qvrutil {

namespace {

constexpr uint32_t kRetryPauseMs = 1000;
constexpr int kRetries = 3;

bool isDialogTitled(HWND window, std::u16string_view caption) {
    return HasWindowClass(window, u"Dialog") && windowText(window) == caption;
}

}  // namespace

bool HasWindowClass(HWND window, std::u16string_view className) {
    return plat::wideEqualsNoCase(plat::ui::className(window), className);
}

HWND FindDialogPage(std::u16string_view caption, std::u16string_view pageCaption, HWND* tabStrip) {
    HWND page = nullptr;
    for (HWND top : deviceTopLevelWindows()) {
        if (!isDialogTitled(top, caption))
            continue;
        HWND tabs = nullptr;
        for (HWND child : childWindows(top)) {
            if (HasWindowClass(child, u"SysTabControl32"))
                tabs = child;
            else if (!page && isDialogTitled(child, pageCaption))
                page = child;
        }
        if (tabs) {
            if (tabStrip)
                *tabStrip = tabs;
            return page;
        }
        page = nullptr;
    }
    return nullptr;
}

HWND FindDialogPageRetry(std::u16string_view caption, std::u16string_view pageCaption, HWND* tabStrip) {
    HWND page = nullptr;
    for (int attempt = 0; attempt < kRetries && !page; ++attempt) {
        page = FindDialogPage(caption, pageCaption, tabStrip);
        plat::DeviceClock::sleepMs(kRetryPauseMs);
    }
    return page;
}

HWND FindDialogWithText(std::u16string_view caption, const char16_t* text) {
    for (HWND top : deviceTopLevelWindows()) {
        if (!isDialogTitled(top, caption))
            continue;
        if (!text)
            return top;
        for (HWND child : childWindows(top))
            if (windowText(child) == text)
                return top;
    }
    return nullptr;
}

HWND FindDialogChild(std::u16string_view childClass, std::initializer_list<std::u16string_view> texts) {
    for (HWND top : deviceTopLevelWindows()) {
        if (!HasWindowClass(top, u"Dialog"))
            continue;
        for (HWND child : childWindows(top)) {
            if (!HasWindowClass(child, childClass))
                continue;
            if (texts.size() == 0)
                return child;
            const std::u16string text = windowText(child);
            for (std::u16string_view wanted : texts)
                if (text == wanted)
                    return child;
        }
    }
    return nullptr;
}

}  // namespace qvrutil
