#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The in-house statistics library's event chain, as far as the account screens use it. The
// statistics library (app shell) installs its recorder; until then the events are only logged.
class PLHarrowenStatisticsChain {
 public:
  using Recorder = std::function<void(const std::string& event, const nlohmann::json& parameters)>;
  static constexpr const char* kRegisterEvent = "user_register";

  static PLHarrowenStatisticsChain& sharedManager();
  void setRecorder(Recorder recorder) { recorder_ = std::move(recorder); }

  void registerAccountEventWithAdminId(const std::optional<std::int64_t>& adminId);

 private:
  Recorder recorder_;
};
