/*
 * Drives two tables of customers: the one over the customers tab during a search, and the full
 * list of served customers. Both work the same way: a reply is turned into section and row models,
 * the table view model holds them as data source and delegate, and a reload draws them. The search
 * table switches between its default content and results, and `showingResults_` keeps a late
 * served reply from being mixed into the results. Replies and taps reach the controllers through
 * weak pointers, so they may arrive after a screen has gone. Profiles opened from the search go on
 * the navigation of the tab that contains it.
 */
#include "customers/screens/MZCustomerSearchViewController.h"

#include "chat/MZTeamFansService.h"
#include "chat/screens/MZCustomerMessageCell.h"
#include "customers/MZReceivedService.h"
#include "customers/screens/MZCustomerAllViewController.h"
#include "customers/screens/MZCustomerProfileOpener.h"
#include "customers/screens/MZCustomerViewController.h"
#include "customers/screens/MZSearchCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SearchDisplayController.h"
#include "service/MZErrorToast.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

// Transparent, so the gap above a section shows the table's own background.
std::shared_ptr<platform::View> clearHeader() {
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, platform::Screen::main().bounds().width(), 0.1));
  header->setBackgroundColor(platform::Color{0, 0, 0, 0});
  return header;
}

// `tap` may be null, as for the title row of the served customers; without `height` the row is 44
// high.
std::shared_ptr<PLSTableViewCellModel> textRow(const std::string& text, std::function<void(platform::IndexPath, platform::TableView&)> tap,
                                               std::optional<double> height = std::nullopt) {
  auto row = PLSTableViewCellModel::make(height.value_or(44));
  // The text is copied into the block, which runs when the table draws the row, after the caller's
  // string may be gone.
  row->renderBlock = [text](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell(MZSearchCell::kIdentifier, indexPath);
    cell->textLabel()->setText(text);
    cell->setAccessoryType(platform::CellAccessory::None);
    return cell;
  };
  row->selectionBlock = std::move(tap);
  return row;
}

// Gives null both when the registry makes nothing and when it makes a screen of another class, so
// callers test one pointer before they push.
template <class Screen>
std::shared_ptr<Screen> made(const char* storyboard, const char* identifier) {
  auto screen = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  return screen ? std::dynamic_pointer_cast<Screen>(*screen) : nullptr;
}

}  // namespace

// An empty group, a missing type and an unknown type all get the last title. A group whose first
// record says "pelora" is titled "手机粉丝" whatever the records after it say.
std::string MZCustomerSearchViewController::groupTitle(const std::vector<MZUserModel>& group) {
  const auto type = group.empty() ? std::string() : group.front().register_type.value_or("");
  if (type == "weixin") return "微信粉丝";
  if (type == "pelora") return "手机粉丝";
  return "分销商";
}

// The table and its view model are made in `viewDidLoad`, so asking for the view first forces them
// into being. The methods that fill the table call this before they touch either.
std::shared_ptr<platform::TableView> MZCustomerSearchViewController::defaultTableview() {
  if (!isViewLoaded()) view();
  return table_;
}

// Null when the tab has gone or stands in no navigation; callers then push nothing.
std::shared_ptr<platform::NavigationController> MZCustomerSearchViewController::containerNavigation() const {
  auto container = containerVC.lock();
  return container ? container->navigationController() : nullptr;
}

void MZCustomerSearchViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const auto screen = platform::Screen::main().bounds();
  // A provisional frame: `placeOver` replaces it with one measured from the container.
  table_ = std::make_shared<platform::TableView>(platform::Rect(0, 64, screen.width(), screen.height() - 64));
  // Opaque over the whole tab below the search field: the inbox under it is covered, not only
  // where rows lie.
  table_->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  // Both kinds of row share this table: plain text rows and customer rows. Their identifiers have
  // to be registered before a render block dequeues them.
  table_->registerCell(MZSearchCell::kIdentifier, [](const std::string& id) { return std::make_shared<MZSearchCell>(id); });
  table_->registerCell(kSearchCell, [](const std::string& id) { return std::make_shared<MZCustomerMessageCell>(id); });
  tableViewModel = std::make_shared<PLSTableViewModel>();
  table_->setDataSource(tableViewModel);
  table_->setDelegate(tableViewModel);
  table_->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(table_);
}

