/*
 * Runs a paged list of member cards on a table view. The bound list pulls pages from
 * MZMemberCardService and hands the cards to showCards, which replaces the array the table
 * callbacks read. Card change events feed back into the same refresh, and taps lead out to the
 * detail, creation and record screens. The list has to be bound before the first load, since
 * initDataFromServer does nothing without it.
 */
#include "cards/MZMemberCardsController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "cards/MZCreateMemberCardController.h"
#include "cards/MZMemberCardCell.h"
#include "cards/MZMemberCardChanges.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZViewControllerLoader.h"

// Works only while a shared_ptr owns the controller, so it cannot be used from a constructor.
std::shared_ptr<MZMemberCardsController> MZMemberCardsController::self() {
  return std::static_pointer_cast<MZMemberCardsController>(shared_from_this());
}

void MZMemberCardsController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  // The button action, the fetch and the change observer hold this weak pointer. The controller
  // owns the button and the list, so a strong capture in them would keep it alive in a cycle.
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
  // The height is the 44-point button with 15 above and below: 15 + 44 + 15 = 74.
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
  tableView->setTableFooterView(MZShopRights::shared().level() == 0 ? std::make_shared<platform::View>() : footer);
  MZMemberCardScreens::setEmptyBackItem(*this);
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZMemberCardsController::showCardRecord), "记录", platform::Color::rgb255(80, 80, 80), me));

  List::Source source;
  source.pagedFetch = [weak](const MZListRequest& request, List::Loader::CachedSink cached,
                             platform::Completion<List::Loader::PageReply> done) {
    // With the controller gone, the request is given up through abandon and the service is not
    // asked.
    if (!weak.lock()) return done.abandon();
    // Only the first page uses the cache; page 2 and later go to the server alone.
    const bool first = request.page <= 1;
    MZMemberCardService::getMemberCardListWithPage(
        static_cast<std::int64_t>(request.page), first,
        {[done, cached](platform::Result<MZMemberCardService::Cards> cards, PLReplyOrigin origin) {
           // A stored page goes to the cached sink and leaves done for the server's answer, which
           // comes separately. A stored page that failed to map is dropped, so it does not end the
           // load as an error.
           if (origin == PLReplyOrigin::Stored) {
             if (cards) cached(std::move(*cards));
             return;
           }
           if (!cards) return done(List::Loader::PageReply(cards.error()));
           // Only a page of exactly the size asked for says more may follow.
           const bool full = cards->size() == static_cast<std::size_t>(MZMemberCardService::kPageSize);
           done(List::Loader::PageReply(List::Loader::Page{std::move(*cards), full}));
         },
         "member card page"});
  };
  list_ = List::bind(me, tableView, std::move(source), &MZMemberCardsController::showCards,
                     MZListLook().empty(kEmptyTitle, kEmptyPrefix).noMore("").waitOnMore().waitPastCopy().endMoreOnFailure());
  // Every card change a card screen tells brings the list back fresh, shown or not.
  cardChanges_.add(MZMemberCardChanges::shared().observeCardChanged([weak](const MZMemberCardChanges::Change& change) {
    if (auto self = weak.lock()) self->followCardChange(change);
  }));
  // Comes last because it needs both the table and the bound list.
  initDataFromServer();
}

void MZMemberCardsController::followCardChange(const MZMemberCardChanges::Change& change) {
  // Runs before the kind is tested, so every kind of change refreshes the list.
  initDataFromServer();
  // A listing or delisting on the detail this list opened takes the merchant back to the list.
  using Kind = MZMemberCardChanges::Change::Kind;
  if (change.kind != Kind::Listed && change.kind != Kind::Delisted) return;
  auto navigation = navigationController();
  if (!navigation) return;
  const auto stack = navigation->viewControllers();
  // Pops only when this screen lies directly under a detail on top. For [home, cards, detail] the
  // second to last entry is this one, so it pops; for [cards, detail, editor] it is the detail, so
  // nothing moves. The size test comes first because size() - 2 would wrap round on a shorter
  // stack.
  if (stack.size() >= 2 && stack[stack.size() - 2].get() == this &&
      std::dynamic_pointer_cast<MZMemberCardDetailController>(stack.back()))
    navigation->popToViewController(self(), true);
}

void MZMemberCardsController::initDataFromServer() {
  if (!list_) return;
  tableView->scrollToTop();
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  list_->refresh();
}

void MZMemberCardsController::tryLoadMoreData() { list_->loadMore(); }

// Replaces the rows instead of appending, so `cards` must hold every row to be shown, not just the
// newest page.
void MZMemberCardsController::showCards(const std::vector<Card>& cards) { cardsArray = cards; }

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
  // The cast turns a negative row into a huge index, so this one test covers both ends of the
  // array.
  if (index >= cardsArray.size()) return;
  selectedCard = cardsArray[index];
  openDetail(selectedCard);
}

void MZMemberCardsController::openDetail(const Card& card) {
  auto detail = MZMemberCardScreens::make<MZMemberCardDetailController>();
  auto navigation = navigationController();
  if (!detail || !navigation || !card) return;
  // The copy keeps edits to the detail's card object from changing the one behind the list row. It
  // is set before the push, so the screen has its card when it appears.
  detail->memberCard = card->copy();
  navigation->pushViewController(detail, true);
}

void MZMemberCardsController::addCardAction() {
  auto host = MZMemberCardScreens::make<MZCreateMemberCardController>();
  if (!host) return;
  // The creation screen gets a navigation controller of its own and is presented, so it does not
  // join this list's stack.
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
