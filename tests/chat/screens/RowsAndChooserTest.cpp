// The message short texts, the conversation rows' fills, the reception-state chooser and the
// phone-notification switch of the desktop-client overlay.
#include <gtest/gtest.h>

#include "chat/MZSocketManager.h"
#include "chat/MZUserMessageModel.h"
#include "chat/MZUserModel.h"
#include "chat/screens/MZAdminChangeStatusView.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "chat/screens/MZCustomerMessageCell.h"
#include "chat/screens/MZMessageCell.h"
#include "chat/screens/MZWebOnlineView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/MZPreferenceDataManager.h"
#include "tests/chat/screens/InboxTestSupport.h"

namespace inboxtest {
namespace {

MZUserMessageModel message(json changes = json::object()) {
  auto parsed = platform::fromJson<MZUserMessageModel>(conversation("u1", 0, std::move(changes)));
  // A row that does not parse fails the test here, yet an empty model is returned so that the
  // caller can go on and show its own mismatches too.
  EXPECT_TRUE(parsed) << parsed.error();
  return parsed ? *parsed : MZUserMessageModel{};
}

MZUserModel customer(const std::string& comment) {
  MZUserModel u;
  u.uid = "c1";
  u.nickname = "小周";
  u.comment = comment;
  return u;
}

TEST(MessageShortText, TypesInTheirOrderAndTheCutOfALongText) {
  const std::string t23(23, 'a'), t24(24, 'a');
  struct Case {
    std::string type, content;
    std::optional<std::string> menu;
    std::string shown;
  };
  // A text is cut to 23 units: 23 letters stay, 24 lose the last. A link of 80 is left whole. For
  // click and view the menu name is put in the sentence, but for click an empty name counts as
  // none. An unknown type reads [未知], while an empty type reads as nothing.
  const std::vector<Case> cases = {
      {"text", t23, std::nullopt, t23},
      {"text", t24, std::nullopt, t23},
      {"link", std::string(80, 'x'), std::nullopt, std::string(80, 'x')},
      {"image", "", std::nullopt, "[图片]"},
      {"voice", "", std::nullopt, "[语音]"},
      {"video", "", std::nullopt, "[视频]"},
      {"news", "", std::nullopt, "[图文]"},
      {"card", "", std::nullopt, "[图文]"},
      {"multicard", "", std::nullopt, "[卡片]"},
      {"location", "", std::nullopt, "[地理位置]"},
      {"click", "", std::nullopt, "[菜单回复点击]"},
      {"click", "", std::string(""), "[菜单回复点击]"},
      {"click", "", std::string("会员"), "我点击了 -【会员】"},
      {"view", "", std::nullopt, "[菜单链接点击]"},
      {"view", "", std::string("官网"), "我点击了 -【官网】"},
      {"scan", "", std::nullopt, "[二维码扫描]"},
      {"sticker", "x", std::nullopt, "[未知]"},
      {"", "x", std::nullopt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MZBubbleCellModel::shortContent(c.type, c.content, c.menu), c.shown) << c.type << " " << c.content;
}

TEST(MessageShortText, ALongTextIsCutOnWholeCharacters) {
  // 22 units, then an emoji of two units across the cut: it goes whole, never half.
  const std::string text = std::string(22, 'a') + "😀" + "tail";
  EXPECT_EQ(MZBubbleCellModel::shortContent("text", text, std::nullopt), std::string(22, 'a'));
  // A family emoji (several code points joined) is one character.
  const std::string family = std::string(20, 'b') + "👨‍👩‍👧" + "x";
  // The 20 letters leave room for 3 units, but the joined emoji needs 8: two for each of the three
  // faces and one for each of the two joiners. It is dropped whole, and the x after it does not
  // move up.
  EXPECT_EQ(MZBubbleCellModel::shortContent("text", family, std::nullopt), std::string(20, 'b'));
  // The 25 characters are cut to 23. Each takes three bytes in UTF-8, so a cut that counted bytes
  // would leave seven.
  const std::string chinese(std::string("一二三四五六七八九十") + "一二三四五六七八九十" + "一二三四五");
  EXPECT_EQ(MZBubbleCellModel::shortContent("text", chinese, std::nullopt), "一二三四五六七八九十一二三四五六七八九十一二三");
  // A conversation row and a chat message read the same way.
  EXPECT_EQ(MZBubbleCellModel::getShortContentFromUserMessage(message({{"message_type", "voice"}})), "[语音]");
}

TEST(ConversationRow, BadgeRemarkNewMarkAndTime) {
  struct Case {
    int unread;
    bool shown;
    std::string text;
  };
  const std::vector<Case> badges = {{0, false, "0"}, {1, true, "1"}, {99, true, "99"}, {100, true, "99"}, {5000, true, "99"},
                                     {-5, false, "0"}};  // no conversation has fewer than none unread
  // One cell is filled again and again, as in a table that reuses cells, so that something left
  // over from the fill before would show.
  MZCustomerMessageCell cell;
  for (const auto& b : badges) {
    cell.buildCellWithMessageModel(message({{"message_unread_count", b.unread}}));
    EXPECT_EQ(!cell.badgeLb->isHidden(), b.shown) << b.unread;
    // The text is compared for a shown badge only; for 0 and -5 the badge is hidden and its text
    // does not matter.
    if (b.shown) {
      EXPECT_EQ(cell.badgeLb->text(), b.text) << b.unread;
    }
  }
  cell.buildCellWithMessageModel(message({{"comment", "老客"}, {"is_new", true}}));
  EXPECT_EQ(cell.nameLb->text(), "客户u1 (老客)");
  EXPECT_FALSE(cell.freshTagLb->isHidden());
  EXPECT_EQ(cell.timeLb->text(), "") << "a last message at 0 shows no time";
  // The same cell without a remark or the new mark: the name must lose its brackets and the tag
  // must hide again.
  cell.buildCellWithMessageModel(message());
  EXPECT_EQ(cell.nameLb->text(), "客户u1");
  EXPECT_TRUE(cell.freshTagLb->isHidden());
  EXPECT_EQ(cell.uid, "u1");
}

TEST(ConversationRow, TheDistributorMarkFollowsTheName) {
  const double room = platform::Screen::main().bounds().width() - MZCustomerMessageCell::kNameRoom;
  MZCustomerMessageCell cell;
  cell.buildCellWithMessageModel(message({{"register_type", "fenxiao"}, {"nickname", "短"}}));
  EXPECT_FALSE(cell.fenxiaoLB->isHidden());
  const double width = platform::FontMetrics::width("短", cell.nameLb->font());
  // What the name leaves free of the room is added to 50. With a room of 200 and a name 14 wide,
  // say, the constraint is 200 - 14 + 50 = 236.
  EXPECT_DOUBLE_EQ(cell.nameLBTrailingConstraint, room - width + 50);
  cell.buildCellWithMessageModel(message({{"register_type", "fenxiao"}, {"nickname", std::string(60, 'W')}}));
  EXPECT_DOUBLE_EQ(cell.nameLBTrailingConstraint, 50) << "a name at least as wide as the room keeps 50";
  cell.buildCellWithMessageModel(message());
  EXPECT_TRUE(cell.fenxiaoLB->isHidden());
  EXPECT_DOUBLE_EQ(cell.nameLBTrailingConstraint, 10);
}

TEST(ConversationRow, CustomerAndSearchFillsAndTheSendList) {
  MZCustomerMessageCell cell;
  cell.buildCellWithCustomerModel(customer("老客"));
  // The name and the remark are two runs, so the remark can have its own grey. The brackets here
  // are full-width and follow the name without a space, unlike the plain ones of the conversation
  // row.
  ASSERT_EQ(cell.nameLb->attributedText().size(), 2u);
  EXPECT_EQ(cell.nameLb->text(), "小周（老客）");
  EXPECT_EQ(cell.nameLb->attributedText()[1].text, "（老客）");
  EXPECT_EQ(cell.nameLb->attributedText()[1].color, platform::Color::rgb255(153, 153, 153));
  ASSERT_EQ(cell.rightButtons.size(), 1u);
  EXPECT_DOUBLE_EQ(cell.rightSwipeWidth, 0.3);
  // An empty remark must also clear the runs of the fill before, leaving plain text.
  cell.buildCellWithCustomerModel(customer(""));
  EXPECT_EQ(cell.nameLb->text(), "小周");
  EXPECT_TRUE(cell.nameLb->attributedText().empty());

  cell.buildCellWithSearchModel(customer("老客"));
  EXPECT_EQ(cell.nameLb->text(), "小周");
  EXPECT_EQ(cell.messageLb->text(), "备注：老客");
  cell.buildCellWithSearchModel(customer(""));
  EXPECT_EQ(cell.messageLb->text(), "");

  MZMessageCell plain;
  plain.setViewsByMessageForShort(message({{"comment", "老客"}, {"message_unread_count", 8}}));
  EXPECT_EQ(plain.messageLB->text(), "老客");
  EXPECT_TRUE(plain.unreadLB->isHidden()) << "no unread count in the send list";
  EXPECT_TRUE(plain.avatarIV->image()) << "no address: the default avatar";
}

class Chooser : public InboxTest {
 protected:
  void SetUp() override {
    InboxTest::SetUp();
    // The store is one shared instance, so the state is set to 1 before a test and does not depend
    // on what ran earlier.
    store().setStatusWithStatus("1");
  }
  static MZPreferenceDataManager& store() { return MZPreferenceDataManager::sharedInstance(); }
  std::shared_ptr<MZAdminChangeStatusView> open(std::vector<std::int64_t>* chosen) {
    auto chooser = MZAdminChangeStatusView::make();
    // The callback keeps the caller's pointer, so the vector has to live as long as the chooser
    // may still report a choice.
    chooser->showStatusViewWithAction([chosen](std::int64_t state) { chosen->push_back(state); });
    mztest::settle();
    return chooser;
  }
  static std::shared_ptr<platform::Button> option(MZAdminChangeStatusView& chooser, long state) {
    auto view = chooser.optionViewForState(state);
    // The option is a view that holds its button, so the first button among its subviews is the
    // one to tap. With none the result is null.
    for (const auto& sub : view->subviews()) {
      if (auto button = std::dynamic_pointer_cast<platform::Button>(sub)) return button;
    }
    return nullptr;
  }
  static std::shared_ptr<platform::View> marked(MZAdminChangeStatusView& chooser) {
    for (long s : {0L, 1L, 2L}) {
      // The mark lies in the option's button.
      const auto option = chooser.optionViewForState(s);
      // The mark has to be attached before its ancestors mean anything. A mark in none of the
      // three options gives null, which is how a test sees that nothing is marked.
      if (option && chooser.selectIV->superview() && chooser.selectIV->isDescendantOf(*option)) return option;
    }
    return nullptr;
  }
  const std::string update = chatPath("admin/preferences/update");
};

TEST_F(Chooser, TheStoredStateIsMarkedAndChoosingItSendsNothing) {
  std::vector<std::int64_t> chosen;
  auto chooser = open(&chosen);
  EXPECT_EQ(marked(*chooser), chooser->onlineView);
  EXPECT_TRUE(chooser->superview());
  option(*chooser, 1)->tap();
  mztest::settle();
  EXPECT_FALSE(chooser->superview());
  EXPECT_TRUE(http->requests().empty());
  EXPECT_TRUE(chosen.empty());

  store().setStatusWithStatus("7");
  auto odd = open(&chosen);
  EXPECT_FALSE(marked(*odd)) << "a state outside 0 to 2 is marked nowhere";
}

TEST_F(Chooser, ABusyChoiceIsSentAsItemFourAndStoredExactlyAfterSuccess) {
  http->on("POST", update).once().json({{"code", 0}, {"msg", ""}, {"data", json::array()}});
  std::vector<std::int64_t> chosen;
  auto chooser = open(&chosen);
  option(*chooser, 2)->tap();
  mztest::settle();
  ASSERT_EQ(http->requests().size(), 1u);
  auto sent = http->requests()[0].parameters();
  EXPECT_EQ(sent["p_id"], "4");
  EXPECT_EQ(sent["content"], "2");
  EXPECT_EQ(store().statusFromUserInfo(), "2") << "exactly the state chosen, not the item's on flag";
  EXPECT_EQ(chosen, (std::vector<std::int64_t>{2}));
  // A new chooser is opened to show that the mark follows the stored state and not just the tap.
  auto again = open(&chosen);
  EXPECT_EQ(marked(*again), again->busyView);
}

TEST_F(Chooser, AFailedChoiceKeepsTheStateAndTellsNoOne) {
  http->on("POST", update).once().json({{"code", 9}, {"msg", "状态服务繁忙"}});
  std::vector<std::int64_t> chosen;
  auto chooser = open(&chosen);
  option(*chooser, 0)->tap();
  mztest::settle();
  // The set-up stored 1 and the choice was 0, so finding 1 here shows that the refused state did
  // not stay.
  EXPECT_EQ(store().statusFromUserInfo(), "1");
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(ChatTest::toasts, (std::vector<std::string>{"状态服务繁忙"}));
  auto again = open(&chosen);
  EXPECT_EQ(marked(*again), again->onlineView);
}

class PhoneNotice : public InboxTest {};

TEST_F(PhoneNotice, TheSwitchIsStoredOnlyAfterTheServerTookItAndGoesBackOnFailure) {
  const auto list = chatPath("admin/preferences/list");
  const auto update = chatPath("admin/preferences/update");
  // The list answer is scripted without once and is empty, so the store gets nothing for item 11
  // and the switch starts on.
  http->on("GET", list).json({{"code", 0}, {"msg", ""}, {"data", json::array()}});
  auto& store = MZPreferenceDataManager::sharedInstance();
  int posted = 0;
  // The observer counts through a reference to posted, which is declared first and so outlives the
  // token.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(MZSocketManager::kReceiveChangeNotifyKey,
                                                                          [&](const platform::Notification&) { ++posted; });
  auto overlay = MZWebOnlineView::make();
  platform::Application::shared().keyWindow()->addSubview(overlay);
  mztest::settle();
  EXPECT_TRUE(overlay->notifySwitch->isOn()) << "on while nothing is stored";
  EXPECT_DOUBLE_EQ(overlay->blurRadius(), 100);
  EXPECT_EQ(overlay->contentModeValue(), 6);

  http->on("POST", update).once().json({{"code", 4}, {"msg", "设置失败"}});
  overlay->notifySwitch->tap();
  // This runs before settle, while the request is still on its way; after settle the switch is
  // enabled again.
  EXPECT_FALSE(overlay->notifySwitch->isEnabled()) << "no second change while one is sent";
  mztest::settle();
  EXPECT_TRUE(overlay->notifySwitch->isOn());
  EXPECT_TRUE(overlay->notifySwitch->isEnabled());
  // No change was kept, so reading item 11 still gives the on value that stands for a missing
  // entry, and no notice is posted for a change that failed.
  EXPECT_TRUE(store.isOnFromUserInfoWithItem("11"));
  EXPECT_EQ(posted, 0);

  http->on("POST", update).once().json({{"code", 0}, {"msg", ""}, {"data", json::array()}});
  // This tap turns the switch from on to off, so the content sent is 0 and a single notice is
  // posted, none from the failed try.
  overlay->notifySwitch->tap();
  mztest::settle();
  EXPECT_FALSE(overlay->notifySwitch->isOn());
  EXPECT_FALSE(store.isOnFromUserInfoWithItem("11"));
  EXPECT_EQ(posted, 1);
  auto sent = http->requests().back().parameters();
  EXPECT_EQ(sent["p_id"], "11");
  EXPECT_EQ(sent["content"], "0");

  overlay->closeViewAction();
  // Closing takes time, so the clock is moved on by 300 milliseconds before the overlay is
  // expected to have left its parent.
  mztest::TestEnvironment::advance(std::chrono::milliseconds(300));
  mztest::settle();
  EXPECT_FALSE(overlay->superview());
}

}  // namespace
}  // namespace inboxtest
