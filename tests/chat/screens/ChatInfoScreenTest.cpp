// The chat info screen: the grid's maths, the customer summary of a fan, a buyer and a seller,
// the admins from the store then the server, inviting through the picker, quitting the reception
// with the way back, and the remark notice matched by the id's magnitude.
#include <gtest/gtest.h>

#include "chat/CoreDataManagerChatAdmin.h"
#include "chat/UserMessage.h"
#include "chat/screens/MZChatAdminController.h"
#include "chat/screens/MZChatInfoController.h"
#include "chat/screens/MZChatScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/chat/screens/InboxTestSupport.h"

namespace {

using nlohmann::json;
using inboxtest::chatPath;

const std::string kSummary = "/gw/oauthentry/mzv.crm.user.info/1.0.0/summary";
const std::string kSeller = "/gw/oauthentry/mzv.fenxiao.supplier.seller.team/1.0.0/get";

json adminJson(std::int32_t id, const std::string& nickname) {
  return {{"admin_id", id}, {"nickname", nickname}, {"avatar", ""}, {"online", 1}, {"reply_fans_count", 0}};
}
json adminReply(const std::vector<json>& admins) { return {{"code", 0}, {"msg", ""}, {"data", {{"admin_list", admins}}}}; }
json ok() { return {{"code", 0}, {"msg", ""}, {"data", json::object()}}; }
json summary(const std::string& name, const std::string& remark) {
  return {{"response",
           {{"coupon_num", 0},
            {"fans_info",
             {{"fans_id", 45}, {"fans_type", 1}, {"buyer_id", 0}, {"is_follow", 1}, {"name", name}, {"telephone", ""},
              {"avatar", ""}, {"gender", 0}, {"trade_total", 0}, {"trade_count", 0}, {"total_amount", "0"}, {"remark", remark},
              {"country", "中国"}, {"province", "浙江"}, {"city", "杭州"}, {"points", 0}, {"follow_date", ""}, {"last_talk_date", ""}}}}}};
}

MZChatAdmin admin(std::int32_t id, const std::string& nickname) {
  MZChatAdmin a;
  a.admin_id = id;
  a.nickname = nickname;
  return a;
}

TEST(ChatInfoGrid, TilesPerLineSlotsAndRowHeightFollowTheScreenWidth) {
  struct Width {
    double width;
    std::int32_t perLine;
    double padding;
  };
  for (const auto& c : std::vector<Width>{{320, 4, 50.0 / 3}, {375, 5, 11.25}, {414, 5, 21}, {100, 1, 0}}) {
    const auto g = MZChatInfoController::gridFor(c.width);
    EXPECT_EQ(g.numberPerLine, c.perLine) << c.width;
    EXPECT_DOUBLE_EQ(g.padding, c.padding) << c.width;
  }
  const auto g = MZChatInfoController::gridFor(320);
  struct Slot {
    std::size_t index;
    double x, y;
  };
  for (const auto& c : std::vector<Slot>{{0, 15, 10}, {1, 91, 10}, {2, 168, 10}, {3, 245, 10}, {4, 15, 105}, {8, 15, 200}, {9, 91, 200}}) {
    const auto p = MZChatInfoController::slotOrigin(c.index, g);
    EXPECT_EQ(p.x, c.x) << c.index;
    EXPECT_EQ(p.y, c.y) << c.index;
  }
  struct Height {
    std::size_t admins;
    double height;
  };
  // The last line holding the add button alone is 25 points lower.
  for (const auto& c : std::vector<Height>{{0, 80}, {3, 105}, {4, 175}, {7, 200}, {8, 270}}) {
    EXPECT_EQ(MZChatInfoController::containerHeightFor(c.admins, 4), c.height) << c.admins;
  }
  EXPECT_EQ(MZChatInfoController::containerHeightFor(2, 1), 295) << "one tile a line";
  EXPECT_EQ(MZChatInfoController::titleFor(0), "接待信息");
  EXPECT_EQ(MZChatInfoController::titleFor(3), "接待信息(3人)");
  EXPECT_EQ(MZChatInfoController::nameWithRemark("小周", "  老客 "), "小周 (老客)");
  EXPECT_EQ(MZChatInfoController::nameWithRemark("小周", " \t"), "小周");
}

class ChatInfoScreenTest : public inboxtest::InboxTest {
 protected:
  void SetUp() override {
    InboxTest::SetUp();
    MZChatScreens::registerScreens();
  }
  // Replies, stores and the picker's groupings until none is left: each can start the next.
  static void quiet() {
    for (int i = 0; i < 4; ++i) {
      settle();
      platform::DispatchQueue::drainAll();
    }
    settle();
  }
  static std::shared_ptr<MZUserMessageModel> row(const std::string& registerType, std::int32_t fansId) {
    auto m = std::make_shared<MZUserMessageModel>();
    m->uid = "buyer-1";
    m->nickname = "陈小姐";
    m->comment = " 龙井常客 ";
    m->register_type = registerType;
    m->fans_id = fansId;
    m->fans_type = 1;
    return m;
  }
  std::shared_ptr<MZChatInfoController> make(const std::string& registerType = "weixin", std::int32_t fansId = 45) {
    auto info = std::make_shared<MZChatInfoController>();
    info->uid = "buyer-1";
    info->register_type = registerType;
    info->fans_id = fansId;
    info->last_m_id = 88;
    info->userMessage = row(registerType, fansId);
    return info;
  }
  // Each tile and the add button as "name@x,y", line by line.
  std::vector<std::string> tiles(const MZChatInfoController& info) const {
    std::vector<std::string> out;
    auto views = info.containerView->subviews();
    std::stable_sort(views.begin(), views.end(), [](const auto& a, const auto& b) {
      return std::make_pair(a->frame().y(), a->frame().x()) < std::make_pair(b->frame().y(), b->frame().x());
    });
    for (const auto& v : views) {
      if (v->tag() == MZChatInfoController::kAddButtonTag) {
        out.push_back("+@" + std::to_string(static_cast<int>(v->frame().x())) + "," + std::to_string(static_cast<int>(v->frame().y())));
      } else if (v->tag() >= MZChatInfoController::kTileTagBase) {
        auto texts = mztest::ui::visibleTexts(v);
        out.push_back((texts.empty() ? std::string("?") : texts.front()) + "@" + std::to_string(static_cast<int>(v->frame().x())) + "," +
                      std::to_string(static_cast<int>(v->frame().y())));
      }
    }
    return out;
  }
  static std::vector<std::string> stored(const std::string& uid) {
    std::vector<MZChatAdmin> got;
    CoreDataManagerChatAdmin::readChatAdminWhere(CoreDataManagerChatAdmin::conversation(uid), "ChatFanAdmin",
                                                 {[&](auto admins) { got = admins.valueOr({}); }, "admins"});
    mztest::settle();
    std::vector<std::string> out;
    for (const auto& a : got) out.push_back(a.nickname);
    return out;
  }
};

TEST_F(ChatInfoScreenTest, StoredAdminsDrawTheGridUntilTheServersListReplacesThem) {
  CoreDataManagerChatAdmin::saveFanAdminArray(std::vector<MZChatAdmin>{admin(7, "小王"), admin(chattest::kMe, "店员")}, "buyer-1");
  mztest::settle();
  http->on("GET", kSummary).json(summary("小周", "老客"));
  http->on("GET", chatPath("chat/admin/list")).json(adminReply({})).hold();
  auto info = make();
  push(info);
  EXPECT_EQ(info->title(), "接待信息(2人)");
  EXPECT_EQ(tiles(*info), (std::vector<std::string>{"小王@15,10", "店员@91,10", "+@168,10"}));
  EXPECT_EQ(info->containerHeight, 105);
  EXPECT_TRUE(info->canManageChat);
  EXPECT_FALSE(info->quitChatButton->isHidden());
  EXPECT_EQ(info->nicknameLabel->text(), "小周 (老客)") << "the summary's name and remark";
  EXPECT_EQ(info->locationLabel->text(), "中国 浙江 杭州");
  const auto asked = http->requests();
  const auto summaryAsked = std::find_if(asked.begin(), asked.end(), [](const auto& r) { return r.path == kSummary; });
  ASSERT_NE(summaryAsked, asked.end());
  EXPECT_EQ(summaryAsked->parameters().at("fans_id"), "45");
  EXPECT_EQ(summaryAsked->parameters().at("fans_type"), "1");
  EXPECT_EQ(summaryAsked->parameters().count("buyer_id"), 0u);

  // The server has nobody in reception any more.
  http->releaseHeld();
  settle();
  EXPECT_EQ(info->title(), "接待信息");
  EXPECT_EQ(tiles(*info), (std::vector<std::string>{"+@15,10"}));
  EXPECT_EQ(info->containerHeight, 80);
  EXPECT_FALSE(info->canManageChat);
  EXPECT_TRUE(info->quitChatButton->isHidden());
  EXPECT_TRUE(stored("buyer-1").empty());
  const auto params = asked.back().parameters();
  EXPECT_EQ(asked.back().path, chatPath("chat/admin/list"));
  EXPECT_EQ(params.at("uid"), "buyer-1");
  EXPECT_EQ(params.at("fans_type"), "weixin");
}

TEST_F(ChatInfoScreenTest, EachKindOfCustomerIsSummarisedByItsOwnId) {
  // A buyer of the platform: by buyer id.
  http->on("GET", kSummary).json(summary("小周", "")).once();
  http->on("GET", chatPath("chat/admin/list")).json(adminReply({}));
  auto buyer = make("pelora", 61);
  push(buyer);
  auto sent = http->requests().front().parameters();
  EXPECT_EQ(sent.count("fans_id"), 0u);
  EXPECT_EQ(sent.at("buyer_id"), "61");
  EXPECT_EQ(buyer->theUser->register_type, "pelora");
  EXPECT_EQ(buyer->nicknameLabel->text(), "小周");

  // A seller without a shop id is not summarised at all; with one, by the seller call.
  http->forgetRequests();
  push(make("fenxiao", 0));
  for (const auto& r : http->requests()) EXPECT_NE(r.path, kSeller);
  http->on("POST", kSeller)
      .once()
      .json({{"response",
              {{"logo", ""}, {"remark", "老伙伴"}, {"team_name", "分销小店"}, {"level", "1"}, {"first_buy_time", ""},
               {"last_buy_time", ""}, {"buy_cnt", 0}, {"average_pay", 0}}}});
  auto seller = make("fenxiao", 3001);
  push(seller);
  EXPECT_EQ(seller->nicknameLabel->text(), "分销小店") << "a seller's name stands alone";
  EXPECT_EQ(seller->locationLabel->text(), "");
  ASSERT_TRUE(seller->theUser);
  EXPECT_EQ(seller->theUser->comment, "老伙伴");

  // A failed seller call tells the server's text.
  http->on("POST", kSeller).json({{"error_response", {{"code", 50001}, {"msg", "系统繁忙"}}}});
  chattest::ChatTest::toasts.clear();
  push(make("fenxiao", 3002));
  EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"系统繁忙"}));
}

