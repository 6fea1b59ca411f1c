/*
 * Lists the shops of an account grouped by company, first from data at hand and then from the
 * service. Two TeamList objects, one for the full list and one for search, feed separate sections
 * of the same itemsArrayDataSource. isNewLogin splits the behaviour: in sign-in mode rows come
 * from MZAccountShops and Cancel logs out, otherwise they come from the cache and Cancel just
 * closes. viewDidLoad must settle that flag and build the table, search and footer button before
 * initTableDataSource starts the first request.
 */
#include "account/screens/MZTeamTableViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZSignOut.h"
#include "account/MZTeamListCache.h"
#include "account/MZTeamService.h"
#include "account/PLLoginService.h"
#include "account/screens/MZEmptyTeamView.h"
#include "account/screens/MZRegisterAccountViewController.h"
#include "account/screens/MZSigninFlow.h"
#include "account/screens/MZTeamCell.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "account/MZAccountShops.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the subtraction is unsigned and would wrap for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Detaches the screen from the table and search controller, in case either is still held
// elsewhere. Both are null if the view was never loaded, hence the checks.
MZTeamTableViewController::~MZTeamTableViewController() {
  if (search_) {
    search_->setDelegate({});
    search_->setSearchResultsDelegate({});
    search_->setSearchResultsDataSource({});
  }
  if (tableview_) {
    tableview_->setDelegate({});
    tableview_->setDataSource({});
  }
}

// Adds the thumbnail suffix at most once, so passing a result in again changes nothing.
// configureCell relies on this, since it stores the result in the model and runs again whenever
// the row is shown.
std::string MZTeamTableViewController::thumbnailLogo(const std::string& logo) {
  const std::string staticHost = MZKeyChainController::staticFileHostPrefix();
  // Logos under the static file host are used as they are. An empty prefix would match every
  // address, so it is ruled out first.
  if (!staticHost.empty() && logo.rfind(staticHost, 0) == 0) return logo;
  if (endsWith(logo, kThumbnailSuffix)) return logo;
  return logo + kThumbnailSuffix;
}

// Counts shops and not companies: sections of 3 and 2 rows give 5.
std::size_t MZTeamTableViewController::shopCount(const TeamDataSource::Sections& sections) {
  std::size_t total = 0;
  for (const auto& section : sections) total += section.size();
  return total;
}

bool MZTeamTableViewController::isSearchTable(const platform::TableView& table) const {
  // Compares addresses, since the screen is the delegate of both tables and has to tell which one
  // is asking.
  return search_ && search_->searchResultsTableView().get() == &table;
}

void MZTeamTableViewController::viewDidLoad() {
  setTitle("选择店铺");
  auto self = std::static_pointer_cast<MZTeamTableViewController>(shared_from_this());
  const auto bounds = view()->bounds();
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));

  tableview_ = std::make_shared<platform::TableView>(bounds);
  // The data source is created with this same identifier; the two must match for its rows to
  // become MZTeamCell objects.
  tableview_->registerCell(MZTeamCell::kIdentifier,
                           [](const std::string& id) { return std::make_shared<MZTeamCell>(id); });
  tableview_->setSeparatorInset(platform::EdgeInsets{0, 10, 0, 0});
  tableview_->setLayoutMargins(platform::EdgeInsets{0, 10, 0, 0});
  tableview_->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableview_->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableview_);

  searchBar_ = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, bounds.size.width, 44));
  searchBar = searchBar_;
  search_ = platform::SearchDisplayController::make(searchBar_, self);
  search_->setSearchResultsTableViewStyle(platform::TableViewStyle::Grouped);

  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      kCancelTitle, platform::BarButtonItem::Style::Plain, [weak = std::weak_ptr(self)](platform::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->cancelButtonPress();
      }));

  // Must come before initTableDataSource, which branches on the flag.
  setTheProperty();
  companyArr.clear();
  // Built here but not yet added to the view; teamsAnswered adds it when the account turns out to
  // have no company.
  footBtn = std::make_shared<platform::Button>(
      platform::ButtonType::Custom,
      platform::Rect(0, view()->frame().size.height - 116, platform::Screen::main().bounds().size.width, 44));
  footBtn->setTitle(kJoinTitle);
  footBtn->titleLabel()->setFont(platform::Font::system(12));
  footBtn->setTitleColor(platform::Color::rgb255(0, 119, 187));
  footBtn->addAction(platform::kTouchUpInside, [weak = std::weak_ptr(self)](platform::Control&) {
    if (auto screen = weak.lock()) screen->footBtn_Clicked();
  });

  // Creates itemsArrayDataSource, which the search controller is given a few lines below, so it
  // cannot move after them.
  initTableDataSource();

  searchBar_->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(self));
  searchBar_->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::whiteColor()));
  search_->setDelegate(std::static_pointer_cast<platform::SearchDisplayDelegate>(self));
  search_->setSearchResultsDataSource(itemsArrayDataSource);
  search_->setSearchResultsDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  auto results = search_->searchResultsTableView();
  results->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  results->setSeparatorColor(platform::Color::rgb255(232, 233, 235));
  results->setTableFooterView(
      std::make_shared<platform::View>(platform::Rect(0, 0, platform::Screen::main().bounds().size.width, 20)));
  if (auto navigation = navigationController()) navigation->view()->setBackgroundColor(platform::Color::whiteColor());
}

