/*
 * Shows the customers who hold a card or carry a tag, page by page, with a search over the same
 * set. list_ fetches the pages and passes the rows to showUsers, while searchStringForResult asks
 * the service for matches; the two fill separate item lists of one data source. That source and
 * this delegate serve both the main table and the search results table, so a tapped row is first
 * matched to its table. The search hides the navigation bar, and layoutForSearch places the field
 * and the tables according to whether the bar is hidden.
 */
#include "cards/MZCustomerMemberController.h"

#include <algorithm>

#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZCustomerProfileOpener.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/UITableView+Background.h"

namespace {

// Reads a field as text whatever its form: the number 12 becomes "12" through dump, since
// get<std::string> would throw on a number. A missing key, null or another type gives an empty
// string.
std::string textAt(const nlohmann::json& user, const char* key) {
  const auto it = user.find(key);
  if (it == user.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

// Accepts a whole number or text holding one. A missing key or another type gives nullopt, whereas
// text that starts with no number gives 0.
std::optional<std::int32_t> integerAt(const nlohmann::json& user, const char* key) {
  const auto it = user.find(key);
  if (it == user.end()) return std::nullopt;
  if (it->is_number_integer()) return static_cast<std::int32_t>(it->get<std::int64_t>());
  if (it->is_string()) return static_cast<std::int32_t>(std::strtoll(it->get<std::string>().c_str(), nullptr, 10));
  return std::nullopt;
}

// A holder row: avatar (tag 100), region (tag 101) and nickname (tag 102).
class CustomerCell : public platform::TableViewCell {
 public:
  explicit CustomerCell(std::string identifier) : platform::TableViewCell(platform::CellStyle::Default, std::move(identifier)) {
    avatar = std::make_shared<platform::ImageView>(platform::Rect(15, 10, 45, 45));
    avatar->setTag(100);
    avatar->layer().setCornerRadius(4);
    // The corner radius alone does not cut the picture; clipping to the bounds is what rounds it.
    avatar->setClipsToBounds(true);
    region = std::make_shared<platform::Label>(platform::Rect(70, 36, 220, 18));
    region->setTag(101);
    region->setFont(platform::Font::system(12));
    region->setTextColor(platform::Color::rgb255(153, 153, 153));
    nick = std::make_shared<platform::Label>(platform::Rect(70, 12, 220, 20));
    nick->setTag(102);
    nick->setFont(platform::Font::system(15));
    for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{avatar, nick, region})
      contentView()->addSubview(part);
  }
  std::shared_ptr<platform::ImageView> avatar;
  std::shared_ptr<platform::Label> region, nick;
};

}  // namespace

// An absent id becomes 0 in the user model, but the profile's own setter is then not called. For a
// row tapped in this list that holds for buyer_id, which is never filled here.
std::shared_ptr<platform::ViewController> MZCustomerMemberController::profileFor(const MZCardCustomer& customer) {
  // The customer screens' profile, with the ids the card screens know.
  MZUserModel user;
  user.fans_id = customer.fans_id.value_or(0);
  user.buyer_id = customer.buyer_id.value_or(0);
  user.fans_type = customer.fans_type;
  user.avatar = customer.avatar;
  user.nickname = customer.name;
  auto profile = MZCustomerProfileOpener::profileFor(user);
  if (customer.fans_id) profile->setFans_id(*customer.fans_id);
  if (customer.buyer_id) profile->setBuyer_id(*customer.buyer_id);
  profile->setFans_type(customer.fans_type);
  return profile;
}

// Gives null when the registry cannot make the screen or makes one of another class, so callers
// must check. The title has to be set before the view loads, because viewDidLoad reads it once.
std::shared_ptr<MZCustomerMemberController> MZCustomerMemberController::carryingTag(std::int32_t tagId,
                                                                                    const std::string& name) {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  auto members = made ? std::dynamic_pointer_cast<MZCustomerMemberController>(*made) : nullptr;
  if (!members) return nullptr;
  // Type 1 lists the customers carrying the tag given as member id.
  members->setMemberId(tagId);
  members->setTheTitle(name);
  members->setType(1);
  return members;
}

// Needs the screen to be owned by a shared_ptr already, so it cannot be used in the constructor or
// the destructor.
std::shared_ptr<MZCustomerMemberController> MZCustomerMemberController::self() {
  return std::static_pointer_cast<MZCustomerMemberController>(shared_from_this());
}

// Joins the parts that are present with a space: province "浙江" and city "杭州" give "浙江 杭州", and a
// null city leaves "浙江".
std::string MZCustomerMemberController::regionText(const nlohmann::json& user) {
  const auto province = textAt(user, "province");
  const auto city = textAt(user, "city");
  // contains must come first: on a constant json object, operator[] requires the key to exist.
  const bool hasProvince = user.contains("province") && !user["province"].is_null();
  const bool hasCity = user.contains("city") && !user["city"].is_null();
  if (hasProvince && hasCity) return province + " " + city;
  if (hasProvince) return province;
  if (hasCity) return city;
  return "";
}

MZCustomerMemberController::~MZCustomerMemberController() {
  // searchDisplay is made in viewDidLoad, so it is null if the view never loaded. Otherwise the
  // display is detached from this screen before the screen's members go.
  if (searchDisplay) {
    searchDisplay->setDelegate({});
    searchDisplay->setSearchResultsDelegate({});
  }
}

// Builds from the data outwards: the data source comes first, then the list that feeds it, then
// the search display that shares it. The first fetch starts at the very end, when everything its
// reply touches exists.
void MZCustomerMemberController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The search field and the list are laid from the navigation bar's bottom down: the navigation
  // lays the view there, not under the bar.
  setExtendsUnderTopBars(false);
  auto me = self();
  std::weak_ptr<MZCustomerMemberController> weak = me;
  setTitle(theTitle);
  view()->setBackgroundColor(platform::Color::whiteColor());
  const auto bounds = view()->bounds();
  searchBar = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, bounds.width(), kSearchBarHeight));
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, kSearchBarHeight, bounds.width(), bounds.height() - kSearchBarHeight),
                                                    platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->registerCell(kCellIdentifier, [](const std::string& id) { return std::make_shared<CustomerCell>(id); });
  view()->addSubview(tableView);
  view()->addSubview(searchBar);

  auto configure = [](platform::TableViewCell& cell, const nlohmann::json& user) {
    // The source hands over a plain cell; one of another class is left as it is.
    auto* row = dynamic_cast<CustomerCell*>(&cell);
    if (!row) return;
    row->nick->setText(textAt(user, "nick"));
    row->region->setText(regionText(user));
    const auto avatar = textAt(user, "avatar");
    if (avatar.empty()) {
      // Cells are reused while scrolling, so the default picture is set explicitly; otherwise a
      // row without an avatar would keep the one of the row shown before.
      row->avatar->setImage(MZColorManager::imageForDefaultAvatar());
    } else {
      row->avatar->setImageWithURL(avatar, MZColorManager::imageForDefaultAvatar());
    }
  };
  contactsArrayDataSource = ArrayDataSource<nlohmann::json>::initWithItems({}, kCellIdentifier, configure);
  tableView->setDataSource(contactsArrayDataSource);
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  tableView->setTableFooterView(std::make_shared<platform::View>());

  List::Source source;
  // The key is the row's whole content as text, so two rows share a key only when all their fields
  // are equal.
  source.key = [](const nlohmann::json& user) { return user.dump(); };
  // Each path must finish the request: with rows, with the error, or by abandoning it when the
  // screen is gone. The screen is held weakly because it owns the list that keeps this function.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    if (!self) return done.abandon();
    // Type 0 is passed as 0 and each other value as 1. The empty optional stands where
    // searchStringForResult passes its text, so the pages are not narrowed by a search.
    MZMemberCardService::getFansListWithType(self->type == 0 ? 0 : 1, self->memberId, static_cast<std::int64_t>(request.page),
                                             std::nullopt,
                                             {[done](platform::Result<Users> users) {
                                                if (!users) return done(List::Reply(users.error()));
                                                done(List::Reply(std::move(*users)));
                                              },
                                              "card holders page"});
  };
  list_ = List::bind(me, tableView, std::move(source), &MZCustomerMemberController::showUsers,
                     MZListLook().empty("会员", "没有任何").noMore("").waitOnMore().retryByFooter());

  searchDisplay = platform::SearchDisplayController::make(searchBar, me);
  searchBar->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(me));
  searchBar->setPlaceholder("搜索");
  ViewControllerSearch::initSearchBarStyle(*searchBar);
  auto line = std::make_shared<platform::View>(platform::Rect(0, kSearchBarHeight - 0.5, bounds.width(), 0.5));
  line->setBackgroundColor(platform::Color::rgb255(208, 212, 214));
  searchBar->addSubview(line);
  searchDisplay->setDelegate(std::static_pointer_cast<platform::SearchDisplayDelegate>(me));
  // The results table reads the same source as the main table; the source keeps the found rows
  // apart from the listed ones.
  searchDisplay->setSearchResultsDataSource(contactsArrayDataSource);
  searchDisplay->setSearchResultsDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  searchDisplay->searchResultsTableView()->setTableFooterView(std::make_shared<platform::View>());
  // Cell registration belongs to a single table, so the results table needs its own under the same
  // identifier.
  searchDisplay->searchResultsTableView()->registerCell(
      kCellIdentifier, [](const std::string& id) { return std::make_shared<CustomerCell>(id); });
  MZMemberCardScreens::setEmptyBackItem(*this);
  addTableTopView(*tableView);
  list_->refresh();
}

