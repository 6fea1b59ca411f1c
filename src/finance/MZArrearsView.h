#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "web/PLSelvaneWebManager.h"

class MZWebViewController;

// A tab root the overlay may cover names the notifications that make it hide its bar buttons when
// covered and bring them back when uncovered. Roots that do not take part post nothing.
class MZArrearsCoveredRoot {
 public:
  virtual ~MZArrearsCoveredRoot() = default;
  virtual std::optional<std::string> arrearsHideNotification() const { return std::nullopt; }
  virtual std::optional<std::string> arrearsReloadNotification() const { return std::nullopt; }
};

// The cover over a tab's root while the shop's platform balance is not enough: one view for the
// application holding the platform's recharge page, moved to whichever root asks last.
class MZArrearsView : public platform::View {
 public:
  static constexpr long kTag = 300201;
  static constexpr const char* kRefreshPaymentSuccess = "Refresh_Payment_Success";
  static constexpr double kNavigationBarsHeight = 64;
  static constexpr double kTabBarHeight = 49;

  static constexpr const char* kShopSwitchFollower = "arrears";

  static std::shared_ptr<MZArrearsView> shareInstance();
  // A newly chosen shop's balance is asked again when the overview is next shown: the reset runs
  // before the new shop's tabs appear.
  static void followShopSwitch();

  // Each root sets itself before it covers or uncovers; a tab bar stands for the tab in front.
  void setRootVC(const std::shared_ptr<platform::ViewController>& root);
  std::shared_ptr<platform::ViewController> rootVC() const { return rootVC_.lock(); }
  // Covers the root set last (nothing without one), then tells the root to hide its bar buttons.
  void showInController();
  // Uncovers and tells the root to bring its bar buttons back, covered or not.
  void removeFromController();
  bool isShown() const { return superview() != nullptr; }

  const std::shared_ptr<MZWebViewController>& smallWebView() const { return smallWebView_; }
  const std::shared_ptr<MZWebViewController>& bigWebView() const { return bigWebView_; }

  // The bridge answers of the pages the overlay serves, with the page that asked: a page the
  // recharge page opened is pushed on the root's navigation; the web screen's own actions ("back",
  // "page_reload", "share") are carried out by the page that sent them; a finished recharge reloads
  // the recharge page and asks the balance again.
  void gotoWebPage(MZWebViewController& sender, const std::optional<std::string>& pageUrl);
  void doAction(MZWebViewController& sender, const std::string& action, const nlohmann::json& params);

 private:
  class PageBridge;
  void serve(const std::shared_ptr<MZWebViewController>& page);
  void postForRoot(bool hide) const;
  void recheckBalance();

  std::weak_ptr<platform::ViewController> rootVC_;
  std::shared_ptr<MZWebViewController> smallWebView_;
  std::shared_ptr<MZWebViewController> bigWebView_;
};
