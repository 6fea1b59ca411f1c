/*
 * Shows the bundled express companies in a searchable list and reports the one picked. loadData
 * fills logisticsArray and the main table; a search filters that array into searchArray, which a
 * second table draws through its own model. Both tables get their rows from rows(), and a tap in
 * either ends in choose(), which stores the pick, redraws, calls finishBlock and pops the screen.
 * The navigation bar is hidden for a search and brought back after it.
 */
#include "orders/MZLogisticsListController.h"

#include <chrono>

#include "goods/MZGoodsLook.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "ui/MZViewControllerLoader.h"

// Finds names that contain the text anywhere, ignoring case and the spaces or tabs around it: "
// ems " is cut to "ems" and finds "EMS". The matches keep the order of the list.
std::vector<MZLogisticsItem> MZLogisticsListController::matching(const std::vector<MZLogisticsItem>& all,
                                                                 const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Blank text must return here: an empty search string is found in any name and would match the
  // whole list.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  const auto wanted = platform::toLowerCase(text.substr(first, last - first + 1));
  std::vector<MZLogisticsItem> out;
  for (const auto& item : all) {
    if (platform::toLowerCase(item.name).find(wanted) != std::string::npos) out.push_back(item);
  }
  return out;
}

namespace {

void styleTable(platform::TableView& table) {
  table.setSeparatorInset({0, 15, 0, 0});
  table.setLayoutMargins({0, 15, 0, 0});
  // The empty footer keeps a plain table from drawing separators for rows below the last one.
  table.setTableFooterView(std::make_shared<platform::View>());
}

}  // namespace

void MZLogisticsListController::viewDidLoad() {
  setTitle("选择物流公司");
  auto self = std::static_pointer_cast<MZLogisticsListController>(shared_from_this());
  const double width = view()->bounds().width();
  searchBar = std::make_shared<platform::SearchBar>();
  searchBar->setFrame(platform::Rect(0, 0, width, 44));
  // The field says what it looks for: an empty one would read as nothing at all.
  searchBar->setPlaceholder("搜索物流公司");
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  styleTable(*tableView);
  tableView->setTableHeaderView(searchBar);
  view()->addSubview(tableView);
  model_ = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  // loadData ends in build, so tableView and model_ must be in place before it.
  loadData();

  searchBar->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(self));
  // The line fills the last half point of the 44-point field, from 43.5 to 44.
  auto line = std::make_shared<platform::View>(platform::Rect(0, 43.5, platform::Screen::main().bounds().width(), 0.5));
  line->setBackgroundColor(MZGoodsLook::separator());
  searchBar->addSubview(line);
  searchBar->setClipsToBounds(true);
  searchBar->setBackgroundColor(platform::Color::whiteColor());
  search_ = platform::SearchDisplayController::make(searchBar, self);
  search_->setDelegate(std::static_pointer_cast<platform::SearchDisplayDelegate>(self));
  resultsModel_ = std::make_shared<PLSTableViewModel>();
  search_->setSearchResultsDataSource(resultsModel_);
  search_->setSearchResultsDelegate(resultsModel_);
  styleTable(*search_->searchResultsTableView());

  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

// Null until viewDidLoad has made the search controller.
std::shared_ptr<platform::TableView> MZLogisticsListController::resultsTableView() {
  return search_ ? search_->searchResultsTableView() : nullptr;
}

void MZLogisticsListController::loadData() {
  auto list = MZLogisticsItem::loadBundledList();
  if (!list) {
    platform::logError("logistics list: " + list.error().message);
    // A list that cannot be loaded is logged and treated as empty, so the screen still opens.
    list = std::vector<MZLogisticsItem>{};
  }
  logisticsArray = std::move(*list);
  // Finds the company for an id set before the screen loaded. If no entry has that id,
  // selectedItem keeps its value.
  for (const auto& item : logisticsArray) {
    if (item.nId == logisticsId) selectedItem = item;
  }
  build();
}

// Makes the rows for either table. The results flag says which table they belong to and travels
// with the tap to choose(), which closes the search if it is set.
std::vector<std::shared_ptr<PLSTableViewCellModel>> MZLogisticsListController::rows(
    const std::vector<MZLogisticsItem>& items, bool results) {
  const double width = tableView->bounds().width();
  std::weak_ptr<MZLogisticsListController> weak = std::static_pointer_cast<MZLogisticsListController>(shared_from_this());
  std::vector<std::shared_ptr<PLSTableViewCellModel>> out;
  for (const auto& item : items) {
    auto r = std::make_shared<PLSTableViewCellModel>();
    r->height = kRowHeight;
    // The mark is settled when the row is made, so a new choice shows only after the rows are
    // built again.
    const bool marked = item.nId == logisticsId;
    r->renderBlock = [width, item, marked](platform::IndexPath, platform::TableView&) {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "logisticsCell");
      cell->setFrame(platform::Rect(0, 0, width, kRowHeight));
      auto name = std::make_shared<platform::Label>();
      // The name ends at width - 45 and the mark starts at width - 37, so a long name does not run
      // under the tick.
      name->setFrame(platform::Rect(15, 0, width - 60, kRowHeight));
      name->setText(item.name);
      name->setTag(kNameTag);
      cell->contentView()->addSubview(name);
      // The tick is drawn only on the chosen company, as the mark's highlighted picture.
      auto mark = std::make_shared<platform::ImageView>(nullptr, MZGoodsLook::picture("logistics_selected"));
      mark->setFrame(platform::Rect(width - 37, 11, 22, 22));
      mark->setTag(kMarkTag);
      mark->setHighlighted(marked);
      cell->contentView()->addSubview(mark);
      return cell;
    };
    // The screen owns the rows through its models, so the block holds it weakly to avoid an
    // ownership circle. The company itself is copied, so the tap does not depend on the arrays.
    r->selectionBlock = [weak, item, results](platform::IndexPath path, platform::TableView& table) {
      table.deselectRow(path, true);
      if (auto self = weak.lock()) self->choose(item, results);
    };
    out.push_back(std::move(r));
  }
  return out;
}

