/*
 * Feeds the level table from `levels` and passes the screen's requests on to MZUserLevelService.
 * Fetched pages are merged into `levels` before the caller's block runs, and the row methods read
 * the same vector, so a cell and a tap agree on the level at an index.
 */
#include "customers/screens/UserLevelViewModel.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// 1 to 10 give 1, 11 gives 10 / 10 + 1 = 2, and 95 gives 94 / 10 + 1 = 10. 0 and numbers from 100
// up are caught first.
std::int32_t UserLevelViewModel::displayValue(std::int64_t levelNum) {
  if (levelNum == 0) return 1;
  if (levelNum >= 100) return 10;
  // Below 0 the division truncates toward zero, as the platform's client always did.
  return static_cast<std::int32_t>((levelNum - 1) / 10 + 1);
}

void UserLevelViewModel::getUserLevelsWithPage(std::int32_t page, LevelsBlock block) {
  std::weak_ptr<UserLevelViewModel> weak = weak_from_this();
  // Runs for the stored page and the server's reply alike; as page 1 assigns instead of appending,
  // the second answer does not double the rows.
  auto answer = [weak, page](platform::Result<LevelList> reply, PLReplyOrigin origin, const LevelsBlock& block) {
    auto self = weak.lock();
    if (self && reply && *reply) {
      const auto& got = **reply;
      if (page == 1) {
        self->levels = got;
      } else {
        self->levels.insert(self->levels.end(), got.begin(), got.end());
      }
      if (self->emptyTableBlock) self->emptyTableBlock(self->levels.empty());
    }
    // The caller is answered even when the reply failed or this view model is gone.
    block(std::move(reply), origin);
  };
  MZUserLevelService::getTeamInfoWithPage(page, page == 1,
                                          PLCachedCompletionStep<LevelList>(std::move(block), "user levels", answer));
}

void UserLevelViewModel::updateLevelWithLevelId(std::int64_t levelId, PLResultCompletion<bool> block) {
  MZUserLevelService::updateFansLevelWithFansId(std::to_string(fan_id), register_type, levelId, std::move(block));
}

void UserLevelViewModel::addNewLevelWithName(const std::string& name, std::int32_t order,
                                             PLResultCompletion<MZUserLevelService::Added> block) {
  MZUserLevelService::setTeamInfoWithRuleName(
      name, order,
      {[block](platform::Result<MZUserLevelService::Added> added) {
         if (added && !added->success) added->membercard_id = 0;
         block(std::move(added));
       },
       "add user level"});
}

std::shared_ptr<platform::TableViewCell> UserLevelViewModel::cellForRow(platform::TableView& table, platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A negative row turns into a huge unsigned number, so this one comparison refuses it too.
  if (cell && row < levels.size() && cellDataSourceBlock) cellDataSourceBlock(*cell, levels[row], indexPath);
  return cell;
}

void UserLevelViewModel::didSelectRow(platform::TableView&, platform::IndexPath indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < levels.size() && selectRowBlock) selectRowBlock(indexPath, levels[row]);
}
