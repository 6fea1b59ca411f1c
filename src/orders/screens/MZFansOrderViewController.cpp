#include "orders/screens/MZFansOrderViewController.h"

#include "orders/MZOrderService.h"
#include "platform/ui/ScreenRegistry.h"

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
    // The stored page ends the waiting as an answer does.
    MZOrderService::getTradeListForUserWithFansId(
        fansId, fansType, buyerId, page,
        [weak, cached](std::vector<MZOrderModel> stored) {
          cached(shared(std::move(stored)));
          if (auto self = weak.lock()) self->refreshControl->endRefreshing();
        },
        {std::move(toPage), "buyer trades"});
  };
  source.answered = [weak](const MZListRequest&, std::span<const std::shared_ptr<MZOrderModel>>,
                           const std::optional<platform::Error>&) {
    if (auto self = weak.lock()) self->refreshControl->endRefreshing();
  };
  // A stored page may be short of what the server has; a later page that brings nothing ends the
  // list quietly.
  list_ = List::bind(std::static_pointer_cast<MZFansOrderViewController>(shared_from_this()), tableView,
                     std::move(source), &MZFansOrderViewController::showTrades,
                     MZListLook().empty("订单哦～", "没有任何").inTable().noMore("").moreAfterCopy());
  loadTradesForUserWithFirstPage();
}

void MZFansOrderViewController::loadTradesForUserWithFirstPage() {
  // A pull to refresh shows its own spinner instead of the HUD.
  if (refreshControl->isRefreshing()) return list_->loader()->refresh();
  list_->refresh();
}

void MZFansOrderViewController::loadMoreTradesForUser() { list_->loadMore(); }

void MZFansOrderViewController::refreshAction() { loadTradesForUserWithFirstPage(); }

void MZFansOrderViewController::viewWillAppear(bool animated) {
  MZOrderBaseViewController::viewWillAppear(animated);
  if (isFirstLoad) {
    isFirstLoad = false;
    return;
  }
  // A screen opened from a row may have changed its trade: the rows show it while the pages are
  // asked again.
  reloadTableview();
  refreshingShown_ = true;
  list_->loader()->refreshShown();
  refreshingShown_ = false;
}

void MZFansOrderViewController::showTrades(const std::vector<std::shared_ptr<MZOrderModel>>& trades) {
  orderlistArray = trades;
  reloadTableview();
}
