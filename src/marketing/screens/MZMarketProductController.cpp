/*
 * Lets the user build one choice of goods from two tables, the paged list and a keyword search,
 * and hands it to the preview. Both tables share this data source and delegate, so the methods
 * tell them apart by the table's address. The choice is the vector behind selectedProducts; the
 * checked flags on items and searchItems are copies, rebuilt from it by num_iid. While that
 * pointer is null, a brochure's stored goods are still unread, and taps, select-all and preview
 * start the read instead of acting. Callers set productUsedType, productArray and productIds
 * before viewDidLoad seeds the choice.
 */
#include "marketing/screens/MZMarketProductController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "account/MZPermissionList.h"
#include "goods/MZProductService.h"
#include "marketing/MZFullCutService.h"
#include "marketing/screens/MZPreviewProductController.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/PLCompletionStep.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

const platform::Color kAccent = platform::Color::rgb(1, 80.0 / 255, 80.0 / 255);

// Turns a failed load into a null image, so callers can pass the result straight on without
// handling an error.
std::shared_ptr<platform::Image> picture(const char* name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

// Strips spaces and tabs at both ends and keeps the inner ones: " a b\t" gives "a b". Text of
// blanks alone gives "", which the search button takes as no keyword.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The format must hold exactly one %ld. The buffer takes 95 bytes and the terminator; snprintf
// cuts a longer text there, and Chinese characters count three bytes each in UTF-8.
std::string formatted(const char* format, long value) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// --- the row

MZMarketProductCell::MZMarketProductCell() : platform::TableViewCell(platform::CellStyle::Default, kIdentifier) {
  iconIV = std::make_shared<platform::ImageView>(platform::Rect(45, 15, 80, 80));
  lockedImageView = std::make_shared<platform::ImageView>(platform::Rect(45, 15, 80, 80));
  // The labels get their frames in setViewsByProduct, because the title's height depends on its
  // text.
  titleLB = std::make_shared<platform::Label>();
  priceLB = std::make_shared<platform::Label>();
  quantityLB = std::make_shared<platform::Label>();
  soldQuantityLabel = std::make_shared<platform::Label>();
  // The lock has the same frame as the goods picture and is added second, so it lies on top.
  for (const auto& image : {iconIV, lockedImageView}) {
    image->layer().setBorderWidth(0.5);
    image->layer().setBorderColor(platform::Color::white(217.0 / 255));
    image->setClipsToBounds(true);
    contentView()->addSubview(image);
  }
  for (const auto& label : {titleLB, priceLB, quantityLB, soldQuantityLabel}) {
    label->setFont(platform::Font::system(14));
    contentView()->addSubview(label);
  }
  titleLB->setNumberOfLines(2);
}

// Stores the goods in theProduct first, because setChecked reads it further down to pick the mark.
// isExistedInOriginalSelectProducts has to be set before this call, as the last step tests it.
void MZMarketProductCell::setViewsByProduct(const MZProductModel& product) {
  theProduct = product;
  const double appWidth = platform::Screen::main().applicationFrame().width();
  titleLB->setText(product.title);
  // Measures the title in a box far wider than the screen to choose between one and two lines. On
  // a 320-point screen the limit is 200: a title 250 wide gets height 40, one 150 wide gets 20.
  const double oneLine = platform::FontMetrics::boundingSize(product.title, titleLB->font(), {2048, 20}).width;
  titleHeight = oneLine > appWidth - 120 ? 40 : 20;
  titleLB->setFrame(platform::Rect(135, 15, appWidth - 150, titleHeight));
  priceLB->setText("￥" + product.price);
  priceLB->setFrame(platform::Rect(135, 60, 100, 20));
  soldQuantityLabel->setText(product.item_type == MZProductModel::kDistributionItemType
                                 ? std::string("分销商品")
                                 : formatted("销量: %ld", product.sold_num));
  soldQuantityLabel->setFrame(platform::Rect(135, 80, 100, 20));
  quantityLB->setText(formatted("库存: %ld", product.num));
  // Low stock stands out: 11 pieces are grey, 10 or fewer take the accent colour.
  quantityLB->setTextColor(product.num > 10 ? platform::Color::white(0.6) : kAccent);
  quantityLB->setFrame(platform::Rect(240, 80, 80, 20));
  if (!product.pic_thumb_url.empty())
    iconIV->setImageWithURL(product.pic_thumb_url, MZColorManager::imageForDefaultImage());
  else
    iconIV->setImage(MZColorManager::imageForDefaultImage());
  // Both branches set the lock's visibility and the two text colours, so a second call with other
  // goods leaves nothing of the first on show.
  if (product.is_lock) {
    lockedImageView->setImage(picture("lock"));
    lockedImageView->setHidden(false);
    lockedImageView->setAlpha(0.85);
    titleLB->setTextColor(platform::Color::white(159.0 / 255));
    priceLB->setTextColor(platform::Color::white(159.0 / 255));
  } else {
    lockedImageView->setHidden(true);
    titleLB->setTextColor(platform::Color::white(80.0 / 255));
    priceLB->setTextColor(kAccent);
  }
  // Goods chosen before are skipped, because setChecked would draw over their fixed grey tick. In
  // cellForRow a setEditing call follows and, when it changes the edit state, draws the mark again
  // from theProduct.
  if (showsCheckColumn && MZPermissionList::hasPermissionWithFunc(1) && !isExistedInOriginalSelectProducts) {
    if (isEditing())
      setChecked(product.checked.value_or(false));
    else
      setChecked(false);
  }
}

// Works from the picture's name alone: any name but list_edit_unselect counts as ticked. The tick
// is a highlighted image over an unticked base, so clearing the mark drops the highlight and
// leaves the base picture as it is.
void MZMarketProductCell::showCheck(const char* name) {
  if (!checkImageView) {
    checkImageView = std::make_shared<platform::ImageView>(platform::Rect(9.5, 44, 22, 22));
    contentView()->addSubview(checkImageView);
  }
  checkPicture_ = name;
  // A tick, black or grey, is the mark's highlighted picture: the row reads as chosen.
  const bool ticked = std::string(name) != "list_edit_unselect";
  checkImageView->setImage(picture("list_edit_unselect"));
  checkImageView->setHighlightedImage(ticked ? picture(name) : nullptr);
  checkImageView->setHighlighted(ticked);
  // The grey tick of goods chosen before or taken by another activity is fixed: drawn as spent.
  platform::accessibility::setDimmed(*checkImageView, std::string(name) == "list_edit_deselected");
}

// A usedInMarket of 2 wins over the flag for the picture: the grey tick is drawn even for false,
// though checked still takes the flag. theProduct must be current when this runs, which is why
// tapProduct assigns it first.
void MZMarketProductCell::setChecked(bool flag) {
  checked = flag;
  if (theProduct && theProduct->usedInMarket.value_or(0) == 2)
    showCheck("list_edit_deselected");
  else
    showCheck(flag ? "list_edit_selected" : "list_edit_unselect");
}

// A later setChecked would replace the grey tick drawn here, so setViewsByProduct tests the flag,
// and setEditing draws the tick again after its own setChecked.
void MZMarketProductCell::setIsExistedInOriginalSelectProducts(bool flag) {
  isExistedInOriginalSelectProducts = flag;
  if (flag) showCheck("list_edit_deselected");
}

void MZMarketProductCell::setEditing(bool editing, bool animated) {
  (void)animated;
  // A repeat of the state the row already has stops here and redraws nothing.
  if (editing == editing_) return;
  editing_ = editing;
  // The preview's rows edit without a tick column: their delete control stands where it would.
  if (!showsCheckColumn) return;
  if (editing) {
    // The order counts: setChecked draws by the goods' own flag, and the fixed tick of goods
    // chosen before has to come after it. A row without goods reads as unchecked.
    setChecked(theProduct && theProduct->checked.value_or(false));
    if (isExistedInOriginalSelectProducts) showCheck("list_edit_deselected");
    if (checkImageView) checkImageView->setAlpha(1);
  } else {
    // Clears the row's own flag only. theProduct keeps its checked value, so entering edit mode
    // again brings the tick back.
    checked = false;
    if (checkImageView) checkImageView->setAlpha(0);
  }
}

// --- the screen

bool MZMarketProductController::isPrior(const MZProductModel& product) const {
  // Goods are prior when their num_iid is in productArray, whatever else differs between the two
  // copies. While stored ids are unread the answer is no.
  if (productArray.empty() || isQueryByProductId) return false;
  return std::any_of(productArray.begin(), productArray.end(),
                     [&](const MZProductModel& p) { return p.num_iid == product.num_iid; });
}

// Compares by num_iid, because the same goods arrive as separate copies from the list, the search
// and the earlier choice. Each call walks the choice, so marking 100 rows against 50 chosen goods
// takes up to 5000 comparisons.
bool MZMarketProductController::chosen(const MZProductModel& product) const {
  return selectedProducts && std::any_of(selectedProducts->begin(), selectedProducts->end(),
                                         [&](const MZProductModel& p) { return p.num_iid == product.num_iid; });
}

// Adds goods once: ticking in the search what the list has already ticked changes nothing. The
// null test has to come first, because chosen() also says no when there is no choice, and the push
// would then go through a null pointer.
void MZMarketProductController::choose(const MZProductModel& product) {
  if (selectedProducts && !chosen(product)) selectedProducts->push_back(product);
}

// Goods that are not in the choice are passed over, so select-all can call this for every listed
// row without asking first.
void MZMarketProductController::unchoose(const MZProductModel& product) {
  if (!selectedProducts) return;
  auto found = std::find_if(selectedProducts->begin(), selectedProducts->end(),
                            [&](const MZProductModel& p) { return p.num_iid == product.num_iid; });
  if (found != selectedProducts->end()) selectedProducts->erase(found);
}

void MZMarketProductController::viewDidLoad() {
  MZMarketProductBaseController::viewDidLoad();
  setTitle(isOpenByBrochure ? "选择商品" : "参与商品");
  auto self = std::static_pointer_cast<MZMarketProductController>(shared_from_this());
  // The handlers below hold the screen weakly. The screen owns the buttons and the buttons own the
  // handlers, so a strong pointer would close a cycle and keep it alive.
  std::weak_ptr<MZMarketProductController> weak = self;

  // The read starts before the buttons exist. An answer that came at once would still be handled,
  // since checkSelected and setPreviewButtonTitle test for missing buttons, and the last call of
  // this method sets the title again.
  if (isQueryByProductId && !productIds.empty()) {
    fetchPriorProducts();
  } else {
    // With no ids to read, the flag has to go, or isPrior would go on saying no. The choice starts
    // as a copy of productArray, so ticking leaves the record of earlier goods untouched.
    isQueryByProductId = false;
    selectedProducts = std::make_shared<std::vector<MZProductModel>>(productArray);
  }

  const auto bounds = view()->bounds();
  const double appWidth = platform::Screen::main().applicationFrame().width();
  // Leaves the bottom 49 points to the select-all bar placed there next.
  tableView->setFrame(platform::Rect(0, 0, bounds.width(), bounds.height() - 49));
  selectAllTabbar = std::make_shared<platform::View>(platform::Rect(0, bounds.height() - 49, bounds.width(), 49));
  selectAllTabbar->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  selectAllTabbar->setBackgroundColor(platform::Color::whiteColor());
  auto line = std::make_shared<platform::Layer>();
  line->setFrame(platform::Rect(-1, 0, bounds.width() + 2, 0.5));
  line->setBackgroundColor(platform::Color::lightGray());
  selectAllTabbar->layer().addSublayer(line);
  // A fifth of the width, cut to whole points, plus 10: a 414-point screen gives 82 + 10 = 92.
  selectAllButton = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                       platform::Rect(0, 0, std::trunc(appWidth / 5) + 10, 49));
  selectAllButton->setTitle(std::string("全选"));
  selectAllButton->setTitleColor(platform::Color::rgb255(80, 80, 80));
  selectAllButton->setImage(picture("list_edit_unselect.png"));
  selectAllButton->setImage(picture("list_edit_selected.png"), platform::kStateSelected);
  selectAllButton->titleLabel()->setFont(platform::Font::named("Helvetica", 14));
  selectAllButton->setContentHorizontalAlignment(platform::HorizontalAlignment::Left);
  selectAllButton->setImageEdgeInsets({0, 11, 0, 0});
  selectAllButton->setTitleEdgeInsets({0, 16.5, 0, 0});
  selectAllButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->selectAllProducts();
  });
  selectAllTabbar->addSubview(selectAllButton);
  previewSelectedButton =
      std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(appWidth - 185, 8, 180, 34));
  previewSelectedButton->layer().setCornerRadius(4);
  previewSelectedButton->setBackgroundColor(kAccent);
  previewSelectedButton->setTitleColor(platform::Color::whiteColor());
  previewSelectedButton->titleLabel()->setFont(platform::Font::named("Helvetica", 16));
  previewSelectedButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->previewSelectedProducts();
  });
  selectAllTabbar->addSubview(previewSelectedButton);
  view()->addSubview(selectAllTabbar);

  initInfiniteScrolling();
  // cellForRow passes this state to each row, and the check column follows it. searchTable is put
  // in edit mode below for the same reason.
  tableView->setEditing(true);
  initData();

  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  searchButtonItem = MZBarButtonItem::pictureItem(
      "searchorder", "搜索", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->showSearch();
      });
  navigationItem().setRightBarButtonItem(searchButtonItem);

  // The search: a bar over the list and a results table of its own, hidden until searching.
  searchBar = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, bounds.width(), 44));
  searchBar->setDelegate(std::static_pointer_cast<platform::SearchBarDelegate>(self));
  searchBar->setShowsCancelButton(true);
  searchBar->setHidden(true);
  searchTable = std::make_shared<platform::TableView>(platform::Rect(0, 44, bounds.width(), bounds.height() - 44),
                                                      platform::TableViewStyle::Plain);
  searchTable->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  searchTable->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  searchTable->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  searchTable->setEditing(true);
  searchTable->setTableFooterView(std::make_shared<platform::View>());
  searchTable->setBackgroundColor(platform::Color::whiteColor());
  searchTable->setHidden(true);
  // Comes after searchTable is made, because the search list is bound to that table.
  bindSearch();
  view()->addSubview(searchTable);
  view()->addSubview(searchBar);
  setPreviewButtonTitle();
}

