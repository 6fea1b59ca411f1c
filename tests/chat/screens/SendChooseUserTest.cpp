// The send-to-customer screen: its list (the inbox's, then the server's without sellers, never
// written back into the inbox), the message of each kind to a WeChat fan and to a platform user,
// the refused and repeated sends, and the way to the chat after "确认发送" from a pushed and from a
// presented opener.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "chat/MZMessageDataManager.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZCustomerViewModel.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScreenRegistry.h"
#include "account/MZPushRegistration.h"
#include "shell/MZMainViewController.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/shell/ShellCalls.h"

namespace {

using inboxtest::chatPath;
using inboxtest::conversation;
using nlohmann::json;

constexpr const char* kList = "chat/fans/list";
constexpr const char* kSend = "send/message";
constexpr const char* kCard = R"({"link":"http://s/1","cover":"http://p/1.jpg","title":"龙井","desc":"168.00"})";

// The reply to an accepted send: code 0 with the message's id under "data". A refused send is
// written out in its test with another code and a "msg".
json sent(std::int64_t id) { return {{"code", 0}, {"msg", ""}, {"data", {{"m_id", id}}}}; }

// Gives each test an inbox of two stored conversations and a way to drive the chooser over it.
// present() queues the server's list and shows the screen, tapRow() picks a customer,
// postedMessages() reads what was sent, and shownToasts() and shown() tell how it ended. The inbox
// model stays alive beside the screen, so a test can see what a send or a list reply does to it.
class SendChooseUser : public inboxtest::InboxTest {
 protected:
  // The screens are registered before a test instantiates one, because present() gets its stack
  // from the registry by storyboard and identifier.
  void SetUp() override {
    InboxTest::SetUp();
    MZChatScreens::registerScreens();
    MZSendChooseUserViewController::registerScreens();
    // The inbox as the customers tab opens it: its model reads the stored conversations.
    http->on("GET", chatPath("logging/status")).once().json({{"code", 0}, {"msg", ""}, {"data", false}});
    // The times 200 and 100 put "in-1" ahead of "in-2", the order the tests start from. The rows
    // are stored before the model is made, since the fetch below reads them from the store. Their
    // unread counts, 2 and 1, add up to the total of 3 set at the end.
    storeConversations({conversation("in-1", 200, {{"message_unread_count", 2}}),
                        conversation("in-2", 100, {{"register_type", "pelora"}, {"message_unread_count", 1}})});
    inbox = MZCustomerViewModel::make();
    inbox->fetchCustomerMessagesInCacheWithResponse(nullptr);
    settle();
    MZMessageDataManager::sharedInstance().setMessages_unread_chat(3);
  }
  std::shared_ptr<MZCustomerViewModel> inbox;

  static MZMessageDataManager::Row row(const std::string& uid, const std::string& type, std::int32_t unread = 0) {
    auto made = std::make_shared<MZUserMessageModel>();
    made->uid = uid;
    made->register_type = type;
    made->nickname = "客户" + uid;
    made->message_unread_count = unread;
    return made;
  }

  // The screen as the openers make it (the "sendproductnv" stack), presented over `over`.
  std::shared_ptr<MZSendChooseUserViewController> present(const MZSendContent& record, json serverList,
                                                          std::shared_ptr<platform::ViewController> over = nullptr) {
    // The list reply is queued before the screen exists, because the screen asks for the list as
    // it loads. One reply is queued for each call, so a test may present the screen several times
    // with different lists.
    http->on("GET", chatPath(kList)).json(std::move(serverList)).once();
    // This identifier yields the navigation stack and not the screen itself, so sendScreenIn()
    // digs the chooser out of it. The double dereference goes through the optional result and then
    // the shared pointer.
    auto made = platform::ScreenRegistry::shared().instantiate(MZSendChooseUserViewController::kStoryboard,
                                                               MZSendChooseUserViewController::kNavigationIdentifier);
    EXPECT_TRUE(made);
    auto* first = MZSendChooseUserViewController::sendScreenIn(**made);
    EXPECT_TRUE(first);
    // The record is handed over before the stack is presented, so the screen knows what to send
    // before a row can be tapped.
    first->setSendContent(record);
    (over ? over : top())->presentViewController(*made, true);
    // A stack outside the window loads what it presents only when asked, as the window would.
    first->view();
    settle();
    // The stack holds the screen under its base type, hence the cast. The returned pointer also
    // keeps the screen alive after it is dismissed, so tests can still read its flags then.
    return std::static_pointer_cast<MZSendChooseUserViewController>(first->shared_from_this());
  }

