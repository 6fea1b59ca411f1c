// The customers tab driven as a person would: appearances and their loads, the reception state by
// chooser and by push, the quick links with and without permissions, the arrears cover, quitting
// a reception, the customer search and the lists by source paged to the end.
#include <gtest/gtest.h>

#include "account/MZArrearsModel.h"
#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "chat/MZIMMobFX.h"
#include "chat/MZSocketManager.h"
#include "chat/screens/MZAdminChangeStatusView.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZCustomerMessageCell.h"
#include "chat/screens/MZCustomerViewModel.h"
#include "chat/screens/MZWebOnlineCell.h"
#include "chat/screens/MZWebOnlineView.h"
#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZCustomerAllViewController.h"
#include "customers/screens/MZCustomerScreens.h"
#include "customers/screens/MZCustomerSearchViewController.h"
#include "customers/screens/MZCustomerViewController.h"
#include "finance/MZArrearsView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Window.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZServiceEnvironment.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZNotificationManager.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "web/MZWebViewController.h"

namespace inboxtest {
namespace {

namespace ui = mztest::ui;
using Model = MZCustomerViewModel;

// Drives the customers tab, its search and its lists by source against scripted HTTP replies and a
// test socket server. A test queues the replies it needs, opens or pushes a screen, lets the work
// settle, then compares the table's rows, the requests sent and the toasts shown. The shared
// fixture opens the tab and reads its rows; the search fixture builds on it with the tab already
// open, and the source-list fixture pushes its own screens without the tab. Order matters: a reply
// must be stubbed before the settle in which its request goes out, and single-use replies are
// consumed in the order they were queued.
json ok(json data) { return {{"code", 0}, {"msg", ""}, {"data", std::move(data)}}; }

// One customer as the server lists it. The nickname is derived from the uid, so fan("s1",
// "weixin") is displayed as 客s1, which is the text the row checks look for.
json fan(const std::string& uid, const std::string& type, json changes = json::object()) {
  json u = {{"fans_id", 45},  {"uid", uid},     {"buyer_id", 0},       {"external_id", 0}, {"fans_type", 1},
            {"admin_id", 3},  {"comment", ""},  {"nickname", "客" + uid}, {"type", "own"},  {"follow_time", 1},
            {"register_type", type}};
  // Applied last so that a change replaces a default: {"fans_id", 8504} overrides the 45 set
  // above, and a key not listed above is simply added.
  for (auto& [k, v] : changes.items()) u[k] = v;
  return u;
}

// The arguments follow the groups' order in the reply, so a customer passed in the wrong position
// lands in another group. The own group stays empty here, and the team group is empty unless a
// test fills it.
json searchReply(json weixin, json pelora, json fenxiao, json team = json::array()) {
  return ok({{"weixin_fans", weixin}, {"pelora_fans", pelora}, {"fenxiao_fans", fenxiao}, {"team_fans", team}, {"own_fans", json::array()}});
}

// Shared by the tab, search and source-list tests. `tab` is null until open() runs, so rowTexts()
// and direct uses of `tab` need an open() first.
class CustomersTab : public InboxTest {
 protected:
  // The base set-up comes first, then the screens are registered so that a tapped row or link can
  // reach its destination. The stored reception status "1" agrees with the "1" that open() serves
  // as the online preference, so a test starts in the online state whichever of the two is read.
  void SetUp() override {
    InboxTest::SetUp();
    MZChatScreens::registerScreens();
    MZCustomerScreens::registerScreens();
    MZContactInfoController::registerScreens();
    MZWebViewController::registerScreens();
    MZPreferenceDataManager::sharedInstance().setStatusWithStatus("1");
    // As the program does: every toast shows in the window.
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  }
  // Scripts both lists of the inbox. With `waiting` the waiting list holds one customer and a
  // count of 1, which puts the waiting row at index 0 and moves the conversations down by one. The
  // page is not a single-use reply, so a reload gets the same conversations again.
  void stubInbox(json pageReply, bool waiting = false) {
    http->on("GET", chatPath("wait/fans/list"))
        .json(ok({{"count", waiting ? 1 : 0}, {"data_list", waiting ? json::array({conversation("w", 1, {{"type", "wait"}})}) : json::array()}}));
    http->on("GET", chatPath("chat/fans/list")).json(std::move(pageReply));
  }
  // Builds a new tab, pushes it and waits for its loads, so a test may call it repeatedly. The
  // fixed replies are registered on the first call only; a different desktopOnline passed to a
  // later call therefore has no effect.
  std::shared_ptr<MZCustomerViewController> open(bool desktopOnline = false) {
    if (!stubbed_) {
      stubbed_ = true;
      http->on("GET", chatPath("logging/status")).json(ok(desktopOnline));
      http->on("GET", chatPath("admin/preferences/list"))
          .json(ok(json::array({{{"id", 2}, {"p_id", 4}, {"admin_id", 1}, {"name", "online"}, {"title", "上班接客"}, {"content", "1"}}})));
      // permissionReply is copied into the stub at this point. A test that wants other permissions
      // from the server must change the member before its first open().
      http->on("POST", "/gw/oauthentry/xsm.account.authority/1.0.0/get").json({{"response", permissionReply}});
    }
    tab = std::make_shared<MZCustomerViewController>();
    push(tab);
    settle();
    return tab;
  }
  // Describes the table's section 0 from the view model, not from the cells, so rows out of view
  // are included. Conversations appear by uid and the special rows in brackets, as in [wait], a,
  // b.
  std::vector<std::string> rowTexts() {
    std::vector<std::string> out;
    const long rows = tab->tableview->numberOfRows(0);
    for (long r = 0; r < rows; ++r) {
      const auto kind = tab->viewModel->getCellTypeWithIndexPath({0, r});
      if (kind == Model::kCellCustomer) {
        out.push_back(tab->viewModel->messageAtIndexPath({0, r})->uid);
      } else {
        // Whatever is neither a customer, the waiting row nor the desktop notice is reported as
        // the quick links, so a new kind of cell would also read as [links] until it gets its own
        // name here.
        out.push_back(kind == Model::kCellWait ? "[wait]" : kind == Model::kCellWebOnline ? "[web]" : "[links]");
      }
    }
    return out;
  }
  static std::shared_ptr<MZKeyChainController> session() { return MZKeyChainController::sharedInstance(); }
  static std::vector<std::string> toasts() { return mztest::ui::NavigationStack::toasts(); }
  // Counts requests for the conversation list. Reading the store sends none, so a changed count
  // tells a server load from a store load even when the rows look the same.
  std::size_t pagesAsked() { return asked("chat/fans/list").size(); }
  json permissionReply = {{"wish_permission", 0}, {"membercard_permission", 0}, {"tag_permission", 0}, {"point_permission", 0}};
  std::shared_ptr<MZCustomerViewController> tab;
  bool stubbed_ = false;
};

TEST_F(CustomersTab, TheFirstAppearanceLoadsFromTheServerAndLaterOnesFromTheStoreWhileOnline) {
  // "cached" exists only in the store and is missing from the server's page. Its absence from the
  // rows below proves that the first appearance took the server's list.
  storeConversations({conversation("cached", 100)});
  stubInbox(page({conversation("a", 300), conversation("b", 200)}), true);
  open();
  EXPECT_EQ(tab->titleForTabbarNav(), "我的客户");
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"[wait]", "a", "b"}));
  EXPECT_EQ(pagesAsked(), 1u);
  EXPECT_TRUE(MZSocketManager::sharedInstance()->inboxShown());

  // Covering the tab and tapping back makes the same tab appear a second time. Opening a new one
  // would be a first appearance again and would test nothing about later ones.
  auto other = std::make_shared<platform::ViewController>();
  push(other);
  EXPECT_FALSE(MZSocketManager::sharedInstance()->inboxShown());
  ui::tapBack(*nav);
  settle();
  EXPECT_EQ(pagesAsked(), 1u) << "the connection stayed up: the store is read";

  // The application went to the background.
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillResignActiveNotification, nullptr);
  // The same round trip as before, which cost no request then. The count now goes from 1 to 2, so
  // the notification alone accounts for the reload.
  push(other);
  ui::tapBack(*nav);
  settle();
  EXPECT_EQ(pagesAsked(), 2u);
}

