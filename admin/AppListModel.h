#pragma once
// What the Application page does to the sheet's application list, apart
// from the window: the rows it shows for a level, which buttons apply to the
// marked row, toggling a row's level bit, adding, editing, removing and
// moving applications, and the launcher's logo record.
//
// Rows are the records other than the logo record (id 9999), in list order;
// a row is named by its record's index in the list. Moves exchange a record
// with the record of the neighbouring row, so the hidden logo record keeps
// its place. The built-in applications (recognised by their path, as the
// launcher does) can be moved and toggled but not edited or removed.

#include <optional>
#include <string>
#include <vector>

#include "admin/UserLevel.h"
#include "core/database/ConnectionRecords.h"

namespace admin {

struct AppProperties {
    std::u16string title;
    std::u16string path;
    std::u16string message;
    bool internet = false;
    bool vpn = false;
};

struct LogoSettings {
    std::u16string title;
    std::u16string path;
    std::u16string message;
    long red = 0;
    long green = 0;
    long blue = 0;
};

// A colour component as stored: 0 to 255, values outside limited to that range.
inline constexpr long kColourLimit = 255;
DWORD limitColour(long value);

class AppListModel {
public:
    struct Row {
        size_t record = 0;
        std::u16string title;
        bool visible = false;  // the current level's bit is set
    };

    explicit AppListModel(std::vector<APP>& apps) : apps_(apps) {}

    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }

    std::vector<Row> rows() const;
    // The row of a record; nullopt for the logo record and records out of range.
    std::optional<size_t> rowOf(size_t record) const;

    bool canEdit(size_t record) const;  // Properties and Delete
    bool canMoveUp(size_t record) const;
    bool canMoveDown(size_t record) const;

    // Flips the current level's bit; returns whether it is now set.
    bool toggle(size_t record);
    AppProperties properties(size_t record) const;
    void setProperties(size_t record, const AppProperties& properties);
    // A new application visible at the current level, inserted before
    // `before` (appended when nullopt); returns its record index.
    size_t add(const AppProperties& properties, std::optional<size_t> before);
    void remove(size_t record);
    // Returns the record's new index; the same index when it cannot move.
    size_t moveUp(size_t record);
    size_t moveDown(size_t record);

    // The first logo record; nullopt when there is none.
    std::optional<size_t> logoRecord() const;
    LogoSettings logo(size_t record) const;
    // Colours are limited to 0-255.
    void setLogo(size_t record, const LogoSettings& logo);

private:
    bool isRow(size_t record) const { return record < apps_.size() && apps_[record].id != kAnyId; }
    size_t swapWithRow(size_t record, int direction);

    std::vector<APP>& apps_;
    int level_ = kStartLevel;
};

}  // namespace admin
