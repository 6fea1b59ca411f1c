/*
 * Exercises the preference switches and what each change sets off. Sound and vibration are written
 * to the preference store at once, while the other switches tapped here post to the update path
 * and wait for the answer. An accepted change is stored and may empty the stored chats or open the
 * chat connection; a refused one turns the switch back. Rows are reached through the registered
 * screen or, for items tested by themselves, as a lone cell placed in the key window.
 */
#include "chat/CoreDataManagerMessage.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZSocketManager.h"
#include "service/CoreDataManager.h"
#include "platform/kits/PushKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "shell/more/MZPreferenceSettingCell.h"
#include "shell/more/MZPreferenceSettingViewController.h"
#include "tests/shell/more/MoreTestSupport.h"

namespace {

using nlohmann::json;
using moretest::chat;
namespace ui = mztest::ui;

const std::string kUpdate = chat("admin/preferences/update");

// The caller chooses m_id and has to keep it distinct between rows. Settling lets the save finish
// before the rows are counted.
void insertChat(std::int64_t mId) {
  auto row = std::make_shared<MZSocketMessageModel>();
  row->uid = "u";
  row->m_id = mId;
  row->created_time = 1767225600;
  row->content = "你好";
  row->message_type = "text";
  row->transmit = "in";
  CoreDataManagerMessage::saveMessage(row);
  mztest::settle();
}

// A fetch that returns nothing counts as zero rows, the same as an empty store.
std::size_t chatCount() {
  auto rows = CoreDataManager::sharedInstance()->fetchAllInfoWithEntity("MZChat", nullptr);
  return rows ? rows->size() : 0;
}

class PreferenceSettingTest : public moretest::MoreTest {
 protected:
  void SetUp() override {
    moretest::MoreTest::SetUp();
    MZChatStoreSupport::registerEntities();
  }
  std::shared_ptr<MZPreferenceSettingViewController> open() {
    auto made = platform::ScreenRegistry::shared().instantiate("ShopSetting", "preferencesetting");
    EXPECT_TRUE(made);
    auto screen = std::dynamic_pointer_cast<MZPreferenceSettingViewController>(*made);
    push(screen);
    return screen;
  }
  // Gives null when the row has no cell of this type, so a caller should check it before use
  // unless the row is known to exist.
  static std::shared_ptr<MZPreferenceSettingCell> row(MZPreferenceSettingViewController& s, long section, long r) {
    return std::dynamic_pointer_cast<MZPreferenceSettingCell>(s.tableView->cellForRow({section, r}));
  }
  // A switch row on a screen of its own, as the customer-service settings use it.
  std::shared_ptr<MZPreferenceSettingCell> lone(const std::string& id) {
    auto cell = std::make_shared<MZPreferenceSettingCell>();
    // The holder joins the window on the first call and is reused after that, so cells from
    // earlier calls stay in it. A cell has to be in the window for a tap to reach it.
    if (!holder->superview()) mztest::ui::keyWindow()->rootViewController()->view()->addSubview(holder);
    holder->addSubview(cell);
    cell->setViewsByDic({{"title", "t"}, {"id", id}, {"isOnLB", "0"}});
    return cell;
  }
  std::shared_ptr<platform::View> holder = std::make_shared<platform::View>(platform::Rect(0, 64, 320, 44));
};

// Items "9" and "1" are given opposite values so that a row reading the wrong item shows up. The
// second half opens a new screen, because the system state is compared on a screen opened after
// the answer changed.
TEST_F(PreferenceSettingTest, TheScreenShowsItsFourRowsAndWhetherTheSystemNotifies) {
  // The person allowed every kind when the application asked.
  platform::PushKit::shared()->registerUserNotificationSettings(platform::PushKit::kBadge | platform::PushKit::kAlert);
  store().setUserInfoWithItem("9", false);
  store().setUserInfoWithItem("1", true);
  auto screen = open();
  EXPECT_EQ(screen->notifiStateLb->text(), "已开启");
  ASSERT_EQ(screen->tableView->numberOfSections(), 2);
  struct Case {
    long section, row;
    std::string title;
    bool fixed, on;
  };
  // The vibration item is not set in this test and is expected to be on, which pins its default. A
  // fixed row shows a label in place of the switch, so its on value is not compared.
  const std::vector<Case> cases = {
      {0, 0, "维权订单", true, true}, {0, 1, "新订单提醒", false, false}, {1, 0, "声音", false, true}, {1, 1, "振动", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto cell = row(*screen, c.section, c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLB->text(), c.title);
    EXPECT_EQ(cell->settingSCH->isHidden(), c.fixed);
    EXPECT_EQ(cell->isOnLB->isHidden(), !c.fixed);
    if (!c.fixed) {
      EXPECT_EQ(cell->settingSCH->isOn(), c.on);
    }
  }
  auto texts = ui::visibleTexts(screen->view());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "客服下班后将不再接收客服消息提醒"), texts.end());

  // The person allows nothing when asked again.
  platform::PushKit::setShared(nullptr);
  // The answer must be set before registering, since registering is when the person is asked. The
  // shared kit is dropped first so that the earlier permission does not carry over.
  platform::PushKit::shared()->setPersonAllows(0);
  platform::PushKit::shared()->registerUserNotificationSettings(platform::PushKit::kBadge | platform::PushKit::kAlert);
  EXPECT_EQ(open()->notifiStateLb->text(), "已关闭");
}

// The row telling whether the system notifies lies below the navigation bar, where it is read.
TEST_F(PreferenceSettingTest, TheSystemRowIsDrawnBelowTheBarAsItIsPrinted) {
  open();
  EXPECT_EQ(platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared).warnings,
            std::vector<std::string>{});
}

