/*
 * Shows a shop's stores as tickable rows, runs a keyword search over them and hands the ticked
 * ones back. Pages come through list_ into items and search replies go into searchItems; shown()
 * picks between the two by the searching flag. Ticks live apart from both, in selectedArray,
 * matched by integer id, so a row's checked flag is worked out afresh each time its cell is made.
 * doorShopList must be set before the view loads, because viewDidLoad seeds the ticks from it.
 * okAction passes selectedArray to selectedBlock and then leaves the screen.
 */
#include "cards/MZDoorShopListController.h"

#include <algorithm>
#include <cstdlib>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "cards/MZMemberCardService.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

constexpr const char* kServerError = "服务器请求错误";

// A missing id gives 0, the same as text that does not start with a number. Leading zeros do not
// count: "007" and "7" both give 7.
long long idValue(const std::optional<std::string>& id) { return id ? std::atoll(id->c_str()) : 0; }

// A picture that cannot be found becomes a null pointer, so callers get an image or null and no
// error to handle.
std::shared_ptr<platform::Image> named(const char* name) {
  auto image = platform::ImageCodec::named(name);
  return image ? *image : nullptr;
}

}  // namespace

// ---- cell

MZMemberCardDoorCell::MZMemberCardDoorCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier) {
  // The view holds both tick pictures, the plain one and the highlighted one, so setChecked only
  // has to flip the highlighted state.
  checkIV = std::make_shared<platform::ImageView>(named("list_edit_unselect"), named("list_edit_selected"));
  checkIV->setFrame(platform::Rect(14, 31, 20, 20));
  iconIV = std::make_shared<platform::ImageView>(platform::Rect(48, 11, 60, 60));
  iconIV->layer().setCornerRadius(4);
  iconIV->layer().setMasksToBounds(true);
  doorNameLB = std::make_shared<platform::Label>(platform::Rect(118, 10, 190, 20));
  doorTelLB = std::make_shared<platform::Label>(platform::Rect(118, 32, 190, 18));
  businessTimeLB = std::make_shared<platform::Label>(platform::Rect(118, 52, 190, 18));
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>{checkIV, iconIV, doorNameLB, doorTelLB, businessTimeLB})
    contentView()->addSubview(view);
  // Starts the flag and the picture in agreement before a store is set.
  setChecked(false);
}

// Cells are reused, so each branch and each missing value writes something: without the default
// picture and the empty texts, a store with no image or telephone would show those of the row that
// used the cell before.
void MZMemberCardDoorCell::setViewsByDoorShop(const MZMemberCardDoorShopModel& shop) {
  if (!shop.image.empty()) {
    iconIV->setImageWithURL(shop.image.front(), MZColorManager::imageForDefaultImage());
  } else {
    iconIV->setImage(MZColorManager::imageForDefaultImage());
  }
  doorNameLB->setText(shop.name);
  doorTelLB->setText(shop.phone2.value_or(""));
  businessTimeLB->setText(shop.business_hours.value_or(""));
  setChecked(shop.checked);
}

void MZMemberCardDoorCell::setChecked(bool on) {
  checked = on;
  checkIV->setHighlighted(on);
}

// ---- chooser

std::shared_ptr<MZDoorShopListController> MZDoorShopListController::self() {
  return std::static_pointer_cast<MZDoorShopListController>(shared_from_this());
}

bool MZDoorShopListController::sameStore(const MZMemberCardDoorShopModel& a, const MZMemberCardDoorShopModel& b) {
  return idValue(a.store_id) == idValue(b.store_id);
}

// Compares ids and not objects, because the same store arrives as separate copies from a page,
// from a search and from doorShopList.
bool MZDoorShopListController::isTicked(const MZMemberCardDoorShopModel& shop) const {
  return std::any_of(selectedArray.begin(), selectedArray.end(), [&](const auto& s) { return sameStore(s, shop); });
}

