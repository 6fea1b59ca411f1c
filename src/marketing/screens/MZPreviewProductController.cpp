/*
 * Lists chosen products, either read-only from originalSelectedProducts (previewType 1) or for
 * editing before a save. When editing, tagProducts is a copy of *selectedProducts made in
 * viewDidLoad, and deleteRow keeps the two in step. A row's disc stores its product id in
 * confirmingDelete and reloads, which shows the confirm button that really deletes. For vouchers,
 * products also found in originalSelectedProducts are locked. Save and back both hand over
 * *selectedProducts, so the opener must set that pointer before the view loads.
 */
#include "marketing/screens/MZPreviewProductController.h"

#include <algorithm>

#include "goods/lists/screens/MZProductCell.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

// Gives null when the picture cannot be loaded.
std::shared_ptr<platform::Image> picture(const char* name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

}  // namespace

MZPreviewProductCell::MZPreviewProductCell() {
  showsCheckColumn = false;
  // The phone's delete control: a red disc with a white bar, in the room the content leaves it.
  deleteControl = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(9.5, 44, 22, 22));
  deleteControl->setBackgroundColor(platform::Color::systemRed());
  // Half of the 22 side, which makes the square a disc. Its top of 44 centres it in the 110 high
  // row that cellForRow sets.
  deleteControl->layer().setCornerRadius(11);
  auto bar = std::make_shared<platform::View>(platform::Rect(5, 10, 12, 2));
  bar->setBackgroundColor(platform::Color::whiteColor());
  // The bar lies over the middle of the button and would otherwise take the taps meant for it.
  bar->setUserInteractionEnabled(false);
  deleteControl->addSubview(bar);
  platform::accessibility::setLabel(*deleteControl, "删除");
  // Both buttons sit on the cell itself, not on contentView, so they keep their place when
  // layoutSubviews narrows the content.
  addSubview(deleteControl);
  confirmButton = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  confirmButton->setTitle(std::string("删除"));
  confirmButton->setTitleColor(platform::Color::whiteColor());
  confirmButton->titleLabel()->setFont(platform::Font::system(15));
  confirmButton->setBackgroundColor(platform::Color::systemRed());
  confirmButton->setHidden(true);
  addSubview(confirmButton);
}

// Shows or hides the confirm button, turns the bar and lays the cell out at once, since the room
// for the content depends on this state. The bar is the disc's first subview; anything added to
// the disc must come after it.
void MZPreviewProductCell::setConfirmingDelete(bool confirming) {
  confirmButton->setHidden(!confirming);
  // The control's bar stands upright while its 删除 shows, as the phone turns it.
  if (auto bar = deleteControl->subviews().empty() ? nullptr : deleteControl->subviews().front())
    bar->setFrame(confirming ? platform::Rect(10, 5, 2, 12) : platform::Rect(5, 10, 12, 2));
  setNeedsLayout();
  layoutSubviews();
}

// Only stores the flag; layoutSubviews applies it, and only for vouchers. shopUsedType therefore
// has to be set before this call for the lock to show at once.
void MZPreviewProductCell::setCanEdit(bool flag) {
  canEdit = flag;
  setNeedsLayout();
  layoutSubviews();
}

void MZPreviewProductCell::layoutSubviews() {
  // The base class places the content and labels first; the code below then trims the frames it
  // left.
  MZMarketProductCell::layoutSubviews();
  const auto b = bounds();
  // The button is as wide as its word plus 30, and as high as the cell.
  const double confirmWidth = platform::FontMetrics::size("删除", platform::Font::system(15)).width + 30;
  confirmButton->setFrame(platform::Rect(b.width() - confirmWidth, 0, confirmWidth, b.height()));
  if (isConfirmingDelete()) {
    // The content ends where the 删除 begins, its words cut there.
    const auto content = contentView()->frame();
    contentView()->setFrame(platform::Rect(content.x(), content.y(), std::max(0.0, confirmButton->frame().x() - content.x()), content.height()));
    for (const auto& label : {titleLB, priceLB, soldQuantityLabel, quantityLB}) {
      const auto f = label->frame();
      // A label keeps its width unless it would pass the content's end. In content 250 wide, a
      // label at 100 with width 200 is cut to 150, and one starting at 260 gets 0, not a negative
      // width.
      label->setFrame(platform::Rect(f.x(), f.y(), std::max(0.0, std::min(f.width(), contentView()->bounds().width() - f.x())), f.height()));
    }
  }
  if (shopUsedType != kMarketProductVoucher) return;
  deleteControl->setEnabled(canEdit);
  // The overlay is found by its tag, so repeated layouts add it once and afterwards only show or
  // hide it.
  auto overlay = deleteControl->viewWithTag(kOverlayTag);
  if (!canEdit && !overlay) {
    overlay = std::make_shared<platform::ImageView>(picture("list_edit_delete"));
    overlay->setFrame(deleteControl->bounds());
    overlay->setTag(kOverlayTag);
    deleteControl->addSubview(overlay);
  }
  if (overlay) overlay->setHidden(canEdit);
}

