#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/ProductModel.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// A list of the shop's member levels or customer tags to tick for a goods item's purchase rights.
// The chosen ids and names move together and reach the opener only through "完成"; leaving after
// any tick asks "是否放弃修改". Ticks are kept by id value, so they hold across pages; the opener's
// ids keep their form and a new tick is a decimal text.
class MZPurchaseRightListController : public platform::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "kProductUserTagCellID";
  static constexpr const char* kLeaveQuestion = "是否放弃修改";
  static constexpr long kCheckTag = 1;
  static constexpr long kNameTag = 2;

  struct Entry {
    std::int64_t id = 0;
    std::string name;
  };
  using SaveBlock = std::function<void(const std::vector<MZRightId>& ids, const std::vector<std::string>& names)>;

  SaveBlock saveBlock;
  bool isChanged = false;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::Button> completeBtn;

  void viewDidLoad() override;
  void completeAction();
  void backAction();
  const std::vector<Entry>& dataArray() const;
  bool isTicked(std::int64_t id);

 protected:
  using List = MZListBinding<Entry>;
  virtual std::string screenTitle() const = 0;
  virtual bool paged() const = 0;
  virtual void fetch(const MZListRequest& request, platform::Completion<platform::Result<std::vector<Entry>>> done) = 0;
  // The opener's choice, in the lists the subclass exposes.
  virtual std::vector<MZRightId>& selectedIds() = 0;
  virtual std::vector<std::string>& selectedNames() = 0;

 private:
  void showEntries(const std::vector<Entry>& entries);
  void rebuild();
  void toggle(std::size_t index, platform::TableView& table, platform::IndexPath indexPath);
  std::vector<MZRightId>::iterator findTick(std::int64_t id);

  std::shared_ptr<List> list_;
};

// Purchase rights by member level: the shop's free member cards, twenty a page.
class MZProductUserLevelViewController : public MZPurchaseRightListController {
 public:
  std::vector<MZRightId> selectLevels;
  std::vector<std::string> selectLevelNames;

 protected:
  std::string screenTitle() const override { return "会员等级"; }
  bool paged() const override { return true; }
  void fetch(const MZListRequest& request, platform::Completion<platform::Result<std::vector<Entry>>> done) override;
  std::vector<MZRightId>& selectedIds() override { return selectLevels; }
  std::vector<std::string>& selectedNames() override { return selectLevelNames; }
};

// Purchase rights by customer tag: all the shop's tags in one reply.
class MZProductUserTagViewController : public MZPurchaseRightListController {
 public:
  std::vector<MZRightId> selectTags;
  std::vector<std::string> selectTagNames;

 protected:
  std::string screenTitle() const override { return "会员标签"; }
  bool paged() const override { return false; }
  void fetch(const MZListRequest& request, platform::Completion<platform::Result<std::vector<Entry>>> done) override;
  std::vector<MZRightId>& selectedIds() override { return selectTags; }
  std::vector<std::string>& selectedNames() override { return selectTagNames; }
};