// Makes the goods behind productIds the choice. readingPrior_ keeps it to one read at a time,
// since taps, select-all and preview all call this while selectedProducts is null. A failure
// leaves selectedProducts null and isQueryByProductId set, so the next of those calls tries again.
void MZMarketProductController::fetchPriorProducts() {
  if (readingPrior_) return;
  readingPrior_ = true;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::string ids;
  // The comma goes in front of an id once there is text before it: 7, 8 and 9 give "7,8,9".
  for (const auto& id : productIds) ids += (ids.empty() ? "" : ",") + id;
  std::weak_ptr<MZMarketProductController> weak = std::static_pointer_cast<MZMarketProductController>(shared_from_this());
  MZProductService::getProductsByIds(
      ids, {[weak](platform::Result<MZGroupTotalModel> reply) {
              auto screen = weak.lock();
              if (!screen) return;
              // The HUD goes whatever the answer, so the screen stays usable.
              screen->readingPrior_ = false;
              MZViewControllerLoader::dismissInView(screen->view());
              if (!reply) {
                // The ids stay: reading again is offered here and on the way to the preview, so the
                // brochure's goods are never saved without them.
                const auto& error = reply.error();
                const auto message =
                    error.serverResponse && !error.message.empty() ? error.message : std::string("服务器请求错误");
                // readingPrior_ is already false when this alert appears, so the retry passes the
                // guard at the top. Index 0 is the single entry of the button list; any other
                // index leaves the goods unread.
                PLAlertView::showAlertViewWithTitle("", message, "取消", {"重新读取"}, [weak](const auto&, long index) {
                  auto screen = weak.lock();
                  if (screen && index == 0) screen->fetchPriorProducts();
                });
                return;
              }
              screen->isQueryByProductId = false;
              // The choice has to be in place before checkSelected copies it onto the listed
              // goods, and the reload comes after that, because the rows are drawn from those
              // flags.
              screen->selectedProducts = std::make_shared<std::vector<MZProductModel>>(std::move(reply.value().items));
              screen->checkSelected();
              screen->tableView->reloadData();
              screen->setPreviewButtonTitle();
            },
            "brochure goods by ids"});
}

