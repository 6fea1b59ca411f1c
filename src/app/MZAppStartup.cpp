#include "app/MZAppStartup.h"
#include "app/MZAppIdentity.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "account/MZAccountStartup.h"
#include "account/screens/MZAccountScreensWiring.h"
#include "brochures/MZBrochuresWiring.h"
#include "cards/MZCardsWiring.h"
#include "chat/MZChatWiring.h"
#include "chat/screens/MZChatScreensWiring.h"
#include "customers/screens/MZCustomerScreensWiring.h"
#include "finance/MZFinanceWiring.h"
#include "goods/MZGoodsWiring.h"
#include "goods/lists/MZGoodsListsWiring.h"
#include "goods/lists/screens/MZGoodsListsScreensWiring.h"
#include "marketing/MZMarketingWiring.h"
#include "marketing/screens/MZMarketingScreensWiring.h"
#include "orders/MZOrdersWiring.h"
#include "orders/screens/MZOrderScreensWiring.h"
#include "outlets/MZOutletsWiring.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/web/WebView.h"
#include "shell/MZShellWiring.h"
#include "shell/more/MZMoreWiring.h"
#include "shell/statistics/PLHarrowenStatistics.h"
#include "shell/statistics/PLHarrowenStatisticsChain.h"
#include "shop/MZShopWiring.h"
#include "shop/pay/MZShopPayWiring.h"
#include "stats/MZStatsWiring.h"
#include "ui/MZUIWiring.h"
#include "web/MZWebWiring.h"
#include "web/PLSelvaneWebManager.h"
#include "web/share/MZShareWiring.h"

namespace {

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
  wire();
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

void MZAppStartup::wire() {
  // A folder installs hooks the folders below it declare, so it wires after them.
  MZUIWiring::wire();
  MZShareWiring::wire();
  MZWebWiring::wire();
  MZChatWiring::wire();
  MZMoreWiring::wire();
  MZGoodsListsWiring::wire();
  MZGoodsWiring::wire();
  MZGoodsListsScreensWiring::wire();
  MZMarketingWiring::wire();
  MZOrdersWiring::wire();
  MZShopWiring::wire();
  MZFinanceWiring::wire();
  MZShopPayWiring::wire();
  MZChatScreensWiring::wire();
  MZCustomerScreensWiring::wire();
  MZMarketingScreensWiring::wire();
  MZBrochuresWiring::wire();
  MZOrderScreensWiring::wire();
  MZCardsWiring::wire();
  MZStatsWiring::wire();
  MZOutletsWiring::wire();
  MZAccountScreensWiring::wire();
  MZShellWiring::wire();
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

  // Every screen code asked for by name resolves: the registry records the requests, so the check
  // follows the code rather than a list.
  const auto& registry = platform::ScreenRegistry::shared();
  for (const auto& [storyboard, identifier] : registry.recordedRequests()) {
    if (!registry.hasScreen(storyboard, identifier)) missing.push_back("screen " + storyboard + "/" + identifier);
  }

  return missing;
}
