/*
 * Lists the shop's tags and carries edits between the list and the tag editor. The list binding
 * fetches through the setting service and hands the rows to showRows, which gives them to the data
 * source that fills the cells. A tapped row and the add button both end in openEditor, with a tag
 * or with null. The editor answers through callbacks, one that reloads the list and one that takes
 * out a single row. viewDidLoad creates the data source and the binding, so loading and row access
 * come after it.
 */
#include "customers/screens/MZCustomerTagController.h"

#include "customers/MZCustomerSettingService.h"
#include "customers/screens/MZCreateTagController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZBarButtonItem.h"

namespace {

// The prototype row: the name (tag 100) on the left, the count (tag 101) on the right.
std::shared_ptr<platform::TableViewCell> makeTagCell(const std::string& identifier) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  const double width = platform::Screen::main().bounds().width();
  cell->setFrame(platform::Rect(0, 0, width, 44));
  // The name ends where the count begins. On a screen 375 wide the name runs from 15 to 260 and
  // the count from 260 to 340, which leaves 35 points for the arrow.
  auto name = std::make_shared<platform::Label>(platform::Rect(15, 0, width - 130, 44));
  // The data source finds the labels again by these numbers when it fills a row, so a label
  // without its number stays blank.
  name->setTag(MZCustomerTagController::kNameTag);
  name->setFont(platform::Font::system(16));
  cell->contentView()->addSubview(name);
  auto count = std::make_shared<platform::Label>(platform::Rect(width - 115, 0, 80, 44));
  count->setTag(MZCustomerTagController::kCountTag);
  count->setFont(platform::Font::system(14));
  count->setTextColor(platform::Color::rgb255(153, 153, 153));
  count->setTextAlignment(platform::TextAlignment::Right);
  cell->contentView()->addSubview(count);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cell->setSeparatorInset({0, 15, 0, 0});
  cell->setLayoutMargins({0, 15, 0, 0});
  return cell;
}

}  // namespace

// Has to run before the first openEditor, which asks this registry for the editor under the same
// two names and does nothing when it gets none.
void MZCustomerTagController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZCustomerTagController>(); });
  registry.registerScreen(MZCreateTagController::kStoryboard, MZCreateTagController::kIdentifier,
                          [] { return std::make_shared<MZCreateTagController>(); });
}

void MZCustomerTagController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto self = std::static_pointer_cast<MZCustomerTagController>(shared_from_this());
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZCustomerTagController::createTag), "添加", platform::Color::rgb255(80, 80, 80), self));

  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setSeparatorInset({0, 15, 0, 0});
  tableView->setLayoutMargins({0, 15, 0, 0});
  tableView->registerCell(kCellIdentifier, makeTagCell);
  // Fills one row. A null tag leaves the cell as it was, and a label that is not found is passed
  // over; a tag with 12 customers reads "12人".
  dataSource = ArrayDataSource<Tag>::initWithItems({}, kCellIdentifier, [](platform::TableViewCell& cell, const Tag& tag) {
    if (!tag) return;
    if (auto name = std::dynamic_pointer_cast<platform::Label>(cell.viewWithTag(kNameTag))) name->setText(tag->name);
    if (auto count = std::dynamic_pointer_cast<platform::Label>(cell.viewWithTag(kCountTag)))
      count->setText(std::to_string(tag->user_count) + "人");
  });
  tableView->setDataSource(dataSource);
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);

  List::Source source;
  // One reply carries the whole list, so paging is off and the request goes unread.
  source.paged = false;
  source.fetch = [](const MZListRequest&, platform::Completion<List::Reply> done) {
    // The completion is copied into the reply handler, which can run after fetch has returned.
    MZCustomerSettingService::getTagRulesWithResult({[done](platform::Result<MZCustomerSettingService::Tags> tags) {
      // A reply the list cannot read is a failure, said as one: the rows shown stay.
      if (!tags) return done(List::Reply(tags.error()));
      List::Items items;
      // Every reply makes new objects, and removeRow compares pointers, so a tag held from before
      // a reload matches no row.
      for (auto& tag : *tags) items.push_back(std::make_shared<MZCustomerTagModel>(std::move(tag)));
      done(List::Reply(std::move(items)));
    },
    "customer tags"});
  };
  // A pull asks the list again, after a failed first read too.
  list_ = List::bind(self, tableView, std::move(source), &MZCustomerTagController::showRows,
                     MZListLook().network().pull());
  // The first read goes through list_, so it has to follow the bind.
  loadTags();
}

void MZCustomerTagController::loadTags() { list_->refresh(); }

void MZCustomerTagController::showRows(const std::vector<Tag>& tags) { dataSource->setListItems(tags); }

void MZCustomerTagController::createTag() { openEditor(nullptr); }

void MZCustomerTagController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Two checks are needed: the index path may have no item, and the item itself may be a null tag.
  const Tag* tag = dataSource->itemAtIndexPath(indexPath);
  if (tag && *tag) openEditor(*tag);
}

// A null tag opens the editor for a new one. Without a navigation controller or a registered
// editor the call ends with nothing pushed.
void MZCustomerTagController::openEditor(const Tag& tag) {
  auto navigation = navigationController();
  auto made = platform::ScreenRegistry::shared().instantiate(MZCreateTagController::kStoryboard, MZCreateTagController::kIdentifier);
  auto editor = made ? std::dynamic_pointer_cast<MZCreateTagController>(*made) : nullptr;
  if (!editor || !navigation) return;
  std::weak_ptr<MZCustomerTagController> weak = std::static_pointer_cast<MZCustomerTagController>(shared_from_this());
  editor->setCurrTag(tag);
  // The editor keeps this block, so it holds the list screen weakly and does not keep it alive.
  editor->setBackReloadBlock([weak] {
    if (auto screen = weak.lock()) screen->loadTags();
  });
  // Only an existing tag has a row to take out, so a new one gets no delete block. The block holds
  // the tag itself, the same object the row holds, which lets removeRow find it.
  if (tag) {
    editor->setDeleteBlock([weak, tag] {
      if (auto screen = weak.lock()) screen->removeRow(tag);
    });
  }
  navigation->pushViewController(editor, true);
}

// The place is looked up first, since the row can no longer be found once the data source has
// dropped it. The table is told last, and only after the item is really gone, so its row count
// agrees with the data. A tag that is not listed changes nothing.
void MZCustomerTagController::removeRow(const Tag& tag) {
  auto place = dataSource->itemIndexWithPredicate([&](const Tag& row) { return row == tag; });
  if (!place || !dataSource->deleteItemForNoSectionList(tag)) return;
  tableView->deleteRows({*place}, platform::TableRowAnimation::Automatic);
}
