#include "app/MZAppStartup.h"
#include "app/MZAppIdentity.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "account/APNSManager.h"
#include "account/CompanyEntity.h"
#include "account/MZAccountStartup.h"
#include "account/MZKeyChainController.h"
#include "account/MZShopStateResets.h"
#include "account/MZTeamListCache.h"
#include "account/TeamEntity.h"
#include "account/screens/MZAccountService.h"
#include "account/screens/MZAdminListViewController.h"
#include "account/screens/MZProfileScreens.h"
#include "account/screens/MZSigninScreens.h"
#include "account/screens/MZSigninViewController.h"
#include "account/screens/MZUserSettingController.h"
#include "chat/MZChatStartup.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZMessageDataManager.h"
#include "chat/UserMessage.h"
#include "cards/MZAutoVerifyCardViewController.h"
#include "cards/MZVerifyCardWebController.h"
#include "finance/MZArrearsView.h"
#include "finance/MZFinanceScreens.h"
#include "outlets/MZAddDoorShopViewController.h"
#include "outlets/MZDoorShopSetController.h"
#include "outlets/MZOutletScreens.h"
#include "finance/MZShopRevenueController.h"
#include "stats/MZStatisticService.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "finance/MZAccountBalanceController.h"
#include "finance/MZTradeRecordController.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "shop/MZCertificateScreens.h"
#include "web/MZURLHelper.h"
#include "goods/MZEditProductViewController.h"
#include "shop/MZShopScreens.h"
#include "shop/pay/MZPaySettingViewController.h"
#include "stats/MZFanBasicInfoController.h"
#include "stats/MZFansChartController.h"
#include "stats/MZOrderChartController.h"
#include "stats/MZRevenueController.h"
#include "stats/MZStatisticsScreens.h"
#include "goods/MZGoodsScreens.h"
#include "goods/MZEditCommentViewController.h"
#include "goods/lists/MZGoodsListsStore.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/Product.h"
#include "goods/lists/ProductTag.h"
#include "goods/lists/screens/MZGoodsEditForm.h"
#include "goods/lists/screens/MZProductListViewController.h"
#include "marketing/MZVoucherOptionManager.h"
#include "marketing/screens/MZMarketCollectionController.h"
#include "marketing/screens/MZMarketScreens.h"
#include "marketing/screens/MZVoucherController.h"
#include "brochures/MZBrochuresViewConrtoller.h"
#include "orders/MZOrdersStore.h"
#include "orders/Order.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/PushKit.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "service/CoreDataManager.h"
#include "service/MZServiceEnvironment.h"
#include "shell/MZMainViewController.h"
#include "web/MZServerCustomModelActionTool.h"
#include "shell/PLLifeCycle.h"
#include "shell/more/MZMoreScreens.h"
#include "shell/more/MZMoreViewController.h"
#include "shell/more/MZNoticeCentreTableViewController.h"
#include "shell/more/MZPreferenceSettingViewController.h"
#include "web/share/MZShareStartup.h"
#include "shell/statistics/PLHarrowenStatistics.h"
#include "shell/statistics/PLHarrowenStatisticsChain.h"
#include "shop/MZSystemSettingViewController.h"
#include "shop/TempletController.h"
#include "shop/MZShopListAccess.h"
#include "shop/CreateShopViewController.h"
#include "account/screens/MZTeamTableViewController.h"
#include "customers/screens/MZContactInfoController.h"
#include "account/screens/MZAdminDetailController.h"
#include "customers/screens/MZContactVoucherScreens.h"
#include "customers/screens/MZCustomerProfileOpener.h"
#include "orders/screens/MZFansOrderViewController.h"
#include "customers/screens/MZCustomerAllViewController.h"
#include "customers/screens/MZCustomerSearchViewController.h"
#include "customers/screens/MZCustomerViewController.h"
#include "customers/screens/MZCreateTagController.h"
#include "marketing/screens/MZMarketTagController.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZChatInfoController.h"
#include "chat/screens/MZChatAdminController.h"
#include "account/screens/MZAdminDetailController.h"
#include "chat/screens/MZCustomerNoticeController.h"
#include "chat/screens/MZCustomerWaitViewController.h"
#include "chat/screens/MZNewsListController.h"
#include "chat/screens/MZQuickReplyViewController.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "goods/MZCreateProductSuccessController.h"
#include "goods/lists/screens/MZGoodsShareHandBack.h"
#include "goods/lists/screens/MZGroupManagementViewController.h"
#include "brochures/MZBrochureSharing.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardQRController.h"
#include "cards/MZMemberCardScreens.h"
#include "finance/MZCashierViewController.h"
#include "finance/MZLaunchPaymentViewController.h"
#include "orders/screens/MZOrderScreens.h"
#include "shop/MZReturnAddressController.h"
#include "shop/HumanVerifierViewController.h"
#include "ui/MZBlockAlertView.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZQRBaseViewController.h"
#include "ui/MZQRCodeViewController.h"
#include "ui/UILabel+DyeingAddtion.h"
#include "ui/UITableViewCell+LeftInsetAddition.h"
#include "web/MZWebViewController.h"
#include "web/PLSelvaneWebManager.h"

