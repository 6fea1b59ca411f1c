#include "cards/MZMemberCardsController.h"

#include "account/MZKeyChainController.h"
#include "cards/MZCreateCardScreens.h"
#include "cards/MZMemberCardCell.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "platform/ui/NavigationController.h"
#include "service/MZService.h"
#include "service/MZSimpleDataManager.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

bool busy(MZListState state) {
  return state == MZListState::Loading || state == MZListState::Refreshing || state == MZListState::LoadingMore;
}

}  // namespace

std::shared_ptr<MZMemberCardsController> MZMemberCardsController::self() {
  return std::static_pointer_cast<MZMemberCardsController>(shared_from_this());
}

void MZMemberCardsController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  std::weak_ptr<MZMemberCardsController> weak = me;
  setTitle(kTitle);
  cardsArray.clear();
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView->registerCell(MZMemberCardCell::kIdentifier,
                          [](const std::string& id) { return std::make_shared<MZMemberCardCell>(id); });
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  view()->addSubview(tableView);

  const double width = view()->bounds().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 74));
  addCardButton = std::make_shared<platform::Button>();
  addCardButton->setFrame(platform::Rect(15, 15, width - 30, 44));
  addCardButton->setTitle(kCreateTitle);
  addCardButton->setTitleColor(platform::Color::rgb255(45, 145, 238));
  addCardButton->setBackgroundColor(platform::Color::whiteColor());
  addCardButton->layer().setBorderColor(platform::Color::rgb255(217, 217, 217));
  addCardButton->layer().setBorderWidth(0.7);
  addCardButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->addCardAction();
  });
  footer->addSubview(addCardButton);
  // Customer service staff see the cards but create none.
  tableView->setTableFooterView(MZKeyChainController::sharedInstance()->level() == 0 ? std::make_shared<platform::View>()
                                                                                     : footer);
  MZMemberCardScreens::setEmptyBackItem(*this);
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZMemberCardsController::showCardRecord), "记录", platform::Color::rgb255(80, 80, 80), me));

  Loader::Source source;
  source.pagedFetch = [weak](const MZListRequest& request, Loader::CachedSink cached,
                             platform::Completion<Loader::PageReply> done) {
    if (!weak.lock()) return done.abandon();
    const bool first = request.page <= 1;
    MZMemberCardService::getMemberCardListWithPage(
        static_cast<std::int64_t>(request.page), first,
        {[done, cached](platform::Result<MZMemberCardService::Cards> cards, PLReplyOrigin origin) {
           if (origin == PLReplyOrigin::Stored) {
             if (cards) cached(std::move(*cards));
             return;
           }
           if (!cards) return done(Loader::PageReply(cards.error()));
           // Only a page of exactly the size asked for says more may follow.
           const bool full = cards->size() == static_cast<std::size_t>(MZMemberCardService::kPageSize);
           done(Loader::PageReply(Loader::Page{std::move(*cards), full}));
         },
         "member card page"});
  };
  loader_ = Loader::make(std::move(source));
  loader_->setOnChange([weak](const std::optional<platform::Error>& failure) {
    if (auto self = weak.lock()) self->show(failure);
  });
  initInfiniteScrolling();
  initDataFromServer();
}

void MZMemberCardsController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  auto& shared = MZSimpleDataManager::sharedInstance();
  if (!shared.needReloadMemberCards) return;
  shared.needReloadMemberCards = false;
  initDataFromServer();
}

void MZMemberCardsController::initInfiniteScrolling() {
  std::weak_ptr<MZMemberCardsController> weak = self();
  addInfiniteScrollingWithActionHandler(
      *tableView,
      [weak] {
        if (auto self = weak.lock()) self->tryLoadMoreData();
      },
      TrelInfiniteScrollingPositionBottom);
  if (auto more = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom)) more->setEnabled(false);
}

void MZMemberCardsController::initDataFromServer() {
  if (!loader_) return;
  tableView->setContentOffset(platform::Point{0, 0});
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  waiting_ = true;
  loader_->refresh();
}

void MZMemberCardsController::tryLoadMoreData() {
  auto more = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom);
  if (!loader_->hasMore() || loader_->state() != MZListState::Content) {
    if (more) more->stopAnimating();
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  waiting_ = true;
  loader_->loadMore();
}

void MZMemberCardsController::show(const std::optional<platform::Error>& failure) {
  // The stored first page shows at once; the spinner stays until the server answers.
  cardsArray = loader_->items();
  tableView->reloadData();
  if (busy(loader_->state()) && !failure) return;
  if (!std::exchange(waiting_, false)) return;
  MZViewControllerLoader::dismissWithoutAnimation();
  auto more = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom);
  if (more) more->stopAnimating();
  if (failure) {
    MZService::showNotificationwithError(failure, std::string("服务器请求错误"));
    if (more) more->setEnabled(false);
    return;
  }
  if (more) more->setEnabled(loader_->hasMore());
  if (cardsArray.empty()) MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyTitle, kEmptyPrefix);
}

std::shared_ptr<platform::TableViewCell> MZMemberCardsController::cellForRow(platform::TableView& table,
                                                                             platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<MZMemberCardCell>(table.dequeueReusableCell(MZMemberCardCell::kIdentifier));
  if (!cell) cell = std::make_shared<MZMemberCardCell>();
  cell->setViewsByCard(cardsArray.at(static_cast<std::size_t>(indexPath.row)));
  return cell;
}

std::optional<double> MZMemberCardsController::heightForRow(platform::TableView&, platform::IndexPath) {
  return MZMemberCardCell::kHeight + 40;
}

void MZMemberCardsController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto index = static_cast<std::size_t>(indexPath.row);
  if (index >= cardsArray.size()) return;
  selectedCard = cardsArray[index];
  openDetail(selectedCard);
}

void MZMemberCardsController::openDetail(const Card& card) {
  auto detail = MZMemberCardScreens::make<MZMemberCardDetailController>();
  auto navigation = navigationController();
  if (!detail || !navigation || !card) return;
  detail->memberCard = card->copy();
  std::weak_ptr<MZMemberCardsController> weak = self();
  detail->updateBlock = [weak] {
    auto self = weak.lock();
    if (!self) return;
    MZSimpleDataManager::sharedInstance().needReloadMemberCards = false;
    self->initDataFromServer();
    if (auto navigation = self->navigationController()) navigation->popToViewController(self, true);
  };
  navigation->pushViewController(detail, true);
}

void MZMemberCardsController::addCardAction() {
  auto host = MZMemberCardScreens::make<MZCreateMemberCardController>();
  if (!host) return;
  std::weak_ptr<MZMemberCardsController> weak = self();
  host->backBlock = [weak] {
    if (auto self = weak.lock()) self->initDataFromServer();
  };
  auto navigation = platform::NavigationController::make(host);
  navigation->setNavigationBarHidden(false, false);
  presentViewController(navigation, true);
}

void MZMemberCardsController::showCardRecord() {
  auto navigation = navigationController();
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, "CardRecord");
  if (!navigation || !made) return;
  navigation->pushViewController(*made, true);
}
