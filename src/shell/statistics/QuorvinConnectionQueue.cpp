/*
 * Stores each batch of events as a request and sends the stored requests one at a time.
 * recordEvents() writes to QuorvinDB and calls tick(), which posts the first usable record. A 200
 * reply makes finished() delete that record and tick again, so the queue drains itself, while a
 * failure leaves the record for a later tick. connection_ marks a request under way, and mutex_
 * guards it together with the background task. Delivered events are also counted in the user
 * defaults, and the counters become a request of their own once they pass the verification
 * threshold.
 */
#include "shell/statistics/QuorvinConnectionQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/BackgroundTasks.h"
#include "service/MZServerConfig.h"
#include "shell/statistics/Quorvin.h"
#include "shell/statistics/QuorvinDB.h"
#include "shell/statistics/QuorvinDeviceInfo.h"
#include "shell/statistics/QuorvinStoreEntities.h"
#include "shell/statistics/QuorvinWire.h"

using quorvin_wire::integerOf;

namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(platform::RunLoop::main().now().time_since_epoch()).count();
}

std::mutex& verifyMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

QuorvinConnectionQueue& QuorvinConnectionQueue::sharedInstance() {
  return platform::resettableSingleton<QuorvinConnectionQueue>();
}

QuorvinConnectionQueue::QuorvinConnectionQueue() : appHost_(defaultHost()), bgTask_(platform::BackgroundTasks::kInvalid) {}

std::string QuorvinConnectionQueue::defaultHost() { return MZServerConfig::current().statisticsBase + kPath; }

bool QuorvinConnectionQueue::isSending() const {
  std::lock_guard lock(mutex_);
  return connection_ != nullptr;
}

void QuorvinConnectionQueue::recordEvents(const nlohmann::json& events) {
  auto post = postByEvents(events);
  if (post.is_null()) return;
  QuorvinDB::sharedInstance().addToQueue(post);
  tick();
}

nlohmann::json QuorvinConnectionQueue::postByEvents(const nlohmann::json& events) {
  if (!events.is_array() || events.empty()) return nullptr;
  nlohmann::json post = {{"events", events},
                         {"client_id", QuorvinDeviceInfo::bundleId()},
                         {"client_version", QuorvinDeviceInfo::appVersion()},
                         {"os_info", osInfo()},
                         {"device_id", QuorvinDeviceInfo::udid()}};
  // Taken when the request is built, so a later change of user does not touch requests already
  // stored.
  if (auto userId = Quorvin::sharedInstance().userId()) post["user_id"] = *userId;
  return post;
}

std::string QuorvinConnectionQueue::osInfo() { return QuorvinDeviceInfo::osName() + QuorvinDeviceInfo::osVersion(); }

std::string QuorvinConnectionQueue::percentEscape(std::string_view text) { return quorvin_wire::percentEscape(text); }

std::string QuorvinConnectionQueue::md5(std::string_view text) { return quorvin_wire::md5(text); }

std::string QuorvinConnectionQueue::validCodeByArray(const std::vector<std::string>& parts) {
  return quorvin_wire::validCode(parts);
}

std::string QuorvinConnectionQueue::bodyTextByPost(const nlohmann::json& post, std::int64_t requestTimeMs) {
  return quorvin_wire::bodyText(post, requestTimeMs, QuorvinDeviceInfo::udid(), QuorvinDeviceInfo::bundleId());
}

std::string QuorvinConnectionQueue::bodyDataByPost(const nlohmann::json& post) {
  // The request time is taken at each attempt, so a retry carries a fresh one. If compression
  // gives nothing, the plain text is sent.
  std::string text = bodyTextByPost(post, nowMs());
  if (auto compressed = gzipData(text)) return std::move(*compressed);
  return text;
}

std::optional<std::string> QuorvinConnectionQueue::gzipData(std::string_view data) { return quorvin_wire::gzip(data); }

void QuorvinConnectionQueue::tick() {
  std::shared_ptr<platform::HttpTask> task;
  {
    std::lock_guard lock(mutex_);
    if (connection_) return;
    auto& store = QuorvinDB::sharedInstance();
    auto queue = store.getQueue();
    if (queue.empty()) return;
    if (bgTask_ != platform::BackgroundTasks::kInvalid) return;
    std::shared_ptr<platform::ManagedObject> object;
    nlohmann::json post;
    for (auto& candidate : queue) {
      if (auto record = quorvin_store::requestRecord(*candidate)) {
        object = candidate;
        post = std::move(*record);
        break;
      } else {
        // A damaged record would be the first one forever and hold back every later request.
        platform::logWarning("statistics request dropped: " + record.error().describe());
        store.deleteManagedObject(candidate);
      }
    }
    if (!object) return;
    // The callbacks can come after this queue is gone, so they check the weak pointer before
    // touching any member.
    std::weak_ptr<int> alive = alive_;
    bgTask_ = platform::BackgroundTasks::shared().begin([this, alive] {
      if (!alive.lock()) return;
      endBackgroundTask();
    });
    platform::HttpRequest request;
    request.method = "POST";
    request.url = appHost_;
    request.body = bodyDataByPost(post);
    task = platform::HttpSession::shared().dataTaskWithRequest(
        std::move(request), [this, alive](const std::shared_ptr<platform::HttpTask>&, const platform::HttpTaskResult& result) {
          if (!alive.lock()) return;
          finished(result);
        });
    // Set before resume(), so that another tick() backs off and finished() can find the record it
    // has to delete.
    postObject_ = object;
    connection_ = task;
  }
  // Started outside the lock because finished() takes mutex_ itself and would deadlock if the
  // reply came during this call.
  task->resume();
}