namespace {

// What the chat and its info screen know of a customer opens the customer's profile.
template <class Of>
std::shared_ptr<platform::ViewController> customerProfileOf(const Of& p) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZContactInfoController::kStoryboard, MZContactInfoController::kIdentifier);
  auto profile = made ? std::dynamic_pointer_cast<MZContactInfoController>(*made) : nullptr;
  if (!profile) return nullptr;
  if (p.fans_id) profile->setFans_id(*p.fans_id);
  if (p.buyer_id) profile->setBuyer_id(*p.buyer_id);
  if (p.fans_type) profile->setFans_type(*p.fans_type);
  if (!p.register_type.empty()) profile->setRegister_type(p.register_type);
  profile->uid = p.uid;
  profile->setExternal_id(p.external_id);
  profile->fans_avatar = p.fans_avatar;
  profile->setFans_name(p.fans_name);
  if (p.user) profile->user = platform::toJson(*p.user);
  return profile;
}

std::shared_ptr<platform::ViewController> adminCardOf(std::int64_t adminId, const std::string& nickname) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZAdminDetailController::kStoryboard, MZAdminDetailController::kIdentifier);
  auto card = made ? std::dynamic_pointer_cast<MZAdminDetailController>(*made) : nullptr;
  if (!card) return nullptr;
  card->adminId = adminId;
  if (!nickname.empty()) card->manager_nickname = nickname;
  return card;
}

// The chat store's unread totals go to the push manager's flags and the tab bar.
class PushManagerBadge : public MZUnreadBadge {
 public:
  void setHasMessageNotification(bool hasMessage) override {
    APNSManager::sharedInstance().setHasMessageNotification(hasMessage);
  }
  void notifyUnreadChanges() override { APNSManager::sharedInstance().notifyUnreadChanges(); }
};

MZKeyChainController::AuthorizationStatus statusOf(platform::MediaAuthorization authorization) {
  using Status = MZKeyChainController::AuthorizationStatus;
  switch (authorization) {
    case platform::MediaAuthorization::NotDetermined:
      return Status::NotDetermined;
    case platform::MediaAuthorization::Restricted:
      return Status::Restricted;
    case platform::MediaAuthorization::Denied:
      return Status::Denied;
    case platform::MediaAuthorization::Authorized:
      return Status::Authorized;
  }
  return Status::NotDetermined;
}

// A system alert with an empty title, the message and one button.
void showAlert(const std::string& message, const std::string& button, std::function<void()> onTap) {
  auto alert = MZBlockAlertView::initWithTitle(
      "", message,
      [onTap = std::move(onTap)](long) {
        if (onTap) onTap();
      },
      button, std::nullopt);
  alert->show();
}