  // Keeps the order of the rows, so comparing the result checks the order of the list as well as
  // who is in it.
  static std::vector<std::string> uids(const std::vector<MZMessageDataManager::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r->uid);
    return out;
  }
  std::vector<std::string> inboxUids() const { return uids(inbox->customerMessages.rows()); }

  // A failed assertion here leaves this helper and not the calling test, so the checks after the
  // call still run. The settle lets a reply that is not held arrive before the caller looks; with
  // a held reply the screen is still sending when this returns.
  void tapRow(MZSendChooseUserViewController& screen, long index) {
    ASSERT_TRUE(mztest::ui::selectRow(*screen.tableView.lock(), platform::IndexPath::forRow(index, 0)));
    settle();
  }
  // Reads the recorded requests, so a send counts once it is posted, whether its reply is held,
  // refused or lost. The message travels as JSON text in the "data" parameter and is parsed back
  // here. The log grows until forgetRequests() is called.
  std::vector<json> postedMessages() {
    std::vector<json> out;
    for (const auto& r : http->requests()) {
      if (r.path == chatPath(kSend)) out.push_back(json::parse(r.parameters().at("data")));
    }
    return out;
  }
  // The toasts of the service layer and the window's overlays since the last call.
  std::vector<std::string> shownToasts() {
    // The exchange empties the service layer's list while taking it, so the next call starts
    // fresh. A text that both layers show is listed once, which lets a test expect a single
    // "发送成功".
    std::vector<std::string> out = std::exchange(chattest::ChatTest::toasts, {});
    for (auto& t : mztest::ui::NavigationStack::toasts()) {
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
  }
  // A screen inside a navigation controller is presented through that controller, so the
  // controller is asked when there is one, and the screen itself otherwise.
  static bool shown(const std::shared_ptr<platform::ViewController>& screen) {
    auto navigation = screen->navigationController();
    return (navigation ? navigation : screen)->presentingViewController() != nullptr;
  }
};

// Each case holds the server's reply back, checks that the inbox's two rows are shown meanwhile,
// then releases it and checks the outcome. The inbox model and the shared unread total are read
// again after each reply to prove the chooser works on its own list.
TEST_F(SendChooseUser, TheListIsTheInboxsThenTheServersWithoutSellersAndTheInboxKeepsItsOwn) {
  struct Case {
    const char* name;
    json reply;
    std::vector<std::string> shownAfter;
    std::vector<std::string> toasts;
  };
  // What counts is whether the server sent rows, not whether any are left after filtering. A reply
  // of one "fenxiao" row filters down to nothing and empties the chooser without a toast, while a
  // reply with no rows keeps "in-1" and "in-2" and shows one. A null register type is not a
  // seller, so "s-4" stays.
  const std::vector<Case> cases = {
      {"sellers left out",
       inboxtest::page({conversation("s-1", 9, {{"register_type", "weixin"}}), conversation("s-2", 8, {{"register_type", "fenxiao"}}),
                        conversation("s-3", 7, {{"register_type", "pelora"}}), conversation("s-4", 6, {{"register_type", nullptr}})}),
       {"s-1", "s-3", "s-4"},
       {}},
      {"only sellers: the chooser empties, quietly",
       inboxtest::page({conversation("s-2", 8, {{"register_type", "fenxiao"}})}),
       {},
       {}},
      {"an empty list keeps the inbox's rows", inboxtest::page({}), {"in-1", "in-2"}, {"没有接待中的客户"}},
      {"a refusal keeps them too", {{"code", 30001}, {"msg", "会话列表暂不可用"}}, {"in-1", "in-2"}, {"会话列表暂不可用"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops toasts left from the case before, so the comparison further down sees this case's
    // alone.
    shownToasts();
    // Held, so the state between the request and its answer can be looked at: the inbox's rows in
    // the table and the network indicator on.
    http->on("GET", chatPath(kList)).json(c.reply).hold().once();
    // This identifier gives the bare screen without its stack, so the test wraps it in a
    // navigation controller itself before presenting it.
    auto made = platform::ScreenRegistry::shared().instantiate("Webview", "SendChooseUser");
    ASSERT_TRUE(made);
    auto screen = std::static_pointer_cast<MZSendChooseUserViewController>(*made);
    top()->presentViewController(platform::NavigationController::make(screen), true);
    settle();
    EXPECT_EQ(uids(screen->customers()), (std::vector<std::string>{"in-1", "in-2"}));
    EXPECT_EQ(screen->tableView.lock()->numberOfRows(0), 2);
    EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    http->releaseHeld();
    settle();
    EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(uids(screen->customers()), c.shownAfter);
    // The table is checked as well as the customers behind it, so a list that changed without a
    // reload would show here.
    EXPECT_EQ(screen->tableView.lock()->numberOfRows(0), static_cast<long>(c.shownAfter.size()));
    EXPECT_EQ(shownToasts(), c.toasts);
    // The inbox's conversations, unread total and badge stay as they were.
    EXPECT_EQ(inboxUids(), (std::vector<std::string>{"in-1", "in-2"}));
    EXPECT_EQ(MZMessageDataManager::sharedInstance().messages_unread_chat(), 3);
    // Cancelling takes the screen down before the next case presents another one from the same top
    // screen.
    screen->cancelButtonPress();
    settle();
    EXPECT_FALSE(shown(screen));
  }
  // Four cases make four list requests, one for each screen opened. A request for a further page
  // would raise the count.
  const auto lists = asked(kList);
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[0], (std::map<std::string, std::string>{{"limit", "20"}, {"offset", "0"}}));
}

// The first loop sends the six kinds to a "weixin" customer, the second sends goods to a platform
// user with and without a card. Each round clears the request log and presents a new screen, so
// one message per round is expected.
TEST_F(SendChooseUser, EachKindGoesToAWeChatFanAsNewsAndOnlyGoodsToAPlatformUserAsACard) {
  struct Case {
    std::int32_t kind;
    const char* dataType;
  };
  // The kind is the number in the opener's record and the text is what must go out as "data_type".
  // The range ends at both sides: the last two checks ask for 6 and -1 and get nothing.
  const std::vector<Case> kinds = {{0, "goods"}, {1, "couponGroup"}, {2, "membercard"},
                                   {3, "qrpay"}, {4, "tag"},         {5, "brochure"}};
  const json list = inboxtest::page({conversation("fan", 9, {{"register_type", "weixin"}})});
  // Not limited to one use, so this reply answers the nine sends of both loops.
  http->on("POST", chatPath(kSend)).json(sent(900));
  for (const auto& c : kinds) {
    SCOPED_TRACE(c.dataType);
    http->forgetRequests();
    // The goods record carries its card even though the customer is a fan. The checks below show
    // the card is left aside for a fan: the content is "31", the record's id, as with the other
    // kinds.
    auto screen = present({c.kind, "31", "【标题】http://t/1", c.kind == 0 ? std::optional<std::string>(kCard) : std::nullopt}, list);
    tapRow(*screen, 0);
    const auto messages = postedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["uid"], "fan");
    EXPECT_EQ(messages[0]["fans_type"], "weixin");
    EXPECT_EQ(messages[0]["content"], "31");
    EXPECT_EQ(messages[0]["response_type"], "news");
    EXPECT_EQ(messages[0]["data_type"], c.dataType);
    // The empty "resource_url" is sent as a key, while "message_type" must be missing altogether;
    // it appears in the card message of the second loop.
    EXPECT_EQ(messages[0]["resource_url"], "");
    EXPECT_FALSE(messages[0].contains("message_type"));
    EXPECT_FALSE(screen->isSendToPeloraUser);
    EXPECT_FALSE(shown(screen));
    EXPECT_EQ(shownToasts(), std::vector<std::string>{"发送成功"});
  }

  // A platform user: the goods card, or the empty text when the opener gave none; a row without a
  // register type is one too.
  struct CardCase {
    const char* name;
    json registerType;
    std::optional<std::string> card;
    std::string content;
  };
  // The card's text goes out unchanged as the content, and a missing card becomes an empty string
  // instead of stopping the send. With a null register type the row still takes the card way, and
  // its "fans_type" is sent as empty text.
  const std::vector<CardCase> cards = {{"with its card", "pelora", kCard, kCard},
                                       {"without a card", "pelora", std::nullopt, ""},
                                       {"no register type", nullptr, kCard, kCard}};
  for (const auto& c : cards) {
    SCOPED_TRACE(c.name);
    http->forgetRequests();
    auto screen = present({0, "31", "【龙井】http://t/1", c.card},
                          inboxtest::page({conversation("web", 9, {{"register_type", c.registerType}})}));
    tapRow(*screen, 0);
    const auto messages = postedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["response_type"], "card");
    EXPECT_EQ(messages[0]["message_type"], "card");
    EXPECT_EQ(messages[0]["data_type"], "goods");
    EXPECT_EQ(messages[0]["content"], c.content);
    EXPECT_EQ(messages[0]["fans_type"], c.registerType.is_null() ? "" : "pelora");
    EXPECT_TRUE(screen->isSendToPeloraUser);
    EXPECT_EQ(shownToasts(), std::vector<std::string>{"发送成功"});
  }
  EXPECT_FALSE(MZSendChooseUserViewController::dataTypeFor(6));
  EXPECT_FALSE(MZSendChooseUserViewController::dataTypeFor(-1));
}

