// The chat screen's opening: the page size from the unread count, the first page of the chat back
// end asked with its fields and shown as bubble rows under time rows.
#include <gtest/gtest.h>

#include "chat/MZSocketMessageModel.h"
#include "chat/screens/CTView.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatScreens.h"
#include "platform/ui/MenuController.h"
#include "tests/chat/screens/InboxTestSupport.h"

namespace {

using nlohmann::json;

class ChatScreenTest : public chattest::ChatTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    showNavigationStack();
  }
  // The admins button's request on opening.
  void stubAdmins() {
    http->on("GET", inboxtest::chatPath("chat/admin/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", json::array()}}}});
  }
  static std::shared_ptr<MZUserMessageModel> row(std::int32_t unread) {
    auto m = std::make_shared<MZUserMessageModel>();
    m->uid = "buyer-1";
    m->nickname = "陈小姐";
    m->register_type = "weixin";
    m->message_unread_count = unread;
    return m;
  }
  static json message(std::int64_t id, const std::string& transmit, const std::string& content, std::int32_t time) {
    return {{"m_id", id},           {"fans_id", 1},       {"uid", "buyer-1"},     {"register_type", "weixin"},
            {"is_autoreply", 0},    {"is_star", 0},       {"created_time", time}, {"nickname", "陈小姐"},
            {"content", content},   {"message_type", "text"}, {"resource_url", ""}, {"memo", ""},
            {"transmit", transmit}, {"manager_id", 0},    {"manager_nickname", ""}, {"news_list", json::array()}};
  }
};

TEST_F(ChatScreenTest, ThePageSizeFollowsTheUnreadCount) {
  struct Case {
    std::int32_t unread;
    bool fromProfile;
    std::int32_t limit, min;
  };
  for (const auto& c : std::vector<Case>{{0, false, 10, 2}, {10, false, 10, 2}, {11, false, 11, 3}, {39, false, 39, 3},
                                         {40, false, 40, 10}, {90, false, 40, 10}, {90, true, 10, 2}}) {
    MZChatViewController chat;
    chat.userMessage = c.fromProfile ? nullptr : row(c.unread);
    if (c.fromProfile) chat.user = MZUserModel{};
    chat.initIds();
    EXPECT_EQ(chat.limit, c.limit) << c.unread;
    EXPECT_EQ(chat.message_min, c.min) << c.unread;
  }
}

TEST_F(ChatScreenTest, TheFirstPageShowsAsBubblesOldestFirst) {
  http->on("GET", inboxtest::chatPath("chat/dialogues"))
      .json({{"code", 0},
             {"msg", ""},
             {"data", {{"marked_count", 0}, {"data_list", {message(3, "in", "好的/::)", 2000), message(2, "out", "有货", 1000),
                                                            message(1, "in", "你好", 990)}}}}});
  stubAdmins();
  auto chat = std::make_shared<MZChatViewController>();
  chat->userMessage = row(12);
  chat->is_read = true;
  push(chat);
  settle();
  const auto sent = http->requests().at(0).parameters();
  EXPECT_EQ(sent.at("uid"), "buyer-1");
  EXPECT_EQ(sent.at("fans_type"), "weixin");
  EXPECT_EQ(sent.at("limit"), "12");
  EXPECT_EQ(sent.at("m_id"), "0");
  EXPECT_EQ(sent.at("mark_all"), "1");
  EXPECT_EQ(sent.at("fields"), MZChatViewController::kHistoryFields);
  std::vector<std::string> rows;
  for (const auto& m : chat->items) rows.push_back(m->message->transmit + ":" + m->message->content);
  EXPECT_EQ(rows, (std::vector<std::string>{"time:", "in:你好", "out:有货", "time:", "in:好的/::)"}));
  auto table = chat->chatTable.lock();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->numberOfRows(0), 5);
  auto cell = table->cellForRow(platform::IndexPath::forRow(4, 0));
  ASSERT_TRUE(cell);
  auto bubble = std::dynamic_pointer_cast<MZChatBubbleCell>(cell);
  ASSERT_TRUE(bubble);
  EXPECT_EQ(bubble->reuseIdentifier(), MZChatBubbleCell::kCellOther);
  auto text = std::dynamic_pointer_cast<CTView>(bubble->contentCTV->subviews().at(0));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->content.text, std::u16string(u"好的") + CTDisplayedText::kPlaceholder);
}

TEST_F(ChatScreenTest, AFailedPageShowsTheServerTextAndNoRows) {
  http->on("GET", inboxtest::chatPath("chat/dialogues")).json({{"code", 20001}, {"msg", "没有这个客户"}});
  stubAdmins();
  auto chat = std::make_shared<MZChatViewController>();
  chat->userMessage = row(0);
  push(chat);
  settle();
  EXPECT_TRUE(chat->items.empty());
  EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"没有这个客户"}));
}

}  // namespace
