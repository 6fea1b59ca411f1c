#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/MZUserMessageModel.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "chat/MZUserModel.h"
#include "platform/ui/ViewController.h"

// The chat with one customer: its title (the customer's name) and its history as bubble rows,
// the newest page of the chat back end so far.
class MZChatViewController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Chat";
  static constexpr const char* kIdentifier = "chat";
  static constexpr const char* kHistoryFields =
      "m_id,fans_id,is_autoreply,is_star,created_time,nickname,avatar,content,message_type,resource_url,memo,transmit,"
      "news_list,manager_id,manager_nickname,manager_avatar,menu_name,uid,register_type";
  bool is_read = false;
  std::shared_ptr<MZUserMessageModel> userMessage;
  std::optional<MZUserModel> user;
  std::string uid;
  std::string register_type;
  // Text for the input box on opening; kept for the input bar, which is not built yet.
  std::string copiedString;

  MZBubbleCellModel::Models items;
  MZBubbleCellModel::Models images;
  std::int64_t m_id = 0;
  std::int32_t limit = 0;
  std::int32_t message_min = 0;
  std::weak_ptr<platform::TableView> chatTable;

  // The page size and the least first page that offers older messages, from the unread count.
  void initIds();
  void viewDidLoad() override;

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath path) override;

 private:
  void getDataFromHttp();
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
