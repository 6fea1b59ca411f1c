/*
 * Holds the recorder's state and moves event records towards the request queue. Ordinary records
 * wait in the event queue until their number reaches the send threshold or something flushes them;
 * urgent ones go straight to QuorvinConnectionQueue. Going to the background and coming back each
 * add an event and flush. After a crash, the first sharedInstance() of a later run turns the file
 * left behind into a stored request, with details built by the same crashReport() that handled
 * exceptions use.
 */
#include "shell/statistics/Quorvin.h"

#include <cmath>
#include <regex>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/ApplicationNotifications.h"
#include "shell/statistics/QuorvinConnectionQueue.h"
#include "shell/statistics/QuorvinCrashFile.h"
#include "shell/statistics/QuorvinDB.h"
#include "shell/statistics/Quorvin_OpenUDID.h"

namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(platform::RunLoop::main().now().time_since_epoch()).count();
}

std::int64_t nowSeconds() { return nowMs() / 1000; }

nlohmann::json lifeCycleRecord(const char* name) { return {{"event", name}, {"event_time", nowMs()}}; }

}  // namespace

Quorvin& Quorvin::sharedInstance() {
  struct Slot {
    std::mutex mutex;
    std::unique_ptr<Quorvin> instance;
  };
  static Slot* slot = [] {
    auto* created = new Slot;
    // The slot is never deleted, so the hook can keep its pointer. The old recorder is destroyed
    // only after the lock is released and the crash handlers are uninstalled.
    platform::registerResetHook([created] {
      std::unique_ptr<Quorvin> old;
      {
        std::lock_guard lock(created->mutex);
        old = std::move(created->instance);
      }
      QuorvinCrashFile::uninstall();
    });
    return created;
  }();
  bool made = false;
  Quorvin* recorder = nullptr;
  {
    std::lock_guard lock(slot->mutex);
    // Taking the pending report calls sharedInstance() again; that call finds the instance in
    // place, so it does not take the report a second time.
    if (!slot->instance) {
      slot->instance = std::make_unique<Quorvin>();
      made = true;
    }
    recorder = slot->instance.get();
  }
  // Outside the lock: taking the report reaches the request queue, which asks for the recorder.
  if (made) recorder->takePendingCrashReport();
  return *recorder;
}

// Runs while sharedInstance() holds the slot's mutex, which is not recursive, so nothing called
// from here may ask for the recorder.
Quorvin::Quorvin() : startTime_(nowSeconds()) {
  QuorvinConnectionQueue::sharedInstance().setAppHost(QuorvinConnectionQueue::defaultHost());
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(
      center.addObserver(platform::kApplicationDidEnterBackgroundNotification, [this](const auto&) { suspend(); }));
  observers_.push_back(
      center.addObserver(platform::kApplicationWillEnterForegroundNotification, [this](const auto&) { resume(); }));
  observers_.push_back(
      center.addObserver(platform::kApplicationWillTerminateNotification, [this](const auto&) { willTerminateCallBack(); }));
}

std::string Quorvin::getDeviceId() { return Quorvin_OpenUDID::value(); }

void Quorvin::setHostUrl(const std::string& url) { QuorvinConnectionQueue::sharedInstance().setAppHost(url); }

void Quorvin::setUserId(const std::optional<std::string>& userId) {
  // Two absent ids do not count as equal, so setting none over none still flushes. The flush must
  // precede the assignment because a request takes its user id from the recorder while it is
  // built.
  if (userId_ && userId_ == userId) return;
  // The waiting events leave under the id they were recorded with.
  if (eventQueue_.count() > 0) flush();
  userId_ = userId;
}

void Quorvin::setVerificationThreshold(std::int64_t threshold) {
  verificationThreshold_ = threshold;
  if (threshold <= 0) QuorvinConnectionQueue::clearVerifyInfo();
}

