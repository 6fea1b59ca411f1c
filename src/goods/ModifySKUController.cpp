/*
 * Edits stock and price of SKUs in a table with one section per SKU, narrowed by a bar of
 * drop-down filters. setSkuArray fills two lists that share the same copies: the table shows the
 * filtered one, doneAction hands back the full one. A filter button opens the chooser, whose
 * answer arrives in didSetSKUGroup and rebuilds the filtered list. Typed text reaches its SKU when
 * the field ends editing, so the filter, done and cancel paths end editing first. The SKUs must be
 * set before the view loads, because the filter bar is built then.
 */
#include "goods/ModifySKUController.h"

#include <cmath>

#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/MZBarButtonItem.h"

namespace {

// Keys of the two values cellForRow attaches to a field and textFieldDidEndEditing reads back. The
// stored types must stay std::weak_ptr<SKUModel> and long, since std::any_cast throws on any other
// type.
constexpr const char* kBoundSku = "goods.sku";
constexpr const char* kBoundRow = "goods.sku-row";

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, platform::Color color) {
  auto l = std::make_shared<platform::Label>();
  l->setFrame(frame);
  l->setFont(platform::Font::system(16));
  l->setTextColor(color);
  l->setText(text);
  return l;
}

}  // namespace

void ModifySKUController::setSkuArray(const Skus& skus) {
  skuCopiedArray.clear();
  for (const auto& sku : skus) {
    // Null entries are dropped here, which is why the rest of the class dereferences SKUs without
    // checking.
    if (sku) skuCopiedArray.push_back(sku->copy());
  }
  // Copies the pointers, not the SKUs, so an edit made through the filtered list also shows in
  // skuCopiedArray.
  filteredSKUArray = skuCopiedArray;
}

// The 30 is the 15-point margin on both sides of the text. On a 375-wide screen 345 is available:
// text 300 wide gives 45, text 690 wide gives 45 + 16 * 690 / 345 = 77.
double ModifySKUController::propertyRowHeight(const std::string& properties, double screenWidth) {
  const double available = std::trunc(screenWidth - 30);
  const double width = platform::FontMetrics::width(properties, platform::Font::named("Helvetica", 16));
  return width <= available ? kRowHeight : kRowHeight + 16 * width / available;
}

void ModifySKUController::viewDidLoad() {
  // The filter bar stands below the navigation bar, where the value chooser lays its own copy of it.
  setExtendsUnderTopBars(false);
  view()->setBackgroundColor(platform::Color::rgb255(249, 249, 249));
  const auto bounds = view()->bounds();
  headerView = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), kBarHeight));
  tableView = MZGoodsLook::groupedTable(platform::Rect(0, kBarHeight, bounds.width(), bounds.height() - kBarHeight));
  // shared_from_this needs the controller to be owned by a shared_ptr already, so this setup
  // cannot move into a constructor.
  auto self = std::static_pointer_cast<ModifySKUController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  view()->addSubview(headerView);
  initHeaderView();
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initLeftBarBtnWithSelector(
      MZBarButtonItem::action(&ModifySKUController::cancelAction), "取消", std::nullopt, self));
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&ModifySKUController::doneAction), "完成", std::nullopt, self));

  // The observers hold the controller weakly, so a registered block does not keep it alive after
  // the screen is gone.
  std::weak_ptr<ModifySKUController> weak = self;
  keyboardShow_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillShowNotification, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) {
          const double height = platform::Screen::main().keyboardFrame().height();
          // The bottom inset equals the keyboard height, so the last rows can still be scrolled
          // into sight above it.
          s->tableView->setContentInset({0, 0, height, 0});
        }
      });
  keyboardHide_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillHideNotification, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->tableView->setContentInset({0, 0, 0, 0});
      });
}

