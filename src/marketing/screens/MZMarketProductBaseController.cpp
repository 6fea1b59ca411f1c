/*
 * Runs a paged goods table with an optional goods-group filter. `initInfiniteScrolling` builds the
 * list's source and binds it to the table; until then `initData` and `tryLoadMoreData` do nothing.
 * A load goes through `requestPage`, is turned into rows by `takePage`, and reaches `items` in
 * `showProducts`. `selectedTag` is the shared state: it filters the requests, names the header
 * button and decides whether a first page may be cached. Groups come from a local cache or else
 * from one or two server requests. Asynchronous callbacks hold the screen weakly, so a late answer
 * does not keep it alive.
 */
#include "marketing/screens/MZMarketProductBaseController.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "goods/MZProductService.h"
#include "goods/lists/CoreDataManagerTag.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/MZTagService.h"
#include "marketing/MZFullCutService.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "service/PLCompletionStep.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UITableView+Background.h"

namespace {

constexpr const char* kLoadFailed = "获取数据失败";

void networkIndicator(bool visible) { platform::Application::shared().setNetworkActivityIndicatorVisible(visible); }

}  // namespace

void MZMarketProductBaseController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<MZMarketProductBaseController>(shared_from_this());
  // A table that is already set is kept; one is made here only when none exists, so the code below
  // can rely on `tableView`.
  if (!tableView) {
    tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
    tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
    view()->addSubview(tableView);
  }
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  refreshControl = std::make_shared<platform::RefreshControl>();
  refreshControl->setTintColor(platform::Color::rgb255(80, 80, 80));
  // The screen owns the refresh control and the control owns this action, so a strong capture
  // would form a cycle and neither would be freed.
  std::weak_ptr<MZMarketProductBaseController> weak = self;
  refreshControl->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->refresh();
  });
  tableView->setRefreshControl(refreshControl);
  addTableTopView(*tableView);
}

void MZMarketProductBaseController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // A pull-to-refresh still spinning when the screen was left is stopped on return, whether or not
  // its reply has come.
  if (refreshControl) refreshControl->endRefreshing();
}

void MZMarketProductBaseController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // This runs on every appearance, so a group look-up that failed gets another try next time. Once
  // `defaultTag` is known the call returns at once.
  automaticLoadTags();
}

void MZMarketProductBaseController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  MZViewControllerLoader::dismissInView(view());
  // The indicator belongs to the whole application, so it is switched off here and does not stay
  // on over the next screen while a group request is still running.
  networkIndicator(false);
}

void MZMarketProductBaseController::refresh() {
  MZViewControllerLoader::dismissInView(view());
  initData();
}

// Three cases count as unfiltered: no group, the default group by id, or a system group with the
// latest-goods name. The last one works even before `defaultTag` has been found. The answer
// decides whether a first page may be written to the shared cache.
bool MZMarketProductBaseController::listsUnfiltered() const {
  if (!selectedTag) return true;
  if (defaultTag && selectedTag->id == defaultTag->id) return true;
  return selectedTag->isSystem() && MZTagPullDownPages::isLatestName(selectedTag->name);
}

// `block` runs only after a successful read. The choice between the two caches must match the one
// in `writeCache`, or a screen would read back goods stored by another use.
void MZMarketProductBaseController::readCache(std::function<void(std::vector<MZProductModel>)> block) {
  MZProductDataManager::ProductsBlock done(
      [block = std::move(block)](platform::Result<std::vector<MZProductModel>> cached) {
        if (cached) block(std::move(cached).value());
      },
      "marketing goods cache");
  auto& cache = MZProductDataManager::sharedInstance();
  if (productUsedType == kMarketProductFullCut)
    cache.loadFullcutFromCacheWithBlock(std::move(done));
  else
    cache.loadOnSaleFromCacheWithBlock(std::move(done));
}

// Full-cut goods have a cache of their own, while the voucher and brochure uses share the on-sale
// one. Callers must check `listsUnfiltered` first, because nothing here does.
void MZMarketProductBaseController::writeCache(const std::vector<MZProductModel>& firstPage) {
  auto& cache = MZProductDataManager::sharedInstance();
  if (productUsedType == kMarketProductFullCut)
    cache.setFullcutProducts(firstPage);
  else
    cache.setOnSaleProducts(firstPage);
}