// Walks one screen through a refusal, a lost connection and a success. Each reply is queued just
// before the tap it answers, so the order of the steps matters.
TEST_F(SendChooseUser, ASecondTapWhileSendingIsIgnoredAFailureKeepsTheScreenAndASuccessLeadsTheInbox) {
  // Held, so the first send is still under way when the second row is tapped.
  http->on("POST", chatPath(kSend)).json({{"code", 50001}, {"msg", "客户已离开"}}).hold().once();
  // The server gives "in-2" as "weixin" although the inbox stored it as "pelora", so the tap posts
  // at once. "s-9" is not in the inbox at all.
  auto screen = present({1, "31", "【券】", std::nullopt},
                        inboxtest::page({conversation("in-2", 9, {{"register_type", "weixin"}}),
                                         conversation("s-9", 8, {{"register_type", "weixin"}})}));
  tapRow(*screen, 0);
  EXPECT_TRUE(screen->isSending);
  // The second tap is on another customer, which shows that the guard covers the whole screen and
  // not just the row being sent to.
  tapRow(*screen, 1);
  EXPECT_EQ(postedMessages().size(), 1u);

  // Refused: the server's text, the screen stays, and a new tap sends again.
  http->releaseHeld();
  settle();
  EXPECT_FALSE(screen->isSending);
  EXPECT_TRUE(shown(screen));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"客户已离开"});
  EXPECT_EQ(inboxUids(), (std::vector<std::string>{"in-1", "in-2"}));

  // A lost connection brings no text from the server, so the general message is expected where the
  // refusal above showed the server's own.
  http->on("POST", chatPath(kSend)).fail(-1001, "timed out").once();
  tapRow(*screen, 1);
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"服务器请求错误"});
  EXPECT_TRUE(shown(screen));

  // The sending flag has to be cleared after both kinds of failure, or this tap would be ignored.
  // The count of 3 is the refused, the timed out and the accepted message; the tap made during the
  // first send added none.
  http->on("POST", chatPath(kSend)).json(sent(901)).once();
  tapRow(*screen, 0);
  EXPECT_EQ(postedMessages().size(), 3u);
  EXPECT_FALSE(shown(screen));
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"发送成功"});
  // "in-2" was last with its older time of 100 and moves ahead of "in-1" after the send. "s-9",
  // which was only tried and failed, does not appear.
  EXPECT_EQ(inboxUids(), (std::vector<std::string>{"in-2", "in-1"}));
  // The stored row follows, so the tab read again from the store lists the customer first too.
  EXPECT_EQ(storedUids(), (std::vector<std::string>{"in-2", "in-1"}));
  // The text is kept before the model reads the store again, so the two versions of the row can be
  // compared. If the send changed only the row in memory, the second read would bring back the old
  // order or text.
  const auto shownContent = inbox->customerMessages.front()->content;
  inbox->fetchCustomerMessagesInCacheWithResponse(nullptr);
  ASSERT_EQ(inboxUids(), (std::vector<std::string>{"in-2", "in-1"}));
  EXPECT_EQ(inbox->customerMessages.front()->content, shownContent);
  EXPECT_EQ(inbox->customerMessages.front()->nickname, "客户in-2") << "the stored row keeps the customer";
}