void MZTeamTableViewController::setTheProperty() {
  // A flag already raised by the opener, as goToTeamList does, stands whatever shop id is stored.
  if (isNewLogin) return;
  // Otherwise the stored id decides: 25 and -1 give false, while -2 or no id at all gives true.
  const auto teamId = MZKeyChainController::sharedInstance()->shopId();
  // -1 marks a shop the platform reports as unusable: the account has shops, so it is no sign-in.
  isNewLogin = !teamId || *teamId < -1;
}

// Fills the table with what is known locally, so there may be rows to see before the request
// started at the end is answered.
void MZTeamTableViewController::initTableDataSource() {
  auto self = std::static_pointer_cast<MZTeamTableViewController>(shared_from_this());
  auto configure = [weak = std::weak_ptr(self)](platform::TableViewCell& cell,
                                                const std::shared_ptr<MZTeamModel>& team) {
    if (auto screen = weak.lock()) screen->configureCell(cell, team);
  };
  TeamDataSource::Sections sections;
  if (isNewLogin) {
    // May hold nothing yet, in which case the table starts empty. companyArr is not filled in this
    // branch, so headers stay blank until the reply.
    if (const auto& teams = MZAccountShops::sharedInstance().sections()) sections = *teams;
    showAddButton(false);
    showSearchBar(false);
  } else {
    auto cached = MZTeamListCache::readCachedTeamList();
    sections = cached.sections;
    // Shares the cached sections with the rest of the program; this must precede the std::move
    // below, which empties the local copy.
    MZAccountShops::sharedInstance().keep(sections);
    companyArr = cached.companies;
    showSearchBar(cached.total >= kSearchBarFromShops);
  }
  itemsArrayDataSource =
      TeamDataSource::initWithSectionItems(std::move(sections), MZTeamCell::kIdentifier, configure, false);
  tableview_->setDataSource(itemsArrayDataSource);
  tableview_->reloadData();
  // Last, because initData asks the new data source for its row count.
  initData();
}

// Builds the part the full list and the search have in common. The caller supplies the fetch, the
// table and two member functions: show puts rows on screen, and answered runs after each reply
// with the error, if there was one.
std::shared_ptr<MZTeamTableViewController::TeamList> MZTeamTableViewController::makeList(
    std::function<void(const MZListRequest&, platform::Completion<TeamList::Reply>)> fetch,
    const std::shared_ptr<platform::TableView>& table, void (MZTeamTableViewController::*show)(const TeamDataSource::Sections&),
    void (MZTeamTableViewController::*answered)(const std::optional<platform::Error>&)) {
  TeamList::Source source;
  source.paged = false;
  source.fetch = std::move(fetch);
  // The items are companies while the table shows shops, so the reply is turned into sections
  // here; the companies stay available through items() for the headers.
  source.rows = [](const Companies& companies) { return MZTeamService::teamListFromResponse(companies); };
  source.answered = [weak = weak_from_this(), answered](const MZListRequest&, std::span<const Companies::value_type>,
                                                        const std::optional<platform::Error>& failure) {
    // The HUD goes with the reply; a screen already gone took it down itself.
    MZViewControllerLoader::dismiss();
    // The list may answer after the screen is gone, so the member function is called only on a
    // locked pointer.
    if (auto self = std::static_pointer_cast<MZTeamTableViewController>(weak.lock())) ((*self).*answered)(failure);
  };
  // The screen shows its HUD only while nothing is listed, and its own card for no shops.
  return TeamList::bind(std::static_pointer_cast<MZTeamTableViewController>(shared_from_this()), table, std::move(source),
                        show, MZListLook().error("获取数据失败").network().noHud().ownPlaceholder());
}

