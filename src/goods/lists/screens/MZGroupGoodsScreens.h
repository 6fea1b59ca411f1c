#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZGoodsPage.h"
#include "goods/lists/MZProductModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// The goods picked in a list, by num_iid in the order they were ticked; rows move, ids do not.
class MZGoodsSelection {
 public:
  bool contains(std::int32_t id) const;
  // Answers whether the id is ticked afterwards.
  bool toggle(std::int32_t id);
  void add(std::int32_t id);
  void remove(std::int32_t id);
  void clear() { ids_.clear(); }
  std::size_t size() const { return ids_.size(); }
  const std::vector<std::int32_t>& ids() const { return ids_; }
  // "3,1": the ids joined by commas, in ticking order.
  std::string joined() const;

 private:
  std::vector<std::int32_t> ids_;
};

// The bottom bar of the edit mode: select all and remove with the count.
class MZRemoveGoodsToolbar : public platform::View {
 public:
  explicit MZRemoveGoodsToolbar(platform::Rect frame);
  void setSelectedCount(std::size_t count);
  std::size_t selectnumber() const { return selectnumber_; }
  void clearSelectState();
  void setChooseAllButtonSelectedStatue(bool selected) { chooseAllBtn->setSelected(selected); }

  std::shared_ptr<platform::Button> removeBtn = std::make_shared<platform::Button>();
  std::shared_ptr<platform::Button> chooseAllBtn = std::make_shared<platform::Button>();

 private:
  std::size_t selectnumber_ = 0;
};

// The bottom bar of the normal mode: one button that opens the goods chooser.
class MZChooseGoodsToolbar : public platform::View {
 public:
  explicit MZChooseGoodsToolbar(platform::Rect frame);
  std::shared_ptr<platform::Button> chooseBtn = std::make_shared<platform::Button>();
};

// The goods of one group, 20 a page; with the group's leave, an edit mode that takes ticked goods
// out of the group. The selection is held by num_iid and cleared by every first-page load, so a
// removal never sends the ids of rows that moved in under the ticks.
class MZEditGoodsInTheGroupViewController : public platform::ViewController,
                                            public platform::TableViewDataSource,
                                            public platform::TableViewDelegate {
 public:
  static constexpr std::size_t kPageSize = 20;
  static constexpr const char* kEditTitle = "编辑";
  static constexpr const char* kCancelTitle = "取消";

  static std::shared_ptr<MZEditGoodsInTheGroupViewController> make(std::int64_t groupID, std::string groupName,
                                                                   bool canRemoveGoodsInGroup);

  // Opens the goods chooser (by default presents it); it calls `changed` when the group's goods changed.
  std::function<void(MZEditGoodsInTheGroupViewController&, std::function<void()> changed)> openChooser;

  void loadFirstPage();
  void loadMore();
  bool isEditingGoods() const { return editing_; }
  // The edit item's tap: enters or leaves the edit mode.
  void toggleEditMode();
  void chooseAll(bool on);
  void removeSelectedGoods();

  const std::vector<MZProductModel>& items() const { return items_; }
  const MZGoodsSelection& selection() const { return selection_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::Button>& editButton() const { return editButton_; }
  const std::shared_ptr<MZRemoveGoodsToolbar>& removeButtonToolBar() const { return removeBar_; }
  const std::shared_ptr<MZChooseGoodsToolbar>& chooseButtonToolBar() const { return chooseBar_; }

  void loadView() override;
  void viewDidLoad() override;

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(items_.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 110.0; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  MZEditGoodsInTheGroupViewController() = default;

 private:
  using List = MZListBinding<MZProductModel>;
  void showEditItem();
  void refreshCount();
  void showGoods(const std::vector<MZProductModel>& goods);

  std::int64_t groupID_ = 0;
  std::string groupName_;
  bool canRemove_ = false;
  std::vector<MZProductModel> items_;
  std::int64_t totalResults_ = 0;
  std::shared_ptr<List> list_;
  bool editing_ = false;
  MZGoodsSelection selection_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> editButton_;
  std::shared_ptr<platform::BarButtonItem> editItem_;
  std::shared_ptr<MZRemoveGoodsToolbar> removeBar_;
  std::shared_ptr<MZChooseGoodsToolbar> chooseBar_;
};
