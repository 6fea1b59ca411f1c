/*
 * Rules travel from the service through the list binding into an array data source that the table
 * reads, and a form pushed on top reports back through two blocks. Each rule is a shared pointer,
 * and its identity, not its content, decides which row a delete removes. The form comes from the
 * screen registry, so registerScreens has to run before one can be opened.
 */
#include "customers/screens/MZIntegralController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "customers/MZCustomerSettingService.h"
#include "customers/screens/MZCreateIntegralController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZBarButtonItem.h"

namespace {

// The cell maker sets these tags and the fill block in viewDidLoad finds the labels by them, so
// both sides must use the same ones.
constexpr long kNameTag = 1;
constexpr long kPointsTag = 2;

// Lays out the labels from the screen's width: at 375 they are 325 wide and end at 340, leaving 35
// for the arrow. The lines span 8 to 32 and 32 to 52, within the height of 60 that heightForRow
// returns.
std::shared_ptr<platform::TableViewCell> makeRuleCell(const std::string& identifier) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  const double width = platform::Screen::main().bounds().width();
  cell->setFrame(platform::Rect(0, 0, width, 60));
  auto name = std::make_shared<platform::Label>(platform::Rect(15, 8, width - 50, 24));
  name->setTag(kNameTag);
  name->setFont(platform::Font::system(16));
  cell->contentView()->addSubview(name);
  auto points = std::make_shared<platform::Label>(platform::Rect(15, 32, width - 50, 20));
  points->setTag(kPointsTag);
  points->setFont(platform::Font::system(13));
  points->setTextColor(platform::Color::rgb255(153, 153, 153));
  cell->contentView()->addSubview(points);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  return cell;
}

}  // namespace

void MZIntegralController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  // The factory makes a new screen on each call, so no state carries over between openings.
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZIntegralController>(); });
  registry.registerScreen(MZCreateIntegralController::kStoryboard, MZCreateIntegralController::kIdentifier,
                          [] { return std::make_shared<MZCreateIntegralController>(); });
}

void MZIntegralController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto self = std::static_pointer_cast<MZIntegralController>(shared_from_this());
  // Checked once as the view loads; a later change of level does not add or remove the button on
  // this instance.
  if (MZShopRights::shared().level() != 0) {
    navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
        MZBarButtonItem::action(&MZIntegralController::createRule), "添加", platform::Color::rgb255(80, 80, 80), self));
  }
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->registerCell(kCellIdentifier, makeRuleCell);
  dataSource = ArrayDataSource<Rule>::initWithItems({}, kCellIdentifier, [](platform::TableViewCell& cell, const Rule& rule) {
    // An empty rule leaves the cell as it is, and a label that is not found is skipped, so neither
    // dereferences null.
    if (!rule) return;
    if (auto name = std::dynamic_pointer_cast<platform::Label>(cell.viewWithTag(kNameTag))) name->setText(rule->name);
    if (auto points = std::dynamic_pointer_cast<platform::Label>(cell.viewWithTag(kPointsTag)))
      points->setText("奖励" + std::to_string(rule->give_points) + "积分");
  });
  tableView->setDataSource(dataSource);
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  // No separator lines below the last rule.
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);

  List::Source source;
  source.paged = false;
  source.fetch = [](const MZListRequest&, platform::Completion<List::Reply> done) {
    MZCustomerSettingService::getPointRulesWithResult({[done](platform::Result<MZCustomerSettingService::Rules> rules) {
      // A reply the list cannot read is a failure, said as one: the rows shown stay.
      if (!rules) return done(List::Reply(rules.error()));
      List::Items items;
      // Every load makes new pointers, even for unchanged rules. A rule held from before a reload
      // therefore no longer equals any row.
      for (auto& rule : *rules) items.push_back(std::make_shared<MZCustomerIntegralModel>(std::move(rule)));
      done(List::Reply(std::move(items)));
    },
    "point rules"});
  };
  // A pull asks the list again, after a failed first read too.
  list_ = List::bind(self, tableView, std::move(source), &MZIntegralController::showRows,
                     MZListLook().network().pull());
  // Must follow the bind above, since loadRules uses list_ without a null check.
  loadRules();
}

// Serves both the first read and the form's callback after a change; it may not be called before
// viewDidLoad has set list_.
void MZIntegralController::loadRules() { list_->refresh(); }

void MZIntegralController::showRows(const std::vector<Rule>& rules) { dataSource->setListItems(rules); }

// A null rule tells the form that there is nothing to edit, and openForm then attaches no delete
// block.
void MZIntegralController::createRule() { openForm(nullptr); }

void MZIntegralController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const Rule* rule = dataSource->itemAtIndexPath(indexPath);
  // Tests both the returned pointer and the rule inside it: an empty rule passed on would open the
  // form as if for a new one.
  if (rule && *rule) openForm(*rule);
}

// Prepares the form completely before pushing it. Without a registered form or a navigation
// controller it returns and nothing changes on screen.
void MZIntegralController::openForm(const Rule& rule) {
  auto navigation = navigationController();
  auto made = platform::ScreenRegistry::shared().instantiate(MZCreateIntegralController::kStoryboard, MZCreateIntegralController::kIdentifier);
  auto form = made ? std::dynamic_pointer_cast<MZCreateIntegralController>(*made) : nullptr;
  if (!form || !navigation) return;
  std::weak_ptr<MZIntegralController> weak = std::static_pointer_cast<MZIntegralController>(shared_from_this());
  form->currIntegral = rule;
  // Held weakly, so the form does not keep this list alive, and a call after the list is gone does
  // nothing.
  form->backRealodBlock = [weak] {
    if (auto screen = weak.lock()) screen->loadRules();
  };
  if (rule) {
    // Captures its own copy of the shared pointer, which keeps the rule alive and lets removeRow
    // find the row by identity.
    form->deleteBlock = [weak, rule] {
      if (auto screen = weak.lock()) screen->removeRow(rule);
    };
  }
  navigation->pushViewController(form, true);
}

// Looks up the place first, since it cannot be found once the item is gone, then removes the data
// before the table row so that the row counts agree. Deleting B from A, B, C finds place 1, leaves
// A, C and animates that row out. A rule no longer listed, as after a reload, changes nothing.
void MZIntegralController::removeRow(const Rule& rule) {
  auto place = dataSource->itemIndexWithPredicate([&](const Rule& row) { return row == rule; });
  if (!place || !dataSource->deleteItemForNoSectionList(rule)) return;
  tableView->deleteRows({*place}, platform::TableRowAnimation::Automatic);
}
