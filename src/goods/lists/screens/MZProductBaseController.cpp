/*
 * Shows rows of goods in a table and runs the menu that a row's button opens. The rows live in the
 * list binding: reads go through items(), and a change is made on a copy that replaceItems hands
 * back. showMenu stores the item in actionProduct and the chosen action reads it from there.
 * Listing changes and deletions ask first, call the server and then tell MZProductDataManager,
 * leaving the rows to whoever follows that event. Editing, viewing and sharing go up to
 * productActionDelegate, which is held weakly. loadView must have made the table before
 * viewDidLoad binds it.
 */
#include "goods/lists/screens/MZProductBaseController.h"

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "goods/MZProductService.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "goods/lists/screens/MZGoodsShareHandBack.h"
#include "goods/lists/screens/MZProductCell.h"
#include "goods/lists/screens/OmbrMenuAddition.h"
#include "platform/ui/Screen.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZColorManager.h"
#include "ui/PLAlertView.h"
#include "web/share/MZShareController.h"

namespace {

// The side of one square menu entry: four entries make an anchor 200 wide and 50 high.
constexpr double kMenuSide = 50;

std::string idText(const MZProductModel& product) { return std::to_string(product.num_iid); }

}  // namespace

// The message, the site and 设置 stand on lines of their own. There is no second button and no
// handler, so the alert only informs; refusing the action is left to the caller.
void MZShowSupplierAlert(const std::string& message) {
  PLAlertView::showAlertViewWithTitle(
      "", message + "\n" + MZProductBaseController::kSupplierSite + "\n设置", "好的", {}, nullptr);
}

void MZProductBaseController::loadView() {
  ViewController::loadView();
  const auto bounds = platform::Screen::main().bounds();
  view()->setFrame(bounds);
  tableView_ = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height()));
  tableView_->setBackgroundColor(MZColorManager::getColorFromColorString("#F3F4F5"));
  tableView_->setSeparatorColor(MZColorManager::getColorFromColorString("#E8E9EB"));
  // cellForRow casts what it dequeues under this identifier to MZProductCell without a check, so
  // the class made here and that cast have to change together.
  tableView_->registerCell(MZProductCell::kIdentifier,
                           [](const std::string&) { return std::make_shared<MZProductCell>(); });
  view()->addSubview(tableView_);
}

void MZProductBaseController::viewDidLoad() {
  // shared_from_this needs the screen to be held by a shared_ptr already, which is why this wiring
  // cannot move into a constructor.
  auto self = std::static_pointer_cast<MZProductBaseController>(shared_from_this());
  tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  // makeSource and listLook are virtual and belong to the subclass; calling them here, after
  // construction, is what lets the subclass's versions run.
  list_ = List::bind(self, tableView_, makeSource(), &MZProductBaseController::showProducts, listLook());
}

// The table reads its rows from the list's own items; the binding reloads it. A row's menu goes
// with the rows: the reload gives its cell to another item.
void MZProductBaseController::showProducts(const std::vector<MZProductModel>&) {
  if (tableView_) OmbrMenuAddition::dismissMenuIn(*tableView_);
}

// Hands out a reference, so the unbound case needs an empty vector that outlives the call. Code
// that changes rows copies them first, because replaceItems may change what this reference shows.
const std::vector<MZProductModel>& MZProductBaseController::items() const {
  static const std::vector<MZProductModel> none;
  return list_ ? list_->items() : none;
}

long MZProductBaseController::numberOfRows(platform::TableView&, long) { return static_cast<long>(items().size()); }