void ModifySKUController::initHeaderView() {
  const double width = view()->bounds().width();
  auto frame = headerView->frame();
  headerView->setFrame(platform::Rect(frame.minX(), frame.minY(), width, frame.height()));
  // With no SKU, or a first SKU without properties, the bar stays empty and nothing can be
  // filtered.
  if (!filteredSKUArray.empty() && !filteredSKUArray.front()->propertiesArray.empty()) {
    const auto& properties = filteredSKUArray.front()->propertiesArray;
    // The buttons share the width equally: three properties on a width of 375 give 125 each, with
    // buttons at 0, 125 and 250 and dividers at 124.6 and 249.6.
    const double each = width / static_cast<double>(properties.size());
    std::weak_ptr<ModifySKUController> weak = std::static_pointer_cast<ModifySKUController>(shared_from_this());
    for (std::size_t i = 0; i < properties.size(); ++i) {
      // Tags start at 1, one above the property index. showGroupView subtracts the 1 again, and
      // didSetSKUGroup adds it to find the button of a group.
      auto button = SKUGroupController::filterButton(platform::Rect(i * each, 0, each, kBarHeight), static_cast<long>(i) + 1);
      button->setEdgeInsetWithTitle(properties[i].name.value_or(""));
      button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
        if (auto self = weak.lock()) self->choosePropertyAction(static_cast<CustomTextImageButton&>(sender));
      });
      headerView->addSubview(button);
      buttons_.push_back(button);
      // Dividers stand between buttons, so the last button gets none.
      if (i + 1 < properties.size()) {
        auto line = std::make_shared<platform::View>(platform::Rect((i + 1) * each - 0.4, 7, 1, 30));
        line->setBackgroundColor(MZGoodsLook::line());
        headerView->addSubview(line);
      }
    }
  }
  headerView->layer().setBorderWidth(0.5);
  headerView->layer().setBorderColor(MZGoodsLook::line());
  view()->bringSubviewToFront(*headerView);
}

std::shared_ptr<CustomTextImageButton> ModifySKUController::filterButton(long tag) const {
  for (const auto& button : buttons_) {
    if (button->tag() == tag) return button;
  }
  return nullptr;
}

// Works by property position, taking the names from the first SKU. SKUs (红, S), (红, M), (蓝, S)
// give two groups with the values 红, 蓝 and S, M, each led by the "all" entry. The list must hold
// no null SKU.
std::vector<std::shared_ptr<SKUGroupModel>> ModifySKUController::buildGroups(const Skus& skus) {
  std::vector<std::shared_ptr<SKUGroupModel>> groups;
  if (skus.empty()) return groups;
  const auto& first = skus.front()->propertiesArray;
  for (std::size_t i = 0; i < first.size(); ++i) {
    auto group = std::make_shared<SKUGroupModel>();
    group->name = first[i].name.value_or("");
    for (const auto& sku : skus) {
      // A SKU with fewer properties than the first adds nothing to the later groups.
      if (i >= sku->propertiesArray.size()) continue;
      const auto value = sku->propertiesArray[i].value.value_or("");
      bool seen = false;
      // A linear search rather than a set keeps the values in order of first occurrence.
      for (const auto& item : group->propertyArray) seen = seen || item->propertyName == value;
      if (!seen) group->propertyArray.push_back(std::make_shared<SKUGroupItemModel>(SKUGroupItemModel{group->name, value, false}));
    }
    // The "all" entry goes in selected, so a dimension the user has not touched does not narrow
    // the list.
    group->propertyArray.insert(group->propertyArray.begin(),
                                std::make_shared<SKUGroupItemModel>(
                                    SKUGroupItemModel{group->name, SKUGroupItemModel::kAllValues, true}));
    groups.push_back(group);
  }
  return groups;
}

void ModifySKUController::choosePropertyAction(CustomTextImageButton& button) {
  // Built on the first tap from the full list, so values hidden by a filter can still be chosen.
  // Later taps reuse the groups didSetSKUGroup stored, which keeps the earlier choices.
  if (skuGroupArray.empty()) skuGroupArray = buildGroups(skuCopiedArray);
  showGroupView(skuGroupArray, button.tag());
}