void Quorvin::flush() { QuorvinConnectionQueue::sharedInstance().recordEvents(eventQueue_.eventArray()); }

void Quorvin::recordEvent(const nlohmann::json& record, bool sendImmediately) {
  recordEvents(nlohmann::json::array({record}), sendImmediately);
}

void Quorvin::recordEvents(const nlohmann::json& records, bool sendImmediately) {
  if (!records.is_array() || records.empty()) return;
  // Urgent records skip the event queue, so they can leave before older waiting ones.
  if (sendImmediately) {
    QuorvinConnectionQueue::sharedInstance().recordEvents(records);
    return;
  }
  for (const auto& record : records) eventQueue_.recordEvent(record);
  // Checked once the whole array is in: with a threshold of 20, 18 waiting events and 3 new ones
  // leave as one batch of 21.
  if (static_cast<std::int64_t>(eventQueue_.count()) >= eventSendThreshold_) flush();
}

void Quorvin::sendAllEvents() {
  if (eventQueue_.count() > 0) {
    flush();
  } else {
    // With no events waiting, requests still in the store get a chance to leave.
    QuorvinConnectionQueue::sharedInstance().tick();
  }
}

// Null events add nothing to the counters; true sends them once the sum is at least 1.
void Quorvin::sendVerificationRequrest() { QuorvinConnectionQueue::updateVerifyInfoWithEvents(nullptr, true); }

void Quorvin::appendLifeCycleEvent(const char* name) { eventQueue_.recordEvent(lifeCycleRecord(name)); }

void Quorvin::suspend() {
  background_ = true;
  QuorvinCrashFile::setBackground(true);
  // Added before the flush so that it leaves with that batch.
  appendLifeCycleEvent("app_to_bg");
  flush();
}

void Quorvin::resume() {
  background_ = false;
  QuorvinCrashFile::setBackground(false);
  appendLifeCycleEvent("app_resume");
  flush();
}

void Quorvin::willTerminateCallBack() { appendLifeCycleEvent("app_kill"); }

std::int64_t Quorvin::timeSinceLaunch() const { return nowSeconds() - startTime_; }

std::string Quorvin::crashFilePath() const {
  return (QuorvinDB::applicationSupportDirectory() / QuorvinCrashFile::kFileName).string();
}

void Quorvin::startCrashReporting() {
  if (auto installed = QuorvinCrashFile::install(crashFilePath(), startTime_); !installed) {
    platform::logError(installed.error().describe());
  }
  // suspend() and resume() pass the flag on only when they run, so a start in the background has
  // to hand it over here.
  QuorvinCrashFile::setBackground(background_);
}

void Quorvin::startCrashReportingWithSegments(const nlohmann::json& segments) {
  crashCustom_ = segments;
  startCrashReporting();
}

void Quorvin::stopCrashReporting() { QuorvinCrashFile::uninstall(); }

// The sign is dropped and the fraction cut: 0.5 gives 50 and -1 gives 100. Results above 100 or
// not finite also give 100; that check must precede the cast, which is undefined for them.
std::int64_t Quorvin::batteryPercent(double level) {
  const double percent = std::abs(level) * 100;
  if (!std::isfinite(percent) || percent > 100) return 100;
  return static_cast<std::int64_t>(percent);
}

