// The customer-service message settings as the shop hub opens them: the three items with their
// values on a fresh installation, the footers, and what switching them does to the stored chats.
#include <gtest/gtest.h>

#include "chat/CoreDataManagerMessage.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZCustomerNoticeController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/CoreDataManager.h"
#include "service/MZPreferenceDataManager.h"
#include "shell/more/MZPreferenceSettingCell.h"
#include "shop/MZShopManagerController.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace inboxtest {
namespace {

namespace ui = mztest::ui;

// Saves one incoming text of customer "u" and settles, so the row can be counted right away. Calls
// differ in m_id alone: ids 1 and 2 give two stored rows of the same conversation.
void storeChat(std::int64_t mId) {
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

// Settles before reading, so a deletion still queued by a switch is counted as done. A null fetch
// result counts as no rows.
std::size_t storedChats() {
  mztest::settle();
  auto rows = CoreDataManager::sharedInstance()->fetchAllInfoWithEntity("MZChat", nullptr);
  return rows ? rows->size() : 0;
}

class CustomerNotice : public InboxTest {
 protected:
  void SetUp() override {
    InboxTest::SetUp();
    MZChatScreens::registerScreens();
  }
  // As the shop hub's segue finds it.
  std::shared_ptr<MZCustomerNoticeController> open() {
    // Asks the registry by the shop hub's own storyboard and identifier, so a wrong registration
    // fails here too. A missing entry or another screen class leaves the pointer null after the
    // failed expectations.
    auto made = platform::ScreenRegistry::shared().instantiate(MZShopManagerController::kStoryboard,
                                                               MZShopManagerController::kCustomerSettingIdentifier);
    EXPECT_TRUE(made);
    auto screen = made ? std::dynamic_pointer_cast<MZCustomerNoticeController>(*made) : nullptr;
    EXPECT_TRUE(screen);
    if (screen) push(screen);
    settle();
    return screen;
  }
  // Null when the table has no cell at that path or the cell is of another class, which is why
  // callers assert it before use.
  static std::shared_ptr<MZPreferenceSettingCell> row(MZCustomerNoticeController& screen, long section, long r) {
    return std::dynamic_pointer_cast<MZPreferenceSettingCell>(screen.tableView->cellForRow({section, r}));
  }
  std::vector<std::map<std::string, std::string>> updates() { return asked("admin/preferences/update"); }
};

TEST_F(CustomerNotice, AFreshInstallationShowsAutoRepliesOnAndTheOthersOff) {
  auto screen = open();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "客服消息设置");
  ASSERT_EQ(screen->tableView->numberOfSections(), 2);
  struct Case {
    long section, row;
    std::string title;
    bool on;
  };
  for (const auto& c : std::vector<Case>{{0, 0, "未接待消息通知", false}, {1, 0, "显示自动回复消息", true}, {1, 1, "显示客户操作记录", false}}) {
    SCOPED_TRACE(c.title);
    auto cell = row(*screen, c.section, c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLB->text(), c.title);
    EXPECT_FALSE(cell->settingSCH->isHidden());
    EXPECT_TRUE(cell->isOnLB->isHidden());
    EXPECT_EQ(cell->settingSCH->isOn(), c.on);
  }
  auto texts = ui::visibleTexts(screen->view());
  for (const char* footer : {"若关闭，当收到未接待客户的消息后，仅在未读消息中提醒，但不进行手机通知",
                             "在您与客户的聊天对话中，显示他触发的自动回复、菜单点击、图文信息等记录"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), footer), texts.end()) << footer;
  }
  EXPECT_EQ(screen->tableView->separatorInset().left, 15);
}

TEST_F(CustomerNotice, SwitchingTheChatItemsEmptiesTheStoredChatsAndTheNoticeDoesNot) {
  struct Case {
    const char* name;
    long section, row;
    std::string pid;
    json reply;
    bool emptied;
  };
  const json accepted = {{"code", 0}, {"msg", ""}, {"data", json::array()}};
  const json refused = {{"code", 50001}, {"msg", "稍后再试"}, {"data", nullptr}};
  // The stored chats go only when both conditions hold: the item is one of the chat section and
  // the server accepted the change. The second case breaks the first condition, the third breaks
  // the second.
  const std::vector<Case> cases = {
      {"customer actions on", 1, 1, "3", accepted, true},
      {"the waiting notice on", 0, 0, "10", accepted, false},
      {"auto replies off, refused", 1, 0, "2", refused, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storeChat(1);
    storeChat(2);
    ASSERT_EQ(storedChats(), 2u);
    http->on("POST", chatPath("admin/preferences/update")).json(c.reply).once();
    auto screen = open();
    auto cell = row(*screen, c.section, c.row);
    ASSERT_TRUE(cell);
    // The expected values derive from the state found, not from a fixed default. Customer actions
    // start off, so "1" is sent; auto replies start on, so "0" is sent.
    const bool before = cell->settingSCH->isOn();
    ASSERT_TRUE(ui::tap(*cell->settingSCH));
    settle();
    EXPECT_EQ(updates().back().at("p_id"), c.pid);
    EXPECT_EQ(updates().back().at("content"), before ? "0" : "1");
    EXPECT_EQ(storedChats(), c.emptied ? 0u : 2u);
    const bool saved = c.reply.at("code") == 0;
    // For the refused auto replies, before is true and saved is false, so both the switch and the
    // stored preference must still read on.
    EXPECT_EQ(cell->settingSCH->isOn(), saved ? !before : before) << "a refused update turns the switch back";
    EXPECT_EQ(MZPreferenceDataManager::sharedInstance().isOnFromUserInfoWithItem(c.pid), saved ? !before : before);
    // The second and third cases keep their two rows, so the store is emptied here for the next
    // count. Popping the screen lets the next case open its own.
    CoreDataManager::sharedInstance()->deleteAllObjects("MZChat");
    nav->popToRootViewController(false);
    settle();
  }
}

}  // namespace
}  // namespace inboxtest
