/*
 * Decodes the bytes of a tool bar resource into a ToolbarTable. LoadToolbarResource fetches the
 * bytes from the module, has ParseToolbarResource check and unpack them, and then turns each
 * command id into a button and, on request, a tooltip. Data that is missing or refused by the
 * parser ends in a null table, not in a partly filled one.
 */
#include "browser/ToolbarResource.h"

#include <cstring>

#include "browser/BrowserResourceIds.h"
#include "engine/browser/LocalizedResourceId.h"
#include "platform/ui/ResourceModule.h"

namespace qvrweb {

namespace {

constexpr uint16_t kToolbarVersion = 1;
constexpr size_t kHeaderWords = 4;

// `index` counts 16-bit words, not bytes. Nothing is checked here, so callers must make sure that
// the word lies within the data. The copy avoids an unaligned read.
uint16_t wordAt(const std::vector<uint8_t>& data, size_t index) {
    uint16_t word = 0;
    std::memcpy(&word, data.data() + index * 2, sizeof word);
    return word;
}

}  // namespace

std::optional<std::vector<uint16_t>> ParseToolbarResource(const std::vector<uint8_t>& data) {
    if (data.size() < kHeaderWords * 2 || wordAt(data, 0) != kToolbarVersion) {
        return std::nullopt;
    }
    const size_t count = wordAt(data, 3);
    // Three entries need (4 + 3) * 2 = 14 bytes. Longer data is accepted and the rest ignored.
    if (data.size() < (kHeaderWords + count) * 2) {
        return std::nullopt;
    }
    std::vector<uint16_t> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(wordAt(data, kHeaderWords + i));
    }
    return entries;
}

// "Opens a page\nOpen" gives "Open". Only the first line feed divides the text.
std::u16string TooltipOf(const std::u16string& text) {
    const size_t lineFeed = text.find(u'\n');
    return lineFeed == std::u16string::npos ? std::u16string() : text.substr(lineFeed + 1);
}

std::unique_ptr<ToolbarTable> LoadToolbarResource(HINSTANCE instance, UINT id, uint32_t parts) {
    const plat::ui::ResourceModule* module = plat::ui::ResourceModule::fromInstance(instance);
    const std::vector<uint8_t>* data = module ? module->data(kToolbarResourceType, id) : nullptr;
    if (!data) {
        return nullptr;
    }
    auto entries = ParseToolbarResource(*data);
    if (!entries) {
        return nullptr;
    }
    auto table = std::make_unique<ToolbarTable>();
    table->itemCount = static_cast<uint32_t>(entries->size());
    int image = 0;
    for (uint16_t command : *entries) {
        TBBUTTON button;
        button.idCommand = command;
        button.fsState = TBSTATE_ENABLED;
        button.iString = -1;
        if (command == 0) {
            button.fsStyle = TBSTYLE_SEP;
            button.iBitmap = 0;
        } else {
            button.fsStyle = TBSTYLE_BUTTON;
            // Separators use up no image: the entries 10, 0, 11 give the two commands images 0 and
            // 1.
            button.iBitmap = image++;
            ++table->buttonCount;
            if (parts & kToolbarTooltips) {
                const UINT textId = qvr::LocalizedResourceId(instance, command, qvr::RT_STRING);
                table->tooltips.push_back(TooltipOf(plat::ui::loadString(instance, textId)));
            }
        }
        // Separators go in here but have no tooltip, so an index into `buttons` doesn't fit
        // `tooltips` once a separator has come before it.
        if (parts & kToolbarButtons) {
            table->buttons.push_back(button);
        }
    }
    return table;
}

}  // namespace qvrweb
