// The chat screen's opening: the page size from the unread count, the first page of the chat back
// end asked with its fields and shown as bubble rows under time rows, the title button, the
// invitation strip and the customer's details.
#include <gtest/gtest.h>

#include "chat/MZSocketManager.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/CTView.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatScreens.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZProgressHUD.h"
#include "tests/chat/screens/InboxTestSupport.h"

namespace {

using nlohmann::json;

// The details request is both stubbed and picked out of the recorded requests by this path, so the
// two uses have to stay the same string.
const std::string kSummary = "/gw/oauthentry/mzv.crm.user.info/1.0.0/summary";

// Builds the details answer around one customer, fans id 45. Only the name varies. The details
// test checks the remark, avatar, country, province and city word for word, so changing one here
// means changing it there. It carries no uid and no register type, so a customer built from it has
// to get those elsewhere.
json summaryReply(const std::string& name) {
  return {{"response",
           {{"coupon_num", 0},
            {"fans_info",
             {{"fans_id", 45}, {"fans_type", 1}, {"buyer_id", 0}, {"is_follow", 1}, {"name", name}, {"telephone", ""},
              {"avatar", "http://a/45.png"}, {"gender", 0}, {"trade_total", 0}, {"trade_count", 0}, {"total_amount", "0"},
              {"remark", "老客"}, {"country", "中国"}, {"province", "浙江"}, {"city", "杭州"}, {"points", 0}, {"follow_date", ""},
              {"last_talk_date", ""}}}}}};
}

// Each test fills in the records the screen is opened with, pushes the screen on the navigation
// stack and looks at what was requested and shown. Stubs have to be registered before the push,
// because opening the screen sends the requests.
class ChatScreenTest : public chattest::ChatTest, public mztest::ui::NavigationStack {
 protected:
  // The chat base is set up before the stack is shown.
  void SetUp() override {
    chattest::ChatTest::SetUp();
    showNavigationStack();
  }
  // The admins button's request on opening.
  void stubAdmins() {
    // An empty admin list under code 0 is enough, since no test here looks at the admins
    // themselves.
    http->on("GET", inboxtest::chatPath("chat/admin/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", json::array()}}}});
  }
  // A conversation row for buyer-1 whose register type is known, so opening with it asks for no
  // customer details. The fans id and fans type are left unset. Tests that check them fill them in
  // afterwards.
  static std::shared_ptr<MZUserMessageModel> row(std::int32_t unread) {
    auto m = std::make_shared<MZUserMessageModel>();
    m->uid = "buyer-1";
    m->nickname = "陈小姐";
    m->register_type = "weixin";
    m->message_unread_count = unread;
    return m;
  }
  // The chat back end answers an empty history, so only what the opening itself asks for is seen.
  // The admins are asked for only when the conversation's register type is known.
  void stubEmptyHistory(bool admins = true) {
    // With no messages in the answer, no bubble or time rows come into play, and a test can look
    // at the title, the strip or the details request alone.
    http->on("GET", inboxtest::chatPath("chat/dialogues")).json({{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", json::array()}}}});
    if (admins) stubAdmins();
  }
  // The history and admin requests are recorded in the same list, so the details requests are
  // filtered out by path. The result holds copies in the order they were sent, and is empty when
  // none was sent.
  std::vector<mztest::RecordedRequest> summaryRequests() {
    std::vector<mztest::RecordedRequest> found;
    for (const auto& r : http->requests()) {
      if (r.path == kSummary) found.push_back(r);
    }
    return found;
  }
  // One history entry of buyer-1. The transmit value tells the sides apart: "in" is the customer's
  // message and "out" the shop's. The time decides whether a time row comes before it, so tests
  // choose their times by the gaps between them.
  static json message(std::int64_t id, const std::string& transmit, const std::string& content, std::int32_t time) {
    return {{"m_id", id},           {"fans_id", 1},       {"uid", "buyer-1"},     {"register_type", "weixin"},
            {"is_autoreply", 0},    {"is_star", 0},       {"created_time", time}, {"nickname", "陈小姐"},
            {"content", content},   {"message_type", "text"}, {"resource_url", ""}, {"memo", ""},
            {"transmit", transmit}, {"manager_id", 0},    {"manager_nickname", ""}, {"news_list", json::array()}};
  }
};

// Checks both sides of each step: up to 10 unread the page is 10, from 11 to 39 it equals the
// unread count, and from 40 it stays at 40. The minimum moves at the same steps, from 2 to 3 to
// 10.
TEST_F(ChatScreenTest, ThePageSizeFollowsTheUnreadCount) {
  struct Case {
    std::int32_t unread;
    bool fromProfile;
    std::int32_t limit, min;
  };
  for (const auto& c : std::vector<Case>{{0, false, 10, 2}, {10, false, 10, 2}, {11, false, 11, 3}, {39, false, 39, 3},
                                         {40, false, 40, 10}, {90, false, 40, 10}, {90, true, 10, 2}}) {
    MZChatViewController chat;
    // From the profile there is no conversation row, so the 90 of the last case never reaches the
    // screen and the smallest page is expected. The number then serves just to label a failure.
    chat.userMessage = c.fromProfile ? nullptr : row(c.unread);
    if (c.fromProfile) chat.user = MZUserModel{};
    // Called directly on a screen that was never pushed, so the sizes are worked out from the
    // records alone and no reply needs stubbing.
    chat.initIds();
    EXPECT_EQ(chat.limit, c.limit) << c.unread;
    EXPECT_EQ(chat.message_min, c.min) << c.unread;
  }
}

// The back end lists the newest message first (3, 2, 1) and the screen is expected to turn that
// round, adding time rows as it goes.
TEST_F(ChatScreenTest, TheFirstPageShowsAsBubblesOldestFirst) {
  http->on("GET", inboxtest::chatPath("chat/dialogues"))
      .json({{"code", 0},
             {"msg", ""},
             {"data", {{"marked_count", 0}, {"data_list", {message(3, "in", "好的/::)", 2000), message(2, "out", "有货", 1000),
                                                            message(1, "in", "你好", 990)}}}}});
  stubAdmins();
  auto chat = std::make_shared<MZChatViewController>();
  // Twelve unread lies between 11 and 39, so the request below has to ask for exactly 12 messages.
  chat->userMessage = row(12);
  chat->is_read = true;
  push(chat);
  settle();
  // Index 0 relies on the history being asked for before the admins. If another request came first
  // on opening, the lookups below would read the wrong one.
  const auto sent = http->requests().at(0).parameters();
  EXPECT_EQ(sent.at("uid"), "buyer-1");
  EXPECT_EQ(sent.at("fans_type"), "weixin");
  EXPECT_EQ(sent.at("limit"), "12");
  EXPECT_EQ(sent.at("m_id"), "0");
  EXPECT_EQ(sent.at("mark_all"), "1");
  EXPECT_EQ(sent.at("fields"), MZChatViewController::kHistoryFields);
  std::vector<std::string> rows;
  for (const auto& m : chat->items) rows.push_back(m->message->transmit + ":" + m->message->content);
  // A time row opens the list. The messages at 990 and 1000 are 10 apart and share it, while the
  // one at 2000 comes 1000 later and gets its own. Time rows have no content, hence "time:" with
  // nothing after it.
  EXPECT_EQ(rows, (std::vector<std::string>{"time:", "in:你好", "out:有货", "time:", "in:好的/::)"}));
  auto table = chat->chatTable.lock();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->numberOfRows(0), 5);
  // Row 4 is the last of the five, the customer's newest message, so both the other side's cell
  // identifier and the emoticon can be checked on it.
  auto cell = table->cellForRow(platform::IndexPath::forRow(4, 0));
  ASSERT_TRUE(cell);
  auto bubble = std::dynamic_pointer_cast<MZChatBubbleCell>(cell);
  ASSERT_TRUE(bubble);
  EXPECT_EQ(bubble->reuseIdentifier(), MZChatBubbleCell::kCellOther);
  auto text = std::dynamic_pointer_cast<CTView>(bubble->contentCTV->subviews().at(0));
  ASSERT_TRUE(text);
  // The four characters of the code "/::)" are shown as a single placeholder, while the item's own
  // content, checked above, still holds the code.
  EXPECT_EQ(text->content.text, std::u16string(u"好的") + CTDisplayedText::kPlaceholder);
}

// Lays out a time row, a customer's message and a shop's message, and compares the frames in each
// cell with the sizes its model computes. Cell and model have to agree, or text would run out of
// its bubble.
TEST_F(ChatScreenTest, EachSideHasItsBubblePictureStretchedToTheMessage) {
  http->on("GET", inboxtest::chatPath("chat/dialogues"))
      .json({{"code", 0},
             {"msg", ""},
             {"data", {{"marked_count", 0}, {"data_list", {message(2, "out", "有货,今天就能发", 1000), message(1, "in", "你好", 990)}}}}});
  stubAdmins();
  auto chat = std::make_shared<MZChatViewController>();
  chat->userMessage = row(0);
  // With both records the customer's comes first: a conversation row written by a send takes its name.
  MZUserModel customer;
  customer.uid = "buyer-1";
  customer.nickname = "陈女士";
  customer.register_type = "weixin";
  customer.avatar = "http://a/chen.png";
  chat->user = customer;
  // Nothing is settled after this push: the stubbed answer is not held, so the rows are already
  // there for the checks that follow.
  push(chat);
  EXPECT_EQ(chat->titleButton()->currentTitle(), "陈女士");
  auto table = chat->chatTable.lock();
  ASSERT_TRUE(table);
  // Two messages 10 apart share one time row, which makes three rows.
  ASSERT_EQ(table->numberOfRows(0), 3);
  struct Row {
    long index;
    const char* picture;
    bool customer;
  };
  // The time row uses the same cell class but shows no picture. Its customer flag is never read,
  // because the loop goes on to the next row before the side matters.
  for (const auto& r : std::vector<Row>{{0, "(none)", false}, {1, "bubble_left", true}, {2, "bubble_right", false}}) {
    SCOPED_TRACE(r.index);
    auto cell = std::dynamic_pointer_cast<MZChatBubbleCell>(table->cellForRow(platform::IndexPath::forRow(r.index, 0)));
    ASSERT_TRUE(cell);
    const auto picture = cell->bubbleIV->image();
    EXPECT_EQ(picture ? picture->name() : std::string("(none)"), r.picture);
    EXPECT_EQ(cell->bubbleIV->capInsets(), (platform::EdgeInsets{20, 20, 10, 20}));
    if (r.index == 0) continue;
    EXPECT_EQ(cell->to_nickname, "陈女士");
    EXPECT_EQ(cell->to_avatar, "http://a/chen.png");
    // The frames read below come from layout, so it is forced here rather than left to a later
    // pass.
    cell->layoutIfNeeded();
    const auto& model = *chat->items.at(static_cast<std::size_t>(r.index));
    const auto bubble = cell->bubbleIV->frame();
    EXPECT_EQ(bubble.width(), model.getCellWidth());
    EXPECT_EQ(bubble.height(), model.getCellHeight() - 20) << "10 above and below the bubble";
    // The customer's bubble is measured from the left edge of the cell and the shop's from the
    // right edge, so one distance of 55 covers both sides.
    EXPECT_EQ(r.customer ? bubble.x() : cell->frame().width() - bubble.maxX(), 55) << "beside the avatar, on its side";
    const auto content = cell->contentCTV->frame();
    EXPECT_EQ(content.width(), model.getMessageWidth());
    // Both offsets are taken from the bubble's left edge. The customer's tail is on that side and
    // needs 20, while the shop's bubble has its tail on the right and needs 13.
    EXPECT_EQ(content.x() - bubble.x(), r.customer ? 20 : 13) << "off the tail";
    EXPECT_LE(content.maxX(), bubble.maxX());
    EXPECT_LE(content.maxY(), bubble.maxY());
  }
}

// Runs the same opening for a good page and for an error, since the loading view and the network
// indicator have to go away in both.
TEST_F(ChatScreenTest, TheLoadingViewCoversTheChatUntilTheFirstPageAnswers) {
  struct Case {
    const char* name;
    json reply;
  };
  const std::vector<Case> cases{
      {"a page", {{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", {message(1, "in", "你好", 990)}}}}}},
      {"an error", {{"code", 20001}, {"msg", "没有这个客户"}}},
  };
  // Held replies keep the request open, which is what lets the loading state be seen. Each serves
  // once, so the first chat gets the page and the second the error, in the order registered here.
  for (const auto& c : cases) http->on("GET", inboxtest::chatPath("chat/dialogues")).json(c.reply).hold().once();
  stubAdmins();
  auto& app = platform::Application::shared();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chat = std::make_shared<MZChatViewController>();
    chat->userMessage = row(0);
    push(chat);
    // The loading view is a shared object, so it must be hidden again before the next case, or
    // that case would find it visible from this one.
    auto hud = MZProgressHUD::shared();
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->superview(), chat->view()) << "over the chat, not the window";
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    // Releasing lets the answer through, and settling lets the screen act on it. The checks after
    // this need both steps.
    http->releaseHeld();
    settle();
    EXPECT_FALSE(hud->isVisible());
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    nav->popToRootViewController(false);
    settle();
  }
}

// A code other than 0 means the page failed. The list stays empty, without even a time row, and
// the server's own text is shown exactly once.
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

TEST_F(ChatScreenTest, TheTitleButtonNamesTheCustomerAndOpensTheProfile) {
  std::vector<MZChatViewController::ProfileOf> profiles;
  // The profile screen is replaced by a plain controller, and the values it is asked with are
  // recorded. That way the test sees which customer was meant without building a real profile.
  MZChatViewController::setProfileScreen([&](const MZChatViewController::ProfileOf& p) {
    profiles.push_back(p);
    return std::make_shared<platform::ViewController>();
  });
  stubEmptyHistory();
  auto chat = std::make_shared<MZChatViewController>();
  chat->userMessage = row(0);
  // A fans id that the row helper does not set, so finding 501 in the recorded call shows it came
  // from this row.
  chat->userMessage->fans_id = 501;
  push(chat);
  auto button = chat->titleButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle(), "陈小姐");
  EXPECT_EQ(button->titleLabel()->font(), platform::Font::boldSystem(18));
  EXPECT_EQ(chat->title(), "陈小姐");
  button->sendActions(platform::kTouchUpInside);
  settle();
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].fans_id, 501);
  // Three screens: the root, the chat and the profile.
  EXPECT_EQ(nav->viewControllers().size(), 3u) << "the profile is pushed above the chat";
  // The setter is static and its function refers to the local list above, so it is cleared before
  // that list goes away.
  MZChatViewController::setProfileScreen({});
}

