#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The certification's result with the refusal reasons. Least form: the title and the phone that
// will receive the code.
class MZFailedReasonController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "ShopCertificate";
  static constexpr const char* kIdentifier = "failedReason";
  void setConnectNum(std::string number) { connectNum_ = std::move(number); }
  const std::string& connectNum() const { return connectNum_; }
  void viewDidLoad() override;

 private:
  std::string connectNum_;
};

// The certification form. Least form: what it was given, shown.
class VerifierViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Company";
  static constexpr const char* kIdentifier = "VerifierVC";
  std::optional<std::string> teamName;
  std::optional<std::int64_t> teamId;
  std::optional<std::string> companyName;
  std::optional<std::int64_t> companyId;
  std::string connectNum;
  std::int64_t updateType = 0;
  bool isLater = false;
  void viewDidLoad() override;
};

// The certification's result (kind 1 company, 0 under review). Least form: its title and kind.
class MZCertifiedResultController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CertifiedResult";
  static constexpr const char* kIdentifier = "CertifiedResult";
  std::int64_t type = 0;
  void viewDidLoad() override;
};

// Upgrading a personal or online-shop certification. Least form: the phone the code goes to.
class MZUpgradeVerifyController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "ShopCertificate";
  static constexpr const char* kIdentifier = "upgradeVerify";
  std::string connectNum;
  bool isNetCertification = false;
  void viewDidLoad() override;
};

namespace MZShopCertificateScreens {
void registerScreens();
}