std::shared_ptr<platform::TableViewCell> MZProductBaseController::cellForRow(platform::TableView& table,
                                                                             platform::IndexPath indexPath) {
  auto cell = std::static_pointer_cast<MZProductCell>(table.dequeueReusableCell(MZProductCell::kIdentifier, indexPath));
  // No range check here: the table asks for rows below numberOfRows, which counts the same
  // items().
  const auto& product = items()[static_cast<std::size_t>(indexPath.row)];
  // Edit mode is set before the goods, because setViewsByProduct reads isEditing() to choose
  // between showing the tick and moving the mark out of sight.
  cell->setEditing(table.isEditing(), false);
  cell->setViewsByProduct(product);
  if (table.isEditing()) cell->setChecked(product.checked.value_or(false));
  // Without goods rights the menu never reaches this screen.
  if (MZPermissionList::hasPermissionWithFunc(1)) {
    // The closure is stored in a cell of this screen's own table; a strong pointer in it would
    // make the screen keep itself alive.
    std::weak_ptr<MZProductBaseController> weak = std::static_pointer_cast<MZProductBaseController>(shared_from_this());
    cell->setMoreAction([weak](const MZProductModel& product, platform::Button& sender) {
      if (auto held = weak.lock()) held->showMenu(product, sender);
    });
  } else {
    // A dequeued cell may still carry the action of the row it showed before, so the action is
    // cleared, not just left unset.
    cell->setMoreAction(nullptr);
  }
  cell->setSeparatorInset({0, 15, 0, 0});
  return cell;
}

// Checks both ends of the range and returns a copy: with three rows, row 3 or row -1 gives
// nullopt. The copy stays good after the rows are replaced.
std::optional<MZProductModel> MZProductBaseController::getProduct(platform::IndexPath indexPath) const {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= items().size()) return std::nullopt;
  return items()[static_cast<std::size_t>(indexPath.row)];
}

// Searches by num_iid, so a row is found even if its other fields differ from the given item. The
// rows all sit in section 0.
std::optional<platform::IndexPath> MZProductBaseController::getIndexPathForProduct(const MZProductModel& product) const {
  const auto& rows = items();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].num_iid == product.num_iid) return platform::IndexPath::forRow(static_cast<long>(i), 0);
  return std::nullopt;
}

// The row changes made in this class end here. Before viewDidLoad has bound the list there is
// nothing to hold the rows, and the change is dropped silently.
void MZProductBaseController::replaceItems(std::vector<MZProductModel> items) {
  if (list_) list_->loader()->setItems(std::move(items));
}

bool MZProductBaseController::showSavedItem(const MZProductModel& saved) {
  auto rows = items();
  auto row = std::find(rows.begin(), rows.end(), saved);
  if (row == rows.end()) return false;
  // Both marks are read from the old row before the move below overwrites it.
  auto shown = saved;
  shown.checked = row->checked;
  shown.usedInMarket = row->usedInMarket;
  *row = std::move(shown);
  replaceItems(std::move(rows));
  return true;
}

// Reaches only the rows loaded by now; a page that arrives later brings its own ticks. Unticking
// stores false, which reads the same as an unset tick.
void MZProductBaseController::selectAllProduct(bool checked) {
  auto rows = items();
  for (auto& product : rows) product.checked = checked;
  replaceItems(std::move(rows));
}

std::vector<MZProductModel> MZProductBaseController::getSelectedProducts() const {
  std::vector<MZProductModel> out;
  for (const auto& product : items())
    if (product.checked.value_or(false)) out.push_back(product);
  return out;
}

// The positions hold only until the rows are next replaced.
std::vector<platform::IndexPath> MZProductBaseController::getSelectedIndexPaths() const {
  std::vector<platform::IndexPath> out;
  const auto& rows = items();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].checked.value_or(false)) out.push_back(platform::IndexPath::forRow(static_cast<long>(i), 0));
  return out;
}

// With 11 and 42 ticked, the first pass finds num_iids empty and writes "11", the second adds
// ",42", and sum ends at 2. With nothing ticked it returns 0 and an empty text.
MZProductBaseController::SelectedIds MZProductBaseController::getSelectedNumIIds() const {
  SelectedIds out;
  for (const auto& product : getSelectedProducts()) {
    ++out.sum;
    out.num_iids += (out.num_iids.empty() ? "" : ",") + idText(product);
  }
  return out;
}

bool MZProductBaseController::dropRemovedItem(const MZProductModel& gone) {
  auto rows = items();
  // When no row has the id, the rows are not replaced and the table is left alone. False therefore
  // means either "not found" or "rows remain".
  if (std::erase_if(rows, [&](const MZProductModel& row) { return row.num_iid == gone.num_iid; }) == 0) return false;
  // Read before the move: afterwards the state of rows says nothing reliable.
  const bool emptied = rows.empty();
  replaceItems(std::move(rows));
  return emptied;
}