// Adds the main tab bar and an opener pushed on it, which the way to the chat needs: the chooser
// closes, the customers tab is selected and the chat goes onto the main stack.
class SendChooseUserWay : public SendChooseUser {
 protected:
  // The main stack in the window: the tab bar (with the tabs it makes) and a screen pushed on it.
  void SetUp() override {
    SendChooseUser::SetUp();
    // A tab change registers the push token once a run: taken as done here.
    MZPushRegistration::sharedInstance().deviceTokenReceived("device-0");
    MZPushRegistration::sharedInstance().tokenRegistered();
    // What the tab bar asks as it loads (the avatar is stored, so the account is not read).
    MZKeyChainController::sharedInstance()->saveUserAvatar(std::string("http://127.0.0.1/me.png"));
    http->on("POST", shelltest::kPermissionPath).json(shelltest::permissions());
    http->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(false, false, false, false));
    http->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, false));
    http->on("GET", shelltest::kShopPath).json(shelltest::shopRecord("http://127.0.0.1/logo.png"));
    // Made after the replies above are queued, because the tab bar sends its requests as it loads.
    // It is the root of the main stack, and that is where the chooser's way to the chat looks for
    // it.
    tabs = std::make_shared<MZMainViewController>();
    mainStack = platform::NavigationController::make(tabs);
    mztest::ui::showInWindow(mainStack);
    settle();
    // Kept as a member so a test can take it off the stack and push the same one again for its
    // next round.
    opener = std::make_shared<platform::ViewController>();
    opener->setTitle("opener");
    mainStack->pushViewController(opener, false);
  }
  // Gives the chat only when the stack is exactly the tab bar and the chat. If the opener were
  // still between them there would be three screens, and the null result would fail the caller's
  // check.
  std::shared_ptr<MZChatViewController> chatOn(const platform::NavigationController& stack) {
    const auto screens = stack.viewControllers();
    return screens.size() == 2 ? std::dynamic_pointer_cast<MZChatViewController>(screens[1]) : nullptr;
  }

  std::shared_ptr<MZMainViewController> tabs;
  std::shared_ptr<platform::NavigationController> mainStack;
  std::shared_ptr<platform::ViewController> opener;
};