// The height is held at zero or more: with `top` 600 in a container 568 high it is 0 and not -32.
void MZCustomerSearchViewController::placeOver(platform::View& container, double top) {
  auto table = defaultTableview();
  const auto bounds = container.bounds();
  table->setFrame(platform::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

// Goes back to the default content from any state. The three fixed entries are shown at once, and
// the served customers join below them when their reply comes.
void MZCustomerSearchViewController::reloadDefaultTableSource() {
  defaultTableview();
  showingResults_ = false;
  tableViewModel->sectionModelArray.clear();
  // The old served section went with the cleared array, so the next reply has none to replace.
  recievedSectionModel = nullptr;
  auto section = PLSTableViewSectionModel::make(15, 0);
  section->headerView = clearHeader();
  // The rows belong to the view model this controller owns; a strong pointer in their blocks would
  // keep the controller alive in a cycle.
  std::weak_ptr<MZCustomerSearchViewController> weak = std::static_pointer_cast<MZCustomerSearchViewController>(shared_from_this());
  const std::pair<const char*, std::int64_t> entries[] = {{"微信粉丝", 10}, {"手机粉丝", 11}, {"分销商", 12}};
  for (const auto& [name, fansType] : entries) {
    section->cellModelArray.push_back(textRow(name, [weak, fansType](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, true);
      auto self = weak.lock();
      if (!self) return;
      auto list = made<MZCustomerAllViewController>(MZCustomerAllViewController::kStoryboard, MZCustomerAllViewController::kIdentifier);
      if (!list) return;
      // Set before the push, so the list knows its source before it is shown.
      list->fansType = fansType;
      if (auto navigation = self->containerNavigation()) navigation->pushViewController(list, true);
    }));
  }
  tableViewModel->sectionModelArray.push_back(section);
  table_->reloadData();
  loadServedCustomers();
}

// The origin of a reply is ignored: a stored one and one from the server are handled alike, so
// `servedReply` has to bear being called more than once.
void MZCustomerSearchViewController::loadServedCustomers() {
  std::weak_ptr<MZCustomerSearchViewController> weak = std::static_pointer_cast<MZCustomerSearchViewController>(shared_from_this());
  MZReceivedService::getReceiveFansListWithResult(
      {[weak](platform::Result<MZUserResponseModel> reply, PLReplyOrigin) {
         if (auto self = weak.lock()) self->servedReply(reply);
       },
       "served customers of the search"});
}

// A failed or empty reply leaves the table as it is, with no message. Otherwise the section gets a
// title, up to three customers and, if there are more, a row to the full list: 3 customers make 4
// rows, and 5 customers make 5 rows, the last being the link.
void MZCustomerSearchViewController::servedReply(const platform::Result<MZUserResponseModel>& reply) {
  if (!reply || reply->data.empty()) return;
  std::weak_ptr<MZCustomerSearchViewController> weak = std::static_pointer_cast<MZCustomerSearchViewController>(shared_from_this());
  auto section = PLSTableViewSectionModel::make(1, 0);
  section->headerView = clearHeader();
  section->cellModelArray.push_back(textRow(kServedTitle, nullptr, 40));
  const auto& users = reply->data;
  for (std::size_t i = 0; i < users.size() && i < kServedShown; ++i) {
    auto row = PLSTableViewCellModel::make(65);
    // Copied for the blocks, which outlive the reply.
    const auto user = users[i];
    row->renderBlock = [user](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(kSearchCell, indexPath);
      // A cell of another class is returned unfilled.
      if (auto customer = std::dynamic_pointer_cast<MZCustomerMessageCell>(cell)) customer->buildCellWithSearchModel(user);
      return cell;
    };
    row->selectionBlock = [weak, user](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, true);
      if (auto self = weak.lock()) self->openProfile(user);
    };
    section->cellModelArray.push_back(row);
  }
  if (users.size() > kServedShown) {
    section->cellModelArray.push_back(textRow(kMoreServed, [weak](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, true);
      auto self = weak.lock();
      if (!self) return;
      auto served = made<MZReceivedCustomerController>(MZReceivedCustomerController::kStoryboard, MZReceivedCustomerController::kIdentifier);
      if (auto navigation = self->containerNavigation(); navigation && served) navigation->pushViewController(served, true);
    }));
  }
  // Only the served section of an earlier reply goes; results of a search are left as shown.
  auto& sections = tableViewModel->sectionModelArray;
  // Without this a second reply would add a second served section under the first.
  if (recievedSectionModel) sections.erase(std::remove(sections.begin(), sections.end(), recievedSectionModel), sections.end());
  recievedSectionModel = section;
  // While results are shown the new section is remembered but not listed. The next
  // `reloadDefaultTableSource` drops it and asks again.
  if (showingResults_) return;
  sections.push_back(section);
  table_->reloadData();
}

