/*
 * Shows the shop's marketing tools in a grid of three columns and opens the tapped one. create
 * starts the request before the view exists, and each reply ends in takeModel, which stores the
 * list together with the shop it belongs to. A failed request, or one overtaken by a shop switch,
 * falls back to the list stored for the current shop. Taps clear new-marks in memory, and
 * pSaveToLocal writes them out when the tab disappears. After followShopSwitch has been called, a
 * switch empties the tabs that create registered.
 */
#include "marketing/screens/MZMarketCollectionController.h"

#include <cmath>
#include <utility>
#include <vector>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "account/MZShopSwitch.h"
#include "finance/MZArrearsView.h"
#include "marketing/screens/MZMarketCollectionCell.h"
#include "marketing/screens/MZMarketCollectionService.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "web/MZServerCustomModelActionTool.h"

namespace {

// The tabs alive, so a shop switch can drop their lists.
std::vector<std::weak_ptr<MZMarketCollectionController>>& liveTabs() {
  // Weak pointers, so being listed here does not keep a closed tab alive.
  return platform::resettableSingleton<std::vector<std::weak_ptr<MZMarketCollectionController>>>();
}

struct NativeTool {
  const char* kind;
  const char* storyboard;
  const char* identifier;
};

// Maps a tool's kind to the screen built for it. A kind without a row here goes to
// MZServerCustomModelActionTool, so a new native screen needs its row.
constexpr NativeTool kNativeTools[] = {
    {kMarketActionGoToNativePROMOCARD, "Market", "voucher"},
    {kMarketActionGoToNativeREWARD, "FullMarket", "fullCut"},
    {kMarketActionGoToNativeGIFT, "Market", "gift"},
    {kMarketActionGoToNativePEERPAY, "Market", "peerpay"},
    {kMarketActionGoToNativeWISH, "Market", "wisher"},
    {kMarketActionGoToNativeBROCHURE, "MZBrochureList", "brochureVC"},
};

std::optional<std::int64_t> currentShop() { return MZKeyChainController::sharedInstance()->shopId(); }

}  // namespace

// Use this rather than make_shared: it registers the tab for shop switches and starts the first
// load. The load cannot move into the constructor, because shared_from_this needs a shared_ptr
// that already owns the object.
std::shared_ptr<MZMarketCollectionController> MZMarketCollectionController::create() {
  auto controller = std::make_shared<MZMarketCollectionController>();
  auto& tabs = liveTabs();
  // Expired entries are swept on each creation, which keeps the list from growing with closed
  // tabs.
  std::erase_if(tabs, [](const auto& weak) { return weak.expired(); });
  tabs.push_back(controller);
  controller->pLoadHttpData();
  return controller;
}

void MZMarketCollectionController::followShopSwitch() {
  // The handler captures no tab and reads liveTabs when the switch happens, so tabs created later
  // are reached too.
  MZShopSwitch::follow(kShopSwitchFollower, [](const MZShopChoice&) {
    for (const auto& weak : liveTabs()) {
      if (auto tab = weak.lock()) tab->dropList();
    }
  });
}

// Each shop has its own entry, so one shop's list never overwrites another's.
std::string MZMarketCollectionController::cacheKey(std::int64_t teamId) {
  return kCacheKeyPrefix + std::to_string(teamId);
}

// Rounded down so that three cells never exceed the width: 320 / 3 is 106.67 and gives 106.
float MZMarketCollectionController::sideOfCell(double width) {
  return std::floor(static_cast<float>(width) / 3.0f);
}

// At width 320 the first two columns are 106 wide and the third 320 - 212 = 108, which fills the
// row without a gap. The height stays 106 in all three.
platform::Size MZMarketCollectionController::sizeOfItem(double width, long item) {
  const double side = sideOfCell(width);
  // The third column takes what the floor left over.
  if (pIsCellLastInRow(item)) return {width - 2 * side, side};
  return {side, side};
}