// Created on first use and then kept. That first use must come after viewDidLoad has made
// tableview_, which is bound to the list here.
const std::shared_ptr<MZTeamTableViewController::TeamList>& MZTeamTableViewController::teamList() {
  if (!teams_) {
    teams_ = makeList(
        [](const MZListRequest&, platform::Completion<TeamList::Reply> done) {
          MZTeamService::getTeamsWithBlock({[done](platform::Result<MZTeamResponse> reply) {
                                              // A failed call is passed on as a failed Reply and
                                              // not dropped; done has to be called on both paths,
                                              // or the list would never learn that the request
                                              // ended.
                                              if (!reply) return done(TeamList::Reply(reply.error()));
                                              done(TeamList::Reply(std::move(reply->list)));
                                            },
                                            "shop list"});
        },
        tableview_, &MZTeamTableViewController::showTeams, &MZTeamTableViewController::teamsAnswered);
  }
  return teams_;
}

// The counterpart of teamList for search: made at the first search, bound to the results table,
// with the keyword taken from each request.
const std::shared_ptr<MZTeamTableViewController::TeamList>& MZTeamTableViewController::searchList() {
  if (!found_) {
    found_ = makeList(
        [](const MZListRequest& request, platform::Completion<TeamList::Reply> done) {
          MZTeamService::getTeamsWithKeyword(request.keyword, {[done](platform::Result<MZTeamResponse> reply) {
                                                                 if (!reply) return done(TeamList::Reply(reply.error()));
                                                                 done(TeamList::Reply(std::move(reply->list)));
                                                               },
                                                               "shop search"});
        },
        search_->searchResultsTableView(), &MZTeamTableViewController::showFound,
        &MZTeamTableViewController::searchAnswered);
  }
  return found_;
}

void MZTeamTableViewController::initData() {
  // The loading view is meant for an empty table only; with cached rows showing, the refresh runs
  // behind them. An older loading view is removed first so that two do not overlap.
  if (itemsArrayDataSource->getListItemsCount() == 0) {
    MZViewControllerLoader::dismissWithoutAnimation();
    MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  }
  teamList()->refresh();
}

// companyArr and the sections must change together, because viewForHeader finds a section's title
// by the same index in companyArr.
void MZTeamTableViewController::showTeams(const TeamDataSource::Sections& sections) {
  companyArr = teams_->items();
  itemsArrayDataSource->setSectionListItems(sections);
}

void MZTeamTableViewController::teamsAnswered(const std::optional<platform::Error>& failure) {
  // Returning here keeps a failed request apart from an account without shops: neither the shared
  // sections, the cache nor the empty card is touched.
  if (failure) {
    tableview_->setTableFooterView(nullptr);
    return;
  }
  const auto& sections = teams_->loader()->rows();
  MZAccountShops::sharedInstance().keep(sections);
  // The cache only speeds up the next opening, so a failed write is logged and the list carries
  // on.
  MZTeamListCache::sharedInstance().cacheTeamlistWithTeamArray(
      companyArr, sections, {[](const platform::Result<void>& saved) {
                               if (!saved) platform::logError("shop list: not cached: " + saved.error().describe());
                             },
                             "shop list cache"});
  const std::size_t total = shopCount(sections);
  // Decided by companies, not shops: an account with one company and no shop has a total of 0, yet
  // it gets the add button and not the empty card.
  if (!companyArr.empty()) {
    // Later refreshes keep the existing button instead of building a new one.
    if (!navigationItem().rightBarButtonItem()) showAddButton(true);
    removeEmptyTeamView();
    MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  } else {
    showAddButton(false);
    addEmptyTeamView();
    // A refresh can find the account empty several times; the superview check keeps the button
    // from being added again.
    if (!footBtn->superview()) view()->addSubview(footBtn);
  }
  showSearchBar(total >= kSearchBarFromShops);
}

void MZTeamTableViewController::initDataWithKeyword(const std::string& keyword) {
  // The count is that of the shared data source, so the loading view is skipped while it reports
  // rows.
  if (itemsArrayDataSource->getListItemsCount() == 0) MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  searchList()->search(keyword);
}

// Mirrors showTeams with the search copies, so a search leaves the full list and its companies as
// they were.
void MZTeamTableViewController::showFound(const TeamDataSource::Sections& sections) {
  searchCompanyArr = found_->items();
  itemsArrayDataSource->setSearchSectionListItems(sections);
}