void MZMarketProductBaseController::requestPage(std::int32_t pageNo, PLResultCompletion<MZProductResponse> done) {
  // The full-cut list asks the activity's goods pages, whose joins mark the goods of other
  // activities.
  if (productUsedType == kMarketProductFullCut) {
    MZFullCutService::getProductsByTag(selectedTag, currentActivity, pageNo, kPageSize, std::move(done));
    return;
  }
  // Both requests give the same response type, so `takePage` can serve either of them. The group
  // and activity are read at this moment, so a later page uses whatever is selected when it is
  // asked for.
  MZProductService::getProductsByStatus(MZProductService::kStatusOnSale, selectedTag, currentActivity,
                                        static_cast<std::uint64_t>(pageNo), kPageSize, std::move(done));
}

void MZMarketProductBaseController::initData() {
  if (list_) list_->load();
}

void MZMarketProductBaseController::tryLoadMoreData() {
  if (list_) list_->loadMore();
}

// Call this once `tableView` exists, since the list is bound to it. The source's callbacks capture
// the screen weakly because the screen owns the list through `list_`, and the list is given the
// source.
void MZMarketProductBaseController::initInfiniteScrolling() {
  auto self = std::static_pointer_cast<MZMarketProductBaseController>(shared_from_this());
  std::weak_ptr<MZMarketProductBaseController> weak = self;
  List::Source source;
  source.pageSize = kPageSize;
  // The threshold is 18 with pages of 20, so a count of 19 or 20 means more may follow, while 18
  // or fewer ends the list. A page one short of full therefore does not stop the paging.
  source.hasMoreAfter = [](std::size_t, std::size_t count) { return count > kMoreThreshold; };
  // The cache holds the unfiltered first page only.
  source.readCached = [weak](platform::Completion<platform::Result<std::vector<MZProductModel>>> done) {
    auto screen = weak.lock();
    if (!screen || (screen->defaultTag && !screen->listsUnfiltered())) return done(std::vector<MZProductModel>());
    screen->readCache([done = std::move(done)](std::vector<MZProductModel> cached) mutable { done(std::move(cached)); });
  };
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto screen = weak.lock();
    // The completion is still answered when the screen has gone, so the list is not left waiting
    // for a page.
    if (!screen) return done(platform::Error(List::kUnchangedDomain, 0, "the screen went"));
    screen->requestPage(static_cast<std::int32_t>(request.page),
                        PLCompletionStep<MZProductResponse>(std::move(done), "marketing goods page", &takePage));
  };
  source.answered = [weak](const MZListRequest& request, std::span<const MZProductModel> page,
                           const std::optional<platform::Error>& failure) {
    auto screen = weak.lock();
    // Only a first page matters here: later pages neither stop the refresh control nor touch the
    // cache, which holds just the first page.
    if (!screen || request.page != 1) return;
    if (screen->refreshControl) screen->refreshControl->endRefreshing();
    // The refresh control has stopped by now, so it also ends on a failure or an empty page. In
    // both cases the cache keeps what it had.
    if (failure || page.empty()) return;
    if (screen->listsUnfiltered()) screen->writeCache({page.begin(), page.end()});
    addTableTopView(*screen->tableView);
  };
  list_ = List::bind(self, tableView, std::move(source), &MZMarketProductBaseController::showProducts,
                     MZListLook()
                         .empty(kEmptyText, kEmptyPrefix)
                         .error(kLoadFailed)
                         .noMore("没有更多内容")
                         .network()
                         .hudWhenEmpty()
                         .waitPastCopy()
                         .endMoreOnFailure());
}

void MZMarketProductBaseController::takePage(platform::Result<MZProductResponse> reply,
                                             const platform::Completion<List::Reply>& page) {
  if (!reply) return page(reply.error());
  auto& response = reply.value();
  // The marks have to be set before the next line moves the goods out of the response. A reply
  // without joins leaves the goods as they came.
  if (response.joins) markFullCut(response.items, *response.joins);
  page(std::move(response.items));
}

void MZMarketProductBaseController::showProducts(const std::vector<MZProductModel>& products) {
  // The rows are replaced before `checkSelected` runs, so an override sees the new list and can
  // match its ticks to it.
  items = products;
  checkSelected();
}

void MZMarketProductBaseController::showEmpty(bool empty) {
  if (empty)
    MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyText, kEmptyPrefix);
  else
    MZViewControllerLoader::removeEmptyIndicatorFromView(view());
}

// --- the group header and drop-down

