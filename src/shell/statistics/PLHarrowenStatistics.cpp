/*
 * Checks and shapes what callers report, then hands it to the Quorvin recorder. The track
 * operations meet in trackEvent(), which builds a record with eventByName() and passes it on,
 * either to wait in a batch or to leave at once. The verification threshold is held in the
 * settings below and reaches the recorder only through startSendingVerificationRequests(), so a
 * new value needs that call to take effect. The marks for first launch and device info are kept in
 * the user defaults.
 */
#include "shell/statistics/PLHarrowenStatistics.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/statistics/Quorvin.h"

namespace {

struct Settings {
  std::atomic<double> verificationThreshold{static_cast<double>(PLHarrowenStatistics::kDefaultVerificationThreshold)};
};

Settings& settings() { return platform::resettableSingleton<Settings>(); }

bool hasEntries(const nlohmann::json& details) { return details.is_object() && !details.empty(); }

}  // namespace

void PLHarrowenStatistics::setCrashReportEnabled(bool enabled) {
  if (enabled) {
    Quorvin::sharedInstance().startCrashReporting();
  } else {
    Quorvin::sharedInstance().stopCrashReporting();
  }
}

void PLHarrowenStatistics::setUserId(const std::optional<std::string>& userId) { Quorvin::sharedInstance().setUserId(userId); }

// A value below the minimum is raised, not refused: 2 becomes 5.
void PLHarrowenStatistics::setEventSendThreshold(std::int64_t threshold) {
  Quorvin::sharedInstance().setEventSendThreshold(std::max(kMinimumEventSendThreshold, threshold));
}

void PLHarrowenStatistics::setVerificationThreshold(std::int64_t threshold) {
  settings().verificationThreshold = static_cast<double>(std::max(kMinimumVerificationThreshold, threshold));
}

double PLHarrowenStatistics::verificationThreshold() { return settings().verificationThreshold; }

void PLHarrowenStatistics::startSendingVerificationRequests() {
  Quorvin::sharedInstance().setVerificationThreshold(static_cast<std::int64_t>(verificationThreshold()));
}

// A threshold below 1 turns counting off, and the recorder also drops the counters gathered so
// far.
void PLHarrowenStatistics::stopSendingVerificationRequests() { Quorvin::sharedInstance().setVerificationThreshold(-1); }

void PLHarrowenStatistics::setHostUrl(const std::string& url) { Quorvin::sharedInstance().setHostUrl(url); }

nlohmann::json PLHarrowenStatistics::eventByName(const std::string& name, const nlohmann::json& details) {
  // The null result tells trackEvent() to drop the call.
  if (name.empty()) return nullptr;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(platform::RunLoop::main().now().time_since_epoch());
  nlohmann::json record = {{"event", name}, {"event_time", static_cast<std::int64_t>(ms.count())}};
  if (hasEntries(details)) record["details"] = details;
  return record;
}

void PLHarrowenStatistics::trackEvent(const std::string& name, const nlohmann::json& details, bool sendImmediately) {
  auto record = eventByName(name, details);
  if (record.is_null()) return;
  Quorvin::sharedInstance().recordEvent(record, sendImmediately);
}

void PLHarrowenStatistics::trackPageBegin(const std::string& page) {
  if (!page.empty()) trackEvent("page_begin", {{"ui_id", page}});
}

void PLHarrowenStatistics::trackPageEnd(const std::string& page) {
  if (!page.empty()) trackEvent("page_end", {{"ui_id", page}});
}

// Turns the encoded type name into readable text and falls back to the encoded name when that
// fails. The demangler allocates its result with malloc, so it must be released with free, not
// delete.
std::string PLHarrowenStatistics::className(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && text ? text.get() : type.name();
}

void PLHarrowenStatistics::trackChannelRegisterEvent(const std::string& channelId) {
  if (!channelId.empty()) trackEvent("channel_register", {{"channel_id", channelId}});
}

void PLHarrowenStatistics::trackUserRegisterEvent(const nlohmann::json& details) {
  // Null, an empty object or a value that is not an object sends nothing.
  if (hasEntries(details)) trackEvent("user_register", details, true);
}

bool PLHarrowenStatistics::trackAppFirstLaunchEvent(const std::optional<std::string>& key) {
  if (!key) return false;
  auto& defaults = platform::UserDefaults::standard();
  // The presence of the key alone decides; its value is not looked at.
  if (defaults.contains(*key)) return false;
  // Written before the record leaves, so a failed delivery is retried but never reported twice.
  defaults.set(*key, kFirstLaunchValue);
  trackEvent("first_launch", nullptr, true);
  return true;
}

// The device record goes out first in a request of its own. The launch event joins the waiting
// batch, and sendAllEvents() flushes that batch without waiting for the threshold. An empty or
// absent id leaves the details null, so the record carries none.
void PLHarrowenStatistics::trackAppLaunchEventWithIDFA(const std::optional<std::string>& idfa) {
  registerDeviceInfo();
  nlohmann::json details;
  if (idfa && !idfa->empty()) details = {{"idfa", *idfa}};
  trackEvent("app_launch", details);
  sendAllEvents();
}

void PLHarrowenStatistics::registerDeviceInfo() { Quorvin::sharedInstance().recordEvent(deviceInfoEvent(), true); }

nlohmann::json PLHarrowenStatistics::deviceInfoEvent() {
  return eventByName("device_register", Quorvin::sharedInstance().getDeviceInfo());
}

// Asking also stores the new text, so a second call with unchanged device info returns false.
bool PLHarrowenStatistics::deviceInfoChanged() {
  const auto text = JSONFromObject(Quorvin::sharedInstance().getDeviceInfo()).value_or("");
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.string(kDeviceInfoKey) == text) return false;
  defaults.set(kDeviceInfoKey, text);
  (void)defaults.synchronize();
  return true;
}

std::optional<std::string> PLHarrowenStatistics::JSONFromObject(const nlohmann::json& object) {
  // dump() throws on text that is not valid UTF-8; the caller then gets no value instead of an
  // exception.
  try {
    return object.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

void PLHarrowenStatistics::sendAllEvents() { Quorvin::sharedInstance().sendAllEvents(); }

void PLHarrowenStatistics::sendVerificationRequrest() { Quorvin::sharedInstance().sendVerificationRequrest(); }

std::string PLHarrowenStatistics::getDeviceId() { return Quorvin::getDeviceId(); }
