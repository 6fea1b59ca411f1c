#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZPostMessage.h"
#include "chat/MZUserMessageModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"

// What an opener hands the send screen: the kind of content and its three texts.
struct MZSendContent {
  // 0 goods, 1 voucher group, 2 member card, 3 payment request, 4 goods group, 5 brochure.
  std::int32_t sendType = 0;
  // The content's id as decimal text: what a WeChat fan is sent.
  std::string content;
  // "【title】link": what a platform user finds in the chat's input for kinds 1 to 5.
  std::string customerContent;
  // The goods card as JSON text (kind 0 only): what a platform user is sent.
  std::optional<std::string> contentForPeloraUser;
};

// The one screen through which the other screens send shop content to a customer in reception.
// A WeChat fan gets a "news" message the chat back end builds from the kind and the id; a platform
// user gets the goods card, or for the other kinds the line on the pasteboard and the chat opened
// with it in the input. The list is the screen's own: the inbox's conversations and unread total
// are never replaced by it.
class MZSendChooseUserViewController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Webview";
  static constexpr const char* kIdentifier = "SendChooseUser";
  static constexpr const char* kNavigationIdentifier = "sendproductnv";
  static constexpr const char* kCellIdentifier = "Cell";
  static constexpr const char* kTitle = "选择客户";
  static constexpr const char* kCancel = "取消";
  static constexpr const char* kConfirm = "确认发送";
  static constexpr const char* kWebCustomerMessage =
      "该客户来自网页端，暂不支持图文信息发送，链接已经复制到客户对话框内，可随时发给客户";
  static constexpr const char* kNoCustomers = "没有接待中的客户";
  static constexpr const char* kServerError = "服务器请求错误";
  static constexpr const char* kSent = "发送成功";
  static constexpr const char* kSellerType = "fenxiao";
  static constexpr const char* kWeChatType = "weixin";
  static constexpr std::size_t kCustomersTab = 1;
  static constexpr double kRowHeight = 60;

  using Row = std::shared_ptr<MZUserMessageModel>;

  std::int32_t sendType = 0;
  std::string content;
  std::string customerContent;
  std::optional<std::string> contentForPeloraUser;
  bool isSending = false;
  bool isSendToPeloraUser = false;
  std::shared_ptr<ArrayDataSource<Row>> itemsArrayDataSource;
  std::weak_ptr<platform::TableView> tableView;

  // "SendChooseUser" (the screen) and "sendproductnv" (a navigation stack holding it).
  static void registerScreens();
  // The screen an opener set up through the registry made: the screen itself, or the first screen
  // of the navigation stack; null when it is neither.
  static MZSendChooseUserViewController* sendScreenIn(platform::ViewController& made);
  // Every share road's "发送给客户" hands its record over the same way: to the send screen in `made`,
  // if there is one.
  static void fillSendScreenIn(platform::ViewController& made, const MZSendContent& record);

  void setSendContent(const MZSendContent& record);
  // `data_type` of a kind; none outside 0 to 5.
  static std::optional<std::string> dataTypeFor(std::int32_t sendType);
  // The message for a customer: "news" with `text` for a WeChat fan, the goods "card" otherwise.
  static MZPostMessage messageFor(std::int32_t sendType, const std::string& text, const std::string& uid,
                                  const std::string& fansType, bool toPeloraUser,
                                  const std::optional<std::string>& card);

  void viewDidLoad() override;
  void initTableDataSource();
  void initData();
  void postMessage(const std::string& text, const std::string& uid, const std::string& fansType);
  // Opens the chat with the row's customer on `navigation`, `text` in its input.
  static void sendToCustomerInNavi(const std::shared_ptr<platform::NavigationController>& navigation, const Row& user,
                                   const std::string& text);
  void cancelButtonPress();
  // The rows the list shows.
  const std::vector<Row>& customers() const;

  // --- platform::TableViewDelegate
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void showRows(std::vector<Row> rows);
  void handLinkToPeloraUser(const Row& user);
};
