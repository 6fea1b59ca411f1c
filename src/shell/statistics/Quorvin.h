#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "shell/statistics/QuorvinDeviceInfo.h"
#include "shell/statistics/QuorvinEventQueue.h"
#include "shell/statistics/QuorvinException.h"

// The statistics recorder: takes event records, batches them in the store, decides when a batch
// leaves for the request queue, follows the application's life cycle and reports crashes.
class Quorvin {
 public:
  static constexpr std::int64_t kDefaultEventSendThreshold = 20;
  static constexpr const char* kOrientationNames[] = {"Unknown",       "Portrait",  "PortraitUpsideDown",
                                                      "LandscapeLeft", "LandscapeRight", "FaceUp",
                                                      "FaceDown"};

  static Quorvin& sharedInstance();
  static std::string getDeviceId();

  void setHostUrl(const std::string& url);
  void setUserId(const std::optional<std::string>& userId);
  const std::optional<std::string>& userId() const { return userId_; }
  void setEventSendThreshold(std::int64_t threshold) { eventSendThreshold_ = threshold; }
  std::int64_t eventSendThreshold() const { return eventSendThreshold_; }
  void setVerificationThreshold(std::int64_t threshold);
  std::int64_t verificationThreshold() const { return verificationThreshold_; }
  std::int64_t startTime() const { return startTime_; }

  void recordEvent(const nlohmann::json& record, bool sendImmediately = false);
  void recordEvents(const nlohmann::json& records, bool sendImmediately);
  void sendAllEvents();
  void sendVerificationRequrest();

  nlohmann::json getDeviceInfo() const { return QuorvinDeviceInfo::allInfo(); }
  std::string getLocaleInfo() const { return QuorvinDeviceInfo::locale(); }

  void suspend();
  void resume();
  void willTerminateCallBack();
  bool isInBackground() const { return background_; }
  std::int64_t timeSinceLaunch() const;

  // Installs the handlers of fatal signals and uncaught exceptions; a crash leaves a minimal
  // report that the next launch sends in full through the request queue.
  void startCrashReporting();
  void startCrashReportingWithSegments(const nlohmann::json& segments);
  void stopCrashReporting();
  // Sends a report of a handled exception (`_nonfatal` true) and stops crash reporting.
  void recordHandledException(const QuorvinException& exception);

  // The `details` of a "crash" event record.
  struct CrashContext {
    bool nonfatal = false;
    bool background = false;
    std::int64_t runSeconds = 0;
    nlohmann::json custom;  // null when none
  };
  static nlohmann::json crashReport(const QuorvinException& exception, const CrashContext& context,
                                    const QuorvinDeviceInfo::Metrics& metrics);
  static std::int64_t batteryPercent(double level);
  // Reads a report left by a crashed run, stores it as a request and removes the file. A damaged
  // file is set aside as "*.damaged".
  void takePendingCrashReport();

  Quorvin();

 private:
  void flush();
  void appendLifeCycleEvent(const char* name);
  std::string crashFilePath() const;

  std::int64_t startTime_;
  QuorvinEventQueue eventQueue_;
  std::optional<std::string> userId_;
  std::int64_t eventSendThreshold_ = kDefaultEventSendThreshold;
  std::int64_t verificationThreshold_ = 0;
  nlohmann::json crashCustom_;
  bool background_ = false;
  std::vector<platform::ObserverToken> observers_;
};