// While the connection is down the server's pushes are missed: the store no longer follows the
// server, so the tab asks the server again and shows the conversation that came meanwhile.
// Before, the tab kept reading the store after a drop and never showed it.
TEST_F(CustomersTab, AfterADroppedConnectionTheTabShowsWhatTheServerHasAgain) {
  http->on("GET", chatPath("wait/fans/list")).json(ok({{"count", 0}, {"data_list", json::array()}}));
  // Two single-use pages, taken in order: the first by the opening, the second by the return to
  // the tab. "missed" has the newest time, 400, and so belongs at the top.
  http->on("GET", chatPath("chat/fans/list")).once().json(page({conversation("a", 300), conversation("b", 200)}));
  http->on("GET", chatPath("chat/fans/list")).once().json(page({conversation("missed", 400), conversation("a", 300), conversation("b", 200)}));
  open();
  // The connection comes up on its own time, so the test waits for status 1 before checking that
  // the store follows the server. Dropping earlier could leave no established connection to lose.
  ASSERT_TRUE(waitFor([&] { return MZIMMobFX::sharedInstance()->connectionStatus() == 1; }));
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(MZSocketManager::sharedInstance()->storeFollowsServer());

  auto other = std::make_shared<platform::ViewController>();
  server.drop();
  // The loss must have been noticed before the tab is covered and shown again; otherwise the
  // return could still find the store marked as following the server and read it without a
  // request.
  ASSERT_TRUE(waitFor([&] { return MZIMMobFX::sharedInstance()->connectionStatus() == -1; }));
  EXPECT_FALSE(MZSocketManager::sharedInstance()->storeFollowsServer());
  push(other);
  ui::tapBack(*nav);
  settle();
  EXPECT_EQ(pagesAsked(), 2u);
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"missed", "a", "b"}));
}

