#include "goods/lists/screens/MZProductTableController.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "goods/MZProductService.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/screens/OmbrMenuAddition.h"
#include "platform/ui/Application.h"
#include "service/MZService.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "ui/UITableView+Background.h"

std::shared_ptr<MZProductTableController> MZProductTableController::make(std::int64_t typeIndex,
                                                                         std::weak_ptr<ProductDetailProtocol> parent) {
  auto list = std::make_shared<MZProductTableController>();
  list->productTypeIndex = typeIndex;
  list->productActionDelegate = std::move(parent);
  list->setStoryboardOrigin(kStoryboard, kIdentifier);
  return list;
}

bool MZProductTableController::isWholeList(const std::optional<MZTagModel>& tag) const {
  if (!tag) return true;
  return defaultTag_ && tag->id == defaultTag_->id;
}

void MZProductTableController::setSelectedTag(std::optional<MZTagModel> tag) {
  selectedTag_ = std::move(tag);
  shouldReloadFromRemote_ = true;
}

MZProductBaseController::Loader::Source MZProductTableController::makeSource() {
  std::weak_ptr<MZProductTableController> weak = std::static_pointer_cast<MZProductTableController>(shared_from_this());
  Loader::Source source;
  source.hasMoreAfter = [](std::size_t, std::size_t count) { return count > kMoreThreshold; };
  // A created item put first shifts the server's pages by one: the next page repeats a row.
  source.key = [](const MZProductModel& item) { return std::to_string(item.num_iid); };
  source.fetch = [weak](const MZListRequest& request, platform::Completion<Loader::Reply> done) {
    auto self = weak.lock();
    if (!self) return done(Loader::Reply(platform::Error("goods.lists", 1, "gone")));
    self->requestedTag_ = self->selectedTag_;
    const std::int64_t status = self->productTypeIndex == 0   ? MZProductService::kStatusOnSale
                                : self->productTypeIndex == 1 ? MZProductService::kStatusSoldOut
                                                              : MZProductService::kStatusInWarehouse;
    const bool markJoins = self->productTypeIndex == 0 && request.page == 1;
    MZProductService::getProductsByStatus(
        status, self->selectedTag_, 0, request.page, request.pageSize,
        {[done = std::move(done), markJoins](platform::Result<MZProductResponse> page) mutable {
           if (!page) return done(Loader::Reply(page.error()));
           auto items = std::move(page.value().items);
           if (markJoins && page.value().joins) markFullCut(items, *page.value().joins);
           done(Loader::Reply(std::move(items)));
         },
         "goods list page"});
  };
  source.readCached = [weak](MZProductDataManager::ProductsBlock block) {
    auto self = weak.lock();
    if (!self || !self->isWholeList(self->selectedTag_)) return block(std::vector<MZProductModel>{});
    auto& cache = MZProductDataManager::sharedInstance();
    if (self->productTypeIndex == 0) {
      cache.loadOnSaleFromCacheWithBlock(std::move(block));
    } else if (self->productTypeIndex == 1) {
      cache.loadSoldOutFromCacheWithBlock(std::move(block));
    } else {
      cache.loadWriteOffFromCacheWithBlock(std::move(block));
    }
  };
  source.answered = [weak](const MZListRequest& request, std::span<const MZProductModel> taken,
                           const std::optional<platform::Error>& failure) {
    auto self = weak.lock();
    if (!self) return;
    self->pageAnswered(request, failure);
    // A group's page is not the list: the next opening would show it as the whole list.
    if (failure || request.page != 1 || !self->isWholeList(self->requestedTag_)) return;
    // The lists are the banners' own, in order (on sale, sold out, the warehouse).
    MZProductDataManager::sharedInstance().setProducts(static_cast<MZProductDataManager::Banner>(self->productTypeIndex), taken);
  };
  return source;
}

MZListLook MZProductTableController::listLook() const {
  // The HUD, the empty text and the network indicator are the screen's: the first two lie over the
  // host's view, and the lists beside this one read their stored pages while this one waits.
  return MZListLook().error(kServerError).noMore("").noHud().ownPlaceholder();
}

void MZProductTableController::viewDidLoad() {
  MZProductBaseController::viewDidLoad();
  std::weak_ptr<MZProductTableController> weak = std::static_pointer_cast<MZProductTableController>(shared_from_this());
  refreshControl_ = std::make_shared<platform::RefreshControl>();
  refreshControl_->setTintColor(MZColorManager::getColorFromColorString("#505050"));
  refreshControl_->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto held = weak.lock()) held->refresh();
  });
  tableView_->setRefreshControl(refreshControl_);
  // Show the cached first page; the server is asked when the list comes on screen.
  loadFromCache_ = true;
  list_->loader()->readCached();
}

void MZProductTableController::viewWillAppear(bool) {
  if (refreshControl_) refreshControl_->endRefreshing();
}