TEST_F(ChatInfoScreenTest, ARemarkNoticeUpdatesTheScreenWhoseIdHasItsMagnitude) {
  http->on("GET", kSummary).json({{"error_response", {{"code", 50001}, {"msg", "系统繁忙"}}}});
  http->on("GET", chatPath("chat/admin/list")).json(adminReply({}));
  auto info = make("pelora", -42);
  push(info);
  EXPECT_EQ(info->nicknameLabel->text(), "陈小姐 (龙井常客)") << "the opener's record until the summary comes";
  struct Case {
    json fansid;
    std::string remark;
    std::string shown;
  };
  for (const auto& c : std::vector<Case>{{41, "别人", "陈小姐 (龙井常客)"},
                                         {42, " 新备注", "陈小姐 ( 新备注)"},
                                         {"42", "", "陈小姐"},
                                         {"x42", "坏的", "陈小姐"},
                                         {json(), "坏的", "陈小姐"}}) {
    platform::NotificationCenter::defaultCenter().post(MZChatInfoController::kRemarkNotification, nullptr,
                                                       {{"fansid", c.fansid}, {"remark", c.remark}});
    EXPECT_EQ(info->nicknameLabel->text(), c.shown) << c.fansid;
  }
}

TEST_F(ChatInfoScreenTest, InvitedAdminsJoinOnceAndTheRestOfTheScreenStays) {
  http->on("GET", kSummary).json(summary("小周", ""));
  http->on("GET", chatPath("chat/admin/list")).json(adminReply({adminJson(7, "小王"), adminJson(8, "小李"), adminJson(9, "小赵")}));
  auto info = make();
  push(info);
  EXPECT_FALSE(info->canManageChat);

  // The add button presents the picker with the admins in reception.
  http->on("GET", chatPath("team/admin/list")).json(adminReply({adminJson(7, "小王"), adminJson(10, "小钱"), adminJson(11, "小孙")}));
  auto add = std::dynamic_pointer_cast<platform::Button>(info->containerView->viewWithTag(MZChatInfoController::kAddButtonTag));
  ASSERT_TRUE(add);
  ASSERT_TRUE(mztest::ui::tap(*add));
  quiet();
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
  ASSERT_TRUE(navigation);
  auto picker = std::dynamic_pointer_cast<MZChatAdminController>(navigation->viewControllers().front());
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->hasJoinedInChat(7));

  // A failed invitation changes nothing.
  http->on("GET", chatPath("receive/fans")).json({{"code", 40001}, {"msg", "对方已下线"}, {"data", json::object()}}).once();
  info->joinChat({admin(10, "小钱")});
  settle();
  EXPECT_EQ(chattest::ChatTest::toasts.back(), "对方已下线");
  EXPECT_EQ(info->chatAdminArray.size(), 3u);

  http->on("GET", chatPath("receive/fans")).json(ok()).once();
  picker->finishBlock({admin(10, "小钱"), admin(10, "小钱"), admin(11, "小孙")});
  settle();
  auto sent = asked("receive/fans").back();
  EXPECT_EQ(sent.at("uid"), "buyer-1");
  EXPECT_EQ(sent.at("fans_type"), "weixin");
  EXPECT_EQ(sent.at("m_id"), "88");
  std::vector<std::string> ids;
  for (const auto& r : http->requests()) {
    if (r.path != chatPath("receive/fans")) continue;
    ids.clear();
    const auto query = r.url.substr(r.url.find('?') + 1);
    for (std::size_t at = query.find("admin_list="); at != std::string::npos; at = query.find("admin_list=", at + 1)) {
      ids.push_back(query.substr(at + 11, query.find('&', at) - at - 11));
    }
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"10", "11"})) << "each chosen id once";
  EXPECT_EQ(chattest::ChatTest::toasts.back(), "邀请接待成功");
  EXPECT_EQ(tiles(*info), (std::vector<std::string>{"小王@15,10", "小李@91,10", "小赵@168,10", "小钱@245,10", "小孙@15,105", "+@91,105"}));
  EXPECT_EQ(info->containerHeight, 200);
  EXPECT_EQ(info->title(), "接待信息(3人)") << "the title waits for the next list";
  EXPECT_FALSE(info->canManageChat);
  EXPECT_TRUE(info->quitChatButton->isHidden());
  EXPECT_EQ(stored("buyer-1"), (std::vector<std::string>{"小王", "小李", "小赵", "小钱", "小孙"}));
}