std::shared_ptr<platform::ViewController> firstWindowRoot() {
  auto windows = platform::Application::shared().windows();
  return windows.empty() || !windows.front() ? nullptr : windows.front()->rootViewController();
}

// The lock of the home folder the program runs on, held until the process ends (in tests, until the
// next test's fresh world).
std::optional<platform::InstanceLock>& heldInstanceLock() { return platform::resettableSingleton<std::optional<platform::InstanceLock>>(); }

}  // namespace

platform::Result<void> MZAppStartup::configure(const MZServerConfig& config) {
  MZ_TRY_VOID(takeInstanceLock());
  registerUserAgent();
  MZ_TRY_VOID(MZAccountStartup::configure(config, PLHarrowenStatistics::getDeviceId()));
  PLHarrowenStatisticsChain::sharedManager().plHarrowenStatisticsInit();
  PLHarrowenStatisticsChain::sharedManager().appFirstLaunchEvent();
  MZ_TRY_VOID(registerEntities());
  registerScreens();
  registerShopStateResets();
  installHooks();
  return platform::success();
}

platform::Result<void> MZAppStartup::takeInstanceLock() {
  MZAppIdentity::apply();
  // First of all: a second program on the same home folder must not touch the first one's files.
  auto& lock = heldInstanceLock();
  if (!lock) {
    auto acquired = platform::InstanceLock::acquire();
    if (!acquired) return acquired.error();
    lock.emplace(std::move(*acquired));
  }
  return platform::success();
}

void MZAppStartup::registerUserAgent() {
  // The platform agent followed by " pelora_xsm_ios/<version>".
  PLSelvaneWebManager::setUserAgentWithAppName(std::string(" ") + kUserAgentProduct + "/",
                                               platform::Bundle::main().shortVersion);
}

platform::Result<void> MZAppStartup::registerEntities() {
  MZ_TRY_VOID(MZTeamListCache::registerEntities());
  MZChatStoreSupport::registerEntities();
  MZGoodsListsStore::registerEntities();
  MZOrdersStore::registerEntities();
  return platform::success();
}

void MZAppStartup::registerScreens() {
  MZSigninScreens::registerScreens();
  registerProfileScreens();
  MZWebViewController::registerScreens();
  TempletController::registerScreens();
  CreateShopViewController::registerScreens();
  MZGoodsScreens::registerScreens();
  MZProductListViewController::registerScreens();
  MZMoreScreens::registerScreens();
  MZSystemSettingViewController::registerScreens();
  MZOrderScreens::registerScreens();
  MZContactInfoController::registerScreens();
  MZReturnAddressController::registerScreens();
  MZFinanceScreens::registerScreens();
  MZOutletScreens::registerScreens();
  MZMarketScreens::registerScreens();
  MZShopScreens::registerScreens();
  MZPaySettingViewController::registerScreens();
  MZAutoVerifyCardViewController::registerScreens();
  MZStatisticsScreens::registerScreens();
  MZShopCertificateScreens::registerScreens();
  MZChatScreens::registerScreens();
  MZCustomerScreens::registerScreens();
  MZMemberCardScreens::registerScreens();
  MZSendChooseUserViewController::registerScreens();
  HumanVerifierViewController::registerScreens();
}

void MZAppStartup::registerShopStateResets() {
  MZChatStartup::configure();
  MZProductDataManager::registerShopStateReset();
  MZVoucherOptionManager::registerShopStateReset();
  MZMarketCollectionController::registerShopStateReset();
  MZArrearsView::registerShopStateReset();
}

