/*
 * Edits the application list through a reference to the sheet's vector, so a change is there for
 * the other pages at once. Records are named by their index, and add, remove and the moves change
 * indexes, so a caller must go on with the returned index or read the rows again. The logo record
 * shares the APP layout but keeps red, green and blue in internet, vpn and userLevels; isRow keeps
 * it out of the rows.
 */
#include "admin/AppListModel.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "admin/AdminLists.h"
#include "core/connection/RecordText.h"
#include "platform/text/WideText.h"

namespace admin {

namespace {

// The width is deduced from the array itself, so it cannot disagree with the field.
template <size_t N>
void setField(char16_t (&field)[N], const std::u16string& text) {
    plat::copyToField(field, N, text);
}

}  // namespace

// Limited before the cast, because a negative value would turn into a huge DWORD: -5 gives 0 and
// 300 gives 255.
DWORD limitColour(long value) { return static_cast<DWORD>(std::clamp<long>(value, 0, kColourLimit)); }

std::vector<AppListModel::Row> AppListModel::rows() const {
    std::vector<Row> shown;
    for (size_t i = 0; i < apps_.size(); ++i) {
        if (isRow(i)) {
            shown.push_back(Row{i, recordText(apps_[i].title), (apps_[i].userLevels & levelBit(level_)) != 0});
        }
    }
    return shown;
}

// Counts the rows before the record: with the logo at record 1, record 2 is row 1.
std::optional<size_t> AppListModel::rowOf(size_t record) const {
    if (!isRow(record)) {
        return std::nullopt;
    }
    size_t row = 0;
    for (size_t i = 0; i < record; ++i) {
        row += isRow(i) ? 1 : 0;
    }
    return row;
}

bool AppListModel::canEdit(size_t record) const {
    // isRow comes first, as it also keeps an index beyond the list from being read.
    return isRow(record) && !IsBuiltInAppPath(recordText(apps_[record].path));
}

bool AppListModel::canMoveUp(size_t record) const {
    auto row = rowOf(record);
    return row && *row > 0;
}

bool AppListModel::canMoveDown(size_t record) const {
    auto row = rowOf(record);
    // With three rows, row 2 is the last: 2 + 1 is not below 3.
    return row && *row + 1 < rows().size();
}

bool AppListModel::toggle(size_t record) {
    // at throws for an index beyond the list, so a stale record cannot change other memory.
    APP& app = apps_.at(record);
    app.userLevels ^= levelBit(level_);
    return (app.userLevels & levelBit(level_)) != 0;
}

AppProperties AppListModel::properties(size_t record) const {
    const APP& app = apps_.at(record);
    return AppProperties{recordText(app.title), recordText(app.path), recordText(app.message), app.internet != 0,
                         app.vpn != 0};
}

void AppListModel::setProperties(size_t record, const AppProperties& properties) {
    APP& app = apps_.at(record);
    setField(app.title, properties.title);
    setField(app.path, properties.path);
    setField(app.message, properties.message);
    app.internet = properties.internet ? 1 : 0;
    app.vpn = properties.vpn ? 1 : 0;
}

size_t AppListModel::add(const AppProperties& properties, std::optional<size_t> before) {
    APP app;
    // Zeroing gives the fields not set below, such as the id, a defined value.
    std::memset(&app, 0, sizeof app);
    app.userLevels = levelBit(level_);
    const size_t at = before && *before < apps_.size() ? *before : apps_.size();
    apps_.insert(apps_.begin() + static_cast<std::ptrdiff_t>(at), app);
    // The record must be in the list first, since setProperties finds it by index.
    setProperties(at, properties);
    return at;
}

void AppListModel::remove(size_t record) {
    if (record < apps_.size()) {
        apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(record));
    }
}

// Walks in the given direction to the next record that is a row and exchanges the two. For A,
// logo, B, moving record 2 up skips the logo at 1 and swaps with 0, giving B, logo, A and the new
// index 0. The index is signed so that stepping below 0 ends the loop.
size_t AppListModel::swapWithRow(size_t record, int direction) {
    if (!isRow(record)) {
        return record;
    }
    for (std::ptrdiff_t other = static_cast<std::ptrdiff_t>(record) + direction;
         other >= 0 && other < static_cast<std::ptrdiff_t>(apps_.size()); other += direction) {
        if (isRow(static_cast<size_t>(other))) {
            std::swap(apps_[record], apps_[static_cast<size_t>(other)]);
            return static_cast<size_t>(other);
        }
    }
    return record;
}

size_t AppListModel::moveUp(size_t record) { return swapWithRow(record, -1); }

size_t AppListModel::moveDown(size_t record) { return swapWithRow(record, +1); }

std::optional<size_t> AppListModel::logoRecord() const {
    for (size_t i = 0; i < apps_.size(); ++i) {
        if (apps_[i].id == kAnyId) {
            return i;
        }
    }
    return std::nullopt;
}

LogoSettings AppListModel::logo(size_t record) const {
    const APP& app = apps_.at(record);
    return LogoSettings{recordText(app.title),           recordText(app.path),       recordText(app.message),
                        static_cast<long>(app.internet), static_cast<long>(app.vpn), static_cast<long>(app.userLevels)};
}

void AppListModel::setLogo(size_t record, const LogoSettings& logo) {
    APP& app = apps_.at(record);
    setField(app.title, logo.title);
    setField(app.path, logo.path);
    setField(app.message, logo.message);
    app.internet = limitColour(logo.red);
    app.vpn = limitColour(logo.green);
    app.userLevels = limitColour(logo.blue);
}

}  // namespace admin
