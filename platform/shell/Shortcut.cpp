/*
 * Writes and reads shortcut files, converting the target between UTF-16 and 8-bit text on the way.
 * The stored length counts the converted bytes, and the reader relies on it to know where the
 * target ends.
 */
#include "platform/shell/Shortcut.h"

#include <charconv>
#include <vector>

#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/text/WideText.h"

namespace plat {

bool createShortcut(std::u16string_view shortcutPath, std::u16string_view target) {
    std::string targetText = wideToAnsi(target);
    // The target \a.exe becomes "6#\a.exe".
    std::string line = std::to_string(targetText.size()) + "#" + targetText;
    File file = File::open(shortcutPath, kFileWrite, 0, FileDisposition::CreateNew);
    if (!file.isOpen()) {
        if (lastError() == kErrFileExists)
            setLastError(kErrAlreadyExists);
        return false;
    }
    return file.write(line.data(), line.size()) == static_cast<int64_t>(line.size());
}

std::optional<std::u16string> shortcutTarget(std::u16string_view shortcutPath) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(shortcutPath, bytes))
        return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t hash = text.find('#');
    if (hash == std::string_view::npos || hash == 0)
        return std::nullopt;
    size_t length = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + hash, length);
    // The whole prefix must be a number that fits the rest: "5#abc" fails because only 5 - 1 - 1 =
    // 3 bytes follow the "#". Bytes beyond the stated length are ignored.
    if (error != std::errc() || end != text.data() + hash || length > text.size() - hash - 1)
        return std::nullopt;
    return ansiToWide(text.substr(hash + 1, length));
}

}  // namespace plat
