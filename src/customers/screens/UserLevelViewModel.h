#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "customers/MZUserLevelService.h"
#include "platform/foundation/Result.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// The level screen's table and its service calls: the levels loaded so far, their rows and the
// customer whose level is set.
class UserLevelViewModel : public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public std::enable_shared_from_this<UserLevelViewModel> {
 public:
  using Levels = MZUserLevelService::Levels;
  using LevelList = MZUserLevelService::LevelList;
  // For page 1 the stored page first, then the server's. No list and no error changes nothing.
  using LevelsBlock = PLCachedCompletion<LevelList>;
  static constexpr const char* kCellIdentifier = "UserLevelCell";

  Levels levels;
  // The customer: the fans id, or the buyer id's magnitude when the fans id is 0; 0 for nobody.
  std::int64_t fan_id = 0;
  std::string register_type;
  std::string fan_level_name;
  std::function<void(bool empty)> emptyTableBlock;
  std::function<void(platform::TableViewCell& cell, const MZTeamRuleModel& level, platform::IndexPath indexPath)> cellDataSourceBlock;
  std::function<void(platform::IndexPath indexPath, const MZTeamRuleModel& level)> selectRowBlock;

  // Page 1 replaces the levels (the stored page too), later pages add to them.
  void getUserLevelsWithPage(std::int32_t page, LevelsBlock block);
  void updateLevelWithLevelId(std::int64_t levelId, PLResultCompletion<bool> block);
  // The new level's id is 0 unless the reply says it succeeded.
  void addNewLevelWithName(const std::string& name, std::int32_t order, PLResultCompletion<MZUserLevelService::Added> block);

  // The value 1 to 10 shown for a level number: its decile.
  static std::int32_t displayValue(std::int64_t levelNum);

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(levels.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44.0; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
};