// Builds a default model on first use, so callers need no null check after dropList or a failed
// load. takeModel replaces the model, so don't hold the reference across it.
MZMarketCollectionModel& MZMarketCollectionController::dataSource() {
  if (!dataSource_) dataSource_.emplace();
  return *dataSource_;
}

void MZMarketCollectionController::pLoadHttpData() {
  std::weak_ptr<MZMarketCollectionController> weak =
      std::static_pointer_cast<MZMarketCollectionController>(shared_from_this());
  // Remembered at the start, to be compared with the current shop when the reply arrives.
  const auto shop = currentShop();
  MZMarketCollectionService::getMarketCollectionModelWithBlock(
      {[weak, shop](platform::Result<MZMarketCollectionModel> model) {
         auto self = weak.lock();
         if (!self) return;
         if (!model) {
           platform::logWarning("marketing tools: " + model.error().describe());
           self->pInitFromLocal();
         } else if (shop != currentShop()) {
           // The shop changed while the request ran: that list belongs to the shop left behind.
           self->pInitFromLocal();
         } else {
           self->takeModel(std::move(model).value(), shop);
         }
         // Runs after each outcome, since all three replace the list. The grid is still null if
         // the reply beats viewDidLoad, which later starts from the list already taken.
         if (self->collectionView) self->collectionView->reloadData();
       },
       "marketing tools"});
}

// The one place that sets both fields: pSaveToLocal files the list under dataSourceShop_, so a
// list paired with the wrong shop would be stored as that shop's.
void MZMarketCollectionController::takeModel(std::optional<MZMarketCollectionModel> model,
                                             std::optional<std::int64_t> shop) {
  dataSource_ = std::move(model);
  dataSourceShop_ = shop;
}

void MZMarketCollectionController::dropList() {
  // Clearing the shop as well makes pSaveToLocal do nothing until another list is taken, so the
  // emptied list is not stored.
  takeModel(std::nullopt, std::nullopt);
  if (collectionView) collectionView->reloadData();
}

// Without a shop, a stored entry or a readable one, the list becomes empty rather than keeping
// what was shown before, which may belong to another shop.
void MZMarketCollectionController::pInitFromLocal() {
  const auto shop = currentShop();
  if (!shop) return takeModel(std::nullopt, std::nullopt);
  const auto stored = platform::UserDefaults::standard().object(cacheKey(*shop));
  if (stored.is_null()) return takeModel(std::nullopt, shop);
  auto model = platform::fromJson<MZMarketCollectionModel>(stored);
  if (!model) {
    platform::logWarning("stored marketing tools: " + model.error().describe());
    return takeModel(std::nullopt, shop);
  }
  takeModel(std::move(model).value(), shop);
}

void MZMarketCollectionController::pSaveToLocal() {
  // Uses the shop the list came with, not the current one, so a switch in between cannot misfile
  // it.
  if (!dataSourceShop_) return;
  auto& defaults = platform::UserDefaults::standard();
  defaults.set(cacheKey(*dataSourceShop_), platform::toJson(dataSource()));
  if (auto saved = defaults.synchronize(); !saved) platform::logWarning("marketing tools: " + saved.error().describe());
}

void MZMarketCollectionController::viewDidLoad() {
  platform::CollectionViewFlowLayout layout;
  // The three cell widths add up to the full width, so any spacing between items would push the
  // third onto the next line.
  layout.minimumLineSpacing = 0;
  layout.minimumInteritemSpacing = 0;
  const auto bounds = view()->bounds();
  collectionView = std::make_shared<platform::CollectionView>(
      platform::Rect(bounds.x(), bounds.y(), bounds.width(), bounds.height() - kBottomInset), layout);
  collectionView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  auto self = std::static_pointer_cast<MZMarketCollectionController>(shared_from_this());
  collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
  collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
  for (const char* identifier : {kCellIdentifier, kLastInRowIdentifier}) {
    collectionView->registerCell(identifier,
                                 [](const std::string& id) { return std::make_shared<MZMarketCollectionCell>(id); });
  }
  view()->addSubview(collectionView);
  std::weak_ptr<MZMarketCollectionController> weak = self;
  foreground_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationWillEnterForegroundNotification, [weak](const platform::Notification&) {
        if (auto tab = weak.lock()) tab->p_applicationWillEnterForeground();
      });
}

