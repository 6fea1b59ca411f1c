/*
 * Lays one shared cover with a recharge page over a tab's root and takes it away once the balance
 * is enough again. A caller sets the root first, then covers or uncovers; the root is held weakly
 * and is told of either change by notification. Pages opened here send their bridge calls through
 * a PageBridge back to the overlay, which pushes further pages on the root's navigation or, after
 * a recharge, asks MZArrearsService again. An answer of enough updates MZShopRights and removes
 * the cover.
 */
#include "finance/MZArrearsView.h"

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "account/MZShopSwitch.h"
#include "finance/MZArrearsService.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "service/MZErrorToast.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

// One per page the overlay serves, so an answer knows which page asked. It holds both weakly: the
// page keeps its bridge delegate, and the overlay lives for the application.
class MZArrearsView::PageBridge : public PLSelvaneWebManagerDelegate {
 public:
  PageBridge(std::weak_ptr<MZArrearsView> overlay, std::weak_ptr<MZWebViewController> page)
      : overlay_(std::move(overlay)), page_(std::move(page)) {}

  void gotoWebPageWithPageName(const std::string&, const std::optional<std::string>& pageUrl,
                               const nlohmann::json&) override {
    // Both are locked for the length of the call, so neither can go away while it is handled; with
    // either one gone the call is dropped.
    auto overlay = overlay_.lock();
    auto page = page_.lock();
    if (overlay && page) overlay->gotoWebPage(*page, pageUrl);
  }
  void doAction(const std::string& action, const nlohmann::json& params) override {
    auto overlay = overlay_.lock();
    auto page = page_.lock();
    if (overlay && page) overlay->doAction(*page, action, params);
  }

 private:
  std::weak_ptr<MZArrearsView> overlay_;
  std::weak_ptr<MZWebViewController> page_;
};

std::shared_ptr<MZArrearsView> MZArrearsView::shareInstance() {
  // The holder is allocated once and not freed, so it stays valid through static destruction. The
  // reset hook replaces the view inside it, which also leaves the old root and web pages behind; a
  // pointer taken before a reset still names the old view.
  static std::shared_ptr<MZArrearsView>* instance = [] {
    auto* p = new std::shared_ptr<MZArrearsView>(std::make_shared<MZArrearsView>());
    platform::registerResetHook([p] {
      (*p)->removeFromSuperview();
      *p = std::make_shared<MZArrearsView>();
      (*p)->setTag(kTag);
    });
    (*p)->setTag(kTag);
    return p;
  }();
  return *instance;
}

void MZArrearsView::followShopSwitch() {
  MZShopSwitch::follow(kShopSwitchFollower, [](const MZShopChoice&) { MZShopRights::shared().checkArrearsAgain(); });
}

void MZArrearsView::setRootVC(const std::shared_ptr<platform::ViewController>& root) {
  auto given = root;
  // The tab in front is read at this moment: a later change of tab is not followed until a root is
  // set again. Without a selected tab the root becomes empty and showInController does nothing.
  if (auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(root)) given = tabs->selectedViewController();
  rootVC_ = given;
}

void MZArrearsView::postForRoot(bool hide) const {
  // A cross cast to a separate base: a controller that does not derive from it gives null, as does
  // a root that is unset or gone.
  auto* root = dynamic_cast<const MZArrearsCoveredRoot*>(rootVC_.lock().get());
  if (!root) return;
  const auto name = hide ? root->arrearsHideNotification() : root->arrearsReloadNotification();
  if (name) platform::NotificationCenter::defaultCenter().post(*name);
}

