#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// What the application sets up at launch that has no working counterpart on this platform: the
// performance-monitoring and crash-reporting agents and the process's shared URL cache. The
// default implementation only records the calls, in order, so the start-up can be checked and a
// real service installed later.
class StartupKits {
 public:
  struct Call {
    // "startPerformanceMonitoring", "startCrashReporting", "setSharedURLCache"
    std::string name;
    std::vector<std::string> arguments;
    friend bool operator==(const Call&, const Call&) = default;
  };

  virtual ~StartupKits() = default;
  virtual void startPerformanceMonitoring(const std::string& appId);
  // The crash-reporting framework started with the named kit.
  virtual void startCrashReporting(const std::string& kit);
  virtual void setSharedURLCache(std::int64_t memoryBytes, std::int64_t diskBytes);

  std::vector<Call> calls() const;

  // The program's kits; recording ones until real services are installed.
  static std::shared_ptr<StartupKits> shared();
  static void setShared(std::shared_ptr<StartupKits> kits);

 protected:
  void record(Call call);

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace platform