// Counts the choice and not the ticked rows, so goods picked in other groups or in the search are
// included. Three goods give 添加选择商品(3); a choice not yet read gives the bare title, like an empty
// one.
void MZMarketProductController::setPreviewButtonTitle() {
  if (!previewSelectedButton) return;
  const std::size_t count = selectedProducts ? selectedProducts->size() : 0;
  previewSelectedButton->setTitle(count == 0 ? std::string("添加选择商品")
                                             : "添加选择商品(" + std::to_string(count) + ")");
}

// Rebuilds the listed goods' ticks after the choice has changed elsewhere, as in the search or the
// preview; the caller reloads the table. Select-all is only cleared here: with 19 of 20 rows
// chosen it goes off, but 20 of 20 does not turn it on.
void MZMarketProductController::checkSelected() {
  std::size_t checkedCount = 0;
  for (auto& item : items) {
    item.checked = chosen(item);
    checkedCount += *item.checked ? 1 : 0;
  }
  if (selectAllButton && selectAllButton->isSelected() && checkedCount < items.size()) selectAllButton->setSelected(false);
}

void MZMarketProductController::checkSearchSelected() {
  for (auto& item : searchItems) item.checked = chosen(item);
}

long MZMarketProductController::numberOfRows(platform::TableView& table, long) {
  return static_cast<long>(&table == searchTable.get() ? searchItems.size() : items.size());
}