// Needs viewDidLoad to have run, since list_ is made there.
void MZCustomerMemberController::loadData() { list_->loadMore(); }

// Called by list_ with the rows to show. Only the listed items are replaced; the found ones stay
// as they are.
void MZCustomerMemberController::showUsers(const std::vector<nlohmann::json>& users) {
  contactsArrayDataSource->setListItems(users);
}

void MZCustomerMemberController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  auto navigation = navigationController();
  // A search may have hidden the bar, and the profile pushed below needs it back.
  if (navigation) navigation->setNavigationBarHidden(false, true);
  // Both tables report here with index paths of their own, so the table's address tells which item
  // list to look in.
  const bool results = &table == searchDisplay->searchResultsTableView().get();
  const nlohmann::json* item = results ? contactsArrayDataSource->itemSearchAtIndexPath(indexPath)
                                       : contactsArrayDataSource->itemAtIndexPath(indexPath);
  if (!item) return;
  // The row is copied because ending the search below may change the found items the pointer leads
  // into.
  const nlohmann::json user = *item;
  if (results) searchDisplay->setActive(false, false);
  MZCardCustomer customer;
  customer.fans_id = integerAt(user, "user_id").value_or(0);
  customer.fans_type = 1;
  customer.avatar = textAt(user, "avatar");
  customer.name = textAt(user, "nick");
  auto profile = profileFor(customer);
  if (profile && navigation) navigation->pushViewController(profile, true);
}