void MZProductTableController::viewWillDisappear(bool) {
  // The HUD this list put up is the host's; it must not outlive the screen.
  MZViewControllerLoader::dismissInView(hostView());
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void MZProductTableController::setLoadMoreEnabled(bool enabled) {
  if (auto control = infiniteScrollingViewForPosition(*tableView_, TrelInfiniteScrollingPositionBottom))
    control->setEnabled(enabled);
}

std::pair<std::string, std::string> MZProductTableController::emptyText() const {
  if (productTypeIndex == 0) return {"", "点击下方“添加商品”哦~"};
  return {"没有任何", "商品哦～"};
}

void MZProductTableController::showEmpty() {
  const auto [prefix, text] = emptyText();
  MZViewControllerLoader::addEmptyIndicatorIn(view(), text, prefix);
  emptyShown_ = true;
}

void MZProductTableController::hideEmpty() {
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  emptyShown_ = false;
}

void MZProductTableController::reloadDataFromRemote() {
  if (!list_) return;
  loadFromCache_ = false;
  shouldReloadFromRemote_ = false;
  hideEmpty();
  if (items().empty()) MZViewControllerLoader::showBaseLoadingWithSuperView(hostView());
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  list_->refresh();
}

void MZProductTableController::initData() {
  loadFromCache_ = false;
  shouldReloadFromRemote_ = false;
  hideEmpty();
  if (items().empty()) MZViewControllerLoader::showBaseLoadingWithSuperView(hostView());
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  // The store and the server answer in any order; the skeleton drops a cached page that comes late.
  list_->load();
}

void MZProductTableController::reloadInitDataFromRemote() {
  if (!list_) return;
  if (loadFromCache_ || shouldReloadFromRemote_) return initData();
  if (items().empty()) showEmpty();
}

void MZProductTableController::refresh() {
  MZViewControllerLoader::dismiss();
  initData();
  if (isEditingList())
    if (auto parent = productActionDelegate.lock()) parent->isCheckAllProducts(false);
}

void MZProductTableController::tryLoadMoreData() {
  if (list_) list_->loadMore();
}

// Only a server's answer ends a request: a cached page read at load asked nothing, and the HUD it
// would take down may be another list's. The binding has shown the rows, the toast and the footer.
void MZProductTableController::pageAnswered(const MZListRequest& request, const std::optional<platform::Error>& failure) {
  const bool further = request.page > 1;
  if (refreshControl_) refreshControl_->endRefreshing();
  MZViewControllerLoader::dismiss();
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  if (failure) {
    // A later page that failed ends the paging until page 1 is asked again.
    if (further) setLoadMoreEnabled(false);
    return;
  }
  if (further) {
    if (list_->loader()->lastPageCount() == 0) {
      MZServiceEnvironment::showToast("没有更多内容");
    } else if (auto parent = productActionDelegate.lock()) {
      parent->isCheckAllProducts(false);
    }
    return;
  }
  if (items().empty()) {
    showEmpty();
  } else {
    hideEmpty();
    addTableTopView(*tableView_);
  }
}

void MZProductTableController::editTable() {
  selectAllProduct(false);
  tableView_->setEditing(true, true);
  tableView_->reloadData();
}

void MZProductTableController::cancelEditTable() {
  tableView_->setEditing(false, true);
  tableView_->reloadData();
}

bool MZProductTableController::takeRemovedItem(const MZProductModel& gone) {
  if (!dropRemovedItem(gone)) return false;
  showEmpty();
  return list_ && list_->loader()->hasMore();
}

bool MZProductTableController::takeSavedItem(const MZProductModel& saved, bool arrives) {
  if (!list_) return false;  // not loaded yet: it reads the cache, then the server, when it is
  const auto& tags = saved.item_tags;
  const bool inGroup = isWholeList(selectedTag_) ||
                       (tags && std::any_of(tags->begin(), tags->end(), [&](const MZTagModel& tag) { return tag.id == selectedTag_->id; }));
  const bool belongs = inGroup && MZProductDataManager::bannerOf(saved) == productTypeIndex;
  if (belongs && showSavedItem(saved)) return false;
  auto rows = items();
  if (belongs) {
    if (!arrives) return false;  // an edited item no list has shown comes with its page
    rows.insert(rows.begin(), saved);
    replaceItems(std::move(rows));
    hideEmpty();
    return false;
  }
  if (std::erase(rows, saved) == 0) return false;
  replaceItems(std::move(rows));
  if (!items().empty()) return false;
  showEmpty();
  // Emptied, the list asks the server again only when pages are left: one that held all its items
  // has nothing more to show.
  return list_->loader()->hasMore();
}

void MZProductTableController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (auto control = infiniteScrollingViewForPosition(*tableView_, TrelInfiniteScrollingPositionBottom))
    if (control->state() != TrelInfiniteScrollingStateStopped) return;
  const double bottom = scrollView.contentSize().height - scrollView.frame().height();
  const double offset = scrollView.contentOffset().y;
  if (offset > bottom && bottom > 0) return;
  const int y = static_cast<int>(offset);
  auto parent = productActionDelegate.lock();
  if (y - lastPosition_ >= kScrollStep) {
    lastPosition_ = y;
    if (parent && !(refreshControl_ && refreshControl_->isRefreshing())) parent->scrollTableView(false);
  } else if (lastPosition_ - y >= kScrollStep) {
    lastPosition_ = y;
    if (parent) parent->scrollTableView(true);
  }
}