// This and viewForHeader must agree. Both answer for section 0 of the main list alone, so the
// search results carry no group header.
std::optional<double> MZMarketProductController::heightForHeader(platform::TableView& table, long section) {
  return &table == tableView.get() && section == 0 ? std::optional<double>(kHeaderHeight) : std::nullopt;
}

std::shared_ptr<platform::View> MZMarketProductController::viewForHeader(platform::TableView& table, long section) {
  return &table == tableView.get() && section == 0 ? createTableTagView() : nullptr;
}

// Builds a new cell on each call, so no row takes over a mark left by another.
std::shared_ptr<platform::TableViewCell> MZMarketProductController::cellForRow(platform::TableView& table,
                                                                               platform::IndexPath indexPath) {
  const auto& list = &table == searchTable.get() ? searchItems : items;
  // at() throws for a row past the end, so the table has to be reloaded whenever its list gets
  // shorter.
  const auto& product = list.at(static_cast<std::size_t>(indexPath.row));
  auto cell = std::make_shared<MZMarketProductCell>();
  cell->setFrame(platform::Rect(0, 0, table.bounds().width(), 110));
  // The next three calls depend on their order: setViewsByProduct reads the flag set here and
  // stores theProduct, from which setEditing then draws the mark.
  if (productUsedType == kMarketProductVoucher) cell->setIsExistedInOriginalSelectProducts(isPrior(product));
  cell->setViewsByProduct(product);
  // Shown in the editing table, the row takes its mark from the goods item.
  cell->setEditing(table.isEditing(), false);
  return cell;
}

