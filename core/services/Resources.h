#pragma once
// QVR_DLL's own resources: its string table and the ids of its dialogs, as far
// as the library's code needs them. The window system fills in the dialog
// templates later through addDialog; the language mapping asks this table
// whether a language's copy of a resource exists.

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/Types.h"

class ResourceTable {
public:
    void addString(UINT id, std::u16string text);
    void removeString(UINT id);
    void addDialog(UINT id);

    // The string with that id; empty when it is missing.
    std::u16string string(UINT id) const;
    // True when a non-empty string with that id exists.
    bool hasString(UINT id) const;
    bool hasDialog(UINT id) const;

private:
    mutable std::mutex lock_;
    std::map<UINT, std::u16string> strings_;
    std::set<UINT> dialogs_;
};

// QVR_DLL's table, holding its English strings and their language copies
// (LanguageCopies.h) from the first call on.
ResourceTable& qvrResources();

// Ids of QVR_DLL's English strings that its own code uses.
inline constexpr UINT IDS_OUT_OF_MEMORY = 56;
