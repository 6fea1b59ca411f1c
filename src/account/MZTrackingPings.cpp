/*
 * Sends statistics as independent GET requests and passes matching events to the analytics and
 * ad-tracking kits. The public methods build the parameters, nearly all with the id from getIDFV,
 * and sendPing turns the reply into one bool for an optional callback. State that outlives a run
 * is the id file in the library directory and a few user defaults, which stop the first-launch
 * reports from repeating and record how pings ended. Pings sent together do not wait for each
 * other, so their replies can come in either order.
 */
#include "account/MZTrackingPings.h"

#include <mutex>
#include <random>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/MZTalkingDataManager.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/AdTrackingKit.h"
#include "platform/net/FormRequestBuilder.h"
#include "platform/net/HttpSession.h"
#include "service/MZServerConfig.h"
#include "service/PLServiceError.h"

namespace {

using PingDone = std::function<void(bool succeeded)>;

// Each ping is its own exchange: a plain GET whose reply only has to be a 2xx of an accepted type.
void sendPing(const std::string& path, const nlohmann::json& parameters, PingDone done) {
  auto request = platform::FormRequestBuilder::requestWithMethod("GET", MZServerConfig::current().statisticsBase + path,
                                                                 parameters);
  // A request that cannot be built is reported through done at once, before sendPing returns.
  if (!request) {
    platform::logError("statistics ping: " + request.error().describe());
    if (done) done(false);
    return;
  }
  request->timeout = std::chrono::seconds(30);
  auto task = std::make_shared<platform::HttpTask>(
      platform::HttpTaskKind::Data, *request, platform::HttpSession::shared().transport(),
      [done = std::move(done)](const std::shared_ptr<platform::HttpTask>&, const platform::HttpTaskResult& result) {
        bool ok = false;
        if (result.response && result.response->statusCode >= 200 && result.response->statusCode < 300) {
          const std::string type = result.response->mimeType();
          // The type must match as well as the status: a 200 reply of text/html, such as a login
          // page put in the way by a network, counts as a failure.
          ok = type == "image/gif" || type == "application/json" || type == "text/json" || type == "text/javascript";
        } else if (result.error && !result.response) {
          // Only exchanges that got no response at all are logged here; a reply with a bad status
          // or type just yields false.
          platform::logWarning("statistics ping failed: " + result.error->describe());
        }
        if (done) done(ok);
      });
  task->resume();
}

// Removes every dot from the version: "2.10.3" gives "xsm_I_appstore_2103".
std::string marketText() {
  std::string version = platform::Bundle::main().shortVersion;
  std::erase(version, '.');
  return "xsm_I_appstore_" + version;
}

}  // namespace