void MZDoorShopListController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(platform::Color::rgb255(240, 240, 240));
  // The ticks work on a copy, so doorShopList keeps the stores it came with whatever is ticked
  // here.
  selectedArray = doorShopList;
  auto me = self();
  const auto bounds = view()->bounds();
  searchBar = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, bounds.width(), kSearchBarHeight));
  searchBar->setPlaceholder("搜索门店");
  searchBar->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(me));
  searchBar->setHidden(true);
  // The table stops kFootHeight above the bottom to leave room for the confirm button. In a view
  // 600 high it ends at 550 and the button runs from 556 to 592.
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - kFootHeight));
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
  view()->addSubview(searchBar);
  // The controller owns the buttons and they own these handlers, so a strong pointer in a handler
  // would keep the controller alive for good.
  std::weak_ptr<MZDoorShopListController> weak = me;
  okButton = std::make_shared<platform::Button>();
  okButton->setFrame(platform::Rect(15, bounds.height() - 44, bounds.width() - 30, 36));
  okButton->setTitle(std::string("确定"));
  okButton->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  okButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->okAction();
  });
  view()->addSubview(okButton);
  // Level 0 gets no search button, and didSelectRow makes the same test before it changes a tick.
  // Keep the two in step.
  if (MZShopRights::shared().level() != 0) {
    navigationItem().setRightBarButtonItem(MZBarButtonItem::pictureItem(
        "searchorder", "搜索", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
          if (auto self = weak.lock()) self->showSearchBar();
        }));
  }
  // bindList must come first: initData calls refresh on the list_ it creates.
  bindList();
  initData();
}

// The table is reloaded straight after items is emptied, so its row count matches the empty list
// while the first page is on its way.
void MZDoorShopListController::initData() {
  MZViewControllerLoader::removeEmptyIndicatorArrow();
  items.clear();
  tableView->reloadData();
  list_->refresh();
}

void MZDoorShopListController::bindList() {
  List::Source source;
  // The binding chooses the page number. The absent keyword asks for the plain list, where
  // searchStringForResult passes one to the same service call.
  source.fetch = [](const MZListRequest& request, platform::Completion<List::Reply> done) {
    MZMemberCardService::getMemberCardStoresWithPage(static_cast<std::int64_t>(request.page), std::nullopt,
                                                     {[done](platform::Result<std::vector<MZMemberCardDoorShopModel>> stores) {
                                                        if (!stores) return done(stores.error());
                                                        done(std::move(*stores));
                                                      },
                                                      "card stores"});
  };
  list_ = List::bind(self(), tableView, std::move(source), &MZDoorShopListController::showStores,
                     MZListLook().pull().empty("线下门店哦～", "没有任何").error(kServerError).noMore("").inTable());
}

// Replaces items whole and does not append, so the vector passed in must already hold every store
// the list is to show. Ticks are not touched, as they are kept in selectedArray.
void MZDoorShopListController::showStores(const std::vector<MZMemberCardDoorShopModel>& stores) { items = stores; }

void MZDoorShopListController::tryLoadMoreData() { list_->loadMore(); }

void MZDoorShopListController::showSearchBar() {
  searchBar->setHidden(false);
  // The bar's own button ends the search: "取消" until a result is ticked, then "完成".
  searchBar->setShowsCancelButton(true);
  view()->bringSubviewToFront(*searchBar);
  searchBar->becomeFirstResponder();
  // Has to be set before layoutForSearch and reloadData, which both depend on it: one for the
  // position of the field, the other, through shown(), for the rows.
  searching = true;
  layoutForSearch();
  // Results of an earlier search are still here, since endSearch leaves them; clearing them opens
  // the search with an empty list.
  searchItems.clear();
  tableView->reloadData();
}

void MZDoorShopListController::layoutForSearch() {
  // The view lies under the navigation bar: the search field opens below the bar, where a finger
  // meets it, and the results start below the field.
  const auto bounds = view()->bounds();
  double top = 0;
  if (const auto& bars = barOverlap(); searching && bars.topBarsBottom) {
    // Turns the bars' bottom edge from window to view coordinates. With bars ending at 64 and the
    // view starting at 0, top is 64, the field covers 64 to 108 and the list starts at 108. With
    // the view itself starting at 64, top is 0. The clamp keeps the field's top within the view.
    top = std::clamp(*bars.topBarsBottom - view()->convertRectToWindow(bounds).minY(), 0.0, bounds.height());
  }
  searchBar->setFrame(platform::Rect(0, top, bounds.width(), kSearchBarHeight));
  const double list = searching ? top + kSearchBarHeight : 0;
  tableView->setFrame(platform::Rect(0, list, bounds.width(), bounds.height() - kFootHeight - list));
  updateScrollViewInsets();
}

