#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "marketing/screens/MZMarketCollectionModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZTabbarProtocol.h"

// The marketing tab: a three-column grid of the tools the platform lists for the shop. Native
// tools open the application's own screens, the others go to the server-driven action runner. The
// last list is kept per shop and shown only when the server cannot be reached.
class MZMarketCollectionController : public platform::ViewController,
                                     public MZTabbarProtocol,
                                     public platform::CollectionViewDataSource,
                                     public platform::CollectionViewDelegate {
 public:
  static constexpr const char* kCacheKeyPrefix = "kMARKETCOLLECTIONDATA";
  static constexpr const char* kShopSwitchFollower = "marketing tools";
  // The wide third column and the others lay out differently, so they never share cells.
  static constexpr const char* kCellIdentifier = "marketcellLastInRow";
  static constexpr const char* kLastInRowIdentifier = "marketcell";
  static constexpr double kBottomInset = 108;

  // Made by the main tab bar; the first load starts at once, before the view exists.
  static std::shared_ptr<MZMarketCollectionController> create();
  // A shop switch drops every tab's list, so nothing of the old shop is shown or written again.
  static void followShopSwitch();

  std::optional<std::string> titleForTabbarNav() override { return "营销"; }
  void fetchNewData() override { pLoadHttpData(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The list shown; never missing.
  MZMarketCollectionModel& dataSource();
  std::shared_ptr<platform::CollectionView> collectionView;

  // Grid maths, from the view's width.
  static float sideOfCell(double width);
  static bool pIsCellLastInRow(long item) { return item % 3 == 2; }
  static platform::Size sizeOfItem(double width, long item);
  // The user-defaults key of a shop's tool list.
  static std::string cacheKey(std::int64_t teamId);

  long numberOfItems(platform::CollectionView&, long section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&, platform::IndexPath) override;
  void didSelectItem(platform::CollectionView&, platform::IndexPath) override;
  std::optional<platform::Size> sizeForItem(platform::CollectionView&, platform::IndexPath) override;

  void pLoadHttpData();
  void pInitFromLocal();
  void pSaveToLocal();

 private:
  void takeModel(std::optional<MZMarketCollectionModel> model, std::optional<std::int64_t> shop);
  void dropList();
  void pHasReadToolsWithIndexPath(platform::IndexPath indexPath);
  void p_applicationWillEnterForeground();

  std::optional<MZMarketCollectionModel> dataSource_;
  // The shop the list shown belongs to; it is written back only under that shop's key.
  std::optional<std::int64_t> dataSourceShop_;
  platform::ObserverToken foreground_;
};
