#pragma once
// The files QVRWeb writes for itself: the page saved at exit (named in the
// LastPage setting) and the file handed to the infrared sender. Both are
// "\QVRWeb<hex digits>.tmp" (the beamed one ends in ".qvr") in the device's
// root folder, made new so that no other file is overwritten.
//
// LastPage is read from the registry, which other programs can write: only a
// name of that form is ever deleted, so the setting can't make the browser
// delete any other file.

#include <optional>
#include <string>
#include <string_view>

namespace qvrweb {

// Creates a new empty file "\QVRWeb<hex>.<extension>" and gives its device
// path; nullopt when none could be made.
std::optional<std::u16string> CreateOwnFile(std::u16string_view extension);

// True when `path` names a file of that form with extension ".tmp"
// (compared without case).
bool IsOwnSavedPageFile(std::u16string_view path);

// The device path that a LastPage text ("file:" + path) names, when it is one
// of the browser's own saved pages; nullopt otherwise.
std::optional<std::u16string> OwnSavedPageOf(std::u16string_view lastPage);

}  // namespace qvrweb