std::shared_ptr<platform::View> MZMarketProductBaseController::createTableTagView() {
  // The header is built once, and later calls return the same view, so its button keeps its title
  // and width.
  if (categoryView) return categoryView;
  const double width = platform::Screen::main().applicationFrame().width();
  categoryView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeaderHeight));
  categoryView->setBackgroundColor(platform::Color::white(249.0 / 255));
  categoryView->layer().setBorderWidth(0.5);
  categoryView->layer().setBorderColor(platform::Color::white(217.0 / 255));
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 220, kHeaderHeight));
  // `setSelectedTag` and `didEditTag` find the button again by this tag, as no field holds it.
  button->setTag(kTagButtonTag);
  button->setTitle(std::string("最新"));
  if (auto image = platform::ImageCodec::named("show_group.png")) button->setImage(*image);
  button->setTitleColor(platform::Color::darkGray());
  button->titleLabel()->setFont(platform::Font::named("Helvetica", 12));
  button->setContentHorizontalAlignment(platform::HorizontalAlignment::Left);
  button->setImageEdgeInsets({0, 8, 0, 0});
  button->setTitleEdgeInsets({0, 12, 0, 0});
  std::weak_ptr<MZMarketProductBaseController> weak =
      std::static_pointer_cast<MZMarketProductBaseController>(shared_from_this());
  button->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->chooseTag();
  });
  categoryView->addSubview(button);
  // A group set before the header existed was only stored. Setting it again now gives the new
  // button its title and width.
  if (selectedTag) setSelectedTag(selectedTag);
  return categoryView;
}

void MZMarketProductBaseController::setSelectedTag(std::optional<MZTagModel> tag) {
  // The group is stored first because `getTagBtnLength` measures the stored name, and because it
  // must be kept even when there is no header to update yet.
  selectedTag = std::move(tag);
  if (!categoryView) return;
  auto button = std::dynamic_pointer_cast<platform::Button>(categoryView->viewWithTag(kTagButtonTag));
  if (!button) return;
  if (selectedTag) {
    auto frame = button->frame();
    button->setFrame(platform::Rect(frame.x(), frame.y(), getTagBtnLength(), frame.height()));
    button->setTitle(selectedTag->name);
  } else {
    button->setTitle(std::string("最新"));
  }
}

double MZMarketProductBaseController::getTagBtnLength() const {
  if (!selectedTag) return 220;
  const auto size = platform::FontMetrics::boundingSize(selectedTag->name, platform::Font::named("Helvetica", 12), {250, 30});
  const double length = std::trunc(size.width + 45);
  return std::min(length, 250.0);
}

// The system flag is checked as well as the name, so a merchant's own group with the same name is
// not taken for the latest-goods group.
std::optional<MZTagModel> MZMarketProductBaseController::latestGroupIn(const std::vector<MZTagModel>& tags) {
  for (const auto& tag : tags)
    if (tag.isSystem() && MZTagPullDownPages::isLatestName(tag.name)) return tag;
  return std::nullopt;
}

void MZMarketProductBaseController::chooseTag() { mannullyLoadTags(); }

void MZMarketProductBaseController::automaticLoadTags() {
  if (defaultTag) return;
  std::weak_ptr<MZMarketProductBaseController> weak =
      std::static_pointer_cast<MZMarketProductBaseController>(shared_from_this());
  auto adopt = [weak](const std::vector<MZTagModel>& tags) {
    auto screen = weak.lock();
    // The default is checked again here because another look-up, such as one started by the
    // button, may have set it while this one ran.
    if (!screen || screen->defaultTag) return;
    if (auto latest = latestGroupIn(tags)) {
      screen->defaultTag = latest;
      // A group the merchant chose while the look-up ran stays the one shown.
      if (!screen->selectedTag) screen->setSelectedTag(latest);
    }
  };
  CoreDataManagerTag::readProductTagFromCacheWithBlock(
      {[weak, adopt](platform::Result<std::vector<MZTagModel>> cached) {
         auto screen = weak.lock();
         if (!screen) return;
         // An empty cache is treated like a failed read: both go on to the server.
         if (cached && !cached.value().empty()) return adopt(cached.value());
         screen->featchTagsFromRemote(adopt);
       },
       "marketing goods groups cache"});
}