TEST_F(CustomersTab, TheReceptionStateByChooserAndByPush) {
  stubInbox(page({conversation("a", 300)}));
  open();
  auto buttons = tab->rightButtonsForTabbarNav();
  ASSERT_EQ(buttons.size(), 1u);
  // In the bar, as the main interface shows a tab's buttons.
  tab->navigationItem().setRightBarButtonItems(buttons);
  // The button is tapped as a view further down, so the bar has to be rebuilt with it before the
  // first tap.
  tab->navigationController()->updateNavigationBar();
  EXPECT_EQ(tab->onBtnPicture, "topbar_CustomerService_online");
  // Later checks are relative to this count, so they do not depend on how many loads the opening
  // took. Busy by chooser adds one, offline none, and a pushed busy one more, giving before + 2 at
  // the end.
  const auto before = pagesAsked();

  // Answers both choices made below, busy and offline, since it is not limited to one use. It must
  // be in place before the first tap on the chooser.
  http->on("POST", chatPath("admin/preferences/update")).json(ok(json::array()));
  ASSERT_TRUE(ui::tap(*tab->onBtn));
  settle();
  auto chooser = ui::findFirst<MZAdminChangeStatusView>(platform::Application::shared().keyWindow());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(ui::tapButton(MZAdminChangeStatusView::kBusy, chooser));
  settle();
  // Busy is state 2, the same value that the push further down carries as the string "2"; both
  // lead to the same picture and to one reload.
  EXPECT_EQ(tab->receiverState, 2u);
  EXPECT_EQ(tab->onBtnPicture, "topbar_CustomerService_busy");
  EXPECT_EQ(pagesAsked(), before + 1) << "busy reloads from the server";

  ASSERT_TRUE(ui::tap(*tab->onBtn));
  settle();
  chooser = ui::findFirst<MZAdminChangeStatusView>(platform::Application::shared().keyWindow());
  ASSERT_TRUE(ui::tapButton(MZAdminChangeStatusView::kOffline, chooser));
  settle();
  EXPECT_EQ(tab->onBtnPicture, "topbar_CustomerService_off");
  EXPECT_EQ(pagesAsked(), before + 1) << "offline changes only the button";

  auto socket = MZSocketManager::sharedInstance();
  // A pushed "0" arrives while the tab is already offline and must not cost a request, just as
  // choosing offline did not.
  socket->onlineNotice.send(json("0"));
  settle();
  EXPECT_EQ(pagesAsked(), before + 1);
  socket->onlineNotice.send(json("2"));
  settle();
  EXPECT_EQ(tab->onBtnPicture, "topbar_CustomerService_busy");
  EXPECT_EQ(pagesAsked(), before + 2);
  // 9 is none of the states used above. The button then falls back to its empty picture instead of
  // keeping the busy one.
  tab->setOverlayerWithState(9);
  EXPECT_EQ(tab->onBtnPicture, "topbar_CustomerService_empty");
}

TEST_F(CustomersTab, QuickLinksFollowThePermissions) {
  stubInbox(page({conversation("a", 300)}));
  // The rights are set before the tab opens because its rows are built from them. A default
  // MZPermission stands for a shop with nothing granted.
  MZShopRights::shared().permissionsRead(MZPermission{});
  open();
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"a"})) << "no permission: no quick links";

  MZPermission tagsOnly;
  tagsOnly.tag_permission = true;
  MZShopRights::shared().permissionsRead(tagsOnly);
  // The first tab is popped before a new one is opened, so the rows checked next belong to a tab
  // built under the new rights.
  ui::tapBack(*nav);
  open();
  EXPECT_EQ(rowTexts().front(), "[links]");
  auto cell = tab->tableview->cellForRow({0, 0});
  ASSERT_TRUE(cell);
  // The links row shows links that are not granted as well. With only the tag permission, the card
  // link is still there, but tapping it brings up the upgrade question instead of the cards.
  auto cards = ui::findByText(cell, "会员卡");
  ASSERT_TRUE(cards);
  ASSERT_TRUE(ui::tapView(*cards));
  settle();
  auto sheet = ui::visibleAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, MZCustomerViewController::kUpgradeTitle);
  // Declining leaves the inbox in front, so the next tap can use the same cell for the link that
  // is granted.
  ASSERT_TRUE(ui::pressAlertButton("暂不升级"));
  settle();
  http->on("GET", "/gw/oauthentry/mzv.crm.tags/1.0.0/get").json({{"response", {{"tags", json::array()}}}});
  ASSERT_TRUE(ui::tapView(*ui::findByText(cell, "标签管理")));
  settle();
  EXPECT_EQ(top()->title(), "标签管理") << "the tags open without a check";
}

TEST_F(CustomersTab, WhileInArrearsThereIsNoStateButtonAndTheCoverLies) {
  stubInbox(page({}));
  // Arrears is set up in two steps, billing started and then a balance reported as insufficient.
  // Both come before open() so that the tab's first appearance already meets that state.
  MZShopRights::shared().billingStarted();
  MZShopRights::shared().balanceChanged(false);
  http->on("GET", "/v2/mzvapp/recharge/xsmBalanceRecharge").reply(200, "text/html; charset=utf-8", "<html><title>余额充值</title></html>");
  open();
  EXPECT_TRUE(tab->rightButtonsForTabbarNav().empty());
  EXPECT_TRUE(MZArrearsView::shareInstance()->isShown());
  MZShopRights::shared().balanceChanged(true);
  // The balance is restored first, because this call decides from the current rights whether the
  // cover lies. The cover is one shared object, so lifting it here also keeps it from staying
  // shown after the test.
  tab->initProhibitView();
  EXPECT_FALSE(MZArrearsView::shareInstance()->isShown());
  EXPECT_EQ(tab->rightButtonsForTabbarNav().size(), 1u);
}

TEST_F(CustomersTab, ASwipeQuitIsConfirmedAndTheRowGoes) {
  stubInbox(page({conversation("a", 300), conversation("b", 200)}));
  open();
  const auto before = rowTexts();
  ASSERT_EQ(before, (std::vector<std::string>{"a", "b"}));
  // Row 1 is "b", as no waiting row or quick links come before the conversations here. The first
  // pass cancels, and the absence of any release request shows that the swipe alone does nothing
  // on the server.
  ASSERT_TRUE(tab->tableview->tapSwipeAction({0, 1}, "退出接待"));
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "确定要退出接待吗?");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_TRUE(asked("fans/release").empty());

  // Stubbed only for the second pass, the one that is confirmed.
  http->on("GET", chatPath("fans/release")).json(ok(json::object()));
  ASSERT_TRUE(tab->tableview->tapSwipeAction({0, 1}, "退出接待"));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  // The first release request ever sent must carry "b", so it also confirms that the cancelled
  // pass sent nothing earlier. The row then goes and "a" stays.
  EXPECT_EQ(asked("fans/release").at(0).at("uid"), "b");
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"退出接待成功"}));
}