// Also answers false when no item is set, so callers test actionProduct themselves before they
// read through it.
bool MZProductBaseController::checkSupplierProduct() const {
  if (!actionProduct || !actionProduct->is_supplier_item) return false;
  MZShowSupplierAlert(kSupplierMessage);
  return true;
}

// Stops at the first ticked supplier row, so a selection with several of them still raises one
// alert.
bool MZProductBaseController::checkSelectedProductIfSupplier() const {
  for (const auto& product : items()) {
    if (product.checked.value_or(false) && product.is_supplier_item) {
      MZShowSupplierAlert(kSelectedSupplierMessage);
      return true;
    }
  }
  return false;
}

// The order is fixed: showMenu takes these titles by position, 0 to 3, and pairs each with its
// picture and action.
std::vector<std::string> MZProductBaseController::menuTitles(const MZProductModel& product) const {
  return {"编辑", product.is_listing ? "下架" : "上架", "删除", "推广"};
}

void MZProductBaseController::showMenu(const MZProductModel& product, platform::Button& sender) {
  if (isEditingList()) return;
  // A copy, so the actions keep the goods this menu was opened for even if the rows change
  // meanwhile.
  actionProduct = product;
  std::weak_ptr<MZProductBaseController> weak = std::static_pointer_cast<MZProductBaseController>(shared_from_this());
  // Turns a member function into a menu entry's closure. It locks the weak pointer at the tap, so
  // a menu that outlasts the screen does nothing.
  auto act = [weak](void (MZProductBaseController::*action)()) {
    return [weak, action] {
      if (auto held = weak.lock()) ((*held).*action)();
    };
  };
  const auto titles = menuTitles(product);
  std::vector<OmbrMenuItem> entries{
      {MZGoodsPicture("goods_edit"), titles[0], act(&MZProductBaseController::editProduct)},
      {MZGoodsPicture(product.is_listing ? "goods_downshelf" : "goods_upshelf"), titles[1],
       act(&MZProductBaseController::shelfProduct)},
      {MZGoodsPicture("goods_delete"), titles[2], act(&MZProductBaseController::deleteProduct)},
      {MZGoodsPicture("goods_share"), titles[3], act(&MZProductBaseController::shareProduct)},
  };
  auto host = sender.superview();
  if (!host) return;
  const auto frame = host->frame();
  // The anchor starts 5 to the right of where the button would begin at the host's right edge: a
  // host 375 wide at x 0 with a 44 wide button gives 375 - 44 + 5 = 336.
  const platform::Rect anchor(frame.x() + frame.width() - sender.frame().width() + 5, 50,
                              kMenuSide * static_cast<double>(entries.size()), kMenuSide);
  OmbrMenuAddition::showMenuInView(host, anchor, std::move(entries));
}

void MZProductBaseController::editProduct() {
  OmbrMenuAddition::dismissMenu();
  // The supplier check passes a missing item, so the second test is what guards the dereference
  // below.
  if (checkSupplierProduct() || !actionProduct) return;
  if (auto parent = productActionDelegate.lock()) parent->editProductDetail(*actionProduct);
}

