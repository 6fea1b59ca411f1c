#include "orders/screens/MZFansOrderViewController.h"

#include "orders/MZOrderService.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZService.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

std::shared_ptr<MZFansOrderViewController> MZFansOrderViewController::initWithFansType(
    std::int64_t fansType, std::int64_t fansId, std::int64_t buyerId, std::string fansName, std::string registerType) {
  std::shared_ptr<MZFansOrderViewController> screen;
  if (auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier)) {
    screen = std::dynamic_pointer_cast<MZFansOrderViewController>(*made);
  }
  if (!screen) screen = std::make_shared<MZFansOrderViewController>();
  screen->fans_type = fansType;
  screen->fans_id = fansId;
  screen->buyer_id = buyerId;
  screen->fans_name = std::move(fansName);
  screen->register_type = std::move(registerType);
  return screen;
}

void MZFansOrderViewController::viewDidLoad() {
  MZOrderBaseViewController::viewDidLoad();
  setTitle(fans_name + (register_type == "fenxiao" ? "的分销采购订单" : "的订单"));
  Loader::Source source;
  source.pageSize = MZOrderService::kPageSize;
  source.key = [](const MZOrderModel& trade) { return trade.tid; };
  const auto fansId = fans_id, fansType = fans_type, buyerId = buyer_id;
  source.pagedFetch = [fansId, fansType, buyerId](const MZListRequest& request, Loader::CachedSink cached,
                                                  platform::Completion<Loader::PageReply> done) {
    auto toPage = [done = std::move(done)](platform::Result<MZTradePage> page) mutable {
      if (!page) return done(Loader::PageReply(page.error()));
      done(Loader::Page{std::move(page->trades), page->has_next});
    };
    const auto page = static_cast<std::int32_t>(request.page);
    if (request.pageSize != MZOrderService::kPageSize) {
      MZOrderService::getTradeListForUserWithFansId(fansId, fansType, buyerId, page,
                                                    static_cast<std::int32_t>(request.pageSize),
                                                    {std::move(toPage), "buyer trades refresh"});
      return;
    }
    MZOrderService::getTradeListForUserWithFansId(
        fansId, fansType, buyerId, page, [cached](std::vector<MZOrderModel> stored) { cached(std::move(stored)); },
        {std::move(toPage), "buyer trades"});
  };
  loader_ = Loader::make(std::move(source));
  std::weak_ptr<MZFansOrderViewController> weak = std::static_pointer_cast<MZFansOrderViewController>(shared_from_this());
  loader_->setOnChange([weak](const std::optional<platform::Error>& failure) {
    if (auto self = weak.lock()) self->show(failure);
  });
  initInfiniteScrolling();
  loadTradesForUserWithFirstPage();
}

void MZFansOrderViewController::initInfiniteScrolling() {
  std::weak_ptr<MZFansOrderViewController> weak = std::static_pointer_cast<MZFansOrderViewController>(shared_from_this());
  addInfiniteScrollingWithActionHandler(
      *tableView,
      [weak] {
        if (auto self = weak.lock()) self->loadMoreTradesForUser();
      },
      TrelInfiniteScrollingPositionBottom);
  if (auto more = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom)) more->setEnabled(false);
}

void MZFansOrderViewController::loadTradesForUserWithFirstPage() {
  if (!refreshControl->isRefreshing()) MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  loader_->refresh();
}

void MZFansOrderViewController::loadMoreTradesForUser() { loader_->loadMore(); }

void MZFansOrderViewController::refreshAction() { loader_->refresh(); }

void MZFansOrderViewController::viewWillAppear(bool animated) {
  MZOrderBaseViewController::viewWillAppear(animated);
  if (isFirstLoad) {
    isFirstLoad = false;
    return;
  }
  loader_->refreshShown();
}

void MZFansOrderViewController::show(const std::optional<platform::Error>& failure) {
  const auto state = loader_->state();
  const bool waiting = state == MZListState::Loading || state == MZListState::Refreshing ||
                       state == MZListState::LoadingMore;
  orderlistArray = loader_->items();
  reloadTableview();
  if (waiting && !failure) return;
  MZViewControllerLoader::dismissWithoutAnimation();
  refreshControl->endRefreshing();
  auto more = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom);
  if (more) more->stopAnimating();
  // A failed page keeps the rows and the page shown; the toast says why.
  if (failure) return MZService::showNotificationwithError(failure);
  checkEmpty();
  if (more) more->setEnabled(loader_->hasMore());
}