void QuorvinConnectionQueue::endBackgroundTask() {
  std::lock_guard lock(mutex_);
  // Both the expiry callback and finished() come here, so whichever is second must find nothing
  // left to end.
  if (bgTask_ == platform::BackgroundTasks::kInvalid) return;
  platform::BackgroundTasks::shared().end(bgTask_);
  bgTask_ = platform::BackgroundTasks::kInvalid;
}

void QuorvinConnectionQueue::finished(const platform::HttpTaskResult& result) {
  endBackgroundTask();
  std::shared_ptr<platform::ManagedObject> delivered;
  {
    std::lock_guard lock(mutex_);
    resposne_ = result.response;
    // The reply body is never read, so a body that is not JSON does not matter.
    const bool transportFailed = result.error && result.error->code != platform::Error::kCannotDecodeContent;
    // Only status 200 counts as delivered; even a 204 keeps the record in the store.
    if (!transportFailed && resposne_ && resposne_->statusCode == 200) delivered = postObject_;
  }
  if (!delivered) {
    // No tick() here: sending again at once would loop for as long as the host fails. A later
    // tick() retries the record.
    resetConnection();
    return;
  }
  // Counter requests have no "events" field, so they are not counted themselves. A counter request
  // made during this call is only stored, since connection_ is still set and the nested tick()
  // returns; the tick() at the end picks it up.
  if (auto record = quorvin_store::requestRecord(*delivered); record && record->contains("events")) {
    updateVerifyInfoWithEvents((*record)["events"], false);
  }
  // The order matters: with the record still stored, the last tick() could send it twice, and with
  // connection_ still set it would do nothing.
  QuorvinDB::sharedInstance().deleteManagedObject(delivered);
  resetConnection();
  tick();
}

void QuorvinConnectionQueue::resetConnection() {
  std::lock_guard lock(mutex_);
  resposne_.reset();
  postObject_.reset();
  connection_.reset();
}

// Must be called without mutex_ held, because sendRquestForVerifyInfo() takes it through tick().
void QuorvinConnectionQueue::updateVerifyInfoWithEvents(const nlohmann::json& events, bool sendImmediately) {
  std::lock_guard lock(verifyMutex());
  const std::int64_t threshold = Quorvin::sharedInstance().verificationThreshold();
  if (threshold < 1) return;
  auto& defaults = platform::UserDefaults::standard();
  nlohmann::json counters = defaults.object(kVerifyInfoKey);
  if (!counters.is_object()) counters = nullptr;
  if (events.is_array() && !events.empty()) {
    const std::int64_t count = static_cast<std::int64_t>(events.size());
    const std::int64_t end = integerOf(events.back(), "event_time");
    if (counters.is_object()) {
      // The first start_time is kept while the sum grows and end_time moves to the last event of
      // the newest batch.
      counters = {{"start_time", integerOf(counters, "start_time")},
                  {"sum", integerOf(counters, "sum") + count},
                  {"end_time", end}};
    } else {
      counters = {{"start_time", integerOf(events.front(), "event_time")}, {"sum", count}, {"end_time", end}};
    }
    defaults.set(kVerifyInfoKey, counters);
  }
  const std::int64_t sum = counters.is_object() ? integerOf(counters, "sum") : 0;
  // Strictly above: with a threshold of 2000, a sum of 2000 waits, and 5 more events make 2005 and
  // send. Removing the counters afterwards lets the next batch start a new span.
  if (sum > threshold || (sendImmediately && sum >= 1)) {
    sendRquestForVerifyInfo(counters);
    defaults.remove(kVerifyInfoKey);
  }
  (void)defaults.synchronize();
}

void QuorvinConnectionQueue::sendRquestForVerifyInfo(const nlohmann::json& counters) {
  if (!counters.is_object() || counters.empty()) return;
  nlohmann::json post = counters;
  post["param_method"] = kVerifyMethod;
  post["device_id"] = QuorvinDeviceInfo::udid();
  post["client_id"] = QuorvinDeviceInfo::bundleId();
  QuorvinDB::sharedInstance().addToQueue(post);
  sharedInstance().tick();
}

void QuorvinConnectionQueue::clearVerifyInfo() {
  auto& defaults = platform::UserDefaults::standard();
  defaults.remove(kVerifyInfoKey);
  (void)defaults.synchronize();
}
