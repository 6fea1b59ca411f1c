/*
 * Shows the values of one SKU group in a table under a bar with one button per group. The caller
 * fills skuGroupArray and, if wanted, indexOfGroup before the view loads, because the bar is built
 * once from them. indexOfGroup is the shared state: the bar's marks, the table's rows and the
 * table's height are read from it, so it has to change before they are refreshed. Choices are
 * written straight into the shared item models, and the delegate then receives the same array.
 */
#include "goods/SKUGroupController.h"

#include "goods/MZGoodsLook.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
const platform::Color kOpenColor = platform::Color::rgb255(255, 102, 0);
}

// The delegate is held weakly, so the caller must keep it alive; once it is gone, choices are
// still stored but reported to nobody. Creating the controller through make_shared matters too,
// because viewDidLoad calls shared_from_this.
std::shared_ptr<SKUGroupController> SKUGroupController::initWithDelegate(const std::shared_ptr<SKUGroupProtocol>& delegate) {
  auto chooser = std::make_shared<SKUGroupController>();
  chooser->skuDelegate = delegate;
  return chooser;
}

// With no selected value, or with the all-values item selected, the button shows the bare group
// name. Otherwise name and value are joined without a separator: group "Color" with value "Red"
// gives the title "ColorRed" and the hint "Red".
void SKUGroupController::titleButton(CustomTextImageButton& button, const SKUGroupModel& group) {
  const auto selected = group.selectedItem();
  if (!selected || selected->propertyName == SKUGroupItemModel::kAllValues) {
    button.setEdgeInsetWithTitle(group.name);
  } else {
    button.setTitleWithHint(group.name + selected->propertyName, selected->propertyName);
  }
}

// Builds the button without a tap action; the caller adds its own. In this class the tag must be
// the group's index plus one, since switchGroup subtracts one to find the group.
std::shared_ptr<CustomTextImageButton> SKUGroupController::filterButton(platform::Rect frame, long tag) {
  auto button = std::make_shared<CustomTextImageButton>();
  button->setFrame(frame);
  button->setImage(MZGoodsLook::picture("sku_pulldown"));
  button->setTitleColor(platform::Color::black());  // the system's dark text colour
  button->titleLabel()->setFont(platform::Font::named("Helvetica", 14));
  button->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
  button->setTag(tag);
  return button;
}

// at() throws for an index outside the array, and a negative index becomes a huge unsigned one and
// throws as well, so callers check for an empty array first. The reference points into
// skuGroupArray and is valid only until that array changes.
const std::shared_ptr<SKUGroupModel>& SKUGroupController::openGroup() const {
  return skuGroupArray.at(static_cast<std::size_t>(indexOfGroup));
}

void SKUGroupController::viewDidLoad() {
  view()->setBackgroundColor(platform::Color::clear());
  // The table comes before the bar: its height calculation turns a negative indexOfGroup into 0,
  // and markOpen, called while the bar is built, needs the corrected index.
  initializeGroupTable();
  addHeaderView();
  tapGesture = std::make_shared<platform::TapGestureRecognizer>();
  tapGesture->setCancelsTouchesInView(false);
  // The recognizer is a member of this controller, so an action holding a strong pointer would
  // form a cycle and keep both alive.
  std::weak_ptr<SKUGroupController> weak = std::static_pointer_cast<SKUGroupController>(shared_from_this());
  tapGesture->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(weak.lock()));
  tapGesture->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->removeCategoryView();
  });
  view()->addGestureRecognizer(tapGesture);
}

void SKUGroupController::initializeGroupTable() {
  const auto bounds = view()->bounds();
  bgView = std::make_shared<platform::View>(platform::Rect(0, kListTop, bounds.width(), bounds.height() - 104));
  bgView->setBackgroundColor(platform::Color::black());
  bgView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  view()->addSubview(bgView);
  const double width = platform::Screen::main().bounds().width();
  skuTableView = std::make_shared<platform::TableView>(platform::Rect(0, 44, width, getTableViewHeight()));
  skuTableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  skuTableView->setSeparatorColor(MZGoodsLook::separator());
  skuTableView->setSeparatorInset({0, 15, 0, 0});
  auto self = std::static_pointer_cast<SKUGroupController>(shared_from_this());
  skuTableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  skuTableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(skuTableView);
}