// Products count as the same when their num_iid match; other fields may differ.
bool MZPreviewProductController::checkExistedInOriginalSelectedProducts(const MZProductModel& product) const {
  return std::any_of(originalSelectedProducts.begin(), originalSelectedProducts.end(),
                     [&](const MZProductModel& p) { return p.num_iid == product.num_iid; });
}

void MZPreviewProductController::viewDidLoad() {
  MZMarketProductBaseController::viewDidLoad();
  tableView->setRefreshControl(nullptr);  // this list never loads pages
  refreshControl = nullptr;
  const auto bounds = view()->bounds();
  auto self = std::static_pointer_cast<MZPreviewProductController>(shared_from_this());
  std::weak_ptr<MZPreviewProductController> weak = self;
  if (previewType == 1) {
    setTitle("参与商品");
    tableView->setFrame(bounds);
  } else {
    setTitle("已选择商品");
    // The rows come from this copy. Products added to *selectedProducts later would not show, as
    // the copy is made only here.
    tagProducts = *selectedProducts;
    tableView->setFrame(platform::Rect(0, 0, bounds.width(), bounds.height() - 49));
    tableView->setEditing(true);
    tabView = std::make_shared<platform::View>(platform::Rect(0, bounds.height() - 49, bounds.width(), 49));
    // Stretches with the width and lets the space above it grow, which keeps the bar at the bottom
    // when the view changes size.
    tabView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
    tabView->setBackgroundColor(platform::Color::whiteColor());
    auto line = std::make_shared<platform::Layer>();
    line->setFrame(platform::Rect(-1, 0, bounds.width() + 2, 0.5));
    line->setBackgroundColor(platform::Color::lightGray());
    tabView->layer().addSublayer(line);
    // In a width of 320 the button runs from 135 to 315, ending 5 before the edge.
    saveButton = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                    platform::Rect(bounds.width() - 185, 8, 180, 34));
    saveButton->setTitle(std::string("保存"));
    saveButton->setTitleColor(platform::Color::whiteColor());
    saveButton->layer().setCornerRadius(4);
    saveButton->setBackgroundColor(platform::Color::rgb(1, 80.0 / 255, 80.0 / 255));
    saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto screen = weak.lock()) screen->saveAction();
    });
    tabView->addSubview(saveButton);
    view()->addSubview(tabView);
    navigationItem().setLeftBarButtonItem(MZBarButtonItem::pictureItem(
        "navi_back", "返回", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
          if (auto screen = weak.lock()) screen->backAction();
        }));
  }
  tableView->reloadData();
  checkEmpty();
}

// Has to count the same list that cellForRow reads for this previewType, because rows are taken
// with at(), which throws past the end.
long MZPreviewProductController::numberOfRows(platform::TableView&, long) {
  return static_cast<long>(previewType == 1 ? originalSelectedProducts.size() : tagProducts.size());
}

std::shared_ptr<platform::TableViewCell> MZPreviewProductController::cellForRow(platform::TableView& table,
                                                                                platform::IndexPath indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (previewType == 1) {
    auto cell = std::make_shared<MZProductCell>();
    cell->setFrame(platform::Rect(0, 0, table.bounds().width(), 110));
    cell->setViewsByProduct(originalSelectedProducts.at(row), true);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    return cell;
  }
  const auto& product = tagProducts.at(row);
  auto cell = std::make_shared<MZPreviewProductCell>();
  cell->setFrame(platform::Rect(0, 0, table.bounds().width(), 110));
  // Every admin sees the same rule: a voucher's prior goods cannot be deleted.
  cell->shopUsedType = productUsedType;
  // Comes after shopUsedType is set, as the layout this triggers looks at it. For the other uses
  // the disc is left enabled.
  if (productUsedType == kMarketProductVoucher) cell->setCanEdit(!checkExistedInOriginalSelectedProducts(product));
  cell->setViewsByProduct(product);
  std::weak_ptr<MZPreviewProductController> weak = std::static_pointer_cast<MZPreviewProductController>(shared_from_this());
  // The actions hold the product's id, not its row. After a deletion rows move up, so with
  // products 7, 8 and 9, removing 7 takes 9 from row 2 to row 1.
  const auto id = product.num_iid;
  // An empty confirmingDelete equals no id, so at rest no row shows its confirm button.
  cell->setConfirmingDelete(confirmingDelete == id);
  cell->deleteControl->addAction(platform::kTouchUpInside, [weak, id](platform::Control&) {
    if (auto screen = weak.lock()) screen->toggleDeleteConfirmation(id);
  });
  cell->confirmButton->addAction(platform::kTouchUpInside, [weak, id](platform::Control&) {
    auto screen = weak.lock();
    if (!screen) return;
    auto found = std::find_if(screen->tagProducts.begin(), screen->tagProducts.end(),
                              [&](const MZProductModel& p) { return p.num_iid == id; });
    if (found != screen->tagProducts.end()) screen->deleteRow(found - screen->tagProducts.begin());
  });
  return cell;
}