void MZCustomerSearchViewController::openProfile(const MZUserModel& user) { MZCustomerProfileOpener::open(user, containerNavigation()); }

// Makes one request for at most 50 customers. The results replace the default content only once
// something has been found; a failure or an empty answer leaves the table and `showingResults_` as
// they were.
void MZCustomerSearchViewController::loadSearchDataWithKeyword(const std::string& keyword) {
  defaultTableview();
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZCustomerSearchViewController> weak = std::static_pointer_cast<MZCustomerSearchViewController>(shared_from_this());
  MZTeamFansService::getFansWithQueryString(
      keyword, 0, kSearchLimit, std::nullopt,
      {[weak](platform::Result<MZUserListResponseModel> reply) {
         // Done before the controller is looked up, so the loading view goes even when the screen
         // has gone meanwhile.
         MZViewControllerLoader::dismiss();
         if (!reply) {
           MZErrorToast::show(reply.error(), std::string("服务器请求错误"));
           return;
         }
         auto self = weak.lock();
         if (!self) return;
         std::vector<std::vector<MZUserModel>> groups;
         // The order here is the order of the sections. Empty lists are skipped so that no title
         // stands without rows: 2, 0 and 1 customers give two groups.
         for (const auto* list : {&reply->data.weixin_fans, &reply->data.pelora_fans, &reply->data.fenxiao_fans}) {
           if (!list->empty()) groups.push_back(*list);
         }
         if (groups.empty()) {
           MZNotificationManager::showNotificationwith(kNothingFound);
           return;
         }
         self->tableviewDataArray = std::move(groups);
         self->reloadSearchTableSource();
         // The table is filled first and then put into the contents view of the search display.
         // Without a container or a search display it stays where it is.
         auto container = self->containerVC.lock();
         if (container && container->searchDisplay) {
           if (auto contents = container->searchDisplay->searchContentsController()) contents->view()->addSubview(self->table_);
         }
       },
       "customer search"});
}

// Builds one section for each group in `tableviewDataArray`. It uses the view model and the table
// without loading the view, so the view has to be loaded already, as `loadSearchDataWithKeyword`
// sees to.
void MZCustomerSearchViewController::reloadSearchTableSource() {
  // Set before the table is filled; from here on `servedReply` adds nothing to it.
  showingResults_ = true;
  auto& sections = tableViewModel->sectionModelArray;
  sections.clear();
  std::weak_ptr<MZCustomerSearchViewController> weak = std::static_pointer_cast<MZCustomerSearchViewController>(shared_from_this());
  const double width = platform::Screen::main().bounds().width();
  for (const auto& group : tableviewDataArray) {
    // The heights of header and footer, equal to those of the two views made below.
    auto section = PLSTableViewSectionModel::make(40, 15);
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 15));
    footer->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
    section->footerView = footer;
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, 40));
    header->setBackgroundColor(platform::Color::white(1));
    auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, 100, 40));
    label->setTextColor(platform::Color::rgb255(80, 80, 80));
    label->setFont(platform::Font::system(16));
    label->setText(groupTitle(group));
    header->addSubview(label);
    section->headerView = header;
    for (const auto& user : group) {
      auto row = PLSTableViewCellModel::make(65);
      row->renderBlock = [user](platform::IndexPath indexPath, platform::TableView& table) {
        auto cell = table.dequeueReusableCell(kSearchCell, indexPath);
        if (auto customer = std::dynamic_pointer_cast<MZCustomerMessageCell>(cell)) customer->buildCellWithSearchModel(user);
        return cell;
      };
      // A result row stays selected.
      row->selectionBlock = [weak, user](platform::IndexPath, platform::TableView&) {
        if (auto self = weak.lock()) self->openProfile(user);
      };
      section->cellModelArray.push_back(row);
    }
    sections.push_back(section);
  }
  table_->reloadData();
}

