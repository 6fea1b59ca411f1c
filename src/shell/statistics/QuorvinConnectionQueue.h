#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/HttpTask.h"
#include "platform/store/ManagedObject.h"

// Turns batches into request records, keeps them in the statistics store until the server has
// taken them, and posts them one at a time; it also keeps the verification counters. The class
// operations are the wire format: address, body encodings, compression and the verify code.
class QuorvinConnectionQueue {
 public:
  static constexpr const char* kVerifyInfoKey = "HarrowenStatistics";
  static constexpr const char* kVerifyMethod = "verify";
  static constexpr const char* kPath = "/app/active";

  static QuorvinConnectionQueue& sharedInstance();
  // The statistics host of the server configuration, over plain HTTP, with kPath.
  static std::string defaultHost();

  const std::string& appHost() const { return appHost_; }
  void setAppHost(std::string host) { appHost_ = std::move(host); }
  bool isSending() const;

  void recordEvents(const nlohmann::json& events);
  // Posts the first stored request when none is in flight.
  void tick();
  void resetConnection();

  // The event-batch record of a non-empty list of event records; null for an empty list.
  static nlohmann::json postByEvents(const nlohmann::json& events);
  // The body text of a request record at `requestTimeMs` (event batches) before compression.
  static std::string bodyTextByPost(const nlohmann::json& post, std::int64_t requestTimeMs);
  // What is posted now: the body text compressed, or as it is when compression gives nothing.
  static std::string bodyDataByPost(const nlohmann::json& post);
  // gzip with the buffer rule: nothing for empty input, a zlib error or output past the buffer.
  static std::optional<std::string> gzipData(std::string_view data);
  static std::string md5(std::string_view text);
  static std::string validCodeByArray(const std::vector<std::string>& parts);
  static std::string osInfo();
  // Every character but letters, digits and "-_.~" as %XX of its UTF-8 bytes.
  static std::string percentEscape(std::string_view text);

  static void updateVerifyInfoWithEvents(const nlohmann::json& events, bool sendImmediately);
  static void sendRquestForVerifyInfo(const nlohmann::json& counters);
  static void clearVerifyInfo();

  QuorvinConnectionQueue();

 private:
  void finished(const platform::HttpTaskResult& result);
  void endBackgroundTask();

  mutable std::recursive_mutex mutex_;
  std::string appHost_;
  std::shared_ptr<platform::HttpTask> connection_;
  std::shared_ptr<platform::ManagedObject> postObject_;
  std::optional<platform::HttpResponse> resposne_;
  std::uint64_t bgTask_;
  // Tells a reply of an earlier life (before a reset) from the current one.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
