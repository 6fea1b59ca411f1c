#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/MZTagChooser.h"
#include "goods/lists/MZTagModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// Choosing the groups of goods: of the ticked goods at once ("tagedit", pushed; saves, tells the
// "goods item changed" event for each of them and hands the choice to `finishBlock`), or of one item
// ("tagsettings", a navigation controller shown modally; saves and hands the choice to `finishBlock`). Groups are told apart by id; the choice keeps
// the order of ticking.
class MZTagSettingController : public platform::ViewController,
                               public MZTagChooser,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "TagSettings";
  static constexpr const char* kBatchIdentifier = "tagedit";
  static constexpr const char* kOneItemIdentifier = "tagsettings";
  static constexpr double kRowHeight = 80;

  static void registerScreens();

  // 0: the ticked goods, `theProducts` (their rows, in row order); non-zero: one item (or, without
  // one, the choice handed back).
  std::int64_t productTagType = 0;
  std::optional<MZProductModel> theProduct;
  std::vector<MZTagModel> selectedTags;
  std::vector<MZProductModel> theProducts;
  std::function<void(const std::vector<MZTagModel>&)> finishBlock;

  const std::vector<MZTagModel>& groupList() const { return groupList_; }
  const std::vector<MZTagModel>& selectGroupList() const { return selectGroupList_; }
  const std::shared_ptr<platform::Button>& confirmBtn() const { return confirmBtn_; }
  const std::shared_ptr<platform::TableView>& groupsTableView() const { return groupsTableView_; }
  void getGroupList();
  // One item's choice handed back to `finish`, not saved.
  void chooseTags(std::vector<MZTagModel> selected, Finish finish) override;
  void confirmAction();
  // "添加": the group creation screen, for admins; the list reloads when this screen shows again.
  void manageGroup();
  // "12,7,30": the chosen groups' ids in the order chosen.
  std::string formatGroupIDs() const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(groupList_.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  bool isChosen(std::int64_t id) const;
  void close();

  std::vector<MZTagModel> groupList_;
  std::vector<MZTagModel> selectGroupList_;
  std::shared_ptr<platform::TableView> groupsTableView_;
  std::shared_ptr<platform::Button> confirmBtn_;
};
