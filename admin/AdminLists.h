#pragma once
// The three lists the administration sheet edits, read once when the sheet
// starts and written back on OK and before an export:
//   - applications (APP records in launcher order, the logo record among them),
//   - access areas (ACCESS records),
//   - restrictions (DISABLE records without the roaming records), and the
//     roaming-disabled flag of each level (stored as DISABLE records of kind 1).
//
// Loading stops at the first list whose database cannot be created; that
// list and the ones after it stay empty and are never saved, so what is
// stored is not overwritten by a list the sheet never had. Saving a list
// replaces every record of its database in one transaction: either the
// whole new list is stored or the database stays as it was.
//
// Used on the sheet's thread only.

#include <array>
#include <string_view>
#include <vector>

#include "admin/UserLevel.h"
#include "core/database/ConnectionRecords.h"

namespace admin {

// The launcher's built-in actions, stored as the path of an application.
bool IsBuiltInAppPath(std::u16string_view path);

class AdminLists {
public:
    std::vector<APP> apps;
    std::vector<ACCESS> access;
    std::vector<DISABLE> restrictions;
    // 1 = data roaming disabled, by level index.
    std::array<DWORD, kLevelCount> roamingDisabled{};

    // Loads the application, access and restriction lists in this order;
    // false as soon as one cannot be loaded.
    bool load();
    bool loadApps();
    bool loadAccess();
    bool loadRestrictions();

    // Saves every list that was loaded; false when one of them could not be
    // stored (it then stays as it was in the database).
    bool save();
    bool saveApps();
    bool saveAccess();
    bool saveRestrictions();

    // The lists an empty or missing database starts with.
    static std::vector<APP> defaultApps();
    static std::vector<ACCESS> defaultAccess();

private:
    bool appsLoaded_ = false;
    bool accessLoaded_ = false;
    bool restrictionsLoaded_ = false;
};

}  // namespace admin