std::string MZTrackingPings::getIDFV() {
  // Held over reading, making and writing, so two first callers cannot end up with different ids.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // One id per installation, as the vendor id is: it goes when the application's data goes.
  const auto file = platform::AppPaths::library() / "device-vendor-id";
  // A stored id is taken only at the exact length of a UUID text, 36 characters; a missing, cut or
  // longer file leads to a new id that replaces it.
  if (auto stored = platform::readFile(file); stored && stored->size() == 36) return *stored;
  std::random_device device;
  // The shift binds tighter than the xor, so one 32-bit draw fills the upper half of the seed and
  // the other the lower half.
  std::mt19937_64 random(static_cast<std::uint64_t>(device()) << 32 ^ device());
  std::uint64_t hi = random(), lo = random();
  // Clears bits 12 to 15 and sets them to 4, the version digit of a random UUID. It becomes the
  // first digit of the third group.
  hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
  // Forces the top two bits to binary 10, the UUID variant. A leading F becomes B (F & 3 is 3, 3 |
  // 8 is B), so the fourth group starts with 8, 9, A or B.
  lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  // The text takes 36 characters and its terminating zero, which leaves room to spare.
  char text[40];
  std::snprintf(text, sizeof text, "%08llX-%04llX-%04llX-%04llX-%012llX", static_cast<unsigned long long>(hi >> 32),
                static_cast<unsigned long long>((hi >> 16) & 0xFFFF), static_cast<unsigned long long>(hi & 0xFFFF),
                static_cast<unsigned long long>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
  if (auto made = platform::createDirectories(file.parent_path()); made) {
    // A failed write still returns the new id for this call, but the next call finds no valid file
    // and makes another.
    if (auto written = platform::writeFileAtomically(file, text); !written) {
      platform::logWarning("device id not kept: " + written.error().describe());
    }
  }
  return text;
}

void MZTrackingPings::appLaunched() {
  MZTalkingDataManager::initTalkingData();
  platform::AdTrackingKit::shared()->init(kAdTrackingAppKey, kAdTrackingChannel);
  auto& defaults = platform::UserDefaults::standard();
  // The two kits above start on every launch; what follows runs once per stored flag.
  if (defaults.boolValue("TD_FirstLaunch")) return;
  // Set before the pings go out, so their outcome does not matter: a failed launch ping is not
  // repeated at the next launch.
  defaults.set("TD_FirstLaunch", true);
  MZTalkingDataManager::sendEvent("first_launch");
  sendLaunchInfoWithBlock({});
}

void MZTrackingPings::sendLaunchInfoWithBlock(CompletionBlock block) {
  const std::string device = getIDFV();
  // The caller's block hears of this ping only. The second one below reports to nobody and just
  // leaves a flag in the defaults when it succeeds.
  sendPing("/1.gif", {{"device_id", device}}, [block = std::move(block)](bool ok) {
    if (ok) return block(platform::success());
    block(platform::Error(platform::Error::kURLDomain, platform::Error::kBadServerResponse,
                          PLServiceError::kServerRequestErrorText));
  });
  sendPing("/v1/app", {{"action", "open"}, {"account_from", "ios"}, {"device_id", device}, {"market", marketText()}},
           [](bool ok) {
             // A different key from "TD_FirstLaunch": this one says that the ping was accepted,
             // the other that the launch was handled.
             if (ok) platform::UserDefaults::standard().set("FirstLaunch", true);
           });
}

// Reports the registration to both kits and sends two pings with no callback, so a failure never
// reaches the caller.
void MZTrackingPings::sendRegisterInfoWithAdimId(std::int64_t adminId, const std::string& account) {
  MZTalkingDataManager::sendEvent("register_success");
  platform::AdTrackingKit::shared()->onRegister(account);
  const std::string device = getIDFV();
  sendPing("/v1/app", {{"account", adminId}, {"device_id", device}}, nullptr);
  sendPing("/v1/app", {{"account_id", adminId}, {"account_from", "ios"}, {"device_id", device}}, nullptr);
}

void MZTrackingPings::sendAppActivit() {
  auto session = MZKeyChainController::sharedInstance();
  nlohmann::json parameters = {{"action", "activity_click"}, {"platform", "ios"}, {"device_id", getIDFV()}};
  // Shop and admin are added only when the session has them, so an activation without a sign-in is
  // still counted.
  if (session->shopId()) parameters["team_id"] = *session->shopId();
  if (session->adminId()) parameters["admin_id"] = *session->adminId();
  sendPing("/v1/app", parameters, [](bool ok) {
    if (ok) return;
    // A failed ping overwrites both stored activation values; a successful one leaves them as they
    // are.
    auto& defaults = platform::UserDefaults::standard();
    defaults.set("ActiveTime", "");
    defaults.set("ActiveTeamId", -987);
  });
}

void MZTrackingPings::sendAPPShopCreateWithAccount(std::int64_t teamId) {
  MZTalkingDataManager::sendEvent("create_shop_success");
  platform::AdTrackingKit::shared()->onCustEvent1();
  sendPing("/v1/app", {{"team_id", teamId}, {"team_from", "ios"}, {"device_id", getIDFV()}}, nullptr);
}

// Sorts a received push into an event type and a message text. A payload that is not an object is
// ignored, and anything unrecognised goes out as "other_message" with the push's own text.
void MZTrackingPings::statisticPushNotification(const nlohmann::json& payload, bool inBackground) {
  if (!payload.is_object()) return;
  const std::string text = APNSManager::getContentFromAPNS(payload);
  // A missing key and a value that is not a string both give nothing. An empty optional compares
  // unequal to any literal, so the tests below need no separate check.
  auto textOf = [&](const char* key) -> std::optional<std::string> {
    auto it = payload.find(key);
    if (it == payload.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  std::string type = "other_message";
  std::string message = text;
  // The mere presence of "type" decides the branch: a type that matches nothing stays
  // "other_message", and uri is not looked at.
  if (payload.contains("type")) {
    auto kind = textOf("type");
    auto sub = textOf("sub_type");
    if (kind == "message") {
      type = "message";
      // A fixed label replaces the push's text, so the event does not carry what the customer
      // wrote.
      message = "客户消息";
    } else if (kind == "notice" && sub == "order_notice") {
      type = "order_notice";
    } else if (kind == "notice" && sub == "new_fans_notice" && payload.contains("fans_id")) {
      type = "new_fans_notice";
    } else if (kind == "notice" && sub == "system_notice") {
      type = "system_notice";
    }
  } else if (auto uri = textOf("uri")) {
    // Older-style payloads are named by uri, which has to equal an entry in full; the entry then
    // becomes the event type.
    static const char* known[] = {"trade.safeguard.xsm", "customer_reply_order", "notification.web", "message",
                                  "system_notice",       "order_notice",         "withdraw_notice"};
    for (const char* k : known) {
      if (*uri == k) type = k;
    }
  }
  MZTalkingDataManager::sendApnsEvent(type, message, inBackground);
}