void MZArrearsView::showInController() {
  auto root = rootVC_.lock();
  if (!root) return;
  const auto screen = platform::Screen::main().bounds();
  // It covers the root's view between its bars: a view laid under the translucent bars starts
  // below the navigation bar and ends above the tab bar.
  platform::Rect area(0, 0, screen.width(), screen.height() - kNavigationBarsHeight - kTabBarHeight);
  const auto rootView = root->view();
  const auto& bars = root->barOverlap();
  // Bar edges and the view are compared in window coordinates. For a view from 0 to 667 with bars
  // ending at 64 and starting at 618, top is 64 and bottom 49, so the cover is 554 high. A missing
  // edge falls back to the view's own edge and insets by 0; a bar wholly outside the view would
  // give a negative inset, hence the clamps.
  if (bars.topBarsBottom || bars.bottomBarTop) {
    const auto inWindow = rootView->convertRect(rootView->bounds(), nullptr);
    const double top = std::max(0.0, bars.topBarsBottom.value_or(inWindow.minY()) - inWindow.minY());
    const double bottom = std::max(0.0, inWindow.maxY() - bars.bottomBarTop.value_or(inWindow.maxY()));
    area = platform::Rect(0, top, rootView->bounds().width(), std::max(0.0, rootView->bounds().height() - top - bottom));
  }
  setFrame(area);
  setBackgroundColor(platform::Color::lightGray());
  // Being one view, covering this root takes it off the root it covered before.
  root->view()->addSubview(shared_from_this());
  root->view()->bringSubviewToFront(*this);
  postForRoot(true);
  // The recharge page is built once and reused by later covers. If it could not be built,
  // smallWebView_ stays empty and the next cover tries again.
  if (smallWebView_) return;
  // The catalogue's recharge address carries the access token already.
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::balanceRechargeURL(), MZWebViewController::kPresented, true);
  if (!page) return;
  smallWebView_ = page;
  serve(page);
  auto pageView = page->view();
  // bounds() already has the new size because setFrame ran above; the mask lets the page follow
  // when a later root gives another size.
  pageView->setFrame(bounds());
  pageView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  addSubview(pageView);
}

void MZArrearsView::removeFromController() {
  removeFromSuperview();
  postForRoot(false);
}

void MZArrearsView::serve(const std::shared_ptr<MZWebViewController>& page) {
  page->setJsbridgeDelegate(std::make_shared<PageBridge>(std::static_pointer_cast<MZArrearsView>(shared_from_this()), page));
}

void MZArrearsView::gotoWebPage(MZWebViewController&, const std::optional<std::string>& pageUrl) {
  if (!pageUrl || pageUrl->empty()) return;
  auto page = MZWebViewController::webViewWithUrl(*pageUrl, true);
  auto root = rootVC_.lock();
  auto navigation = root ? root->navigationController() : nullptr;
  // Every check comes before bigWebView_ is replaced, so a request that cannot be pushed leaves
  // the earlier page in place.
  if (!page || !navigation) return;
  bigWebView_ = page;
  serve(page);
  navigation->pushViewController(page, true);
}

void MZArrearsView::doAction(MZWebViewController& sender, const std::string& action, const nlohmann::json& params) {
  // The sending page's own actions go first; only what it declines is looked at here.
  if (sender.isDefaultDoAction(action, params)) return sender.defaultDoAction(action, params);
  if (action != kRefreshPaymentSuccess) return;
  // The sender may be a page pushed later, so the recharge page is reloaded whichever page
  // reported the success.
  if (smallWebView_) smallWebView_->reload();
  recheckBalance();
}

void MZArrearsView::recheckBalance() {
  std::weak_ptr<MZArrearsView> weak = std::static_pointer_cast<MZArrearsView>(shared_from_this());
  MZArrearsService::getAccountBalanceEnoughWithBlock({[weak](platform::Result<bool> enough) {
                                                       if (!enough) {
                                                         MZErrorToast::show(enough.error(),
                                                                            std::string("服务器请求错误"));
                                                         return;
                                                       }
                                                       // Not enough leaves the cover up and the rights
                                                       // untouched.
                                                       if (!*enough) return;
                                                       // The rights are updated even if this overlay has
                                                       // been replaced meanwhile. Uncovering then notifies
                                                       // the root set at that moment, which may differ from
                                                       // the one in place when the question was sent.
                                                       MZShopRights::shared().balanceChanged(true);
                                                       if (auto self = weak.lock()) self->removeFromController();
                                                     },
                                                     "balance after recharge"});
}