void ModifySKUController::showGroupView(const std::vector<std::shared_ptr<SKUGroupModel>>& groups, long index) {
  // One chooser at a time. The pointer is cleared when the closing animation completes, so a tap
  // during that animation is ignored as well.
  if (skuGroupController) return;
  skuGroupController = SKUGroupController::initWithDelegate(
      std::static_pointer_cast<SKUGroupProtocol>(std::static_pointer_cast<ModifySKUController>(shared_from_this())));
  skuGroupController->skuGroupArray = groups;
  skuGroupController->indexOfGroup = index - 1;
  // Over the whole container, so the chooser covers the navigation bar too.
  std::shared_ptr<platform::ViewController> outer = shared_from_this();
  while (auto parent = outer->parentViewController()) outer = parent;
  auto chooserView = skuGroupController->view();
  chooserView->setFrame(outer->view()->bounds());
  outer->view()->addSubview(chooserView);
  auto list = skuGroupController->skuTableView;
  // The list starts with zero height and grows downwards from a fixed top; cancelChoise shrinks it
  // back the same way.
  list->setFrame(platform::Rect(0, 108, list->frame().width(), 0));
  skuGroupController->bgView->setAlpha(0);
  list->reloadData();
  // The animation captures the chooser itself rather than this controller, so it does not depend
  // on the skuGroupController member staying set.
  auto chooser = skuGroupController;
  platform::View::animate(0.25, [chooser, list] {
    chooser->bgView->setAlpha(0.4);
    list->setFrame(platform::Rect(0, 108, list->frame().width(), chooser->getTableViewHeight()));
  });
}

void ModifySKUController::didSetSKUGroup(const std::vector<std::shared_ptr<SKUGroupModel>>& groups) {
  // A value being typed goes to its SKU before the rows change under it.
  endEditing();
  skuGroupArray = groups;
  filteredSKUArray.clear();
  for (std::size_t i = 0; i < skuGroupArray.size(); ++i) {
    if (auto button = filterButton(static_cast<long>(i) + 1)) SKUGroupController::titleButton(*button, *skuGroupArray[i]);
  }
  // A SKU stays if it matches the choice in every dimension. With 红 chosen and the second
  // dimension on "all", (红, S) and (红, M) stay and (蓝, S) goes.
  for (const auto& sku : skuCopiedArray) {
    bool matches = true;
    for (std::size_t i = 0; i < skuGroupArray.size() && matches; ++i) {
      const auto selected = skuGroupArray[i]->selectedItem();
      // No selection counts the same as "all": the dimension sets no condition.
      if (!selected || selected->propertyName == SKUGroupItemModel::kAllValues) continue;
      // Once a value is chosen, a SKU that lacks this property, or has no value for it, is left
      // out.
      matches = i < sku->propertiesArray.size() && sku->propertiesArray[i].value == selected->propertyName;
    }
    if (matches) filteredSKUArray.push_back(sku);
  }
  cancelChoise();
  tableView->reloadData();
}

void ModifySKUController::cancelChoise() {
  // Does nothing when no chooser is open.
  if (!skuGroupController) return;
  auto chooser = skuGroupController;
  auto list = chooser->skuTableView;
  std::weak_ptr<ModifySKUController> weak = std::static_pointer_cast<ModifySKUController>(shared_from_this());
  platform::View::animate(
      0.2,
      [chooser, list] {
        chooser->bgView->setAlpha(0);
        list->setFrame(platform::Rect(list->frame().minX(), list->frame().minY(), list->frame().width(), 0));
      },
      [weak, chooser](bool) {
        chooser->view()->removeFromSuperview();
        // The member is reset only if it still points to the chooser that was closed, so the end
        // of an old animation cannot drop a newer one.
        if (auto self = weak.lock(); self && self->skuGroupController == chooser) self->skuGroupController.reset();
      });
}

std::shared_ptr<platform::View> ModifySKUController::viewForHeader(platform::TableView& table, long section) {
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), 30));
  header->setUserInteractionEnabled(false);
  // The number is the position in the filtered list, so the same SKU can carry another number
  // after a filter change.
  auto caption = label(platform::Rect(15, 0, table.bounds().width() - 30, 30), "商品规格" + std::to_string(section + 1),
                       MZGoodsLook::greyText());
  caption->setTag(1);
  header->addSubview(caption);
  return header;
}

std::shared_ptr<platform::View> ModifySKUController::viewForFooter(platform::TableView& table, long) {
  return std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), 4));
}

