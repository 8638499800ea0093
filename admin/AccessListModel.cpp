#include "admin/AccessListModel.h"

#include "core/connection/RecordText.h"

namespace admin {

namespace {

// Rows in the default order: personal network, VPN, network assistant,
// security, WINS, mail assistant; the dialogs of DoDialog by row.
constexpr int kNoDialog = -1;
constexpr int kDialogByRow[] = {0, 1, kNoDialog, 2, 3, kNoDialog};

}  // namespace

std::vector<AccessListModel::Row> AccessListModel::rows() const {
    std::vector<Row> shown;
    for (size_t i = 0; i < access_.size(); ++i) {
        shown.push_back(Row{i, recordText(access_[i].name), (access_[i].userLevels & levelBit(level_)) != 0});
    }
    return shown;
}

bool AccessListModel::toggle(size_t record) {
    ACCESS& area = access_.at(record);
    area.userLevels ^= levelBit(level_);
    return (area.userLevels & levelBit(level_)) != 0;
}

std::optional<int> AccessListModel::settingsDialogFor(size_t row) {
    if (row >= std::size(kDialogByRow) || kDialogByRow[row] == kNoDialog) {
        return std::nullopt;
    }
    return kDialogByRow[row];
}

}  // namespace admin