// Invitations wait with the shared socket manager until a chat opens. The opening takes those with
// its own uid, shows the first and leaves the others' where they were.
TEST_F(ChatScreenTest, AnInvitationOfThisConversationShowsInTheStripUntilClosed) {
  struct Case {
    const char* name;
    std::vector<json> notices;
    bool shown;
    std::string text;
    std::vector<json> left;  // what stays with the dispatcher
  };
  // Belongs to buyer-2, while the chats opened here are with buyer-1, so it must still be with the
  // manager after each opening that finds it there.
  const json other = {{"uid", "buyer-2"}, {"content", "小王邀请您接待王先生"}};
  const std::vector<Case> cases{
      {"none", {}, false, "", {}},
      {"another conversation's", {other}, false, "", {other}},
      {"this conversation's, the first of two",
       {other, {{"uid", "buyer-1"}, {"content", "小王邀请您接待陈小姐"}}, {{"uid", "buyer-1"}, {"content", "小李邀请您接待陈小姐"}}},
       true,
       "小王邀请您接待陈小姐",
       {other}},
  };
  stubEmptyHistory();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MZSocketManager::sharedInstance()->takeInvitations(other["uid"]);  // what the case before left
    for (const auto& notice : c.notices) MZSocketManager::sharedInstance()->keepInvitation(notice["uid"], notice["content"]);
    auto chat = std::make_shared<MZChatViewController>();
    chat->userMessage = row(0);
    push(chat);
    auto strip = chat->hintView.lock();
    ASSERT_TRUE(strip);
    EXPECT_EQ(!strip->isHidden(), c.shown);
    EXPECT_EQ(chat->hintLabel.lock()->text(), c.text);
    // In the last case two notices match, yet neither is waiting here after the opening: the
    // second is taken from the manager together with the first.
    EXPECT_TRUE(chat->chatAlertArray.empty());
    EXPECT_EQ(MZSocketManager::sharedInstance()->invitations(), c.left);
    auto table = chat->chatTable.lock();
    // Remembered before the strip is closed, to show that the table then grows upwards with its
    // bottom edge in place, and does not just slide up.
    const auto tableBottom = table->frame().maxY();
    EXPECT_EQ(table->frame().y(), c.shown ? MZChatViewController::kHintHeight : 0) << "the strip lies above the table";
    if (c.shown) {
      chat->hintCloseButton.lock()->sendActions(platform::kTouchUpInside);
      EXPECT_TRUE(strip->isHidden());
      EXPECT_EQ(table->frame().y(), 0) << "the table takes the strip's place";
      EXPECT_EQ(table->frame().maxY(), tableBottom);
    }
    nav->popToRootViewController(false);
    settle();
  }
}