void MZDoorShopListController::searchBarSearchButtonClicked(platform::SearchBar& bar) { searchStringForResult(bar.text()); }

void MZDoorShopListController::searchBarCancelButtonClicked(platform::SearchBar&) { endSearch(); }

// Asks for page 1 alone; search results are not paged further. The weak pointer lets a reply that
// comes after the screen has gone be dropped.
void MZDoorShopListController::searchStringForResult(const std::string& keyword) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZDoorShopListController> weak = self();
  MZMemberCardService::getMemberCardStoresWithPage(
      1, keyword, {[weak](platform::Result<std::vector<MZMemberCardDoorShopModel>> stores) {
                     auto self = weak.lock();
                     if (!self) return;
                     MZViewControllerLoader::dismiss();
                     if (!stores) return MZErrorToast::show(stores.error(), std::string(kServerError));
                     // Reached only on success, so a failed search leaves the previous results on
                     // screen.
                     self->searchItems = std::move(*stores);
                     self->tableView->reloadData();
                     if (self->searchItems.empty()) MZNotificationManager::showNotificationwith(std::string("没有任何结果"));
                   },
                   "card stores search"});
}

// Clears the flag first, so that the layout and the reload below already work on the paged list.
// Ticks made during the search stay.
void MZDoorShopListController::endSearch() {
  searching = false;
  searchBar->resignFirstResponder();
  // didSelectRow may have changed this title to "完成"; without the reset the next search would open
  // with it.
  if (auto cancel = searchBar->cancelButton()) cancel->setTitle(platform::Bundle::localizedString(platform::SearchBar::kCancelTitle));
  searchBar->setShowsCancelButton(false);
  searchBar->setHidden(true);
  layoutForSearch();
  // Each visible row passes through cellForRow again, so a store ticked among the results also
  // shows its tick in the paged list.
  tableView->reloadData();
}

long MZDoorShopListController::numberOfRows(platform::TableView&, long) { return static_cast<long>(shown().size()); }

std::shared_ptr<platform::TableViewCell> MZDoorShopListController::cellForRow(platform::TableView& table, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<MZMemberCardDoorCell>(table.dequeueReusableCell("doorCell"));
  if (!cell) cell = std::make_shared<MZMemberCardDoorCell>("doorCell");
  auto& shop = shown().at(static_cast<std::size_t>(indexPath.row));
  // The flag that came with the store, or was left from an earlier pass, is overwritten:
  // selectedArray decides.
  shop.checked = isTicked(shop);
  cell->setViewsByDoorShop(shop);
  return cell;
}

void MZDoorShopListController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (MZShopRights::shared().level() == 0) return;
  auto& list = shown();
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= list.size()) return;
  auto& shop = list[row];
  if (isTicked(shop)) {
    // Unticking removes by id and keeps the order of the rest. After ticking 3, 7 and 5, unticking
    // 7 leaves 3, 5; ticking it again gives 3, 5, 7.
    std::erase_if(selectedArray, [&](const auto& s) { return sameStore(s, shop); });
    shop.checked = false;
  } else {
    // Set before the push, because selectedArray takes a copy and that copy should carry the tick
    // too.
    shop.checked = true;
    selectedArray.push_back(shop);
  }
  // Updates the one cell in place without a reload; a row that has no cell at the moment gets its
  // tick from cellForRow later.
  if (auto cell = std::dynamic_pointer_cast<MZMemberCardDoorCell>(table.cellForRow(indexPath))) cell->setChecked(shop.checked);
  if (searching) {
    if (auto cancel = searchBar->cancelButton()) cancel->setTitle(std::string("完成"));
    searchBar->setNeedsLayout();
  }
}

// With no tick it warns and stays. With no selectedBlock set it does nothing and stays. Otherwise
// the block runs before the pop, while this screen is still on the stack.
void MZDoorShopListController::okAction() {
  if (selectedArray.empty()) {
    PLAlertView::showAlertViewWithTitle(kNoneTicked, "", "知道了", {}, nullptr);
    return;
  }
  if (!selectedBlock) return;
  selectedBlock(selectedArray);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}