std::optional<double> ModifySKUController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  // Row 0 holds the specification text and may need several lines; the stock and price rows keep
  // the fixed height.
  if (indexPath.row != 0) return kRowHeight;
  const auto& sku = filteredSKUArray.at(static_cast<std::size_t>(indexPath.section));
  return propertyRowHeight(sku->properties.value_or(""), platform::Screen::main().bounds().width());
}

std::shared_ptr<platform::TableViewCell> ModifySKUController::cellForRow(platform::TableView& table,
                                                                         platform::IndexPath indexPath) {
  // Sections index the filtered list directly, so each change of that list must be followed by
  // reloadData; at() throws on a section beyond its end.
  const auto& sku = filteredSKUArray.at(static_cast<std::size_t>(indexPath.section));
  const double width = table.bounds().width();
  // A new cell is made on each call, so a field stays bound to one SKU for its whole life.
  auto cell = std::make_shared<platform::TableViewCell>();
  cell->setFrame(platform::Rect(0, 0, width, kRowHeight));
  if (indexPath.row == 0) {
    auto text = label(platform::Rect(15, 0, width - 30, kRowHeight), sku->properties.value_or(""), MZGoodsLook::darkText());
    text->setTag(1);
    text->setNumberOfLines(0);
    cell->contentView()->addSubview(text);
    return cell;
  }
  const bool quantity = indexPath.row == kQuantityRow;
  auto caption = label(platform::Rect(15, 0, 60, kRowHeight), quantity ? "库存" : "价格", MZGoodsLook::darkText());
  caption->setTag(1);
  cell->contentView()->addSubview(caption);
  auto field = std::make_shared<platform::TextField>();
  field->setFrame(platform::Rect(90, 0, width - 105, kRowHeight));
  field->setTag(2);
  field->setTextAlignment(platform::TextAlignment::Right);
  field->setKeyboardType(quantity ? platform::KeyboardType::NumberPad : platform::KeyboardType::DecimalPad);
  field->setText(quantity ? sku->quantity : sku->price);
  // Binding to the SKU itself instead of the section number keeps the target right when filtering
  // moves the sections. The weak pointer leaves ownership with the lists.
  field->attachments()[kBoundSku] = std::weak_ptr<SKUModel>(sku);
  field->attachments()[kBoundRow] = indexPath.row;
  // The delegate interface is a sibling base of ViewController, so reaching it from
  // shared_from_this takes a dynamic cast.
  field->setDelegate(std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this()));
  cell->contentView()->addSubview(field);
  return cell;
}

void ModifySKUController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
}

void ModifySKUController::textFieldDidBeginEditing(platform::TextField& field) {
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

void ModifySKUController::textFieldDidEndEditing(platform::TextField& field) {
  auto skuIt = field.attachments().find(kBoundSku);
  auto rowIt = field.attachments().find(kBoundRow);
  // A field without both bindings did not come from cellForRow and is ignored.
  if (skuIt == field.attachments().end() || rowIt == field.attachments().end()) return;
  auto sku = std::any_cast<std::weak_ptr<SKUModel>>(skuIt->second).lock();
  if (!sku) return;
  if (std::any_cast<long>(rowIt->second) == kQuantityRow) {
    // The SKU stores the parsed number, not the raw text, and the field is rewritten from it so
    // that screen and SKU agree.
    sku->quantity = std::to_string(MZMoney::leadingInt32(field.text()));
    field.setText(sku->quantity);
  } else {
    // Going through whole fen brings the typed amount to the one text form MZMoney produces.
    sku->price = MZMoney::textFromFen(MZMoney::fenFromText(field.text()));
    field.setText(sku->price);
  }
}

void ModifySKUController::endEditing() {
  // Giving up focus is what leads to textFieldDidEndEditing, which writes the typed text to its
  // SKU.
  if (auto field = activedTextField.lock()) field->resignFirstResponder();
}

void ModifySKUController::leave() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

void ModifySKUController::doneAction() {
  endEditing();
  // Hands over the full list, so SKUs hidden by the current filter are included with their edits.
  // This must follow endEditing, or the value still being typed would be lost.
  if (finishBlock) finishBlock(skuCopiedArray);
  leave();
}

void ModifySKUController::cancelAction() {
  // The last text still goes into a working copy, but finishBlock is not called, so the edits end
  // with this screen.
  endEditing();
  leave();
}