TEST_F(CustomersTab, ARowOpensItsChatAndTheWaitingRowTheWaitingCustomers) {
  stubInbox(page({conversation("a", 300)}), true);
  open();
  // The chat opened reads its history.
  http->on("GET", chatPath("chat/dialogues")).json(page({}));
  http->on("GET", chatPath("chat/admin/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", nlohmann::json::array()}}}});
  // The waiting row holds index 0, so conversation "a" is at index 1.
  ASSERT_TRUE(ui::selectRow(*tab->tableview, {0, 1}));
  settle();
  auto chat = std::dynamic_pointer_cast<MZChatViewController>(top());
  ASSERT_TRUE(chat);
  EXPECT_TRUE(chat->is_read);
  EXPECT_EQ(chat->userMessage->uid, "a");
  ui::tapBack(*nav);
  settle();
  ASSERT_TRUE(ui::selectRow(*tab->tableview, {0, 0}));
  settle();
  // The number in the title is the count of 1 that stubInbox gives when a customer is waiting.
  EXPECT_EQ(top()->title(), "待接待(1)");
}

TEST_F(CustomersTab, ReturningToTheForegroundReconnectsAndReloads) {
  stubInbox(page({conversation("a", 300)}));
  open();
  ASSERT_EQ(pagesAsked(), 1u);
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification);
  settle();
  EXPECT_EQ(pagesAsked(), 2u);
  // With another screen on top the same notification must not reload the inbox; the count stays at
  // 2 although the tab still exists underneath.
  push(std::make_shared<platform::ViewController>());
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification);
  settle();
  EXPECT_EQ(pagesAsked(), 2u) << "only while the tab is in front";
}

TEST_F(CustomersTab, TheDesktopClientNoticeFollowsThePhoneNotificationAndOpensItsOverlay) {
  stubInbox(page({conversation("a", 300)}));
  // true makes the status request say that the desktop client is logged in, which puts the notice
  // ahead of the conversations.
  open(true);
  ASSERT_EQ(rowTexts().front(), "[web]");
  // Fetches the cell anew on each call, so the text is what the table shows now and not what an
  // earlier cell held.
  auto notice = [&] { return std::dynamic_pointer_cast<MZWebOnlineCell>(tab->tableview->cellForRow({0, 0}))->noticeLb->text(); };
  EXPECT_EQ(notice(), "桌面客服已登录（手机通知已开启）");
  // The setting is changed before the notification is posted, because the notice takes its wording
  // from the stored setting when it refreshes. Reversed, it could still say that notifications are
  // on.
  MZPreferenceDataManager::sharedInstance().setUserInfoWithItem("11", false);
  platform::NotificationCenter::defaultCenter().post(MZSocketManager::kReceiveChangeNotifyKey);
  settle();
  EXPECT_EQ(notice(), "桌面客服已登录（手机通知已关闭）");
  ASSERT_TRUE(ui::selectRow(*tab->tableview, {0, 0}));
  settle();
  EXPECT_TRUE(ui::findFirst<MZWebOnlineView>(platform::Application::shared().keyWindow()));
  // No settle follows, so the row has to be gone by the time send() returns.
  MZSocketManager::sharedInstance()->webOnline.send(false);
  EXPECT_EQ(rowTexts().front(), "a") << "a logout push drops the notice row";
}

// The notice's overlay blurs the whole inbox away: a person reads only the overlay's own words,
// and no word of the inbox shows through it.
TEST_F(CustomersTab, TheDesktopClientOverlayLeavesNothingOfTheInboxToRead) {
  stubInbox(page({conversation("a", 300)}));
  open(true);
  ASSERT_TRUE(ui::selectRow(*tab->tableview, {0, 0}));
  settle();
  ASSERT_TRUE(ui::findFirst<MZWebOnlineView>(platform::Application::shared().keyWindow()));
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  const auto printed = shown.text();
  // The streamed text is evaluated only when the check fails, that is when there are warnings, so
  // front() is not called on an empty list.
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front() << "\n" << printed;
  for (const char* words : {"桌面客服已登录", "手机接收通知", "关闭"}) EXPECT_NE(printed.find(words), std::string::npos) << words;
  // The last phrase is the notice row's full text and begins with the overlay's own heading.
  // Finding the short form while the long one is missing tells the overlay's words from those of
  // the row beneath it.
  for (const char* words : {"客户a", "我的客户", "桌面客服已登录（手机通知已开启）"}) {
    EXPECT_EQ(printed.find(words), std::string::npos) << words << " shows through the overlay:\n" << printed;
  }
}