// A card of kind 2 cannot be posted to a platform user, so the screen asks first, then copies the
// line and opens the chat with it. Both rounds run the same steps; the second puts one more
// presented layer between the main stack and the chooser.
TEST_F(SendChooseUserWay, APlatformUserGetsTheLineInTheChatOnTheCustomersTabFromAPushedOrAPresentedOpener) {
  // What the chat asks each time it opens: an empty history and no other admins.
  http->on("GET", chatPath("chat/dialogues")).json({{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", json::array()}}}});
  http->on("GET", chatPath("chat/admin/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", json::array()}}}});
  for (const bool presentedOpener : {false, true}) {
    SCOPED_TRACE(presentedOpener ? "presented opener" : "pushed opener");
    // Removes the chat that the first round leaves on the stack, then puts the opener back on top.
    // Without this the second round would find three screens.
    mainStack->popToRootViewController(false);
    mainStack->pushViewController(opener, false);
    // Starts away from the customers tab, so that finding index 1 selected at the end proves the
    // screen switched it.
    tabs->setSelectedIndex(0);
    std::shared_ptr<platform::ViewController> over = mainStack;
    std::shared_ptr<platform::NavigationController> layer;
    if (presentedOpener) {
      // The chooser is then presented over this layer and not over the main stack, so both have to
      // be dismissed before the chat can be seen.
      layer = platform::NavigationController::make(std::make_shared<platform::ViewController>());
      mainStack->presentViewController(layer, false);
      over = layer;
    }
    // A known text on the pasteboard shows that cancelling copies nothing and that confirming
    // replaces it.
    platform::Pasteboard::general().setString(std::string("earlier"));
    auto screen = present({2, "8", "【金卡】http://t/c", std::nullopt},
                          inboxtest::page({conversation("web", 9, {{"register_type", "pelora"}})}), over);
    tapRow(*screen, 0);
    EXPECT_TRUE(postedMessages().empty());
    const auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, MZSendChooseUserViewController::kWebCustomerMessage);

    // "取消" leaves everything as it was.
    ASSERT_TRUE(mztest::ui::pressAlertButton("取消"));
    settle();
    EXPECT_TRUE(shown(screen));
    EXPECT_EQ(platform::Pasteboard::general().string(), std::optional<std::string>("earlier"));

    // A second tap has to bring the alert back, so cancelling must not leave the screen as if it
    // were still sending.
    tapRow(*screen, 0);
    ASSERT_TRUE(mztest::ui::pressAlertButton("确认发送"));
    settle();
    EXPECT_FALSE(shown(screen));
    EXPECT_EQ(platform::Pasteboard::general().string(), std::optional<std::string>("【金卡】http://t/c"));
    if (layer) {
      EXPECT_FALSE(layer->presentingViewController());
    }
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    auto chat = chatOn(*mainStack);
    ASSERT_TRUE(chat);
    // The chat receives the line directly as well as through the pasteboard, together with the
    // tapped customer's row.
    EXPECT_EQ(chat->copiedString, "【金卡】http://t/c");
    EXPECT_TRUE(chat->is_read);
    ASSERT_TRUE(chat->userMessage);
    EXPECT_EQ(chat->userMessage->uid, "web");
    EXPECT_FALSE(chat->user);
    EXPECT_TRUE(postedMessages().empty());
  }
}

// Confirming copies the line and closes the chooser even where there is no tab bar to lead to a
// chat; only the opening is left out.
TEST_F(SendChooseUserWay, NoMainTabBarBelowOpensNothingAndLeavesTheLine) {
  // Takes the place of the main stack in the window, so the screen below the chooser is a plain
  // one.
  auto plainRoot = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  mztest::ui::showInWindow(plainRoot);
  // An empty register type counts as a platform user too: the tap brings up the alert and does not
  // post.
  auto screen = present({5, "12", "【画册】http://t/b", std::nullopt},
                        inboxtest::page({conversation("web", 9, {{"register_type", ""}})}), plainRoot);
  tapRow(*screen, 0);
  ASSERT_TRUE(mztest::ui::pressAlertButton("确认发送"));
  settle();
  EXPECT_FALSE(shown(screen));
  EXPECT_EQ(platform::Pasteboard::general().string(), std::optional<std::string>("【画册】http://t/b"));
  EXPECT_EQ(plainRoot->viewControllers().size(), 1u);
}

}  // namespace