void MZTeamTableViewController::searchAnswered(const std::optional<platform::Error>& failure) {
  // Only a successful reply without rows means that nothing matched; a failure must not be
  // announced as an empty result.
  if (!failure && found_->loader()->rows().empty()) MZNotificationManager::showNotificationwith("没有任何结果");
}

void MZTeamTableViewController::needRefreshFromCreateShopVC() { initData(); }

void MZTeamTableViewController::needRefresh() {
  // In sign-in mode the first call only ends that mode and redraws the rows, which lets
  // configureCell mark the current shop. No request is sent; later calls fetch again.
  if (isNewLogin) {
    isNewLogin = false;
    tableview_->reloadData();
    return;
  }
  initData();
}

void MZTeamTableViewController::showAddButton(bool shown) {
  if (!shown) {
    navigationItem().setRightBarButtonItem(nullptr);
    return;
  }
  // The callback captures nothing and receives the screen instead, so the static_cast holds only
  // because this object is the one passed as the target.
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      [](platform::ViewController& screen) { static_cast<MZTeamTableViewController&>(screen).addBtn_Clicked(); },
      kAddTitle, std::nullopt, shared_from_this()));
}

void MZTeamTableViewController::showSearchBar(bool shown) {
  searchBar_->setHidden(!shown);
  auto frame = searchBar_->frame();
  // Hiding alone would keep the full height, so the frame shrinks from 44 to 20 as well.
  frame.size.height = shown ? 44 : 20;
  searchBar_->setFrame(frame);
  // Set again so the table takes the new height; a hidden bar still leaves its band.
  tableview_->setTableHeaderView(searchBar_);
}

// The data source calls this for rows of both tables. Cells are reused, so whatever one row sets
// must be set for each other row too.
void MZTeamTableViewController::configureCell(platform::TableViewCell& cell,
                                              const std::shared_ptr<MZTeamModel>& team) const {
  if (!team) return;
  auto label = cell.textLabel();
  label->setFont(platform::Font::system(16));
  label->setTextColor(platform::Color::rgb255(80, 80, 80));
  label->setText(team->team_name);
  // This writes to the shared model even though the method is const; thumbnailLogo leaves an
  // address that was already extended unchanged.
  team->logo = thumbnailLogo(team->logo);
  cell.imageView()->setImageWithURL(team->logo, MZColorManager::imageForDefaultImage());
  const auto teamId = MZKeyChainController::sharedInstance()->shopId();
  const bool current = !isNewLogin && teamId && *teamId == team->mzv_id;
  // Set in both cases, as a reused cell would otherwise keep the checkmark of an earlier row. In
  // sign-in mode no row is marked.
  cell.setAccessoryType(current ? platform::CellAccessory::Checkmark : platform::CellAccessory::None);
  if (auto detail = cell.detailTextLabel()) detail->setText("    ");
}

// Serves the full list and the search results, each with its own company array.
std::shared_ptr<platform::View> MZTeamTableViewController::viewForHeader(platform::TableView& table, long section) {
  const Companies& companies = isSearchTable(table) ? searchCompanyArr : companyArr;
  auto label = std::make_shared<platform::Label>(platform::Rect(0, 0, table.frame().size.width, kHeaderHeight));
  label->setFont(platform::Font::system(13));
  label->setTextColor(platform::Color::lightGray());
  // Sections and companies are kept in separate arrays, so the index is checked against the array
  // in use. Outside it, or for a null company, the header is an empty label.
  if (section >= 0 && static_cast<std::size_t>(section) < companies.size() &&
      companies[static_cast<std::size_t>(section)]) {
    label->setText("   " + companies[static_cast<std::size_t>(section)]->company_name);
  }
  return label;
}

void MZTeamTableViewController::searchBarSearchButtonClicked(platform::SearchBar& bar) {
  hideResultLabel();
  // The request goes out when the search key is pressed, with the text as it stands then; the
  // text-change handler below sends none itself.
  initDataWithKeyword(bar.text());
}

void MZTeamTableViewController::searchBarCancelButtonClicked(platform::SearchBar&) {
  // Empties only the search sections; the full list needs no new request.
  itemsArrayDataSource->setSearchSectionListItems({});
}