// ---- served customers list

void MZReceivedCustomerController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  tableView = std::make_shared<platform::TableView>(view()->bounds());
  tableView->registerCell(kCell, [](const std::string& id) { return std::make_shared<MZCustomerMessageCell>(id); });
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
  // The table is built once with no customers, so it has its section before the first reply.
  dataArray.clear();
  buildTable();
  loadData();
}

// Replies can come more than once, a stored list and the server's, and `answered` takes them one
// after the other.
void MZReceivedCustomerController::loadData() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZReceivedCustomerController> weak = std::static_pointer_cast<MZReceivedCustomerController>(shared_from_this());
  MZReceivedService::getReceiveFansListWithResult(
      {[weak](platform::Result<MZUserResponseModel> reply, PLReplyOrigin origin) {
         if (auto self = weak.lock()) {
           // While the screen lives, `answered` takes the loading view down at any reply. Once it
           // has gone, only the server's reply does so, and a stored one leaves the loading view
           // alone.
           self->answered(reply);
         } else if (origin == PLReplyOrigin::Server) {
           MZViewControllerLoader::dismiss();
         }
       },
       "served customers"});
}

// A failure shows its message and keeps the rows already listed, so a stored list stays readable
// when the server can't be reached.
void MZReceivedCustomerController::answered(const platform::Result<MZUserResponseModel>& reply) {
  MZViewControllerLoader::dismiss();
  if (!reply) {
    MZErrorToast::show(reply.error(), std::string("服务器请求错误"));
    return;
  }
  // An empty reply keeps what is listed.
  if (!reply->data.empty()) dataArray = reply->data;
  buildTable();
}

// Replaces the whole content with a single section made from `dataArray`; with no customers that
// section is there but empty.
void MZReceivedCustomerController::buildTable() {
  viewModel->sectionModelArray.clear();
  auto section = PLSTableViewSectionModel::make(0, 0);
  std::weak_ptr<MZReceivedCustomerController> weak = std::static_pointer_cast<MZReceivedCustomerController>(shared_from_this());
  for (const auto& user : dataArray) {
    auto row = PLSTableViewCellModel::make(65);
    row->renderBlock = [user](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(kCell, indexPath);
      if (auto customer = std::dynamic_pointer_cast<MZCustomerMessageCell>(cell)) customer->buildCellWithSearchModel(user);
      cell->setSelectionStyle(platform::CellSelectionStyle::Default);
      return cell;
    };
    row->selectionBlock = [weak, user](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, true);
      auto self = weak.lock();
      if (!self) return;
      // Keeps the customer last tapped, noted before the profile opens.
      self->selectedU = user;
      // Unlike the search, this list was pushed itself, so it uses its own navigation.
      MZCustomerProfileOpener::open(user, self->navigationController());
    };
    // The insets are cleared on the cell and on the table, since either could hold the separator
    // back from the edge.
    row->willDisplayBlock = [](platform::TableViewCell& cell, platform::IndexPath, platform::TableView& table) {
      cell.setSeparatorInset({});
      cell.setLayoutMargins({});
      table.setLayoutMargins({});
    };
    section->cellModelArray.push_back(row);
  }
  viewModel->sectionModelArray.push_back(section);
  tableView->reloadData();
  tableView->setTableFooterView(std::make_shared<platform::View>());
}