// The table's own way to delete, which does not pass through the disc. It therefore repeats the
// voucher lock that otherwise shows as a disabled control.
void MZPreviewProductController::commitEditingStyle(platform::TableView&, platform::CellEditingStyle style,
                                                    platform::IndexPath indexPath) {
  if (style != platform::CellEditingStyle::Delete || previewType != 0) return;
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= tagProducts.size()) return;
  if (productUsedType == kMarketProductVoucher && checkExistedInOriginalSelectedProducts(tagProducts[row])) return;
  deleteRow(indexPath.row);
}

// A second tap on the same disc closes the question and a tap on another moves it there, so one
// product at a time is being asked about. The reload redraws the old row as well as the new.
void MZPreviewProductController::toggleDeleteConfirmation(std::int32_t id) {
  confirmingDelete = confirmingDelete == id ? std::nullopt : std::optional<std::int32_t>(id);
  tableView->reloadData();
}

// Removes the product from the shown copy and from *selectedProducts at once, without waiting for
// a save. Callers check the voucher lock; here only the row's range is checked.
void MZPreviewProductController::deleteRow(long row) {
  if (row < 0 || row >= static_cast<long>(tagProducts.size())) return;
  // Copied before the erase, since the product it is read from is gone afterwards.
  const auto id = tagProducts[static_cast<std::size_t>(row)].num_iid;
  // Otherwise the same product would come back with its question open if it were listed again.
  if (confirmingDelete == id) confirmingDelete.reset();
  tagProducts.erase(tagProducts.begin() + row);
  // Searched by id, so the two lists need not have the same order; a product missing there is
  // simply passed over.
  auto found = std::find_if(selectedProducts->begin(), selectedProducts->end(),
                            [&](const MZProductModel& p) { return p.num_iid == id; });
  if (found != selectedProducts->end()) selectedProducts->erase(found);
  tableView->reloadData();
  checkEmpty();
}

void MZPreviewProductController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // A tap beside a shown 删除 only puts it away, as on the phone.
  if (confirmingDelete) {
    confirmingDelete.reset();
    table.reloadData();
    return;
  }
  // From here on a tap only explains the lock: a voucher's earlier products get the notice, others
  // nothing.
  if (previewType != 0 || productUsedType != kMarketProductVoucher) return;
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < tagProducts.size() && checkExistedInOriginalSelectedProducts(tagProducts[row]))
    MZNotificationManager::showNotificationwith("优惠券可使用商品范围不可减少");
}

void MZPreviewProductController::checkEmpty() {
  const bool empty = previewType == 0 ? tagProducts.empty() : originalSelectedProducts.empty();
  showEmpty(empty);
}

// A selection with products is saved straight away. An empty one is allowed only for a brochure,
// after a question; the other uses get a notice and stay on the screen.
void MZPreviewProductController::saveAction() {
  if (!selectedProducts->empty()) return doSaveAction();
  if (productUsedType != kMarketProductBrochure)
    return MZNotificationManager::showNotificationwith(MZMarketProductController::kPickFirst);
  std::weak_ptr<MZPreviewProductController> weak = std::static_pointer_cast<MZPreviewProductController>(shared_from_this());
  // The labels are swapped against the swipe alert of the tool screens: "取消" is the listed button
  // with index 0, and "确定" takes the cancel place, index 1.
  PLAlertView::showAlertViewWithTitle("", "确定不添加任何商品?", "确定", {"取消"}, [weak](const auto&, long index) {
    auto screen = weak.lock();
    if (screen && index == 1) screen->doSaveAction();  // "确定", the cancel button
  });
}

// Hands over the selection first and then goes back two screens, past the one that opened this
// list.
void MZPreviewProductController::doSaveAction() {
  if (saveBlock) saveBlock(*selectedProducts);
  auto navigation = navigationController();
  if (!navigation) return;
  const auto stack = navigation->viewControllers();
  // With screens A, B and this one, size 3 gives index 0, so A is shown. A stack of two or fewer
  // has no such screen, and only saveBlock runs.
  if (stack.size() > 2) navigation->popToViewController(stack[stack.size() - 3], true);
}

// Going back also reports the selection, so products deleted here are gone for the previous screen
// without a save. Unlike saving, it returns just one screen.
void MZPreviewProductController::backAction() {
  if (backBlock) backBlock(*selectedProducts);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}