// A pushed message moves its conversation's row in the table: each conversation cell in view
// shows the conversation the list holds at its row, the pushed one with its new line.
TEST_F(CustomersTab, APushMovesItsRowAndTheCellsInViewFollowTheList) {
  // The times fall by 100 from "a" to "d", so the starting order is a, b, c, d below the waiting
  // row.
  stubInbox(page({conversation("a", 1767225900), conversation("b", 1767225800), conversation("c", 1767225700),
                  conversation("d", 1767225600)}),
            true);
  open();
  auto socket = MZSocketManager::sharedInstance();
  // One pushed message and the whole table expected after it. The steps build on each other: each
  // starts from the rows the one before left, so they cannot be reordered on their own.
  struct Push {
    const char* what;
    std::string uid;
    std::int32_t time;
    std::vector<std::string> rows;
  };
  // Rows are ordered by the time of their latest message, newest first. In the third step "a"
  // drops from 1767225900 to 1767225650, which is below b at ...5800 and c at ...5700, so it goes
  // last. An older message therefore moves a row down and is not ignored.
  const Push pushes[] = {
      {"from the bottom to the top", "d", 1767226000, {"[wait]", "d", "a", "b", "c"}},
      {"in place", "d", 1767226100, {"[wait]", "d", "a", "b", "c"}},
      {"an older message moves it down", "a", 1767225650, {"[wait]", "d", "b", "c", "a"}},
      {"a customer new to the inbox", "e", 1767226200, {"[wait]", "e", "d", "b", "c", "a"}},
  };
  std::int64_t id = 900;
  for (const auto& p : pushes) {
    SCOPED_TRACE(p.what);
    // The id is raised before use, so the first line reads 第901条. A different text for each push
    // means that finding it in the cell proves this push was drawn, not an earlier one.
    const std::string line = "第" + std::to_string(++id) + "条";
    socket->receiveMessage(chattest::messageBody(p.uid, id, {{"created_time", p.time}, {"content", line}}));
    settle();
    // Stops the test on a mismatch, since the cell checks and the later pushes assume this order.
    ASSERT_EQ(rowTexts(), p.rows);
    // Starts at 1 because row 0 is the waiting row, which is not a conversation cell.
    for (long r = 1; r < static_cast<long>(p.rows.size()); ++r) {
      auto cell = std::dynamic_pointer_cast<MZCustomerMessageCell>(tab->tableview->cellForRow({0, r}));
      ASSERT_TRUE(cell) << r;
      // The order in the list may be right while a moved row still shows its former neighbour's
      // cell, so the cells are compared with the list one by one.
      EXPECT_EQ(cell->uid, p.rows[static_cast<std::size_t>(r)]) << r;
      if (cell->uid == p.uid) {
        EXPECT_NE(cell->messageLb->text().find(line), std::string::npos) << cell->messageLb->text();
      }
    }
  }
}

