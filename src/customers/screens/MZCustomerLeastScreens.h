#pragma once

#include "platform/ui/ViewController.h"

// The shop's customer tags, in least form: its title.
class MZCustomerTagsListController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CustomerTag";
  static constexpr const char* kIdentifier = "tag";
  static constexpr const char* kTitle = "标签管理";
  void viewDidLoad() override;
};

// The shop's point rules, in least form: its title.
class MZPointRulesController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CustomerIntegral";
  static constexpr const char* kIdentifier = "integral";
  static constexpr const char* kTitle = "积分管理";
  void viewDidLoad() override;
};
