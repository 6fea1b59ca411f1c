#include "orders/screens/MZFansOrderViewController.h"

#include "orders/MZOrderService.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZService.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

bool busy(MZListState state) {
  return state == MZListState::Loading || state == MZListState::Refreshing || state == MZListState::LoadingMore;
}

}  // namespace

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
  source.key = [](const std::shared_ptr<MZOrderModel>& trade) { return trade->tid; };
  const auto fansId = fans_id, fansType = fans_type, buyerId = buyer_id;
  std::weak_ptr<MZFansOrderViewController> weak = std::static_pointer_cast<MZFansOrderViewController>(shared_from_this());
  source.pagedFetch = [weak, fansId, fansType, buyerId](const MZListRequest& request, Loader::CachedSink cached,
                                                        platform::Completion<Loader::PageReply> done) {
    auto toPage = [done = std::move(done)](platform::Result<MZTradePage> page) mutable {
      if (!page) return done(Loader::PageReply(page.error()));
      done(Loader::Page{shared(std::move(page->trades)), page->has_next});
    };
    const auto page = static_cast<std::int32_t>(request.page);
    // A return to the screen reads no stored page, whatever the number of trades it shows.
    auto self = weak.lock();
    if (request.pageSize != MZOrderService::kPageSize || (self && self->refreshingShown_)) {
      MZOrderService::getTradeListForUserWithFansId(fansId, fansType, buyerId, page,
                                                    static_cast<std::int32_t>(request.pageSize),
                                                    {std::move(toPage), "buyer trades refresh"});
      return;
    }
    MZOrderService::getTradeListForUserWithFansId(
        fansId, fansType, buyerId, page, [cached](std::vector<MZOrderModel> stored) { cached(shared(std::move(stored))); },
        {std::move(toPage), "buyer trades"});
  };
  loader_ = Loader::make(std::move(source));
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
  storedPending_ = false;
  loader_->refresh();
  storedPending_ = busy(loader_->state());
}

void MZFansOrderViewController::loadMoreTradesForUser() { loader_->loadMore(); }

void MZFansOrderViewController::refreshAction() { loadTradesForUserWithFirstPage(); }

void MZFansOrderViewController::viewWillAppear(bool animated) {
  MZOrderBaseViewController::viewWillAppear(animated);
  if (isFirstLoad) {
    isFirstLoad = false;
    return;
  }
  refreshingShown_ = true;
  storedPending_ = false;
  loader_->refreshShown();
  refreshingShown_ = false;
}

void MZFansOrderViewController::show(const std::optional<platform::Error>& failure) {
  orderlistArray = loader_->items();
  reloadTableview();
  auto more = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom);
  if (busy(loader_->state()) && !failure) {
    // Until the server answers, a change is either the request starting or the stored page shown;
    // the stored page ends the waiting as the list's other answers do.
    if (!storedPending_) return;
    storedPending_ = false;
    MZViewControllerLoader::dismissWithoutAnimation();
    refreshControl->endRefreshing();
    checkEmpty();
    if (more) more->setEnabled(true);
    return;
  }
  storedPending_ = false;
  MZViewControllerLoader::dismissWithoutAnimation();
  refreshControl->endRefreshing();
  if (more) more->stopAnimating();
  // A failed page keeps the rows and the page shown; the toast says why.
  if (failure) return MZService::showNotificationwithError(failure);
  checkEmpty();
  if (more) more->setEnabled(loader_->hasMore());
}