void MZProductBaseController::shelfProduct() {
  OmbrMenuAddition::dismissMenu();
  if (checkSupplierProduct() || !actionProduct) return;
  // The answer to the alert and the server's reply come later, when actionProduct may already name
  // another item; the closures carry this copy instead.
  const MZProductModel product = *actionProduct;
  // For goods on sale the question says 下架, putProduct gets false, the toast says 商品已下架 and the
  // event carries is_listing false. For goods off sale each of these is the other way round.
  PLAlertView::showAlertViewWithTitle(
      "", std::string("确定要") + (product.is_listing ? "下架" : "上架") + "这个商品吗?", "取消", {"确定"},
      [product](const PLPlatformAlert&, long index) {
        // Index 0 is 确定, the one entry in the button list; another index leaves the goods as they
        // are.
        if (index != 0) return;
        // The change is the server's once it answers: it is told even if this list has gone.
        MZProductService::putProduct(
            idText(product), !product.is_listing,
            {[product](platform::Result<bool> done) {
               // A request that failed and a server that answered false are treated alike: an
               // error toast and no event, so the lists keep the old state.
               if (!done || !done.value()) {
                 MZErrorToast::show(done, kServerError);
                 return;
               }
               MZServiceEnvironment::showToast(product.is_listing ? "商品已下架" : "商品已上架");
               auto changed = product;
               changed.is_listing = !product.is_listing;
               MZProductDataManager::sharedInstance().notifyItemChanged({MZProductDataManager::ItemChange::Kind::Edited, changed});
             },
             "list or delist goods"});
      });
}

void MZProductBaseController::deleteProduct() {
  OmbrMenuAddition::dismissMenu();
  if (checkSupplierProduct() || !actionProduct) return;
  const MZProductModel product = *actionProduct;
  PLAlertView::showAlertViewWithTitle(
      "", "确定要删除这个商品吗?", "取消", {"确定"}, [product](const PLPlatformAlert&, long index) {
        if (index != 0) return;
        MZProductService::deleteProductById(
            idText(product), {[product](platform::Result<bool> done) {
                                if (!done || !done.value()) {
                                  MZErrorToast::show(done, kServerError);
                                  return;
                                }
                                MZServiceEnvironment::showToast("删除成功");
                                // The row is not taken out here. It goes when the lists follow
                                // this event, so a refused deletion leaves it in place.
                                MZProductDataManager::sharedInstance().notifyItemChanged(
                                    {MZProductDataManager::ItemChange::Kind::Removed, product});
                              },
                              "delete goods"});
      });
}

// Supplier goods are not refused here, unlike in the other three actions.
void MZProductBaseController::shareProduct() {
  OmbrMenuAddition::dismissMenu();
  if (!actionProduct) return;
  const MZProductModel product = *actionProduct;
  auto& share = MZShareController::shareInstance();
  // The sheet reports back after the user has chosen, and the holder may be gone by then; the
  // hand-back is then skipped.
  std::weak_ptr<ProductDetailProtocol> parent = productActionDelegate;
  share.showShareSheetWithSort(
      MZGoodsShareHandBack::sheetChannels(), product.title, MZKeyChainController::sharedInstance()->shopName().value_or(""),
      MZGoodsShareHandBack::shareUrl(product), product.pic_url, product.pic_thumb_url,
      MZGoodsShareHandBack::pictureUrls(product),
      [parent, product](const std::string& title, const std::string& link) {
        if (auto held = parent.lock()) held->shareProduct(product, title, link);
      },
      std::dynamic_pointer_cast<platform::ViewController>(productActionDelegate.lock()));
}

void MZProductBaseController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  OmbrMenuAddition::dismissMenu();
  table.deselectRow(indexPath, true);
  // getProduct doubles as the range check for the indexing further down.
  auto product = getProduct(indexPath);
  if (!product) return;
  auto parent = productActionDelegate.lock();
  if (!table.isEditing()) {
    if (parent) parent->viewProductDetail(*product);
    return;
  }
  auto rows = items();
  auto& row = rows[static_cast<std::size_t>(indexPath.row)];
  row.checked = !row.checked.value_or(false);
  // Worked out on the changed copy before it is moved away. With two of three rows ticked, a tap
  // on the third makes this true, and the holder can show its select-all mark.
  const bool all = std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.checked.value_or(false); });
  replaceItems(std::move(rows));
  if (parent) parent->isCheckAllProducts(all);
}

void MZProductBaseController::scrollViewWillBeginDragging(platform::ScrollView&) { OmbrMenuAddition::dismissMenu(); }

// Falls back to the list's own view both when the holder is gone and when it offers no view, which
// is the protocol's default.
std::shared_ptr<platform::View> MZProductBaseController::hostView() {
  if (auto parent = productActionDelegate.lock())
    if (auto view = parent->listHostView()) return view;
  return view();
}
