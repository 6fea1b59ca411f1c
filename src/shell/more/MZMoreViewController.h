#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZTabbarProtocol.h"
#include "shell/more/MZMoreManager.h"
#include "ui/MZAutoCarouselView.h"

// The More tab: the signed-in user, the chosen shop (tap to switch), then the menu the server
// configures between two picture banners. Its "设置" button carries a red dot while a system
// notice is unread.
class MZMoreViewController : public platform::ViewController,
                             public MZTabbarProtocol,
                             public MZAutoCarouselViewDelegate,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
 public:
  // How the main tab bar finds the screen.
  static constexpr const char* kStoryboard = "Tabbar";
  static constexpr const char* kIdentifier = "more";
  static constexpr const char* kUserCell = "cellStaticUser";
  static constexpr const char* kShopCell = "cellStaticShop";
  static constexpr const char* kMenuCell = "cellRemote";
  static constexpr const char* kSwitchShop = "切换店铺";

  // The screen, its menu and banners already on their way.
  static std::shared_ptr<MZMoreViewController> make();
  static void registerScreens();

  // Gives the user settings screen (made later in the build) the block it calls when the profile
  // changed; installed at start-up.
  using ProfileChangeHook = std::function<void(platform::ViewController& settings, std::function<void()> changed)>;
  static void setProfileChangeHook(ProfileChangeHook hook);
  static bool hasProfileChangeHook();

  std::shared_ptr<MZMoreManager> dataSource();
  void fetchNewData() override;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<MZAutoCarouselView> headerAutoCarouseView;
  std::shared_ptr<MZAutoCarouselView> footerAutoCarouseView;
  std::shared_ptr<platform::Label> systemNoticeRedLB;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void loadSystemNoticeCount();

  // --- MZTabbarProtocol
  std::optional<std::string> titleForTabbarNav() override { return "更多"; }
  std::vector<std::shared_ptr<platform::BarButtonItem>> rightButtonsForTabbarNav() override;

  // --- MZAutoCarouselViewDelegate
  void autoCarouselView(MZAutoCarouselView& view, unsigned long didClick) override;

  // --- platform::TableViewDataSource
  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;

  // --- platform::TableViewDelegate
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 0.5; }
  std::optional<double> heightForFooter(platform::TableView&, long) override { return 20; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void pLoadAllHttpData();
  void pReloadExhibitionCell();
  void pReloadMoreMenuCell();
  void openSettings();
  std::shared_ptr<platform::View> defaultTableHeader() const;
  const MZServerCustomPageModel* menuRow(platform::IndexPath indexPath) const;

  std::shared_ptr<MZMoreManager> manager_;
  std::shared_ptr<platform::BarButtonItem> settingsItem_;
  platform::ObserverToken foregroundObserver_;
};