// One plain list without a heading or a foot: the companies follow the search field at once.
void MZLogisticsListController::build() {
  auto section = PLSTableViewSectionModel::make(0, 0);
  section->cellModelArray = rows(logisticsArray, false);
  model_->sectionModelArray = {section};
  tableView->reloadData();
}

void MZLogisticsListController::buildResults() {
  // Until viewDidLoad has made the search controller there is no results table to fill.
  if (!search_) return;
  auto section = PLSTableViewSectionModel::make(0, 0);
  section->cellModelArray = rows(searchArray, true);
  resultsModel_->sectionModelArray = {section};
  search_->searchResultsTableView()->reloadData();
}

void MZLogisticsListController::searchStringForResult(const std::string& text) {
  // The former sign is taken off before anything else, so signs do not pile up as the text changes
  // and none stays over new matches.
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  const bool blank = text.find_first_not_of(" \t") == std::string::npos;
  searchArray = blank ? std::vector<MZLogisticsItem>{} : matching(logisticsArray, text);
  buildResults();
  // Blank text also gives no rows, but it is not a failed search and shows no sign.
  if (!blank && searchArray.empty()) MZViewControllerLoader::addEmptyIndicatorIn(view(), kNoMatch, "");
}

// While the navigation bar shows, it slides away first and the field takes the keyboard after it.
bool MZLogisticsListController::searchBarShouldBeginEditing(platform::SearchBar& bar) {
  auto navigation = navigationController();
  if (!navigation || navigation->isNavigationBarHidden()) {
    bar.setUserInteractionEnabled(true);
    return true;
  }
  // This refusal is the first of two steps. Touches are off while the bar slides away, so a second
  // tap cannot start the same again. When the scheduled block focuses the field, this method is
  // asked once more, finds the bar hidden, turns touches back on and allows editing.
  bar.setUserInteractionEnabled(false);
  navigation->setNavigationBarHidden(true, true);
  std::weak_ptr<platform::SearchBar> weakBar = searchBar;
  // kBarHideDelay is in seconds and becomes whole milliseconds: 0.25 would give 250. The field is
  // held weakly because the screen may close during the wait.
  platform::RunLoop::main().schedule(std::chrono::milliseconds(static_cast<int>(kBarHideDelay * 1000)), [weakBar] {
    if (auto bar = weakBar.lock()) bar->textField()->becomeFirstResponder();
  });
  return false;
}

void MZLogisticsListController::searchBarCancelButtonClicked(platform::SearchBar&) {
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  searchArray.clear();
  buildResults();
}

// Clears the matches of the previous search, so the results table starts out empty.
void MZLogisticsListController::searchDisplayControllerDidBeginSearch(platform::SearchDisplayController&) {
  searchArray.clear();
  addEmptyTopView();
  buildResults();
}

// Undoes the start of a search: the navigation bar returns, the view put on top is removed and the
// keyboard goes away.
void MZLogisticsListController::searchDisplayControllerDidEndSearch(platform::SearchDisplayController&) {
  showNavigationBar();
  removeEmptyTopView();
  searchBar->textField()->resignFirstResponder();
}

bool MZLogisticsListController::searchDisplayControllerShouldReloadForSearchString(
    platform::SearchDisplayController& controller, const std::string& text) {
  // Emptied text drops the old matches at once, before the decision to reload is made.
  if (text.empty()) searchArray.clear();
  return shouldReloadTableForSearchString(text, controller);
}

void MZLogisticsListController::showNavigationBar() {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
}

// Finishes a pick from either table. A pick from the results also ends the search, without
// animation.
void MZLogisticsListController::choose(const MZLogisticsItem& item, bool fromResults) {
  showNavigationBar();
  if (fromResults && search_) search_->setActive(false, false);
  selectedItem = item;
  // The id must be set before the builds below, because rows() compares against it to place the
  // tick.
  logisticsId = item.nId;
  build();
  if (fromResults) buildResults();
  // The opener gets the company before the pop, so it can update itself before it is seen again.
  if (finishBlock) finishBlock(item);
  if (auto nav = navigationController()) nav->popViewController(true);
}
