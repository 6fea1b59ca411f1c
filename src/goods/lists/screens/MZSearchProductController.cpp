#include "goods/lists/screens/MZSearchProductController.h"

#include "goods/MZProductService.h"
#include "service/MZService.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

std::shared_ptr<MZSearchProductController> MZSearchProductController::make(std::weak_ptr<ProductDetailProtocol> parent) {
  auto list = std::make_shared<MZSearchProductController>();
  list->productActionDelegate = std::move(parent);
  list->isSearchMode = true;
  list->setStoryboardOrigin(kStoryboard, kIdentifier);
  return list;
}

MZProductBaseController::Loader::Source MZSearchProductController::makeSource() {
  Loader::Source source;
  source.fetch = [](const MZListRequest& request, platform::Completion<Loader::Reply> done) {
    MZProductService::getProductsByQueryString(
        request.keyword, request.page, request.pageSize,
        {[done = std::move(done)](platform::Result<MZProductResponse> page) mutable {
           if (!page) return done(Loader::Reply(page.error()));
           done(Loader::Reply(std::move(page.value().items)));
         },
         "goods search page"});
  };
  return source;
}

void MZSearchProductController::viewDidLoad() {
  MZProductBaseController::viewDidLoad();
  isSearchMode = true;
  std::weak_ptr<MZSearchProductController> weak = std::static_pointer_cast<MZSearchProductController>(shared_from_this());
  addInfiniteScrollingWithActionHandler(
      *tableView_,
      [weak] {
        if (auto held = weak.lock()) held->tryLoadMoreData();
      },
      TrelInfiniteScrollingPositionBottom);
  setLoadMoreEnabled(false);
}

void MZSearchProductController::setLoadMoreEnabled(bool enabled) {
  if (auto control = infiniteScrollingViewForPosition(*tableView_, TrelInfiniteScrollingPositionBottom))
    control->setEnabled(enabled);
}

bool MZSearchProductController::canLoadMore() const {
  auto control = infiniteScrollingViewForPosition(*tableView_, TrelInfiniteScrollingPositionBottom);
  return control && control->enabled();
}

void MZSearchProductController::loadSearchProductsWithKeyword(const std::string& keyWord) {
  if (!loader_) return;
  keyWord_ = keyWord;
  MZViewControllerLoader::removeEmptyIndicatorFromView(hostView());
  emptyShown_ = false;
  setLoadMoreEnabled(false);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  loader_->search(keyWord);
}

void MZSearchProductController::tryLoadMoreData() {
  if (!loader_ || !loader_->hasMore()) return;
  if (auto control = infiniteScrollingViewForPosition(*tableView_, TrelInfiniteScrollingPositionBottom))
    control->startAnimating();
  loader_->loadMore();
}

void MZSearchProductController::listChanged(const std::optional<platform::Error>& failure) {
  const MZListState before = previousState_;
  const MZListState now = loader_->state();
  previousState_ = now;
  const bool waiting = now == MZListState::Loading || now == MZListState::Refreshing || now == MZListState::LoadingMore;
  if (waiting || (before != MZListState::Loading && before != MZListState::Refreshing &&
                  before != MZListState::LoadingMore))
    return;
  MZViewControllerLoader::dismiss();
  if (auto control = infiniteScrollingViewForPosition(*tableView_, TrelInfiniteScrollingPositionBottom))
    control->stopAnimating();
  if (failure) {
    MZService::showNotificationwithError(failure, kServerError);
  } else if (before == MZListState::LoadingMore && loader_->lastPageCount() == 0) {
    MZServiceEnvironment::showToast("没有更多内容");
  } else if (items().empty()) {
    MZViewControllerLoader::addEmptyIndicatorIn(hostView(), "商品哦～", "没有任何");
    emptyShown_ = true;
  }
  setLoadMoreEnabled(loader_->hasMore());
}
