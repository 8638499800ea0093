#pragma once
// A tool bar resource (type 241) made into the table the main window keeps:
// its buttons for the menu bar and their tooltips.
//
//   16-bit version (1), button width, button height, entry count, then one
//   16-bit command id per entry (0 = separator); machine byte order.
//
// The tooltip of a button is the part of the string with the command's id
// after its first line feed; the part before it is a longer description.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ControlMessages.h"
#include "platform/ui/WindowTypes.h"

namespace qvrweb {

// Parts a caller wants of LoadToolbarResource.
inline constexpr uint32_t kToolbarTooltips = 1u << 1;
inline constexpr uint32_t kToolbarButtons = 1u << 2;

struct ToolbarTable {
    uint32_t itemCount = 0;                // entries, separators included
    uint32_t buttonCount = 0;              // entries that are not separators
    std::vector<std::u16string> tooltips;  // one per button, in button order
    std::vector<TBBUTTON> buttons;         // one per entry
};

// Pure: the entries of a resource's bytes; nullopt when the bytes are too
// short for their entry count or the version is not 1.
std::optional<std::vector<uint16_t>> ParseToolbarResource(const std::vector<uint8_t>& data);

// The tooltip part of a command's string ("" when it has no line feed).
std::u16string TooltipOf(const std::u16string& text);

// The table of resource `id` of `instance` (language-mapped texts), or null
// when the resource is missing or malformed.
std::unique_ptr<ToolbarTable> LoadToolbarResource(HINSTANCE instance, UINT id, uint32_t parts);

}  // namespace qvrweb