// The inbox's pages as the footer asks them: the offsets, what each reply leaves in the table and
// in the footer, and the toasts a failure shows (the server's words, else the fixed text).
TEST_F(CustomersTab, TheFooterPagesByOffsetAndAFailureSaysWhatTheServerSaid) {
  const json busy = {{"code", 3}, {"msg", "会话服务繁忙"}};
  // A first page, an optional pull of the footer and the state expected afterwards. The case that
  // fails over an empty store has to run first, because the others leave conversations behind.
  struct Case {
    const char* name;
    std::optional<json> first;  // none: the transport fails
    std::optional<json> second;  // none: the transport fails; a null json: no pull
    std::size_t rows;
    bool footerOn;
    std::vector<std::string> toasts;  // of the pull, or of the opening when nothing is pulled
  };
  // Each case opens the tab anew, over the store the case before left.
  const Case cases[] = {
      {"a failed first page over an empty store shows nothing and says so", busy, json(), 0, false, {"会话服务繁忙"}},
      {"a full page opens the footer and the next is appended", pageOf("p", 20), pageOf("q", 5, 1700000000), 25, false, {}},
      {"an empty later page closes the footer quietly", pageOf("p", 20), page({}), 20, false, {}},
      {"a later failure keeps the rows and the footer", pageOf("p", 20), busy, 20, true, {"会话服务繁忙"}},
      {"a transport failure says the fixed text", pageOf("p", 20), std::nullopt, 20, true, {"服务器请求错误"}},
  };
  http->on("GET", chatPath("wait/fans/list")).json(ok({{"count", 0}, {"data_list", json::array()}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Queues one single-use answer for the next page request: the given body, or a transport
    // failure when there is none.
    auto reply = [&](const std::optional<json>& body) {
      auto& stub = http->on("GET", chatPath("chat/fans/list")).once();
      body ? stub.json(*body) : stub.fail(-1009, "offline");
    };
    reply(c.first);
    open();
    auto shown = toasts();
    // Three situations are told apart: no value means the pull fails in transport, a null json
    // means there is no pull, and any other json is the pull's reply. The first test also guards
    // the dereference in the second.
    const bool pulled = !c.second || !c.second->is_null();
    if (pulled) {
      // The opening must not have shown the failure itself, or the toasts compared after the pull
      // could come from the wrong request.
      ASSERT_TRUE(std::find(shown.begin(), shown.end(), "会话服务繁忙") == shown.end());
      // Queued only after the opening has settled, so that the opening's own load cannot consume
      // the reply meant for the pull.
      reply(c.second);
      auto footer = infiniteScrollingViewForPosition(*tab->tableview, TrelInfiniteScrollingPositionBottom);
      ASSERT_TRUE(footer && footer->enabled());
      triggerInfiniteScrollingForPosition(*tab->tableview, TrelInfiniteScrollingPositionBottom);
      settle();
      // One full page of 20 conversations is loaded by then, so the next request starts at offset
      // 20.
      EXPECT_EQ(asked("chat/fans/list").back().at("offset"), "20");
      EXPECT_EQ(toasts(), c.toasts);
    } else {
      // Looked up one by one instead of compared as a whole, so another toast during the opening
      // would not fail the case.
      for (const auto& toast : c.toasts) EXPECT_TRUE(std::find(shown.begin(), shown.end(), toast) != shown.end()) << toast;
    }
    EXPECT_EQ(rowTexts().size(), c.rows);
    auto footer = infiniteScrollingViewForPosition(*tab->tableview, TrelInfiniteScrollingPositionBottom);
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->enabled(), c.footerOn);
  }
}

TEST_F(CustomersTab, AnEmptyInboxShowsThePlaceholderOrOnA480PointScreenItsLabelOnce) {
  // The screen's size picks between the two forms of the empty state, so it is set before the tab
  // opens.
  platform::Screen::main().setSize({320, 480});
  MZPermission cards;
  cards.membercard_permission = true;
  MZShopRights::shared().permissionsRead(cards);
  stubInbox(page({}));
  open();
  // Counts the table's direct subviews carrying the label's tag; a match adds 1 to the sum.
  // viewWithTag would return a single view and could not reveal a second label.
  auto labels = [&] {
    std::size_t n = 0;
    for (const auto& v : tab->tableview->subviews()) n += v->tag() == Model::kEmptyLabelTag;
    return n;
  };
  ASSERT_EQ(labels(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(tab->tableview->viewWithTag(Model::kEmptyLabelTag))->text(), "没有任何客户哦～");
  tab->viewModel->checkEmptyListInTableview(tab->tableview);
  EXPECT_EQ(labels(), 1u) << "only one such label is ever added";
  // On the taller screen the same check gives the placeholder, whose wording differs: 消息 instead
  // of 客户. The permissions and the hide flag are changed by hand because the view model was
  // already built for the earlier state.
  platform::Screen::main().setSize({320, 568});
  MZShopRights::shared().permissionsRead(MZPermission{});
  tab->viewModel->isHideCustomerSetCell = true;
  tab->viewModel->checkEmptyListInTableview(tab->tableview);
  settle();
  EXPECT_TRUE(ui::findByText(tab->tableview, "没有任何消息哦～")) << "the placeholder with its prefix and title";
}

// Opens the tab with one conversation and takes the search controller the tab owns. beginSearch()
// is left to the tests, because it asks for the served customers and their reply has to be queued
// before it.
class CustomerSearch : public CustomersTab {
 protected:
  void SetUp() override {
    CustomersTab::SetUp();
    stubInbox(page({conversation("a", 300)}));
    open();
    search = tab->searchViewController;
  }
  // The search shows over the tab, with its default rows, once a finger puts the keyboard in the
  // inbox's search field.
  void beginSearch() {
    // An empty text focuses the field without entering a keyword, so the default rows appear and
    // not results. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(ui::type(*tab->searchBar->textField(), ""));
    settle();
  }
  // Lists all sections as "section:text", for example "1:客s1". Customer cells give their name
  // label and plain cells, such as titles and the more row, their text label.
  std::vector<std::string> sectionTexts() {
    std::vector<std::string> out;
    auto table = search->defaultTableview();
    for (long s = 0; s < table->numberOfSections(); ++s) {
      for (long r = 0; r < table->numberOfRows(s); ++r) {
        // Asked of the data source directly, so the result does not depend on which rows are in
        // view.
        auto cell = table->dataSource()->cellForRow(*table, {s, r});
        auto customer = std::dynamic_pointer_cast<MZCustomerMessageCell>(cell);
        out.push_back(std::to_string(s) + ":" + (customer ? customer->nameLb->text() : cell->textLabel()->text()));
      }
    }
    return out;
  }
  std::shared_ptr<MZCustomerSearchViewController> search;
  const std::string served = chatPath("receive/fans/list");
};

TEST_F(CustomerSearch, TheDefaultRowsAndTheServedCustomersFromTheStoreThenTheServer) {
  // Four customers are served but only three are listed; the fourth is what brings up the more row
  // after them.
  http->on("GET", served).once().json(ok(json::array({fan("s1", "weixin"), fan("s2", "weixin"), fan("s3", "weixin"), fan("s4", "weixin")})));
  beginSearch();
  settle();
  EXPECT_EQ(sectionTexts(), (std::vector<std::string>{"0:微信粉丝", "0:手机粉丝", "0:分销商", "1:我接待过的客户", "1:客s1", "1:客s2",
                                                      "1:客s3", "1:更多我接待过的客户"}));
  // Two customers fit in the section, so no more row is expected. The reload shows the stored four
  // first and then these, and the second pass must replace the section and not add another.
  http->on("GET", served).once().json(ok(json::array({fan("n1", "pelora"), fan("n2", "pelora")})));
  search->reloadDefaultTableSource();
  settle();
  EXPECT_EQ(sectionTexts(), (std::vector<std::string>{"0:微信粉丝", "0:手机粉丝", "0:分销商", "1:我接待过的客户", "1:客n1", "1:客n2"}))
      << "the stored reply, then the server's: one served section, without a more row";

  http->on("GET", chatPath("fans/search")).json(searchReply(json::array(), json::array(), json::array()));
  // Row 1 of the first section is 手机粉丝, whose list has type 11.
  ASSERT_TRUE(ui::selectRow(*search->defaultTableview(), {0, 1}));
  settle();
  auto list = std::dynamic_pointer_cast<MZCustomerAllViewController>(top());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->fansType, 11);
}

TEST_F(CustomerSearch, KeywordResultsAreGroupedAndALateServedReplyLeavesThemAlone) {
  // The served customers of the default rows answer slowly.
  http->on("GET", served).once().hold().json(ok(json::array({fan("s1", "weixin")})));
  // The request for the served customers goes out here but its reply is held back, so it is still
  // pending when the keyword search runs.
  beginSearch();
  settle();
  http->on("GET", chatPath("fans/search"))
      .once()
      .json(searchReply(json::array({fan("w1", "weixin")}), json::array({fan("p1", "pelora", {{"fans_id", 8504}})}), json::array()));
  search->loadSearchDataWithKeyword("客");
  settle();
  // A keyword search is a single request from offset 0 for up to 50 customers; the lists by source
  // ask for 20 at a time.
  EXPECT_EQ(asked("fans/search").at(0), (std::map<std::string, std::string>{{"q", "客"}, {"offset", "0"}, {"limit", "50"}}));
  auto table = search->defaultTableview();
  // Only groups with customers get a section. The distributor group is empty, which leaves the
  // two.
  ASSERT_EQ(table->numberOfSections(), 2);
  EXPECT_TRUE(search->isShowingResults());

  // The late reply arrives while results are showing. If it were applied to the table, a section
  // of served customers would appear among the groups.
  http->releaseHeld();
  settle();
  EXPECT_EQ(sectionTexts(), (std::vector<std::string>{"0:客w1", "1:客p1"})) << "both groups stay, no served section among them";

  // The profile opened asks for the customer's summary.
  http->on("GET", "/gw/oauthentry/mzv.crm.user.info/1.0.0/summary").once().json({{"response", {{"coupon_num", 0}}}});
  ASSERT_TRUE(ui::selectRow(*table, {1, 0}));
  settle();
  auto profile = std::dynamic_pointer_cast<MZContactInfoController>(top());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->buyer_id, 8504) << "a platform user's fans_id is its buyer id";
  EXPECT_FALSE(profile->fans_id);
  EXPECT_EQ(profile->register_type, "pelora");
  EXPECT_EQ(profile->uid, "p1");
  ui::tapBack(*nav);
  settle();

  // The only customer found is in the team group, which this search does not show, so the outcome
  // counts as nothing found.
  http->on("GET", chatPath("fans/search")).once().json(searchReply(json::array(), json::array(), json::array(), json::array({fan("t", "weixin")})));
  search->loadSearchDataWithKeyword("无");
  settle();
  const auto shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "没有找到任何客户"), shown.end());
  EXPECT_EQ(table->numberOfSections(), 2) << "the table stays as it was";

  http->on("GET", chatPath("fans/search"))
      .once()
      .json(searchReply(json::array(), json::array(), json::array({fan("f1", "fenxiao")})));
  search->loadSearchDataWithKeyword("分销");
  settle();
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(MZCustomerSearchViewController::groupTitle(search->tableviewDataArray[0]), "分销商");
}