TEST_F(ChatInfoScreenTest, QuittingTheReceptionGoesBackBelowTheChat) {
  CoreDataManager::sharedInstance()->saveEntities({inboxtest::conversation("buyer-1", 100)}, UserMessage::kEntityName, false, false,
                                                  [](platform::Result<CoreDataManager::Objects>) {});
  mztest::settle();
  http->on("GET", kSummary).json(summary("小周", ""));
  http->on("GET", chatPath("chat/admin/list")).json(adminReply({adminJson(chattest::kMe, "店员")}));
  http->on("GET", chatPath("chat/dialogues")).json({{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", json::array()}}}});
  auto list = std::make_shared<platform::ViewController>();
  push(list);
  auto chat = std::make_shared<MZChatViewController>();
  chat->userMessage = row("weixin", 45);
  push(chat);
  auto info = make();
  push(info);
  ASSERT_FALSE(info->quitChatButton->isHidden());

  // "取消" keeps everything; a refused release only tells why.
  ASSERT_TRUE(mztest::ui::tap(*info->quitChatButton));
  settle();
  auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "是否要退出接待？");
  ASSERT_TRUE(mztest::ui::pressAlertButton("取消"));
  settle();
  EXPECT_TRUE(asked("fans/release").empty());
  http->on("GET", chatPath("fans/release")).json({{"code", 20001}, {"msg", "没有这个客户"}, {"data", json::object()}}).once();
  ASSERT_TRUE(mztest::ui::tap(*info->quitChatButton));
  settle();
  ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(chattest::ChatTest::toasts.back(), "没有这个客户");
  EXPECT_EQ(top(), info);

  http->on("GET", chatPath("fans/release")).json(ok()).once();
  ASSERT_TRUE(mztest::ui::tap(*info->quitChatButton));
  settle();
  ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));
  settle();
  const auto sent = asked("fans/release").back();
  EXPECT_EQ(sent.at("uid"), "buyer-1");
  EXPECT_EQ(sent.at("m_id"), "88");
  EXPECT_EQ(chattest::ChatTest::toasts.back(), "退出接待成功");
  EXPECT_EQ(top(), list) << "back to the screen below the chat";
  EXPECT_EQ(storedUids(), std::vector<std::string>{});
  EXPECT_TRUE(stored("buyer-1").empty());
}

TEST_F(ChatInfoScreenTest, WithoutAChatOnTheStackTheScreenStaysAfterQuitting) {
  http->on("GET", kSummary).json(summary("小周", ""));
  http->on("GET", chatPath("chat/admin/list")).json(adminReply({adminJson(chattest::kMe, "店员")}));
  http->on("GET", chatPath("fans/release")).json(ok());
  auto info = make();
  push(info);
  info->leaveChat();
  settle();
  EXPECT_EQ(chattest::ChatTest::toasts.back(), "退出接待成功");
  EXPECT_EQ(top(), info);
}

}  // namespace
