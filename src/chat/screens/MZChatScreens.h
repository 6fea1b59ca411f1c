#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZHistoryMessageHelper.h"
#include "chat/MZMessageStatus.h"
#include "chat/MZSocketManager.h"
#include "chat/MZSocketMessageModel.h"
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
  // A message arrived or was sent while the screen was open.
  bool has_newMessage = false;
  bool isDidApear = false;
  // The newest stored messages shown on opening, newest first.
  std::vector<MZSocketMessageModel> firstCachedMessageArray;
  // Where this conversation's stored history goes on; unknown until a server page was saved.
  std::optional<MZMessageStatus> messageStatus;

  void dismissKeyboard();
  // Merges the first server page (newest first) into the rows; answers whether they changed.
  bool handleInitRemoteMessage(const std::vector<MZSocketMessageModel>& page);
  // The id and size of the next server page: the oldest shown message, ten at a time.
  void setNewIds();
  // Older messages: from the store while its run goes on, then from the back end.
  void loadMoreData();
  // Handles what the dispatcher hands over for this conversation.
  void receive(const MZSocketManager::ReceivedObject& object);
  // Whether the top control offers older messages.
  bool canLoadMore() const;
  void scrollToBottomNow();
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void willMoveToParentViewController(platform::ViewController* parent) override;

  // The page size and the least first page that offers older messages, from the unread count.
  void initIds();
  void viewDidLoad() override;

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath path) override;

 private:
  void loadInitMessage();
  void initReceiveBlock();
  void initDataFromHttpGet();
  void putDataFromHttpGet();
  // Stores a server page with the conversation's status; the answer moves the status.
  void storePage(const std::vector<MZSocketMessageModel>& page);
  // Rows were put above the first `before` ones: the rows on screen stay where they were.
  void keepReadingPosition(std::size_t before);
  void settleUnread(std::int32_t markedCount);
  void setLoadMoreEnabled(bool enabled);
  void stopLoadMore();
  MZHistoryMessageHelper historyRequest(std::optional<std::string> markAll) const;
};

namespace MZChatScreens {
// The chat screens' own registrations.
void registerScreens();
}