void MZMarketProductController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Has to be a reference, because tapProduct writes the tick into the list's own element.
  auto& list = &table == searchTable.get() ? searchItems : items;
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return;
  tapProduct(table, list[static_cast<std::size_t>(indexPath.row)], indexPath);
}

// Turns one tick over and carries it through the listed goods, the row on show, the choice,
// select-all and the preview button, in that order. The refusals come first, so a refused tap
// changes none of them.
void MZMarketProductController::tapProduct(platform::TableView& table, MZProductModel& product,
                                           platform::IndexPath indexPath) {
  if (!selectedProducts) return fetchPriorProducts();  // the brochure's goods must be known first
  // Goods already in the voucher's range ignore the tap, so the range cannot shrink here.
  if (productUsedType == kMarketProductVoucher && isPrior(product)) return;
  if (productUsedType == kMarketProductFullCut && product.usedInMarket.value_or(0) == 2) {
    PLAlertView::showAlertViewWithTitle("", "该商品已参加其他满减活动", "知道了", {}, nullptr);
    return;
  }
  const bool nowChecked = !product.checked.value_or(false);
  product.checked = nowChecked;
  // The cell holds its own copy of the goods, which has to be renewed before setChecked reads it.
  // If the table has no cell for the row, the flag on the item is enough, since cellForRow draws
  // from it.
  if (auto cell = std::dynamic_pointer_cast<MZMarketProductCell>(table.cellForRow(indexPath))) {
    cell->theProduct = product;
    cell->setChecked(nowChecked);
  }
  if (nowChecked)
    choose(product);
  else
    unchoose(product);
  if (&table == tableView.get()) {
    // Select-all follows the count: 19 ticks in 20 rows leave it off, the twentieth turns it on. A
    // tap in the search skips this, and endSearch brings the list up to date instead.
    const auto checkedCount = std::count_if(items.begin(), items.end(), [](const MZProductModel& p) { return p.checked.value_or(false); });
    selectAllButton->setSelected(static_cast<std::size_t>(checkedCount) == items.size());
  } else if (auto cancel = searchBar->cancelButton()) {
    // After a pick the search's cancel button reads as done; endSearch puts the first title back.
    cancel->setTitle(std::string("完成"));
  }
  setPreviewButtonTitle();
}

