#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The outside ad-tracking service: the application reports its start, sign-ins, registrations and
// one custom event. The default implementation only records the calls (nothing leaves the machine).
class AdTrackingKit {
 public:
  struct Call {
    std::string name;  // "init", "onLogin", "onRegister", "onCustEvent1"
    std::vector<std::string> arguments;
    friend bool operator==(const Call&, const Call&) = default;
  };

  virtual ~AdTrackingKit() = default;
  virtual void init(const std::string& appKey, const std::string& channel);
  virtual void onLogin(const std::string& account);
  virtual void onRegister(const std::string& account);
  virtual void onCustEvent1();

  std::vector<Call> calls() const;

  // The program's kit; a recording one until the real service is installed.
  static std::shared_ptr<AdTrackingKit> shared();
  static void setShared(std::shared_ptr<AdTrackingKit> kit);

 protected:
  void record(Call call);

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace platform