TEST_F(CustomerSearch, TheMoreServedRowListsEveryServedCustomerFromTheStoreThenTheServer) {
  // One of the four is a platform user, so the complete list has to mix both kinds of customer.
  json four = json::array({fan("s1", "weixin"), fan("s2", "weixin"), fan("s3", "weixin"), fan("s4", "pelora", {{"fans_id", 8504}})});
  http->on("GET", served).once().json(ok(four));
  beginSearch();
  settle();
  // The list's own request: the stored reply (the four above) answers first, then the server's.
  http->on("GET", served).once().hold().json(ok(json::array({fan("s1", "weixin"), fan("n5", "weixin")})));
  auto table = search->defaultTableview();
  // The more row is the last of its section: a title, three customers and then this row, at index
  // 4.
  ASSERT_TRUE(ui::selectRow(*table, {1, table->numberOfRows(1) - 1}));
  settle();
  auto list = std::dynamic_pointer_cast<MZReceivedCustomerController>(top());
  ASSERT_TRUE(list) << "更多我接待过的客户 opens the whole list";
  EXPECT_EQ(list->title(), "我接待过的客户");
  auto names = [&] {
    std::vector<std::string> out;
    auto& t = *list->tableView;
    for (long r = 0; r < t.numberOfRows(0); ++r) {
      auto cell = std::dynamic_pointer_cast<MZCustomerMessageCell>(t.dataSource()->cellForRow(t, {0, r}));
      out.push_back(cell ? cell->nameLb->text() : "(no customer row)");
    }
    return out;
  };
  // The server's reply is still held, so these rows can only come from the stored one.
  EXPECT_EQ(names(), (std::vector<std::string>{"客s1", "客s2", "客s3", "客s4"})) << "every stored one, not only the first three";
  http->releaseHeld();
  settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"客s1", "客n5"})) << "the server's list replaces it";

  // An empty reply and a failure keep the rows.
  http->on("GET", served).once().json(ok(json::array()));
  // The empty reply and the failure answer the two loads below in that order. The settle between
  // them lets the first load finish before the second begins.
  http->on("GET", served).once().json({{"code", 500}, {"msg", "接待记录繁忙"}});
  list->loadData();
  settle();
  list->loadData();
  settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"客s1", "客n5"}));
  const auto shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "接待记录繁忙"), shown.end());

  http->on("GET", "/gw/oauthentry/mzv.crm.user.info/1.0.0/summary").once().json({{"response", {{"coupon_num", 0}}}});
  http->on("POST", "/gw/oauthentry/mzv.shop.weixin.setting/1.0.0/get").once().json({{"response", json::object()}});
  // Row 1 of the replaced list is "n5", a WeChat customer. Its profile also asks for the shop's
  // WeChat setting, which is why two replies are queued and not just the summary.
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 1}));
  settle();
  ASSERT_TRUE(list->selectedU);
  EXPECT_EQ(list->selectedU->uid, "n5");
  auto profile = std::dynamic_pointer_cast<MZContactInfoController>(top());
  ASSERT_TRUE(profile) << "a row opens the customer's profile";
  EXPECT_EQ(profile->uid, "n5");
}

