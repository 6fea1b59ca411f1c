#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "marketing/MZFullCutModel.h"
#include "marketing/screens/MZMarketBaseController.h"
#include "platform/ui/Button.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "ui/MZListBinding.h"

// The shop's full-cut activities in three tabs by list state (not started, ongoing, finished),
// twenty a page while a page is full. A reply for a tab left behind is dropped.
class MZFullCutMarketController : public MZMarketBaseController {
 public:
  static constexpr const char* kStoryboard = "FullMarket";
  static constexpr const char* kIdentifier = "fullCut";
  static constexpr const char* kEditorIdentifier = "createFullCut";
  static constexpr double kHeaderHeight = 36;
  static constexpr const char* kEmptyText = "活动哦～";
  static constexpr const char* kEmptyPrefix = "没有任何";
  using List = MZListBinding<MZFullCutModel>;

  unsigned useStatus = 0;
  std::vector<MZFullCutModel> fullCut_list;
  std::shared_ptr<platform::View> headView, scrollSeperateV;
  std::shared_ptr<platform::Button> notUsedLB, beingUsedLB, haveUsedLB;  // the tabs of states 0, 1, 2

  void viewDidLoad() override;
  void setScrollSeperateLocation(unsigned state);
  void swipedAction(platform::SwipeGestureRecognizer::Direction direction);
  void loadData();
  void tryLoadMoreData();
  void createActivity();
  const std::shared_ptr<List>& list() const { return list_; }
  // The number of the last page the server gave.
  std::int64_t page() const { return list_ ? static_cast<std::int64_t>(list_->loader()->page()) : 0; }

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

 private:
  void showActivities(const std::vector<MZFullCutModel>& activities);
  void openEditor(std::int64_t activityId, std::optional<std::size_t> row);
  std::shared_ptr<platform::Button> tabLabel(unsigned state) const;

  std::shared_ptr<List> list_;
};
