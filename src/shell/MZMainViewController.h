#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Completion.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarControllerDelegate.h"
#include "shell/MZMenuStampModel.h"
#include "shell/MZUpradeView.h"

// The main screen after sign-in: the shop overview, the customers inbox, the marketing tools (not
// for admin level 0) and More. The tab bar's own navigation bar shows what the selected tab
// offers. It keeps the tabs' red dots from the push flags and receives the pushes the merchant
// opened, handing each to the push router.
class MZMainViewController : public platform::TabBarController,
                             public platform::TabBarControllerDelegate,
                             public ShowingViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Tabbar";
  static constexpr const char* kIdentifier = "main_nav";
  static constexpr long kDotTag = 100099;
  // Registers the navigation controller holding the tab bar; each tab's folder registers its screen.
  static void registerScreens();

  void viewDidLoad() override;
  ~MZMainViewController() override;
  // Every change of tab, by a tap or by another screen: the bar and dots follow the tab, and the
  // device's push token is registered once in the run.
  void setSelectedIndex(std::size_t index) override;

  // The tab titles; position 3 is 2 at admin level 0.
  static std::string titleAt(std::size_t position);
  void setNavgationAfterChangeIndex(std::size_t index);
  void cleanNofifyWithType(const std::string& title);
  // Removes the dot of the tab; answers whether there was one.
  bool cleanUnreadNotifi(std::size_t index);
  void changeNotifiStateWithIndex(std::size_t position);
  // A change of the unread flags: the customers dot follows them; the server's stamps are asked
  // unless only the chat's totals changed.
  void receiveUnreadNotifi(bool chatOnly = false);
  void handleUnreadMessage();
  void handleApns(const std::shared_ptr<platform::NavigationController>& nav, const nlohmann::json& userInfo);
  bool hasDot(std::size_t position);
  // The screen in front: from the window's root through what it presents, then the selected tab
  // or the top of a navigation stack.
  static std::shared_ptr<platform::ViewController> getCurrentVC();
  // A push payload parked until the main interface exists (null when none): the tab bar routes it
  // once it is built.
  static const nlohmann::json& parkedPayload();

  // Dots from the server's menu stamps; the first refresh after loading also sets the customers
  // dot and shows the home feature guide. At most one request is out: refreshes asked for while it
  // is out send one more once it has answered.
  void refreshBadge(bool first);
  void becomeActiveAction();
  // At most every 48 hours: the forced prompt for a version no longer valid, else the optional one.
  void checkAppVersion();
  void getUserAvatar();
  void getTeamLogo();
  const std::optional<MZMenuStampModel>& menuStamp() const { return menuStamp_; }

  // --- ShowingViewDelegate: the prompt's update button opens the store page.
  void confirmBtnClick(platform::Control& sender) override;

 private:
  void makeTabs();
  void setTabBarLook();
  void handOver(const nlohmann::json& payload);
  std::size_t buttonPosition(std::size_t index) const;
  void setDot(std::size_t position, bool wanted);
  bool adminLevelZero() const;
  void showMenuStamps(bool first, const std::optional<MZMenuStampModel>& stamps);

  platform::ObserverToken unreadObserver_;
  platform::ObserverToken messageObserver_;
  platform::ObserverToken activeObserver_;
  std::optional<MZMenuStampModel> menuStamp_;
  bool stampRequestOut_ = false;
  bool stampAgain_ = false;
  bool stampAgainFirst_ = false;
};
