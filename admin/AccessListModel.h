#pragma once
// What the Access page does to the sheet's access list, apart from the
// window: the rows for a level, toggling a row's level bit and which settings
// dialog a row's "Settings" button opens.

#include <optional>
#include <string>
#include <vector>

#include "admin/UserLevel.h"
#include "core/database/ConnectionRecords.h"

namespace admin {

class AccessListModel {
public:
    struct Row {
        size_t record = 0;
        std::u16string name;
        bool enabled = false;  // the current level's bit is set
    };

    explicit AccessListModel(std::vector<ACCESS>& access) : access_(access) {}

    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }

    std::vector<Row> rows() const;
    // Flips the current level's bit; returns whether it is now set.
    bool toggle(size_t record);
    // The settings dialog (the index DoDialog takes) of a row; nullopt for
    // the areas without one (the network and mail assistants).
    static std::optional<int> settingsDialogFor(size_t row);

private:
    std::vector<ACCESS>& access_;
    int level_ = kStartLevel;
};

}  // namespace admin
