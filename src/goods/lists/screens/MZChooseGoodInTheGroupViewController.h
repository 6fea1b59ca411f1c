#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/screens/MZGroupGoodsScreens.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

class MZFinishChangeGoodBarItem;

class MZFinishChangeGoodBarItemDelegate {
 public:
  virtual ~MZFinishChangeGoodBarItemDelegate() = default;
  virtual void finishChangeBarItemClickedWithCount(std::size_t count) = 0;
  virtual void finishChangeBarItemChangeToCount(MZFinishChangeGoodBarItem&, std::size_t) {}
};

// The done button with a running count: "完成(5)".
class MZFinishChangeGoodBarItem : public platform::BarButtonItem {
 public:
  MZFinishChangeGoodBarItem(std::string itemTitle, std::size_t count);

  std::size_t count() const { return count_; }
  void setCount(std::size_t count);
  void addSelectedCount() { setCount(count_ + 1); }
  void minusSelectedCount() {
    if (count_ > 0) setCount(count_ - 1);
  }
  void setDelegate(std::weak_ptr<MZFinishChangeGoodBarItemDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  std::string itemTitle_;
  std::size_t count_ = 0;
  std::weak_ptr<MZFinishChangeGoodBarItemDelegate> delegate_;
};

// The goods chooser of one group: every goods of the shop, those of the group ticked; ticks and
// unticks are held by num_iid across the full list and the search, and "完成" adds the ticked
// goods, then takes the unticked ones out. A failed add or removal keeps the chooser open with
// what is still to send, so a new tap sends it again.
class MZChooseGoodInTheGroupViewController : public platform::ViewController,
                                             public platform::TableViewDataSource,
                                             public platform::TableViewDelegate,
                                             public platform::SearchBarDelegate,
                                             public MZFinishChangeGoodBarItemDelegate {
 public:
  using List = MZListBinding<MZProductModel>;
  using Loader = List::Loader;
  static constexpr const char* kTitle = "选择商品";

  static std::shared_ptr<MZChooseGoodInTheGroupViewController> make(std::int64_t groupID,
                                                                    const MZGroupTotalModel& existsGoodModel,
                                                                    std::function<void()> changeGoodBlock);

  bool searchMode() const { return searchMode_; }
  const Loader& shownList() const { return *list_->loader(); }
  bool isTicked(const MZProductModel& item) const;
  const MZGoodsSelection& addGoods() const { return add_; }
  const MZGoodsSelection& removeGoods() const { return remove_; }
  const std::shared_ptr<MZFinishChangeGoodBarItem>& rightBarButtonItem() const { return doneItem_; }
  const std::shared_ptr<platform::TableView>& normalTableView() const { return tableView_; }
  const std::shared_ptr<platform::SearchBar>& searchBar() const { return searchBar_; }

  void refresh();
  void loadMore();
  void search(const std::string& text);
  void cancelSearch();
  void cancelChangeGoodBarButtonItemClick();

  void loadView() override;
  void viewDidLoad() override;

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(goods_.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 110.0; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  void searchBarSearchButtonClicked(platform::SearchBar& bar) override { search(bar.text()); }
  void searchBarCancelButtonClicked(platform::SearchBar&) override { cancelSearch(); }
  void searchBarTextDidBeginEditing(platform::SearchBar& bar) override { bar.setShowsCancelButton(true, true); }
  void searchBarTextDidEndEditing(platform::SearchBar& bar) override {
    bar.setShowsCancelButton(searchMode_ || !bar.text().empty(), true);
  }

  void finishChangeBarItemClickedWithCount(std::size_t count) override;

 private:
  // The whole list and the search: the same request, each with the total of its latest reply.
  List::Source goodsSource(std::int32_t& total);
  void showGoods(const std::vector<MZProductModel>& goods) { goods_ = goods; }
  bool belongs(const MZProductModel& item) const;
  void sendRemovals();
  void close();

  std::int64_t groupID_ = 0;
  std::size_t goodCountInGroup_ = 0;
  std::function<void()> changeGoodBlock_;
  bool searchMode_ = false;
  std::int32_t normalTotal_ = 0;
  std::int32_t searchTotal_ = 0;
  // List 0 is the whole list, 1 the search; the whole list keeps its pages for the search's cancel.
  std::shared_ptr<List> list_;
  std::vector<MZProductModel> goods_;
  MZGoodsSelection add_;
  MZGoodsSelection remove_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::SearchBar> searchBar_;
  std::shared_ptr<platform::RefreshControl> refreshControl_;
  std::shared_ptr<MZFinishChangeGoodBarItem> doneItem_;
};