// ---- search

bool MZCustomerMemberController::searchBarShouldBeginEditing(platform::SearchBar&) {
  // The bar is hidden before layoutForSearch runs, since that method chooses the field's position
  // by the bar's state.
  auto navigation = navigationController();
  if (navigation && !navigation->isNavigationBarHidden()) navigation->setNavigationBarHidden(true, true);
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  layoutForSearch();
  return true;
}

void MZCustomerMemberController::viewDidLayoutSubviews() { layoutForSearch(); }

void MZCustomerMemberController::layoutForSearch() {
  // Layout can be asked for before viewDidLoad has made these views.
  if (!searchBar || !tableView) return;
  const auto bounds = view()->bounds();
  double top = 0;
  // The view reaches the window's top once the navigation bar hides: the field moves down out of
  // the status bar's strip, where it would lie half hidden and out of a finger's reach.
  if (auto navigation = navigationController(); navigation && navigation->isNavigationBarHidden()) {
    // The field moves down by the part of the status bar that covers the view. With a status bar
    // of 20 and the view at window y 0, top is 20; with the view at y 64, 20 - 64 = -44 is raised
    // to 0.
    top = std::clamp(platform::Screen::kStatusBarHeight - view()->convertRectToWindow(bounds).minY(), 0.0, bounds.height());
  }
  searchBar->setFrame(platform::Rect(0, top, bounds.width(), kSearchBarHeight));
  // The table takes what is left under the field; the lower limit of 0 keeps a very short view
  // from giving it a negative height.
  const platform::Rect below(0, top + kSearchBarHeight, bounds.width(), std::max(0.0, bounds.height() - top - kSearchBarHeight));
  tableView->setFrame(below);
  if (searchDisplay && searchDisplay->isShowingResults()) searchDisplay->searchResultsTableView()->setFrame(below);
}