// Covers the goods in items, not the whole shop. Clearing likewise removes only the listed goods
// from the choice, so picks from other groups stay, except for a voucher, whose choice goes back
// to productArray.
void MZMarketProductController::selectAllProducts() {
  if (!selectedProducts) return fetchPriorProducts();
  if (!selectAllButton->isSelected()) {
    for (auto& item : items) {
      // Goods of another activity are passed over silently here, where a tap on their row shows an
      // alert.
      if (productUsedType == kMarketProductFullCut && item.usedInMarket.value_or(0) == 2) continue;
      item.checked = true;
      choose(item);
    }
    tableView->reloadData();
    selectAllButton->setSelected(true);
  } else {
    for (auto& item : items) {
      item.checked = false;
      unchoose(item);
    }
    // A voucher's range keeps exactly its prior goods.
    if (productUsedType == kMarketProductVoucher) *selectedProducts = productArray;
    // The loop has unticked prior goods too, and this gives them their ticks back from the
    // restored choice. With A and B prior and C added, A and B end ticked and C clear.
    checkSelected();
    selectAllButton->setSelected(false);
    tableView->reloadData();
  }
  setPreviewButtonTitle();
}

void MZMarketProductController::previewSelectedProducts() {
  if (!selectedProducts) return fetchPriorProducts();
  if (selectedProducts->empty()) return MZNotificationManager::showNotificationwith(kPickFirst);
  // Ticking itself sets no limit, so the size is tested on the way out: 50 goods pass, 51 are
  // stopped.
  if (productUsedType == kMarketProductBrochure && selectedProducts->size() > kBrochureLimit)
    return MZNotificationManager::showNotificationwith(formatted("宣传册商品不能超过%ld件", kBrochureLimit));
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->setNavigationBarHidden(false, true);
  // Ending the search first means that coming back from the preview shows the main list with its
  // ticks rebuilt.
  if (searching()) endSearch();
  // The storyboard and identifier must match a pair entered by registerScreens. With no such
  // entry, or a screen of another type, nothing is pushed.
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, MZPreviewProductController::kSegueIdentifier);
  auto preview = made ? std::dynamic_pointer_cast<MZPreviewProductController>(*made) : nullptr;
  if (!preview) return;
  preview->productUsedType = productUsedType;
  preview->previewType = 0;
  // Hands over the pointer and not a copy, so a change to the vector on either screen shows on
  // both.
  preview->selectedProducts = selectedProducts;
  preview->originalSelectedProducts = productArray;
  preview->saveBlock = saveBlock;
  std::weak_ptr<MZMarketProductController> weak = std::static_pointer_cast<MZMarketProductController>(shared_from_this());
  // The goods passed in are ignored, as the shared choice already holds the result. Only the
  // ticks, the count and the rows have to catch up with it.
  preview->backBlock = [weak](const std::vector<MZProductModel>&) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->checkSelected();
    screen->setPreviewButtonTitle();
    screen->tableView->reloadData();
  };
  navigation->pushViewController(preview, true);
}

// Select-all speaks for the goods of one group, so moving to another turns it off, while choosing
// the same group again keeps it. The comparison needs the earlier tag and so comes before the base
// call.
void MZMarketProductController::didChooseTag(const MZTagModel& tag) {
  if (!selectedTag || selectedTag->id != tag.id) selectAllButton->setSelected(false);
  MZMarketProductBaseController::didChooseTag(tag);
}

// --- search