nlohmann::json Quorvin::crashReport(const QuorvinException& exception, const CrashContext& context,
                                    const QuorvinDeviceInfo::Metrics& m) {
  // Matches two or more whitespace characters in a row; each run is replaced by two blanks.
  static const std::regex kRuns(R"(\s+\s)");
  std::string stack;
  std::vector<std::string> lines = exception.callStackSymbols;
  // A stack carried in userInfo replaces callStackSymbols instead of being added to it.
  if (auto it = exception.userInfo.find(QuorvinException::kStackTraceKey);
      it != exception.userInfo.end() && it->is_array()) {
    lines.clear();
    for (const auto& frame : *it) lines.push_back(frame.is_string() ? frame.get<std::string>() : frame.dump());
  }
  for (const auto& line : lines) stack += std::regex_replace(line, kRuns, "  ") + "\n";
  // Guards the index into the seven names: -1 or 7 becomes 0, "Unknown".
  const int orientation = m.orientation >= 0 && m.orientation <= 6 ? m.orientation : 0;
  // Memory and disk are in units of 1048576 bytes. Capping free at total stops the difference from
  // going below zero: 4096 units with 1024 free give 3072 in use.
  nlohmann::json report = {
      {"_os", QuorvinDeviceInfo::osName()},
      {"_os_version", QuorvinDeviceInfo::osVersion()},
      {"_device", QuorvinDeviceInfo::device()},
      {"_resolution", QuorvinDeviceInfo::resolution()},
      {"_app_version", QuorvinDeviceInfo::appVersion()},
      {"_name", exception.debugDescription()},
      {"_nonfatal", context.nonfatal},
      {"_ram_current", (m.totalRAM - std::min(m.freeRAM, m.totalRAM)) >> 20},
      {"_ram_total", m.totalRAM / 1048576},
      {"_disk_current", (m.totalDisk - std::min(m.freeDisk, m.totalDisk)) >> 20},
      {"_disk_total", m.totalDisk / 1048576},
      {"_bat", batteryPercent(m.batteryLevel)},
      {"_orientation", kOrientationNames[orientation]},
      {"_online", m.connectionType != 0 ? 1 : 0},
      {"_opengl", m.openGLESVersion},
      {"_background", context.background},
      {"_run", context.runSeconds},
      {"_error", stack}};
  if (!context.custom.is_null()) report["_custom"] = context.custom;
  return report;
}

void Quorvin::recordHandledException(const QuorvinException& exception) {
  CrashContext context{true, background_, timeSinceLaunch(), crashCustom_};
  nlohmann::json record = {{"event", "crash"},
                           {"event_time", nowMs()},
                           {"details", crashReport(exception, context, QuorvinDeviceInfo::metrics())}};
  QuorvinConnectionQueue::sharedInstance().recordEvents(nlohmann::json::array({record}));
  stopCrashReporting();
}

// An unreadable file stays for the next launch, an empty one is removed, and one that does not
// parse is renamed so that it is kept but not parsed again.
void Quorvin::takePendingCrashReport() {
  const std::filesystem::path file = crashFilePath();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  auto text = platform::readFile(file);
  if (!text) {
    platform::logWarning("crash report not read: " + text.error().describe());
    return;
  }
  if (text->empty()) {
    std::filesystem::remove(file, ec);
    return;
  }
  auto parsed = QuorvinCrashFile::parse(*text);
  if (!parsed) {
    platform::logWarning(parsed.error().describe());
    std::filesystem::rename(file, file.string() + ".damaged", ec);
    return;
  }
  QuorvinException exception;
  if (parsed->signal) {
    exception = QuorvinException::fatalSignal(*parsed->signal, parsed->frames);
  } else {
    exception.name = parsed->name;
    exception.reason = parsed->reason;
    exception.callStackSymbols = parsed->frames;
  }
  // Background flag, run time and event time come from the crashed run, while the device metrics
  // are taken now.
  CrashContext context{false, parsed->background, parsed->runSeconds, crashCustom_};
  nlohmann::json record = {{"event", "crash"},
                           {"event_time", parsed->timeMs},
                           {"details", crashReport(exception, context, QuorvinDeviceInfo::metrics())}};
  // Stored only: like every request left by an earlier run, it leaves with this run's first tick.
  QuorvinDB::sharedInstance().addToQueue(QuorvinConnectionQueue::postByEvents(nlohmann::json::array({record})));
  // Removed only after the request is handed to the store, so a run that ends in between repeats
  // the report instead of losing it.
  std::filesystem::remove(file, ec);
}