void MZCustomerMemberController::searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController& controller,
                                                                            platform::TableView& table) {
  ViewControllerSearch::searchDisplayControllerWillShowResultsTable(controller, table);
  layoutForSearch();
  // The table is only about to show, so layoutForSearch may not count it as showing yet and may
  // pass it over; its frame is therefore set here as well.
  table.setFrame(tableView->frame());
}

void MZCustomerMemberController::searchDisplayControllerDidBeginSearch(platform::SearchDisplayController& controller) {
  // Rows found by an earlier search are dropped, so a new one starts with an empty table.
  contactsArrayDataSource->setSearchListItems({});
  addEmptyTopView();
  controller.searchResultsTableView()->reloadData();
}

// Typing sends no request from here; the service is asked once the search button is pressed.
// Emptying the field clears the found rows.
bool MZCustomerMemberController::searchDisplayControllerShouldReloadForSearchString(
    platform::SearchDisplayController& controller, const std::string& text) {
  if (text.empty()) contactsArrayDataSource->setSearchListItems({});
  return shouldReloadTableForSearchString(text, controller);
}

void MZCustomerMemberController::searchBarSearchButtonClicked(platform::SearchBar& bar) { searchStringForResult(bar.text()); }

void MZCustomerMemberController::searchStringForResult(const std::string& text) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // Each search takes the next number, and its reply must still match. If search 1 answers after
  // search 2 has started, 1 differs from 2 and its rows are dropped instead of replacing the newer
  // ones.
  const auto generation = ++searchGeneration_;
  std::weak_ptr<MZCustomerMemberController> weak = self();
  // Asks for page 1 only, with the same type and member id as the list, so the matches come from
  // the same set of customers.
  MZMemberCardService::getFansListWithType(
      type == 0 ? 0 : 1, memberId, 1, text,
      {[weak, generation](platform::Result<Users> users) {
         MZViewControllerLoader::dismiss();
         auto self = weak.lock();
         // Only the latest search fills the results.
         if (!self || generation != self->searchGeneration_) return;
         if (!users) return MZErrorToast::show(users.error(), std::string("服务器请求错误"));
         if (users->empty()) return MZNotificationManager::showNotificationwith(std::string(kNoMatch));
         // The items go in before the reload, which makes the table read them.
         self->contactsArrayDataSource->setSearchListItems(std::move(*users));
         self->hideResultLabel();
         self->searchDisplay->searchResultsTableView()->reloadData();
       },
       "card holders search"});
}

// Only the found rows are cleared; the listed customers stay loaded behind the search.
void MZCustomerMemberController::searchBarCancelButtonClicked(platform::SearchBar&) {
  contactsArrayDataSource->setSearchListItems({});
  searchDisplay->searchResultsTableView()->reloadData();
}

void MZCustomerMemberController::searchDisplayControllerDidEndSearch(platform::SearchDisplayController&) {
  // The bar must be back before the layout: layoutForSearch then finds it shown and puts the field
  // at the top of the view again.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
  layoutForSearch();
  // Undoes the addEmptyTopView call made when the search began.
  removeEmptyTopView();
  if (auto field = searchBar->textField()) field->resignFirstResponder();
}