bool MZTeamTableViewController::searchDisplayControllerShouldReloadForSearchString(
    platform::SearchDisplayController& controller, const std::string& text) {
  // Clearing the field drops the earlier hits, so they do not appear under an empty query.
  if (text.empty()) itemsArrayDataSource->setSearchSectionListItems({});
  return shouldReloadTableForSearchString(text, controller);
}

void MZTeamTableViewController::addEmptyTeamView() {
  // The tag identifies the card, so repeated empty replies leave the one already there.
  // removeEmptyTeamView finds it by the same tag.
  if (view()->viewWithTag(kEmptyViewTag)) return;
  auto loaded = platform::ScreenRegistry::shared().loadView(MZEmptyTeamView::kNib);
  // Without the card the screen still works; the failure is logged and the footer button is added
  // by the caller all the same.
  if (!loaded) {
    platform::logError("shop list: empty view: " + loaded.error().describe());
    return;
  }
  auto empty = *loaded;
  if (auto card = std::dynamic_pointer_cast<MZEmptyTeamView>(empty)) {
    // The card belongs to this screen's view, so its block holds the screen weakly to avoid a
    // cycle.
    card->createBlock = [weak = weak_from_this()] {
      if (auto screen = std::static_pointer_cast<MZTeamTableViewController>(weak.lock())) screen->addBtn_Clicked();
    };
  }
  empty->setTag(kEmptyViewTag);
  const auto size = empty->frame().size;
  const auto bounds = view()->bounds();
  // Centres the card across and lifts it a quarter of its height above the middle. In a 320 by 480
  // view, a 200 by 160 card lands at x 60 and y 240 - 120 = 120, so its centre is at 200 instead
  // of 240.
  empty->setFrame(platform::Rect((bounds.size.width - size.width) / 2, bounds.size.height / 2 - size.height * 3 / 4,
                                 size.width, size.height));
  view()->addSubview(empty);
}

void MZTeamTableViewController::removeEmptyTeamView() {
  if (auto empty = view()->viewWithTag(kEmptyViewTag)) empty->removeFromSuperview();
}

void MZTeamTableViewController::addBtn_Clicked() {
  auto made = platform::ScreenRegistry::shared().instantiate("CreateShop", "CreateShop");
  if (!made) {
    platform::logError("shop list: shop creation: " + made.error().describe());
    return;
  }
  // The creation screen is pushed, not presented, so nothing opens unless this list sits in a
  // navigation controller.
  if (auto navigation = navigationController()) navigation->pushViewController(*made, true);
}

void MZTeamTableViewController::footBtn_Clicked() {
  auto alert = std::make_shared<platform::AlertView>(
      "", "请联系相应店铺管理员添加你的帐号:" + MZKeyChainController::sharedInstance()->accountName().value_or(""),
      std::string("好的"));
  alert->show();
}

// Outside sign-in mode the session stays and the screen just closes. In sign-in mode going back
// means giving up the new session, so the user is asked first.
void MZTeamTableViewController::cancelButtonPress() {
  if (!isNewLogin) {
    dismissViewController(true);
    return;
  }
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  MZSigninFlow::showAlert("", "确定要返回登录吗?", "取消", std::string("确定"), [weakSelf](bool other) {
    if (!other) return;
    auto self = weakSelf.lock();
    if (!self) return;
    MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    // The result is not examined: local sign-out and closing follow a failed logout call as well,
    // so the user is not kept here by a network error.
    PLLoginService::logoutWithRemoveTokenWithResultBlock({[weakSelf](const platform::Result<nlohmann::json>&) {
                                                            MZViewControllerLoader::dismiss();
                                                            // Runs before the lock on the screen, so the session
                                                            // is cleared even if the screen has gone in the
                                                            // meantime.
                                                            MZSignOut::signedOut();
                                                            if (auto screen = weakSelf.lock())
                                                              screen->dismissViewController(true);
                                                          },
                                                          "logout"});
  });
}

void MZTeamTableViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // This clean-up concerns only a list reached through sign-in or registration.
  if (!isNewLogin) return;
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(presentingViewController());
  if (!navigation) return;
  // Popping without animation is enough, as the list already covers the screens below it.
  auto top = navigation->topViewController();
  // Going back from the list must never land in the middle of a registration.
  if (std::dynamic_pointer_cast<MZRegisterAccountViewController>(top)) navigation->popToRootViewController(false);
}

void MZTeamTableViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  // Replies may still be outstanding when the screen leaves, so it takes down its own loading view
  // here and does not wait for them.
  MZViewControllerLoader::dismissInView(view());
}