// Covers both records the type can come from. An empty type counts the same as a missing one, and
// a record that does tell it makes the request needless.
TEST_F(ChatScreenTest, TheCustomersDetailsAreFetchedOnlyWhenNoRecordTellsTheRegisterType) {
  struct Case {
    const char* name;
    // Three states are needed: "-" for no row, no value for a row without a type, and an empty
    // string for a row whose type is empty.
    std::optional<std::string> rowType;  // the conversation row's; no row at all when "-"
    std::optional<std::string> userType;  // the profile's customer, when set
    bool asked;
  };
  const std::vector<Case> cases{
      {"the row tells", "weixin", std::nullopt, false},
      {"the profile's customer tells", "-", "pelora", false},
      {"the row tells nothing", std::nullopt, std::nullopt, true},
      {"the row's is empty", "", std::nullopt, true},
      {"the profile's customer's is empty", "-", "", true},
  };
  http->on("GET", kSummary).json(summaryReply("小周"));
  stubEmptyHistory();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stubs serve all the cases, but the recorded requests would add up, and the count below
    // is per opening.
    http->forgetRequests();
    auto chat = std::make_shared<MZChatViewController>();
    if (c.rowType != std::optional<std::string>("-")) {
      chat->userMessage = row(0);
      chat->userMessage->register_type = c.rowType;
      chat->userMessage->fans_id = 45;
      chat->userMessage->fans_type = 1;
    }
    if (c.userType) {
      MZUserModel customer;
      customer.uid = "buyer-1";
      customer.nickname = "陈小姐";
      customer.fans_id = 45;
      // Differs from the row's fans type of 1, so the request shows which record it was built
      // from.
      customer.fans_type = 2;
      customer.register_type = c.userType;
      chat->user = customer;
    }
    push(chat);
    const auto asked = summaryRequests();
    ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
    if (!c.asked) {
      EXPECT_FALSE(chat->userDetail);
      continue;
    }
    const auto sent = asked.front().parameters();
    EXPECT_EQ(sent.at("fans_id"), "45") << "by fans id, since no record says the customer is a platform buyer";
    EXPECT_EQ(sent.count("buyer_id"), 0u);
    EXPECT_EQ(sent.at("fans_type"), c.userType ? "2" : "1") << "the profile's customer's fans type comes first";
    ASSERT_TRUE(chat->userDetail);
    EXPECT_EQ(chat->userDetail->nickname, "小周");
    EXPECT_EQ(chat->userDetail->comment, "老客");
    EXPECT_EQ(chat->userDetail->avatar, "http://a/45.png");
    EXPECT_EQ(chat->userDetail->country + chat->userDetail->province + chat->userDetail->city, "中国浙江杭州");
    EXPECT_EQ(chat->titleButton()->currentTitle(), "陈小姐") << "a record at hand keeps its name";
    nav->popToRootViewController(false);
    settle();
  }
}

