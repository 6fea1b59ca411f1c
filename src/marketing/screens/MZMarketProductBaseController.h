#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/MZTagModel.h"
#include "goods/lists/screens/MZProductTagController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "service/PLResultCompletion.h"
#include "ui/MZListBinding.h"

// What the marketing tools choose goods for.
enum MZMarketProductUse : int { kMarketProductFullCut = 1, kMarketProductVoucher = 2, kMarketProductBrochure = 3 };

// The base of the marketing goods chooser and of its preview: the shop's on-sale goods, 20 a page,
// optionally of one goods group chosen in a drop-down under the header; the first page shown from
// the cache until the server answers; the full-cut join marks of each page. Only the reply of the
// latest fresh load is taken, and the cache feeds the list only until a reply has come. The cache
// holds the unfiltered first page alone (no group, or the latest-goods group), so the goods lists
// sharing it never show one group's goods.
class MZMarketProductBaseController : public platform::ViewController,
                                      public ChooseTagProtocol,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::GestureRecognizerDelegate {
 public:
  static constexpr const char* kStoryboard = "MarketProduct";
  static constexpr std::int32_t kPageSize = 20;
  static constexpr std::size_t kMoreThreshold = 18;
  static constexpr double kHeaderHeight = 36;
  static constexpr long kTagButtonTag = 1;
  static constexpr const char* kEmptyText = "商品哦～";
  static constexpr const char* kEmptyPrefix = "没有任何";

  int productUsedType = kMarketProductVoucher;
  std::int64_t currentActivity = 0;
  std::optional<MZTagModel> selectedTag;
  std::optional<MZTagModel> defaultTag;
  std::shared_ptr<MZProductTagController> tagController;
  // While the group drop-down shows: a clear cover over the whole screen holding it, which takes
  // every touch beside the drop-down and closes it, as the drop-down's own shade does.
  std::shared_ptr<platform::View> tagCover;
  std::shared_ptr<platform::TableView> tableView;
  std::vector<MZProductModel> items;  // the list's rows, in server order; the ticks are the screen's
  std::shared_ptr<platform::RefreshControl> refreshControl;
  std::shared_ptr<platform::View> categoryView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void initData();
  void tryLoadMoreData();
  // Binds the list to the table, with its footer; `initData` loads it.
  void initInfiniteScrolling();
  void refresh();
  // Called after every change of the list.
  virtual void checkSelected() {}
  std::shared_ptr<platform::View> createTableTagView();
  void chooseTag();
  void automaticLoadTags();
  void mannullyLoadTags();
  using TagsBlock = std::function<void(const std::vector<MZTagModel>&)>;
  void featchTagsFromRemote(TagsBlock block);
  void featchAscTagsFromRemote(TagsBlock block, std::vector<MZTagModel> arranged);
  void showTagView(std::vector<MZTagModel> tags, bool useCache);
  void cancelChoiseDirectly();
  // The cover's tap is for the cover alone: the drop-down under it answers its own touches.
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::View& touched) override;
  void setSelectedTag(std::optional<MZTagModel> tag);
  double getTagBtnLength() const;
  // The first latest-goods group of a list, if any.
  static std::optional<MZTagModel> latestGroupIn(const std::vector<MZTagModel>& tags);
  using List = MZListBinding<MZProductModel>;
  const std::shared_ptr<List>& list() const { return list_; }

  void didChooseTag(const MZTagModel& tag) override;
  void didEditTag(const MZTagModel& tag) override;
  void didDeleteTag(const MZTagModel& tag) override;
  void cancelChoise() override;

 protected:
  bool listsUnfiltered() const;
  void showEmpty(bool empty);
  // A goods reply as a page of a list: its goods with their full-cut marks, or its error.
  static void takePage(platform::Result<MZProductResponse> reply, const platform::Completion<List::Reply>& page);

 private:
  void readCache(std::function<void(std::vector<MZProductModel>)> block);
  void writeCache(const std::vector<MZProductModel>& page);
  void requestPage(std::int32_t pageNo, PLResultCompletion<MZProductResponse> done);
  void showProducts(const std::vector<MZProductModel>& products);
  std::shared_ptr<List> list_;
};