// Has no set-up of its own and does not open the tab. `tab` is therefore null in these tests, and
// they look at the pushed list directly.
class CustomersBySource : public CustomersTab {
 protected:
  // The type is set before the push because the first load and the title depend on it. 10 gives
  // the WeChat customers, 11 the phone ones and 12 the distributors.
  std::shared_ptr<MZCustomerAllViewController> openList(std::int64_t type) {
    auto list = std::make_shared<MZCustomerAllViewController>();
    list->fansType = type;
    push(list);
    settle();
    return list;
  }
  // Numbers the customers from `from` and leaves the first `blank` without a nickname.
  // pageOfFans("weixin", 1, 20, 3) gives weixin1 to weixin20, of which the first three are
  // nameless, so 17 remain as rows.
  static json pageOfFans(const std::string& type, int from, int count, int blank = 0) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
      json changes = {{"fans_id", from + i}};
      if (i < blank) changes["nickname"] = "";
      list.push_back(fan(type + std::to_string(from + i), type, changes));
    }
    return list;
  }
};

TEST_F(CustomersBySource, PagesGoOnAfterEveryNonEmptyPageAndTrimOnlyTheRows) {
  const auto path = chatPath("fans/search");
  // Pages of 20, 5 and 0 customers, one for the opening and one for each of the two pulls.
  http->on("GET", path).once().json(searchReply(pageOfFans("weixin", 1, 20, 3), json::array(), json::array()));
  http->on("GET", path).once().json(searchReply(pageOfFans("weixin", 21, 5), json::array(), json::array()));
  http->on("GET", path).once().json(searchReply(json::array(), json::array(), json::array()));
  auto list = openList(10);
  EXPECT_EQ(list->title(), "所有微信粉丝");
  EXPECT_EQ(list->dataArray.size(), 17u) << "three without picture or name are left out";
  // The offset follows the requested page and not the 17 rows kept. Counting the rows would make
  // the next request overlap customers already received.
  EXPECT_EQ(list->offset, 20);
  EXPECT_TRUE(list->list->offersMore());
  triggerInfiniteScrollingForPosition(*list->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_EQ(list->dataArray.size(), 22u);
  EXPECT_TRUE(list->list->offersMore()) << "a short page still asks for more";
  triggerInfiniteScrollingForPosition(*list->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  EXPECT_FALSE(list->list->offersMore());
  std::vector<std::string> offsets;
  for (const auto& p : asked("fans/search")) {
    offsets.push_back(p.at("offset"));
    EXPECT_EQ(p.at("fans_type"), "weixin");
    EXPECT_EQ(p.at("limit"), "20");
    EXPECT_FALSE(p.count("q"));
  }
  // The last request asks from 40 although only 25 customers had come, so the offset moves by the
  // page limit of 20 even after a short page.
  EXPECT_EQ(offsets, (std::vector<std::string>{"0", "20", "40"}));
}

// A failure is no empty list: the screen says the list could not be read, and a tap reads it.
TEST_F(CustomersBySource, AFailedFirstPageSaysSoAndATapAsksAgain) {
  http->on("GET", chatPath("fans/search")).once().json({{"code", 8}, {"msg", "搜索服务繁忙"}});
  auto list = openList(10);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"搜索服务繁忙"}));
  // The empty text must be absent, since a failed read says nothing about whether there are
  // customers.
  EXPECT_FALSE(ui::findByText(list->view(), "没有任何客户哦～"));
  EXPECT_FALSE(list->list->offersMore());
  // Queued after the failure has settled, so that only the tap can use it.
  http->on("GET", chatPath("fans/search")).once().json(searchReply(pageOfFans("weixin", 8500, 2), json::array(), json::array()));
  ASSERT_TRUE(ui::tapButton(MZListBindingBase::kFailedNotice, list->view()));
  settle();
  EXPECT_EQ(list->dataArray.size(), 2u);
  EXPECT_FALSE(ui::findByText(list->view(), MZListBindingBase::kFailedNotice));
}

TEST_F(CustomersBySource, AFailureStopsLoadingAndAPlatformUserOpensItsProfileByBuyerId) {
  const auto path = chatPath("fans/search");
  http->on("GET", path).once().json(searchReply(json::array(), pageOfFans("pelora", 8500, 2), json::array()));
  http->on("GET", path).once().json({{"code", 8}, {"msg", "搜索服务繁忙"}});
  auto list = openList(11);
  EXPECT_EQ(list->title(), "所有手机粉丝");
  triggerInfiniteScrollingForPosition(*list->tableView, TrelInfiniteScrollingPositionBottom);
  settle();
  // Unlike the inbox, whose footer stays on after a failed page, this list stops offering more;
  // the two customers already loaded remain.
  EXPECT_FALSE(list->list->offersMore());
  EXPECT_EQ(list->dataArray.size(), 2u);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"搜索服务繁忙"}));
  http->on("GET", "/gw/oauthentry/mzv.crm.user.info/1.0.0/summary").once().json({{"response", {{"coupon_num", 0}}}});
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 1}));
  settle();
  auto profile = std::dynamic_pointer_cast<MZContactInfoController>(top());
  ASSERT_TRUE(profile);
  // Row 1 is the second customer of a page numbered from 8500, hence 8501. A phone customer's
  // fans_id is handed over as the buyer id, and the profile's own fans_id stays unset.
  EXPECT_EQ(profile->buyer_id, 8501);
  EXPECT_FALSE(profile->fans_id);

  http->on("GET", path).once().json(searchReply(json::array(), json::array(), json::array()));
  // A new list of another type, answered with all groups empty. This is a successful read, so the
  // empty placeholder is right here.
  auto empty = openList(12);
  EXPECT_EQ(empty->title(), "所有分销商");
  EXPECT_TRUE(ui::findByText(empty->view(), "没有任何客户哦～")) << "the empty placeholder";
}

}  // namespace
}  // namespace inboxtest