void MZAppStartup::installHooks() {
  PLLifeCycle::load();
  MZKeyChainController::installInServiceEnvironment();
  MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  MZMessageDataManager::sharedInstance().setBadge(std::make_shared<PushManagerBadge>());
  MZKeyChainController::setDeviceAccess({
      [] { return statusOf(platform::AlbumSource::shared()->authorization()); },
      [] { return statusOf(platform::CameraSource::shared()->authorization()); },
      [](const std::string& message, const std::string& button) { showAlert(message, button, nullptr); },
  });
  installDyeingAddtion();
  installLeftInsetAddition();
  MZQRCodeViewController::setShopLogoSource([] { return MZKeyChainController::sharedInstance()->fetchTeamLogo(); });
  MZQRBaseViewController::setPhotoPermissionCheck([] { return MZKeyChainController::checkPhotoPermission(); });

  auto& push = APNSManager::sharedInstance();
  push.setAlertPresenter(showAlert);
  push.setRootScreen({[] { return firstWindowRoot() != nullptr; },
                      [] {
                        if (auto root = firstWindowRoot()) root->dismissViewController(true);
                      }});
  MZShareStartup::configure();
  MZPreferenceSettingViewController::setNotificationsAllowed([] { return platform::PushKit::shared()->notificationsAllowed(); });
  MZMainViewController::setAvatarFetch([](const std::optional<std::string>& adminId,
                                          platform::Completion<platform::Result<std::string>> avatar) {
    MZAccountService::getAccountById(adminId, {[avatar](platform::Result<MZAccountModel> account) {
                                                 if (!account) return avatar(account.error());
                                                 avatar(account->avatar.value_or(std::string()));
                                               },
                                               "user avatar"});
  });
  MZServerCustomModelActionTool::installAsWebPageAction();
  MZWebViewController::setCashierScreens({
      [] { return std::make_shared<MZCashierViewController>(); },
      [](const platform::ViewController& screen) { return dynamic_cast<const MZCashierViewController*>(&screen) != nullptr; },
  });
  MZShopRevenueController::setFundSummarySource(
      [](std::function<void(platform::Result<std::optional<MZShopRevenueController::FundSummary>>)> answer) {
        MZStatisticService::getFundSummaryWithBlock(
            {[answer](platform::Result<std::optional<MZFundSummaryModel>> summary) {
               if (!summary) return answer(summary.error());
               if (!*summary) return answer(std::optional<MZShopRevenueController::FundSummary>());
               answer(std::optional(MZShopRevenueController::FundSummary{(*summary)->settled, (*summary)->real_freeze}));
             },
             "revenue fund summary"});
      });
  MZShopRevenueController::setFundDetailSource(
      [](bool fromServer, std::function<void(platform::Result<MZShopRevenueController::FundPoints>)> answer) {
        MZStatisticService::getFundDetailByInterval(
            "month", fromServer, {[answer](platform::Result<MZFundDetailModel> detail) {
                                    if (!detail) return answer(detail.error());
                                    if (!detail->points_list) return answer(MZShopRevenueController::FundPoints());
                                    std::vector<MZShopRevenueController::FundPoint> points;
                                    for (const auto& p : *detail->points_list) points.push_back({p.date, p.pay});
                                    answer(MZShopRevenueController::FundPoints(std::move(points)));
                                  },
                                  "revenue month chart"});
      });
  MZTradeDetailController::setOrderPage([](const std::string& orderTid) -> std::shared_ptr<platform::ViewController> {
    auto page = MZOrderDetailWebController::webViewWithUrl(MZURLHelper::orderDetailsURLWithId(orderTid), true);
    if (page) page->setOrderTid(orderTid);
    return page;
  });
  MZGoodsEditForm::setSetUp([](platform::ViewController& first, std::int64_t goodViewType, const std::string& goodId) {
    auto* form = dynamic_cast<MZEditProductViewController*>(&first);
    if (!form) return;
    form->goodViewType = static_cast<int>(goodViewType);
    form->goodId = goodId;
  });
  // The customer profile's roads into the orders and the vouchers.
  MZContactInfoController::setOrdersScreens(
      [](const MZContactInfoController::OrdersOf& c) -> std::shared_ptr<platform::ViewController> {
        return MZFansOrderViewController::initWithFansType(c.fans_type, c.fans_id, c.buyer_id, c.fans_name, c.register_type);
      },
      [](const platform::ViewController& screen, const MZContactInfoController::OrdersOf& c) {
        const auto* orders = dynamic_cast<const MZFansOrderViewController*>(&screen);
        return orders && orders->fans_id == c.fans_id && orders->fans_type == c.fans_type && orders->buyer_id == c.buyer_id &&
               orders->fans_name == c.fans_name;
      });
  MZContactVoucherController::setSendMoreScreen(
      [](const MZUserModel& user, const std::string& registerType, const std::string& uid) -> std::shared_ptr<platform::ViewController> {
        auto made = platform::ScreenRegistry::shared().instantiate(MZVoucherController::kStoryboard, MZVoucherController::kIdentifier);
        auto list = made ? std::dynamic_pointer_cast<MZVoucherController>(*made) : nullptr;
        if (!list) return nullptr;
        list->voucherViewType = 2;
        list->user = std::make_shared<MZUserModel>(user);
        list->register_type = registerType;
        list->uid = uid;
        return list;
      });
  MZVoucherRecordController::setTradePage([](const std::string& tid) -> std::shared_ptr<platform::ViewController> {
    auto page = MZOrderDetailWebController::webViewWithUrl(MZURLHelper::orderDetailsURLWithId(tid), true);
    if (page) page->setOrderTid(tid);
    return page;
  });
  MZMoreViewController::setProfileChangeHook([](platform::ViewController& screen, std::function<void()> changed) {
    auto* settings = dynamic_cast<MZUserSettingController*>(&screen);
    if (!settings) return;
    // A new avatar or nickname is what the More tab's user row shows.
    settings->overBlock = [changed](bool shownChanged, const std::shared_ptr<MZAccountModel>&) {
      if (shownChanged && changed) changed();
    };
  });
  // The card screens open a customer's profile as the customer screens do, with the ids they know.
  MZCustomerMemberController::setProfileMaker([](const MZCardCustomer& customer) -> std::shared_ptr<platform::ViewController> {
    MZUserModel user;
    user.fans_id = customer.fans_id.value_or(0);
    user.buyer_id = customer.buyer_id.value_or(0);
    user.fans_type = customer.fans_type;
    user.avatar = customer.avatar;
    user.nickname = customer.name;
    auto profile = MZCustomerProfileOpener::profileFor(user);
    if (customer.fans_id) profile->setFans_id(*customer.fans_id);
    if (customer.buyer_id) profile->setBuyer_id(*customer.buyer_id);
    profile->setFans_type(customer.fans_type);
    return profile;
  });
  MZVoucherController::setChatSetUp([](platform::ViewController& chat, const MZVoucherController::ChatContent& content) {
    auto* screen = dynamic_cast<MZChatViewController*>(&chat);
    if (!screen) return;
    screen->copiedString = content.copiedString;
    if (content.user) screen->user = *content.user;
    screen->uid = content.uid;
    screen->register_type = content.register_type;
    screen->is_read = true;
  });
  // The voucher tag chooser creates a tag in the customers' tag editor; its save and its delete
  // both reload the chooser's list.
  MZMarketTagController::setEditorSetUp([](platform::ViewController& editor, std::function<void()> reload) {
    auto* tags = dynamic_cast<MZCreateTagController*>(&editor);
    if (!tags) return;
    tags->setCurrTag(nullptr);
    tags->setBackReloadBlock(reload);
    tags->setDeleteBlock(reload);
  });
  // The chat and its info screen open the customer's profile and an admin's card.
  MZChatViewController::setProfileScreen(customerProfileOf<MZChatViewController::ProfileOf>);
  MZChatViewController::setAdminDetailScreen([](std::int64_t adminId) { return adminCardOf(adminId, {}); });
  MZChatInfoController::setProfileScreen(customerProfileOf<MZChatInfoController::ProfileOf>);
  MZChatInfoController::setAdminScreen(adminCardOf);
  // The decoration and creation screens reach the shop list they return to through these.
  MZShopListAccess::install(
      [](const platform::NavigationController& navigation) -> std::shared_ptr<platform::ViewController> {
        for (const auto& screen : navigation.viewControllers()) {
          if (std::dynamic_pointer_cast<MZTeamTableViewController>(screen)) return screen;
        }
        return nullptr;
      },
      [](platform::ViewController& list) {
        if (auto* shops = dynamic_cast<MZTeamTableViewController*>(&list)) shops->needRefreshFromCreateShopVC();
      },
      [](platform::ViewController& list, const nlohmann::json& info) {
        if (auto* shops = dynamic_cast<MZTeamTableViewController*>(&list)) shops->refreshToShop(info);
      });
  installSendToCustomerHooks();
  // moved by layers: the brochure screens, once registered by the marketing screens built below
  // them, and the tag editor's member list, a screen of the member cards built above it.
  MZBrochuresViewConrtoller::registerScreens();
  MZCreateTagController::setTagMembersScreen(MZCustomerMemberController::carryingTag);
}