// Sound starts off and vibration on, so the two taps cover both directions. No update reply is
// scripted, and the empty request list proves that neither switch contacts the server.
TEST_F(PreferenceSettingTest, SoundAndVibrationSwitchAtOnceWithoutTheServer) {
  store().setUserInfoWithItem("1", false);
  store().setUserInfoWithItem("5", true);
  auto screen = open();
  ASSERT_TRUE(ui::tap(*row(*screen, 1, 0)->settingSCH));
  ASSERT_TRUE(ui::tap(*row(*screen, 1, 1)->settingSCH));
  EXPECT_TRUE(store().isOnFromUserInfoWithItem("1"));
  EXPECT_FALSE(store().isOnFromUserInfoWithItem("5"));
  EXPECT_FALSE(row(*screen, 1, 0)->isWaiting());
  EXPECT_TRUE(http->requests().empty());
}

// The switch starts on, so the tap asks for off and sends content "0". Holding the reply makes the
// waiting state visible. Once released, acceptance leaves both the switch and the store off, while
// a refusal leaves both on and shows the server's text.
TEST_F(PreferenceSettingTest, AServerSwitchWaitsFrozenThenKeepsOrTurnsBack) {
  struct Case {
    const char* name;
    json reply;
    bool saved;
  };
  const std::vector<Case> cases = {{"accepted", moretest::ok(nullptr), true}, {"refused", moretest::refused("稍后再试"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A script of its own for each round makes requests().at(0) the update of this round and not
    // one left from the round before.
    mztest::ScriptedHttp local;
    store().setUserInfoWithItem("9", true);
    auto screen = open();
    auto cell = row(*screen, 0, 1);
    local->on("POST", kUpdate).json(c.reply).hold();
    toasts();
    ASSERT_TRUE(ui::tap(*cell->settingSCH));
    EXPECT_TRUE(cell->isWaiting());
    EXPECT_FALSE(ui::tap(*cell->settingSCH)) << "one update at a time";
    EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(local->requests().at(0).parameters().at("content"), "0");
    // This second passes while the switch's layer is frozen. The accepted case finds it again as a
    // beginTime of 1 with no time offset left.
    ui::advance(1);
    local->releaseHeld();
    settle();
    EXPECT_FALSE(cell->isWaiting());
    EXPECT_TRUE(cell->settingSCH->isEnabled());
    EXPECT_EQ(MZPreferenceSettingCell::timing(cell->settingSCH->layer()).speed, 1);
    EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(cell->settingSCH->isOn(), !c.saved);
    EXPECT_EQ(store().isOnFromUserInfoWithItem("9"), !c.saved);
    EXPECT_EQ(toasts(), c.saved ? std::vector<std::string>{} : std::vector<std::string>{"稍后再试"});
    if (c.saved) {
      // Resumed where it stopped: the second of waiting is not skipped.
      const auto resumed = MZPreferenceSettingCell::timing(cell->settingSCH->layer());
      EXPECT_DOUBLE_EQ(resumed.timeOffset, 0);
      EXPECT_NEAR(resumed.beginTime, 1, 1e-6);
    }
  }
}

// Items "2" and "3" empty the stored chats once accepted. The refused "3" shows that the tap alone
// does not, and the accepted "10" shows that acceptance alone does not either.
TEST_F(PreferenceSettingTest, ChangingAutoRepliesOrActionRecordsEmptiesTheStoredChatsOnlyWhenAccepted) {
  struct Case {
    const char* id;
    json reply;
    bool emptied;
  };
  const std::vector<Case> cases = {
      {"2", moretest::ok(nullptr), true}, {"3", moretest::ok(nullptr), true}, {"3", moretest::refused("否"), false},
      {"10", moretest::ok(nullptr), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + c.reply.dump());
    mztest::ScriptedHttp local;
    local->on("POST", kUpdate).json(c.reply);
    // Adding the row count times 100 keeps the id apart from rows left by an earlier round. The
    // first three rounds start empty and use 2, 3 and 3; the refused round leaves its row, so the
    // last one uses 10 + 100 = 110.
    insertChat(std::stoll(c.id) + static_cast<std::int64_t>(chatCount()) * 100);
    ASSERT_GT(chatCount(), 0u);
    auto cell = lone(c.id);
    ASSERT_TRUE(ui::tap(*cell->settingSCH));
    settle();
    EXPECT_EQ(chatCount() == 0, c.emptied);
  }
}

// Both taps use the same cell and the same scripted reply, so the second one starts from the
// off-duty state the first one stored. The status is kept as "0" off duty and "1" on duty.
TEST_F(PreferenceSettingTest, GoingOffDutyClosesTheChatAndComingBackOpensIt) {
  auto cell = lone("4");
  ASSERT_TRUE(cell->settingSCH->isOn()) << "on duty until told otherwise";
  http->on("POST", kUpdate).json(moretest::ok(nullptr));
  toasts();
  ASSERT_TRUE(ui::tap(*cell->settingSCH));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"你已下班。你将不再收到客户的新消息提醒。"}));
  EXPECT_EQ(store().statusFromUserInfo(), "0");
  EXPECT_FALSE(MZSocketManager::existingInstance()) << "no chat to close, none is made to close it";

  ASSERT_TRUE(ui::tap(*cell->settingSCH));
  settle();
  // Reading the off-duty toast emptied the list, so this shows that coming back on duty says
  // nothing.
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(store().statusFromUserInfo(), "1");
  EXPECT_TRUE(MZSocketManager::existingInstance()) << "the chat connection is opened";
}

}  // namespace
