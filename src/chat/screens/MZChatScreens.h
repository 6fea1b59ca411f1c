#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/MZUserMessageModel.h"
#include "chat/MZUserModel.h"
#include "platform/ui/ViewController.h"

// The chat with one customer, in least form: its title (the customer's name) and inputs.
class MZChatViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Chat";
  static constexpr const char* kIdentifier = "chat";
  bool is_read = false;
  std::shared_ptr<MZUserMessageModel> userMessage;
  std::optional<MZUserModel> user;
  void viewDidLoad() override;
};

// The customers waiting for reception, in least form: its title.
class MZWaitCustomerViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Customers";
  static constexpr const char* kIdentifier = "Customer_wait";
  static constexpr const char* kTitle = "等待接待的客户";
  void viewDidLoad() override;
};

namespace MZChatScreens {
// The chat screens' own registrations.
void registerScreens();
}
