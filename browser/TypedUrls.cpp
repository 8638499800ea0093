/*
 * Keeps the history of typed addresses, with the combo box as the working list and numbered
 * registry values as the stored one. TypedUrlAdd reads the entries out of the box, lets
 * TypedUrlAddTo put the new one in front and fills the box again. TypedUrlLoad and TypedUrlSave
 * carry the list between the box and the registry, where "0" is the newest entry.
 */
#include "browser/TypedUrls.h"

#include "browser/SettingsKeys.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Window.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

// 4096 bytes are 2048 UTF-16 units.
constexpr size_t kMaxUrlBytes = 4096;

std::vector<std::u16string> comboEntries(HWND combo) {
    std::vector<std::u16string> list;
    const LRESULT count = sendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = sendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // An entry whose length can't be read is left out; the others keep their order.
        if (length < 0) {
            continue;
        }
        // One place more for the terminator that CB_GETLBTEXT writes. The entry is then cut at its
        // first NUL, because the reported length may be larger than the text.
        std::u16string entry(static_cast<size_t>(length) + 1, u'\0');
        sendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry.data()));
        entry.resize(plat::wideLength(entry.c_str()));
        list.push_back(std::move(entry));
    }
    return list;
}

void fillCombo(HWND combo, const std::vector<std::u16string>& list) {
    sendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& entry : list) {
        sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
}

}  // namespace

// Case is ignored in the comparison, and the new spelling wins: adding "XYZ" to "abc", "xyz" gives
// "XYZ", "abc".
void TypedUrlAddTo(std::vector<std::u16string>& list, const std::u16string& text, size_t maximum) {
    if (text.empty()) {
        return;
    }
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (plat::wideEqualsNoCase(*it, text)) {
            list.erase(it);
            list.insert(list.begin(), text);
            return;
        }
    }
    // Makes room before the insert: a full list of 3 with a maximum of 3 loses its last, oldest
    // entry.
    while (!list.empty() && list.size() >= maximum) {
        list.pop_back();
    }
    list.insert(list.begin(), text);
}

std::vector<std::u16string> LoadTypedUrls() {
    std::vector<std::u16string> list;
    auto key = plat::RegistryKey::open(plat::Hive::CurrentUser, kTypedUrlsKey);
    if (!key) {
        return list;
    }
    for (size_t i = 0; i < kTypedUrlMaximum; ++i) {
        auto value = key->getString(plat::formatWide(u"%u", static_cast<unsigned>(i)), kMaxUrlBytes);
        if (!value) {
            // The numbering must have no gaps: with values "0", "1" and "3", only the first two
            // are loaded.
            break;
        }
        list.push_back(*value);
    }
    return list;
}

void SaveTypedUrls(const std::vector<std::u16string>& list) {
    // The whole key goes first. Otherwise a shorter list would leave older values with higher
    // numbers behind, and LoadTypedUrls would read on into them.
    plat::RegistryKey::deleteKey(plat::Hive::CurrentUser, kTypedUrlsKey);
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, kTypedUrlsKey);
    if (!key) {
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        key->setString(plat::formatWide(u"%u", static_cast<unsigned>(i)), list[i]);
    }
}

void TypedUrlAdd(HWND combo, const char16_t* text, size_t maximum) {
    // A null `text` means the text now in the combo box. It is copied before fillCombo empties the
    // box.
    const std::u16string entry = text ? std::u16string(text) : windowText(combo);
    if (entry.empty()) {
        return;
    }
    std::vector<std::u16string> list = comboEntries(combo);
    TypedUrlAddTo(list, entry, maximum);
    fillCombo(combo, list);
    // Selecting the first entry shows the new address in the box again after the refill.
    sendMessage(combo, CB_SETCURSEL, 0, 0);
}

void TypedUrlSave(HWND combo) { SaveTypedUrls(comboEntries(combo)); }

void TypedUrlLoad(HWND combo) { fillCombo(combo, LoadTypedUrls()); }

}  // namespace qvrweb
