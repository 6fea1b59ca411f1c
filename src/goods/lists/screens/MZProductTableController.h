#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "goods/lists/MZTagModel.h"
#include "goods/lists/screens/MZProductBaseController.h"
#include "platform/ui/RefreshControl.h"

// One list of the goods management screen: on sale, sold out or in the warehouse. Shows its
// cached first page, then pages of 20 from the server (another page while the last held more than
// 18), filtered by one goods group. Only a page of the whole list (no group, or the default group
// whose goods the cache holds) is written to the cache.
class MZProductTableController : public MZProductBaseController {
 public:
  static constexpr const char* kStoryboard = "ProductList";
  static constexpr const char* kIdentifier = "product_item";
  static constexpr std::size_t kMoreThreshold = 18;
  static constexpr int kScrollStep = 31;

  static std::shared_ptr<MZProductTableController> make(std::int64_t typeIndex,
                                                        std::weak_ptr<ProductDetailProtocol> parent);

  const std::optional<MZTagModel>& selectedTag() const { return selectedTag_; }
  const std::optional<MZTagModel>& defaultTag() const { return defaultTag_; }
  void setSelectedTag(std::optional<MZTagModel> tag);
  void setDefaultTag(std::optional<MZTagModel> tag) { defaultTag_ = std::move(tag); }
  bool loadFromCache() const { return loadFromCache_; }
  bool shouldReloadFromRemote() const { return shouldReloadFromRemote_; }

  void reloadDataFromRemote() override;
  // The list came on screen: fetch when it shows only cached rows or its group changed.
  void reloadInitDataFromRemote();
  // Pull to refresh.
  void refresh();
  void tryLoadMoreData();
  void editTable();
  void cancelEditTable();
  // A removed goods item: its row goes; an emptied list shows its empty text. True when that took
  // the last row and pages are left to read.
  bool takeRemovedItem(const MZProductModel& gone);
  // A goods item saved: its row follows it while the item still belongs to this list (by its
  // listing and stock, and the group shown) and leaves otherwise; an arriving item (created, or
  // moved here from another list) that belongs comes first. The cached pages are the data manager's business. True when the item's leaving
  // took the last row and pages are left to read.
  bool takeSavedItem(const MZProductModel& saved, bool arrives);
  // The empty text of this list, prefix first.
  std::pair<std::string, std::string> emptyText() const;
  bool showsEmptyText() const { return emptyShown_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

 protected:
  Loader::Source makeSource() override;
  MZListLook listLook() const override;

 private:
  // Whether a page asked with this group is the whole list, so the cache may hold it.
  bool isWholeList(const std::optional<MZTagModel>& tag) const;
  void initData();
  void showEmpty();
  void hideEmpty();
  void setLoadMoreEnabled(bool enabled);
  void pageAnswered(const MZListRequest& request, const std::optional<platform::Error>& failure);

  std::optional<MZTagModel> selectedTag_;
  std::optional<MZTagModel> defaultTag_;
  // The group of the newest request: the page that answers it is the one the loader takes.
  std::optional<MZTagModel> requestedTag_;
  bool loadFromCache_ = false;
  bool shouldReloadFromRemote_ = false;
  bool emptyShown_ = false;
  int lastPosition_ = 0;
  std::shared_ptr<platform::RefreshControl> refreshControl_;
};
