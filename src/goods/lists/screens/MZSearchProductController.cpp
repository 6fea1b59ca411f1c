/*
 * Searches goods by keyword and shows the result page by page. A search and a request for more
 * both go through the inherited list_, which gets its pages from the fetch set up in makeSource
 * and reports each outcome through answered to pageAnswered. There the screen adds what listLook
 * turns off in the list itself: the loading HUD, the empty text and the end-of-list toast.
 */
#include "goods/lists/screens/MZSearchProductController.h"

#include "goods/MZProductService.h"
#include "service/MZService.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZViewControllerLoader.h"

std::shared_ptr<MZSearchProductController> MZSearchProductController::make(std::weak_ptr<ProductDetailProtocol> parent) {
  auto list = std::make_shared<MZSearchProductController>();
  list->productActionDelegate = std::move(parent);
  list->isSearchMode = true;
  list->setStoryboardOrigin(kStoryboard, kIdentifier);
  return list;
}

MZListLook MZSearchProductController::listLook() const {
  // The HUD and the empty text are the screen's: the empty text lies over the host's view.
  return MZListLook().error(kServerError).noMore("").noHud().ownPlaceholder();
}

MZProductBaseController::Loader::Source MZSearchProductController::makeSource() {
  std::weak_ptr<MZSearchProductController> weak = std::static_pointer_cast<MZSearchProductController>(shared_from_this());
  Loader::Source source;
  // Holds the screen weakly, since the source belongs to the list the screen owns. fetch needs
  // nothing from the screen and takes keyword and page from the request.
  source.answered = [weak](const MZListRequest& request, std::span<const MZProductModel>,
                           const std::optional<platform::Error>& failure) {
    if (auto self = weak.lock()) self->pageAnswered(request, failure);
  };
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
  // The results lie below the search field: rows scrolled past their top pass under the field and
  // its 取消, not over them.
  tableView()->setClipsToBounds(true);
}

void MZSearchProductController::loadSearchProductsWithKeyword(const std::string& keyWord) {
  // Until list_ exists a search is dropped whole, and keyWord_ keeps its old value.
  if (!list_) return;
  keyWord_ = keyWord;
  // The old empty text lies over the host's view, so it has to go before the new search or it
  // would cover the new rows.
  MZViewControllerLoader::removeEmptyIndicatorFromView(hostView());
  emptyShown_ = false;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  list_->search(keyWord);
}

void MZSearchProductController::tryLoadMoreData() {
  if (list_) list_->loadMore();
}

// The binding has shown the rows, the toast and the footer.
void MZSearchProductController::pageAnswered(const MZListRequest& request, const std::optional<platform::Error>& failure) {
  MZViewControllerLoader::dismiss();
  // A failed page leaves the rows alone and shows no empty text, as a failure does not mean
  // nothing was found.
  if (failure) return;
  // Page 3 with 0 rows gets the toast and the earlier rows stay; page 1 with 0 rows gets the empty
  // text.
  if (request.page > 1 && list_->loader()->lastPageCount() == 0) {
    MZServiceEnvironment::showToast("没有更多内容");
  } else if (items().empty()) {
    MZViewControllerLoader::addEmptyIndicatorIn(hostView(), "商品哦～", "没有任何");
    emptyShown_ = true;
  }
}
