/*
 * Shows a list of categories over a dimmed background and reports the choice or a dismissal to its
 * host. Loading the view stacks the dimming, the white container and the table in that order, then
 * adds a tap gesture for closing. A tap on a row moves the red mark and goes to didSelectCategory;
 * a tap that the gesture accepts goes to cancelChoise. The selected title is the state that ties
 * these together: didSelectRow writes it and cellForRow reads it to colour each row.
 */
#include "ui/MZCategoryController.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

using namespace platform;

MZCategoryController::MZCategoryController(std::vector<std::string> categories, std::weak_ptr<ListCategoryProtocol> host)
    : categoryArray_(std::move(categories)), categoryDelegate_(std::move(host)) {}

MZCategoryController::~MZCategoryController() {
  // The gesture exists only once viewDidLoad has run. Asking isViewLoaded first keeps view() from
  // being called here when there is no view.
  if (tapGesture_ && isViewLoaded()) view()->removeGestureRecognizer(*tapGesture_);
}

std::shared_ptr<MZCategoryController> MZCategoryController::init(const std::vector<std::string>& categories,
                                                                 std::weak_ptr<ListCategoryProtocol> host) {
  // A shared_ptr owner is required before the view loads, since viewDidLoad calls
  // shared_from_this.
  return std::make_shared<MZCategoryController>(categories, std::move(host));
}

float MZCategoryController::getTableViewHeight() {
  // Five categories give 240 and an empty list gives 0. The 48 has to match kRowHeight, which sets
  // the real height of the rows; otherwise the table's frame no longer fits its content.
  // maxTableHeight_ stays 0 until this has been called.
  const unsigned long height = static_cast<unsigned long>(categoryArray_.size()) * 48ul;
  maxTableHeight_ = static_cast<std::int32_t>(height);
  return static_cast<float>(height);
}

void MZCategoryController::removeCategoryView() {
  // Only tells the host, and does nothing when the host is gone; the view stays up until the host
  // takes it away.
  if (auto host = categoryDelegate()) host->cancelChoise();
}

void MZCategoryController::layBelowBar(View& host) {
  const Rect b = host.bounds();
  // In a host 320 by 568 the view gets the frame 0, 64, 320, 504. A host lower than kTop gives
  // height 0 instead of a negative one.
  view()->setFrame(Rect(0, kTop, b.width(), std::max(0.0, b.height() - kTop)));
  host.addSubview(view());
}

void MZCategoryController::viewDidLoad() {
  auto root = view();
  const Rect v = root->bounds();
  bgView_ = std::make_shared<View>(Rect(0, 0, v.width(), v.height()));
  bgView_->setBackgroundColor(Color::black().withAlpha(0.3));
  // The view can load before layBelowBar gives it its final frame, so the dimming has to stretch
  // along with it.
  bgView_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  root->addSubview(bgView_);
  root->setBackgroundColor(Color::clear());
  // Comes after the dimming view is added, so that the table lies above it.
  initializeGroupTable();
  tapGesture_ = std::make_shared<TapGestureRecognizer>();
  // The controller owns the gesture and the gesture owns this action, so a strong capture would
  // keep both alive.
  std::weak_ptr<MZCategoryController> weak = std::static_pointer_cast<MZCategoryController>(shared_from_this());
  tapGesture_->addAction([weak](GestureRecognizer&) {
    if (auto self = weak.lock()) self->removeCategoryView();
  });
  tapGesture_->setDelegate(std::static_pointer_cast<GestureRecognizerDelegate>(weak.lock()));
  // Touches still reach the views below the gesture, so it does not take taps away from the rows.
  tapGesture_->setCancelsTouchesInView(false);
  root->addGestureRecognizer(tapGesture_);
}