void MZMarketCollectionController::p_applicationWillEnterForeground() {
  // Fetches again on return to the foreground, provided checkValidState holds; the reply takes the
  // same path as the first load.
  if (MZKeyChainController::checkValidState()) pLoadHttpData();
}

void MZMarketCollectionController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  auto overlay = MZArrearsView::shareInstance();
  const auto arrears = MZShopRights::shared().arrears();
  // The overlay is a shared instance, so it is pointed at this tab before it is shown or removed.
  overlay->setRootVC(shared_from_this());
  // No arrears record is treated like a sufficient balance: the overlay goes away.
  if (!arrears || arrears->is_enough) {
    overlay->removeFromController();
  } else {
    overlay->showInController();
  }
}

void MZMarketCollectionController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  pSaveToLocal();
}

long MZMarketCollectionController::numberOfItems(platform::CollectionView&, long) {
  return static_cast<long>(dataSource().marketingtools.size());
}

std::shared_ptr<platform::CollectionViewCell> MZMarketCollectionController::cellForItem(platform::CollectionView& grid,
                                                                                        platform::IndexPath indexPath) {
  // Uses the same test as sizeOfItem, so a cell laid out for the wider third column is not reused
  // in a narrower one.
  const char* identifier = pIsCellLastInRow(indexPath.row) ? kLastInRowIdentifier : kCellIdentifier;
  auto cell = std::static_pointer_cast<MZMarketCollectionCell>(grid.dequeueReusableCell(identifier, indexPath));
  const auto& tool = dataSource().marketingtools.at(static_cast<std::size_t>(indexPath.row));
  cell->setViewsWithTitle(tool.tool_title, tool.tool_icon);
  // Both cases are set explicitly, because a reused cell may still carry another tool's mark.
  if (tool.new_sign != 0) {
    cell->setSmallPoint();
  } else {
    cell->setSmallPointNil();
  }
  return cell;
}

std::optional<platform::Size> MZMarketCollectionController::sizeForItem(platform::CollectionView&,
                                                                        platform::IndexPath indexPath) {
  return sizeOfItem(view()->bounds().width(), indexPath.row);
}

void MZMarketCollectionController::pHasReadToolsWithIndexPath(platform::IndexPath indexPath) {
  // A reference into the held list, so clearing the mark changes what pSaveToLocal later writes.
  auto& tool = dataSource().marketingtools.at(static_cast<std::size_t>(indexPath.row));
  if (tool.new_sign == 0) return;
  // Cleared here only; the stored list takes it when the tab next disappears. The server is not told.
  tool.new_sign = 0;
  if (collectionView) collectionView->reloadItems({indexPath});
}

void MZMarketCollectionController::didSelectItem(platform::CollectionView&, platform::IndexPath indexPath) {
  const auto& tools = dataSource().marketingtools;
  // The path is checked here because at() throws on a row outside the list.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tools.size()) return;
  pHasReadToolsWithIndexPath(indexPath);
  // Copied after the mark is cleared, so the copy carries new_sign 0 and stays valid if the list
  // is replaced while a screen opens.
  const auto tool = tools.at(static_cast<std::size_t>(indexPath.row));
  const auto kind = tool.getToolType();
  for (const auto& native : kNativeTools) {
    // A tool without a kind matches no row and falls through to the call after the loop.
    if (!kind || *kind != native.kind) continue;
    auto made = platform::ScreenRegistry::shared().instantiate(native.storyboard, native.identifier);
    auto navigation = navigationController();
    // A listed screen that cannot be built is logged and the tap ends there, without trying
    // actionFromVC.
    if (!made) {
      platform::logError(std::string("marketing tool screen: ") + made.error().message);
      return;
    }
    if (navigation) navigation->pushViewController(*made, true);
    return;
  }
  MZServerCustomModelActionTool::actionFromVC(*this, tool);
}