void MZMarketProductController::bindSearch() {
  std::weak_ptr<MZMarketProductController> weak = std::static_pointer_cast<MZMarketProductController>(shared_from_this());
  List::Source found;
  found.pageSize = kPageSize;
  found.hasMoreAfter = [](std::size_t, std::size_t count) { return count > kMoreThreshold; };
  found.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto screen = weak.lock();
    // With the screen gone the request is still answered, as unchanged, and not dropped.
    if (!screen) return done(List::unchanged());
    // Kept by value so the reply can be matched to its own question. If "cup" is searched and then
    // "pen", the late answer for "cup" finds keyWord changed and leaves the rows alone.
    const auto word = screen->keyWord;
    auto page = PLCompletionStep<MZProductResponse>(
        std::move(done), "marketing goods search",
        [weak, word](platform::Result<MZProductResponse> reply, const platform::Completion<List::Reply>& next) {
          // A reply for a keyword searched before, or after the search ended, is not this list's.
          auto screen = weak.lock();
          if (!screen || word != screen->keyWord || !screen->searching()) return next(List::unchanged());
          takePage(std::move(reply), next);
        });
    const auto number = static_cast<std::int64_t>(request.page);
    // A full-cut activity searches its own goods pages, which mark the goods of other activities.
    if (screen->productUsedType == kMarketProductFullCut)
      MZFullCutService::getSearchFullCutProducts(kPageSize, number, screen->currentActivity, word, std::move(page));
    else
      MZProductService::getSearchProductsByPageSize(kPageSize, number, word, std::move(page));
  };
  searchList_ = List::bind(std::static_pointer_cast<MZMarketProductController>(shared_from_this()), searchTable,
                           std::move(found), &MZMarketProductController::showFound,
                           MZListLook()
                               .empty(kEmptyText, kEmptyPrefix)
                               .error("获取数据失败")
                               .noMore("没有更多内容")
                               .network()
                               .endMoreOnFailure());
}

// Takes found as the whole list of rows and replaces searchItems with it. The ticks are then
// worked out again, because the choice decides them and not the reply.
void MZMarketProductController::showFound(const std::vector<MZProductModel>& found) {
  searchItems = found;
  checkSearchSelected();
}

// Rows the screen took away itself are not to come back with a further page.
void MZMarketProductController::closeSearchMore() {
  if (auto control = infiniteScrollingViewForPosition(*searchTable, TrelInfiniteScrollingPositionBottom)) {
    control->stopAnimating();
    control->setEnabled(false);
  }
}

// Empties the results before showing them, so rows of an earlier search do not reappear. The empty
// notice is taken off because it sits in the view both tables share, and endSearch puts it back
// when the list has no goods.
void MZMarketProductController::showSearch() {
  cancelChoiseDirectly();
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  closeSearchMore();
  searchItems.clear();
  searchTable->reloadData();
  view()->bringSubviewToFront(*searchTable);
  view()->bringSubviewToFront(*searchBar);
  searchBar->setHidden(false);
  searchTable->setHidden(false);
  // The results cover the list while searching.
  tableView->setHidden(true);
  selectAllTabbar->setHidden(true);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
  searchBar->textField()->becomeFirstResponder();
}

// Only emptying the field clears the results; other typing leaves them until the search button is
// pressed.
void MZMarketProductController::searchBarTextDidChange(platform::SearchBar&, const std::string& text) {
  if (!text.empty()) return;
  closeSearchMore();
  searchItems.clear();
  searchTable->reloadData();
}

void MZMarketProductController::searchBarSearchButtonClicked(platform::SearchBar& bar) {
  // Stored before the test for blanks, so a blank search starts no request, yet replies still on
  // their way for the earlier keyword no longer match and are ignored.
  keyWord = trimmed(bar.text());
  if (keyWord.empty()) return;
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  closeSearchMore();
  // Page 1 of the keyword the source reads; the rows shown stay until it answers.
  searchList_->refresh();
}

void MZMarketProductController::searchBarCancelButtonClicked(platform::SearchBar&) { endSearch(); }

// Takes back what showSearch did, for the cancel button and for the way to the preview. The
// cleared keyWord and the hidden table both make a late reply count as out of date in bindSearch.
void MZMarketProductController::endSearch() {
  closeSearchMore();
  keyWord.clear();
  searchBar->setText("");
  searchBar->textField()->resignFirstResponder();
  searchBar->setHidden(true);
  searchTable->setHidden(true);
  tableView->setHidden(false);
  selectAllTabbar->setHidden(false);
  if (auto cancel = searchBar->cancelButton()) cancel->setTitle(std::string("取消"));
  // The list keeps its place as the view's first subview: the screen insets that one for the
  // bars, and brought to the front it would stay under the bar that comes back.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
  // Goods picked in the search may be in the list too, so their ticks are rebuilt before the rows
  // are drawn again.
  checkSelected();
  tableView->reloadData();
  setPreviewButtonTitle();
  if (items.empty())
    MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyText, kEmptyPrefix);
  else
    MZViewControllerLoader::removeEmptyIndicatorFromView(view());
}