void MZMarketProductBaseController::mannullyLoadTags() {
  std::weak_ptr<MZMarketProductBaseController> weak =
      std::static_pointer_cast<MZMarketProductBaseController>(shared_from_this());
  CoreDataManagerTag::readProductTagFromCacheWithBlock(
      {[weak](platform::Result<std::vector<MZTagModel>> cached) {
         auto screen = weak.lock();
         if (!screen) return;
         if (cached && !cached.value().empty()) return screen->showTagView(cached.value(), true);
         screen->featchTagsFromRemote([weak](const std::vector<MZTagModel>& tags) {
           auto screen = weak.lock();
           if (!screen) return;
           if (!screen->defaultTag) {
             if (auto latest = latestGroupIn(tags)) {
               screen->defaultTag = latest;
               // This comes before `showTagView`, which copies `selectedTag` into the drop-down,
               // so the drop-down opens with the latest-goods group already selected.
               screen->setSelectedTag(latest);
             }
           }
           screen->showTagView(tags, false);
         });
       },
       "marketing goods groups cache"});
}

// Asks for the first page of groups in one order, and asks in the other order only if that page
// lacks either of the two system groups. `block` is called with a finished list only; after an
// error or an empty reply it is not called at all.
void MZMarketProductBaseController::featchTagsFromRemote(TagsBlock block) {
  networkIndicator(true);
  std::weak_ptr<MZMarketProductBaseController> weak =
      std::static_pointer_cast<MZMarketProductBaseController>(shared_from_this());
  MZTagService::getTagsPageDataWithPageNum(
      1, true,
      {[weak, block = std::move(block)](platform::Result<MZTagsResponse> reply) {
         // This comes before the check on the screen, so the indicator goes off even when the
         // screen has gone.
         networkIndicator(false);
         auto screen = weak.lock();
         if (!screen) return;
         if (!reply) return MZErrorToast::show(reply.error(), kLoadFailed);
         if (reply.value().tags.empty()) return;
         auto split = MZTagPullDownPages::split(reply.value().tags);
         if (split.latest && split.hidden) {
           const auto arranged = MZTagPullDownPages::arranged(split);
           // The cache update is queued on the main queue rather than done inline, so `block` does
           // not wait for it. The lambda holds its own copy of the list.
           platform::DispatchQueue::main().async([arranged] { CoreDataManagerTag::updateTagsArray(arranged); });
           return block(arranged);
         }
         // The custom groups found so far are passed on, so the second reply can be combined with
         // them.
         screen->featchAscTagsFromRemote(block, std::move(split.custom));
       },
       "marketing goods groups"});
}

// Second step of the group look-up. It holds no reference to the screen: the cache is updated even
// if the screen has gone, and the blocks passed in check for the screen themselves.
void MZMarketProductBaseController::featchAscTagsFromRemote(TagsBlock block, std::vector<MZTagModel> arranged) {
  MZTagService::getTagsPageDataWithPageNum(
      1, false,
      {[block = std::move(block), arranged = std::move(arranged)](platform::Result<MZTagsResponse> reply) mutable {
         networkIndicator(false);
         if (!reply) return MZErrorToast::show(reply.error(), kLoadFailed);
         if (reply.value().tags.empty()) return;
         auto split = MZTagPullDownPages::fromOldestFirst(reply.value().tags, arranged);
         // The two system groups lead the list only when both are known.
         if (!split.latest || !split.hidden) split.latest.reset(), split.hidden.reset();
         const auto list = MZTagPullDownPages::arranged(split);
         platform::DispatchQueue::main().async([list] { CoreDataManagerTag::updateTagsArray(list); });
         block(list);
       },
       "marketing goods groups, oldest first"});
}

