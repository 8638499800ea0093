#pragma once
// The typed-URL history of the Open sheet's URL page: the registry key
// TypedURLs, values "0", "1", ... (newest first), at most 20 entries.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

inline constexpr size_t kTypedUrlMaximum = 20;

// Pure: puts `text` first. An entry equal to it (without case) moves to the
// top; otherwise entries are dropped from the end until fewer than `maximum`
// remain before the text is added.
void TypedUrlAddTo(std::vector<std::u16string>& list, const std::u16string& text, size_t maximum);

std::vector<std::u16string> LoadTypedUrls();
// Deletes the key and writes the list again.
void SaveTypedUrls(const std::vector<std::u16string>& list);

// The combo box forms: TypedUrlAdd takes the combo's own text when `text` is
// null (an empty one does nothing) and selects the first entry.
void TypedUrlAdd(HWND combo, const char16_t* text, size_t maximum);
void TypedUrlSave(HWND combo);
void TypedUrlLoad(HWND combo);

}  // namespace qvrweb