void SKUGroupController::addHeaderView() {
  // A second call would append the buttons to buttons_ again and shift the match between button
  // position and group index.
  if (groupView) return;
  const double width = platform::Screen::main().bounds().width();
  groupView = std::make_shared<platform::View>(platform::Rect(0, kBarTop, width, 45));
  groupView->setBackgroundColor(platform::Color::whiteColor());
  // The bar is shared out equally: a 375 point screen and three groups give 125 each, with buttons
  // at 0, 125 and 250. The empty case avoids a division by zero.
  const double each = skuGroupArray.empty() ? width : width / static_cast<double>(skuGroupArray.size());
  std::weak_ptr<SKUGroupController> weak = std::static_pointer_cast<SKUGroupController>(shared_from_this());
  for (std::size_t i = 0; i < skuGroupArray.size(); ++i) {
    auto button = filterButton(platform::Rect(i * each, 1, each, 43), static_cast<long>(i) + 1);
    button->setBackgroundColor(platform::Color::whiteColor());
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->switchGroup(static_cast<CustomTextImageButton&>(sender));
    });
    groupView->addSubview(button);
    buttons_.push_back(button);
    auto underline = std::make_shared<platform::Label>();
    underline->setFrame(platform::Rect(i * each, 43, each, 2));
    // Underlines are found again by tag in markOpen. Buttons count from 1 and underlines from 11,
    // so the two ranges stay apart for up to ten groups.
    underline->setTag(static_cast<long>(i) + kUnderlineTagOffset);
    groupView->addSubview(underline);
    // Dividers stand only between neighbours, so the last button gets none.
    if (i + 1 < skuGroupArray.size()) {
      auto line = std::make_shared<platform::View>(platform::Rect((i + 1) * each - 0.4, 7, 1, 30));
      line->setBackgroundColor(MZGoodsLook::line());
      groupView->addSubview(line);
    }
    titleButton(*button, *skuGroupArray[i]);
  }
  auto bottom = std::make_shared<platform::View>(platform::Rect(0, 44, width, 1));
  bottom->setBackgroundColor(MZGoodsLook::line());
  groupView->addSubview(bottom);
  // Must follow the loop, since it walks buttons_ and looks the underlines up inside groupView.
  markOpen();
  view()->addSubview(groupView);
}

// Redraws every button and underline from indexOfGroup, so the group that was open before needs no
// separate reset.
void SKUGroupController::markOpen() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const bool open = static_cast<long>(i) == indexOfGroup;
    buttons_[i]->setImage(MZGoodsLook::picture(open ? "sku_push" : "sku_pulldown"));
    if (auto underline = groupView->viewWithTag(static_cast<long>(i) + kUnderlineTagOffset)) {
      underline->setBackgroundColor(open ? kOpenColor : platform::Color::clear());
    }
  }
}

// Besides computing the height, this resets a negative indexOfGroup to 0. Four values give 4 * 45
// + 10 = 190; without groups only the 10 points of padding remain. The row part must agree with
// heightForRow, which returns the same kRowHeight.
double SKUGroupController::getTableViewHeight() {
  if (indexOfGroup < 0) indexOfGroup = 0;
  if (skuGroupArray.empty()) return 10;
  return kRowHeight * static_cast<double>(openGroup()->propertyArray.size()) + 10;
}

void SKUGroupController::switchGroup(CustomTextImageButton& button) {
  const long index = button.tag() - 1;
  // Tapping the open group changes no selection; it turns the arrow back and reports the groups as
  // they stand.
  if (index == indexOfGroup) {
    button.setImage(MZGoodsLook::picture("sku_pulldown"));
    if (auto delegate = skuDelegate.lock()) delegate->didSetSKUGroup(skuGroupArray);
    return;
  }
  // Set first, because markOpen, getTableViewHeight and the reloaded rows all read the new index.
  indexOfGroup = index;
  markOpen();
  const auto frame = skuTableView->frame();
  platform::View::animate(0.25, [this, frame] {
    skuTableView->setFrame(platform::Rect(0, kListTop, frame.width(), getTableViewHeight()));
  });
  skuTableView->reloadData();
}