void MZMarketProductBaseController::showTagView(std::vector<MZTagModel> tags, bool useCache) {
  // Asking for the drop-down while one is present closes it, so the header button works as a
  // toggle. This also holds during the closing animation, as `tagController` is cleared only when
  // that ends.
  if (tagController) {
    cancelChoise();
    return;
  }
  auto self = std::static_pointer_cast<MZMarketProductBaseController>(shared_from_this());
  tagController = MZProductTagController::make(std::static_pointer_cast<ChooseTagProtocol>(self));
  *tagController->tagArray = std::move(tags);
  tagController->selectedTag = selectedTag;
  if (!selectedTag) selectedTag.reset();
  tagController->bUseCacheData = useCache;
  const auto bounds = view()->bounds();
  tagCover = std::make_shared<platform::View>(bounds);
  tagCover->setBackgroundColor(platform::Color::clear());
  auto closing = std::make_shared<platform::TapGestureRecognizer>();
  // As the recognizer's delegate, the screen can refuse touches that land inside the drop-down,
  // which is a subview of the cover.
  closing->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(self));
  closing->addAction([weak = std::weak_ptr(self)](platform::GestureRecognizer&) {
    if (auto screen = weak.lock()) screen->cancelChoise();
  });
  tagCover->addGestureRecognizer(closing);
  auto pullDown = tagController->view();
  // The drop-down begins one point below the 36-point header. In a view 600 high it starts at 37
  // and is 563 high, which reaches the bottom edge exactly.
  pullDown->setFrame(platform::Rect(0, kHeaderHeight + 1, bounds.width(), bounds.height() - kHeaderHeight - 1));
  tagCover->addSubview(pullDown);
  view()->addSubview(tagCover);
  auto background = tagController->bgView;
  auto table = tagController->tagsTableView;
  background->setFrame(platform::Rect(0, 0, bounds.width(), bounds.height() - kHeaderHeight - 1));
  background->setAlpha(0);
  const auto start = table->frame();
  // The table starts with no height and the shade fully clear, so the animation below unrolls the
  // one and fades in the other. `cancelChoise` runs the same change backwards.
  table->setFrame(platform::Rect(start.x(), start.y(), start.width(), 0));
  // The height is asked for only after the groups were handed over, as it is the height the table
  // opens to.
  const double target = tagController->getTableViewHeight();
  platform::View::animate(0.25, [background, table, target] {
    background->setAlpha(0.4);
    auto frame = table->frame();
    table->setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), target));
  });
}

// Closes the drop-down with an animation. The fields stay set until the completion runs, so code
// that needs them cleared at once has to use `cancelChoiseDirectly`.
void MZMarketProductBaseController::cancelChoise() {
  if (!tagController) return;
  auto controller = tagController;
  auto background = controller->bgView;
  auto table = controller->tagsTableView;
  std::weak_ptr<MZMarketProductBaseController> weak =
      std::static_pointer_cast<MZMarketProductBaseController>(shared_from_this());
  platform::View::animate(
      0.2,
      [background, table] {
        background->setAlpha(0);
        auto frame = table->frame();
        table->setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), 0));
      },
      [weak, controller](bool) {
        // The captured `controller` keeps the drop-down alive to the end of the animation, and its
        // view is removed even if the screen has gone meanwhile.
        controller->view()->removeFromSuperview();
        auto screen = weak.lock();
        // If the drop-down was closed directly and a new one opened during these 0.2 seconds, the
        // fields belong to the new one and must be left alone.
        if (!screen || screen->tagController != controller) return;
        screen->tagController.reset();
        if (screen->tagCover) screen->tagCover->removeFromSuperview();
        screen->tagCover.reset();
      });
}

// Removes the drop-down and its cover with no animation and clears both fields before returning,
// so `showTagView` can open a new one straight away.
void MZMarketProductBaseController::cancelChoiseDirectly() {
  if (!tagController) return;
  tagController->view()->removeFromSuperview();
  tagController.reset();
  if (tagCover) tagCover->removeFromSuperview();
  tagCover.reset();
}

bool MZMarketProductBaseController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&,
                                                                        platform::View& touched) {
  // Identity is compared, so a touch on a view inside the cover is refused. With no cover the
  // pointer is null and nothing matches.
  return &touched == tagCover.get();
}

void MZMarketProductBaseController::didChooseTag(const MZTagModel& tag) {
  // The group must be set before `initData`, because the request reads `selectedTag` when it is
  // made.
  setSelectedTag(tag);
  cancelChoise();
  initData();
}

void MZMarketProductBaseController::didEditTag(const MZTagModel& tag) {
  // Groups are compared by id, since the name is what an edit may have changed. An edit to a group
  // that is not selected needs no work here.
  if (!selectedTag || selectedTag->id != tag.id) return;
  selectedTag = tag;
  if (!categoryView) return;
  if (auto button = std::dynamic_pointer_cast<platform::Button>(categoryView->viewWithTag(kTagButtonTag)))
    button->setTitle(tag.name);
}

void MZMarketProductBaseController::didDeleteTag(const MZTagModel& tag) {
  if (!selectedTag || selectedTag->id != tag.id) return;
  // The list was showing the deleted group's goods, so it falls back to the default group and
  // loads afresh. If no default is known yet, the selection becomes empty, the button shows its
  // standard title and the list counts as unfiltered.
  setSelectedTag(defaultTag);
  initData();
}