// Every share road's "发送给客户" fills the send screen's content record the same way.
void MZAppStartup::installSendToCustomerHooks() {
  auto fill = [](platform::ViewController& made, const MZSendContent& record) {
    if (auto* screen = MZSendChooseUserViewController::sendScreenIn(made)) screen->setSendContent(record);
  };
  MZGoodsShareHandBack::setSendSetUp([fill](platform::ViewController& first, const MZGoodsShareHandBack::SendContent& c) {
    fill(first, {0, c.content, c.customerContent, c.contentForPeloraUser});
  });
  MZCreateProductSuccessController::setCustomerOpener(
      [fill](const MZCreateProductSuccessController::CustomerMessage& c, const std::shared_ptr<platform::ViewController>& presenter) {
        if (!presenter) return;
        auto screen = std::make_shared<MZSendChooseUserViewController>();
        fill(*screen, {0, c.content, c.customerContent, c.contentForPeloraUser});
        presenter->presentViewController(platform::NavigationController::make(screen), true);
      });
  MZGroupManagementViewController::setSendSetUp([fill](platform::ViewController& made, const MZGroupManagementViewController::SendContent& c) {
    fill(made, {static_cast<std::int32_t>(c.sendType), c.content, c.customerContent, std::nullopt});
  });
  MZVoucherController::setSendSetUp([fill](platform::ViewController& first, const MZVoucherController::SendContent& c) {
    fill(first, {c.sendType, c.content, c.customerContent, std::nullopt});
  });
  MZMemberCardDetailController::setSendSetUp([fill](platform::ViewController& first, const MZMemberCardDetailController::SendContent& c) {
    fill(first, {c.sendType, c.content, c.customerContent, std::nullopt});
  });
  MZLaunchPaymentViewController::setSendSetUp([fill](platform::ViewController& first, const MZLaunchPaymentViewController::SendContent& c) {
    fill(first, {static_cast<std::int32_t>(c.sendType), c.content, c.customerContent, std::nullopt});
  });
  MZBrochureSharing::setSendSetUp([fill](platform::ViewController& first, const MZBrochureSharing::SendContent& c) {
    fill(first, {c.sendType, c.content, c.customerContent, std::nullopt});
  });
}