// Neither a row nor a customer is set, so the screen has to build the customer itself: the name
// from the details, the uid and external id from its own fields.
TEST_F(ChatScreenTest, OpenedWithTheIdsAloneTheDetailsMakeTheCustomerAndTheTitle) {
  http->on("GET", kSummary).json(summaryReply("小周"));
  stubEmptyHistory(false);
  auto chat = std::make_shared<MZChatViewController>();
  chat->uid = "buyer-1";
  chat->external_id = 3;
  // An empty type leaves the register type unknown, which is what makes the screen ask for the
  // details.
  chat->register_type = "";
  push(chat);
  const auto asked = summaryRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.front().parameters().at("fans_type"), "1") << "without a record the fans type is 1";
  ASSERT_TRUE(chat->user);
  EXPECT_EQ(chat->user->nickname, "小周");
  EXPECT_EQ(chat->user->uid, "buyer-1");
  // The details answer has no such field, so the 3 can only be the one given to the screen above.
  EXPECT_EQ(chat->user->external_id, 3);
  EXPECT_EQ(chat->title(), "小周");
  EXPECT_EQ(chat->titleButton()->currentTitle(), "小周");
}

TEST_F(ChatScreenTest, FailedDetailsShowTheServersTextAndLeaveTheRecords) {
  struct Case {
    const char* name;
    json reply;
    std::string toast;
  };
  // An error answer brings its own text to show. An answer without the customer's part has none,
  // so a fixed text is expected in its place.
  const std::vector<Case> cases{{"an error", {{"error_response", {{"code", 50001}, {"msg", "客户不存在"}}}}, "客户不存在"},
                                {"no summary", {{"response", json::object()}}, "服务器请求错误"}};
  for (const auto& c : cases) http->on("GET", kSummary).json(c.reply).once();
  stubEmptyHistory(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list of toasts is shared by the cases, and each case expects exactly one.
    chattest::ChatTest::toasts.clear();
    auto chat = std::make_shared<MZChatViewController>();
    chat->userMessage = row(0);
    // With the type still set no details would be asked for, and neither failure would happen.
    chat->userMessage->register_type.reset();
    push(chat);
    EXPECT_EQ(chattest::ChatTest::toasts, std::vector<std::string>{c.toast});
    EXPECT_FALSE(chat->userDetail);
    EXPECT_FALSE(chat->user);
    EXPECT_EQ(chat->titleButton()->currentTitle(), "陈小姐");
    nav->popToRootViewController(false);
    settle();
  }
}

}  // namespace