// Takes no view down itself; it only reports the groups, and the delegate does the closing.
void SKUGroupController::removeCategoryView() {
  if (auto delegate = skuDelegate.lock()) delegate->didSetSKUGroup(skuGroupArray);
}

// Decides which taps count as a tap outside. Buttons are refused so that a bar tap reaches
// switchGroup alone. A touch on the table itself rather than on a cell, such as in the padding
// below the rows, is accepted, while touches on cells inside the table's frame are refused and
// left to row selection.
bool SKUGroupController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::View& touched) {
  if (dynamic_cast<platform::Button*>(&touched)) return false;
  if (&touched == skuTableView.get()) return true;
  // Measured in the controller's view, the parent of the table, so that the point and the table's
  // frame share one coordinate system.
  const auto at = recognizer.locationInView(view().get());
  return !skuTableView->frame().contains(at);
}

long SKUGroupController::numberOfRows(platform::TableView&, long) {
  // openGroup would throw on an empty array, so that case is answered here.
  return skuGroupArray.empty() ? 0 : static_cast<long>(openGroup()->propertyArray.size());
}

std::shared_ptr<platform::TableViewCell> SKUGroupController::cellForRow(platform::TableView& table, platform::IndexPath indexPath) {
  const auto& item = openGroup()->propertyArray.at(static_cast<std::size_t>(indexPath.row));
  // Each call builds a new cell, so no tick or text can linger from another row.
  auto cell = std::make_shared<platform::TableViewCell>();
  cell->setFrame(platform::Rect(0, 0, table.bounds().width(), kRowHeight));
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  cell->setBackgroundColor(platform::Color::whiteColor());
  auto value = std::make_shared<platform::Label>();
  value->setFrame(platform::Rect(15, 10, 250, 25));
  value->setTag(2);
  value->setFont(platform::Font::named("Helvetica", 14));
  value->setTextColor(MZGoodsLook::darkText());
  value->setNumberOfLines(0);
  value->setText(item->propertyName);
  cell->contentView()->addSubview(value);
  // The tick is drawn only while chosen, as the mark's highlighted picture.
  auto check = std::make_shared<platform::ImageView>(nullptr, MZGoodsLook::picture("admin_check"));
  check->setTag(1);
  // Without a picture the tick's frame falls back to 20 by 20. On a 375 point screen that puts it
  // at x = 375 - 10 - 20 = 345 and y = (45 - 20) / 2 = 12.5.
  const auto size = check->highlightedImage() ? check->highlightedImage()->size() : platform::Size{20, 20};
  check->setFrame(platform::Rect(platform::Screen::main().bounds().width() - 10 - size.width,
                                 (kRowHeight - size.height) / 2, size.width, size.height));
  check->setHighlighted(item->selected);
  cell->contentView()->addSubview(check);
  return cell;
}

void SKUGroupController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  const auto& group = openGroup();
  const auto& tapped = group->propertyArray.at(static_cast<std::size_t>(indexPath.row));
  // Selection is single per group. The loop stops at the first other selected value, counting on
  // there being at most one; tapping the value already chosen leaves it chosen.
  for (const auto& item : group->propertyArray) {
    if (item != tapped && item->selected) {
      item->selected = false;
      break;
    }
  }
  tapped->selected = true;
  table.deselectRow(indexPath, false);
  if (indexOfGroup >= 0 && indexOfGroup < static_cast<long>(buttons_.size())) {
    auto& button = *buttons_[static_cast<std::size_t>(indexOfGroup)];
    button.setImage(MZGoodsLook::picture("sku_pulldown"));
    titleButton(button, *group);
  }
  // Comes last so that the delegate sees the new selection, and because group and tapped refer
  // into skuGroupArray, which the delegate might replace.
  if (auto delegate = skuDelegate.lock()) delegate->didSetSKUGroup(skuGroupArray);
}