void MZCategoryController::initializeGroupTable() {
  const double W = Screen::main().applicationFrame().width();
  const double h = static_cast<double>(static_cast<std::int32_t>(getTableViewHeight()));
  containerView_ = std::make_shared<View>(Rect(0, 0, W, h));
  containerView_->setBackgroundColor(Color::whiteColor());
  view()->addSubview(containerView_);
  auto self = std::static_pointer_cast<MZCategoryController>(shared_from_this());
  categoryTableView_ = std::make_shared<TableView>(Rect(0, 0, W, h), TableViewStyle::Plain);
  categoryTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  categoryTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  categoryTableView_->setBackgroundColor(Color::rgb255(243, 244, 245));
  const Color separator = Color::rgb255(232, 233, 235);
  categoryTableView_->setSeparatorColor(separator);
  categoryTableView_->layer().setBorderWidth(0.5);
  categoryTableView_->layer().setBorderColor(separator);
  // An empty footer keeps separators off the area below the last row.
  categoryTableView_->setTableFooterView(std::make_shared<View>());
  view()->addSubview(categoryTableView_);
}

long MZCategoryController::numberOfRows(TableView&, long) { return static_cast<long>(categoryArray_.size()); }

std::shared_ptr<TableViewCell> MZCategoryController::cellForRow(TableView& table, IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<TableViewCell>(CellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(CellSelectionStyle::None);
    auto label = std::make_shared<Label>(Rect(0, 0, Screen::main().bounds().width(), kRowHeight));
    label->setTag(kTitleLabelTag);
    label->setFont(Font::named("Helvetica", 18));
    label->setTextAlignment(TextAlignment::Center);
    cell->addSubview(label);
  }
  // The label is found by its tag, since a reused cell carries the one added when it was made.
  auto label = std::dynamic_pointer_cast<Label>(cell->viewWithTag(kTitleLabelTag));
  const auto& title = categoryArray_.at(static_cast<std::size_t>(indexPath.row));
  if (label) {
    label->setText(title);
    // Both colours are set explicitly because a reused cell may still be red from another row.
    label->setTextColor(title == selectedCategory_ ? Color::rgb255(255, 80, 80) : Color::rgb255(102, 102, 102));
    // The red title is the current entry, to a reader as to the eye.
    label->setAccessibilitySelected(title == selectedCategory_);
  }
  return cell;
}

void MZCategoryController::willDisplayCell(TableView& table, TableViewCell& cell, IndexPath) {
  // With the separator inset and both margins at zero the separators run the full width of the
  // list.
  table.setSeparatorInset({});
  table.setLayoutMargins({});
  cell.setLayoutMargins({});
}

void MZCategoryController::didSelectRow(TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, false);
  const auto& tapped = categoryArray_.at(static_cast<std::size_t>(indexPath.row));
  if (tapped != selectedCategory_) {
    // Collects the rows whose colour changes. With A, B, C and A selected, a tap on C reloads rows
    // 2 and 0. A selection that is empty or not in the list adds no second row.
    std::vector<IndexPath> rows{indexPath};
    if (!selectedCategory_.empty()) {
      auto it = std::find(categoryArray_.begin(), categoryArray_.end(), selectedCategory_);
      if (it != categoryArray_.end()) rows.push_back({0, static_cast<long>(it - categoryArray_.begin())});
    }
    // Has to be set before the reload, because cellForRow compares each title with it.
    selectedCategory_ = tapped;
    table.reloadRows(rows, TableRowAnimation::None);
  }
  // Reported also when the marked title is tapped again.
  const std::string chosen = selectedCategory_;
  // The host gets a local copy, so the string stays valid even if the host changes the selection
  // or lets go of this controller during the call.
  if (auto host = categoryDelegate()) host->didSelectCategory(chosen);
}

bool MZCategoryController::gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, View& touched) {
  // The order of the tests matters. Buttons keep their own taps. A touch on the table itself, not
  // on something inside it, closes the list. For the rest the position decides: inside the table's
  // frame the touch is left to the rows, outside it the list closes.
  if (dynamic_cast<Button*>(&touched)) return false;
  if (dynamic_cast<TableView*>(&touched)) return true;
  const Point p = recognizer.locationInView(view().get());
  return !(categoryTableView_ && categoryTableView_->frame().contains(p));
}