const std::vector<MZAppStartup::WaitingHook>& MZAppStartup::waitingHooks() {
  static const std::vector<WaitingHook> waiting = {
  };
  return waiting;
}

std::vector<std::string> MZAppStartup::missingHooks() {
  std::vector<std::string> missing;
  const auto declared = platform::declaredHooks();
  const auto& waiting = waitingHooks();
  for (const auto& hook : declared) {
    const bool waits = std::any_of(waiting.begin(), waiting.end(), [&](const WaitingHook& w) { return hook.name == w.hook; });
    const bool installed = hook.installed();
    if (!waits && !installed) missing.push_back(hook.name);
    if (waits && installed) missing.push_back(hook.name + " (installed, yet listed as waiting)");
  }
  for (const auto& w : waiting) {
    if (std::none_of(declared.begin(), declared.end(), [&](const platform::DeclaredHook& hook) { return hook.name == w.hook; }))
      missing.push_back(std::string(w.hook) + " (waiting, yet declared by no hook)");
  }

  auto check = [&](bool done, const char* name) {
    if (!done) missing.emplace_back(name);
  };
  check(platform::WebView::userAgent().find(kUserAgentProduct) != std::string::npos, "web user agent");
  // The first-launch mark is written once the recorder has taken the event.
  check(platform::UserDefaults::standard().contains(PLHarrowenStatistics::kFirstLaunchKey), "statistics first launch");
  check(heldInstanceLock().has_value(), "instance lock");

  const auto& registry = platform::ScreenRegistry::shared();
  const std::pair<const char*, const char*> screens[] = {
      {MZSigninScreens::kSigninStoryboard, MZSigninViewController::kIdentifier},
      {MZProductListViewController::kStoryboard, MZProductListViewController::kIdentifier},
      {MZAdminListViewController::kStoryboard, MZAdminListViewController::kIdentifier},
      {MZWebViewController::kStoryboard, MZWebViewController::kIdentifier},
      {TempletController::kStoryboard, TempletController::kIdentifier},
      {MZEditCommentViewController::kStoryboard, MZEditCommentViewController::kIdentifier},
      {MZMoreViewController::kStoryboard, MZMoreViewController::kIdentifier},
      {MZNoticeCentreTableViewController::kStoryboard, MZNoticeCentreTableViewController::kIdentifier},
      {MZPreferenceSettingViewController::kStoryboard, MZPreferenceSettingViewController::kIdentifier},
      {MZSystemSettingViewController::kStoryboard, MZSystemSettingViewController::kIdentifier},
      {MZEditProductViewController::kStoryboard, MZEditProductViewController::kNavigationIdentifier},
      {MZFinanceScreens::kCashierStoryboard, MZFinanceScreens::kCashierIdentifier},
      {MZLaunchPaymentViewController::kStoryboard, MZLaunchPaymentViewController::kIdentifier},
      {MZWithdrawalInfoViewController::kStoryboard, MZWithdrawalInfoViewController::kIdentifier},
      {MZDoorShopSetController::kStoryboard, MZDoorShopSetController::kIdentifier},
      {MZAddDoorShopViewController::kStoryboard, MZAddDoorShopViewController::kIdentifier},
      {MZVoucherController::kStoryboard, MZVoucherController::kIdentifier},
      {MZVoucherController::kStoryboard, MZVoucherController::kEditorIdentifier},
      {MZBrochuresViewConrtoller::kStoryboard, MZBrochuresViewConrtoller::kIdentifier},
      {MZShopRevenueController::kStoryboard, MZShopRevenueController::kIdentifier},
      {MZShopScreens::kQRStoryboard, MZShopScreens::kQRIdentifier},
      {MZShopScreens::kManagerStoryboard, MZShopScreens::kManagerIdentifier},
      {MZPaySettingViewController::kStoryboard, MZPaySettingViewController::kIdentifier},
      {MZAutoVerifyCardViewController::kStoryboard, MZAutoVerifyCardViewController::kIdentifier},
      {MZVerifyCardWebController::kStoryboard, MZVerifyCardWebController::kIdentifier},
      {MZStatisticsChartController::kStoryboard, MZStatisticsChartController::kIdentifier},
      {MZStatisticsViewController::kStoryboard, MZStatisticsViewController::kIdentifier},
      {MZRevenueController::kStoryboard, MZRevenueController::kIdentifier},
      {MZOrderChartController::kStoryboard, MZOrderChartController::kIdentifier},
      {MZFansChartController::kStoryboard, MZFansChartController::kIdentifier},
      {MZFanBasicInfoController::kStoryboard, MZFanBasicInfoController::kIdentifier},
      {MZAccountBalanceController::kStoryboard, MZAccountBalanceController::kIdentifier},
      {MZTradeRecordController::kStoryboard, MZTradeRecordController::kIdentifier},
      {VerifierViewController::kStoryboard, VerifierViewController::kIdentifier},
      {MZFailedReasonController::kStoryboard, MZFailedReasonController::kIdentifier},
      {MZChatViewController::kStoryboard, MZChatViewController::kIdentifier},
      {MZCustomerWaitViewController::kStoryboard, MZCustomerWaitViewController::kIdentifier},
      {MZCustomerNoticeController::kStoryboard, MZCustomerNoticeController::kIdentifier},
      {MZNewsListController::kStoryboard, MZNewsListController::kIdentifier},
      {MZQuickReplyViewController::kStoryboard, MZQuickReplyViewController::kIdentifier},
      {MZChatInfoController::kStoryboard, MZChatInfoController::kIdentifier},
      {MZChatAdminController::kStoryboard, MZChatAdminController::kNavigationIdentifier},
      {MZCustomerSearchViewController::kStoryboard, MZCustomerSearchViewController::kIdentifier},
      {MZReceivedCustomerController::kStoryboard, MZReceivedCustomerController::kIdentifier},
      {MZCustomerAllViewController::kStoryboard, MZCustomerAllViewController::kIdentifier},
      {"CustomerTag", "tag"},
      {"CustomerIntegral", "integral"},
      {"CustomerTag", "createTag"},
      {"CustomerIntegral", "createIntegral"},
      {MZMemberCardsController::kStoryboard, MZMemberCardsController::kIdentifier},
      {MZCustomerMemberController::kStoryboard, MZCustomerMemberController::kIdentifier},
      {MZMemberCardDetailController::kStoryboard, MZMemberCardDetailController::kIdentifier},
      {MZMemberCardQRController::kStoryboard, MZMemberCardQRController::kIdentifier},
      {MZSendChooseUserViewController::kStoryboard, MZSendChooseUserViewController::kIdentifier},
      {MZSendChooseUserViewController::kStoryboard, MZSendChooseUserViewController::kNavigationIdentifier},
      {HumanVerifierViewController::kStoryboard, HumanVerifierViewController::kIdentifier},
  };
  for (const auto& [storyboard, identifier] : screens) {
    if (!registry.hasScreen(storyboard, identifier))
      missing.push_back(std::string("screen ") + storyboard + "/" + identifier);
  }

  const auto model = platform::ManagedObjectModel::named(CoreDataManager::kModelName);
  for (const char* entity : {TeamEntity::kEntityName, CompanyEntity::kEntityName, UserMessage::kEntityName,
                             Product::kEntityName, ProductItemTag::kEntityName, ProductTag::kEntityName,
                             Order::kEntityName}) {
    if (!model.entity(entity)) missing.push_back(std::string("entity ") + entity);
  }

  const auto owners = MZShopStateResets::owners();
  for (const char* owner : {MZChatStartup::kShopResetOwner, MZProductDataManager::kShopResetOwner,
                            MZVoucherOptionManager::kShopResetOwner, MZMarketCollectionController::kShopResetOwner,
                            MZArrearsView::kShopResetOwner}) {
    if (std::find(owners.begin(), owners.end(), owner) == owners.end())
      missing.push_back(std::string("shop-switch reset ") + owner);
  }
  return missing;
}
