// The chat's input bar: the growing box, the panels in the keyboard's place, sending, quick
// replies, failed messages and the reception state as the chat shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "chat/screens/FunctionsBoard.h"
#include "chat/screens/MZAdminChangeStatusView.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZQuickReplyViewController.h"
#include "media/MZQiniuTokenService.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/media/AudioSession.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/TouchTracking.h"
#include "service/MZPreferenceDataManager.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using nlohmann::json;
using inboxtest::chatPath;

// The quick replies list as the chat sees it: it records its mode and hands back a chosen text.
class FakeQuickReplies : public platform::ViewController, public MZQuickReplyChoosing {
 public:
  void setState(int s) override { state = s; }
  void setChooseBlock(std::function<void(const std::string&)> block) override { choose = std::move(block); }
  // Starts at a value no test expects, so a 1 read later proves that the chat set the mode.
  int state = -1;
  std::function<void(const std::string&)> choose;
};

// Gives a picture's name, or a marker when the button has none, so a missing picture shows up as a
// failed comparison instead of a crash.
std::string pictureOf(const std::shared_ptr<platform::Button>& button) {
  auto image = button->imageForState(platform::kStateNormal);
  return image ? image->name() : std::string("(none)");
}

// Joins the chat fixture, with its scripted server, to a shown navigation stack. Tests drive the
// real chat screen by taps and typing, let the work finish with `settle` or `wait`, and then read
// the screen's fields and the requests the server got.
class ChatInputTest : public chattest::ChatTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    // Overriding SetUp hides the chat fixture's own, so it has to be called by hand, and before
    // the stack is shown.
    chattest::ChatTest::SetUp();
    showNavigationStack();
  }
  // Scripts the requests a chat makes on opening. The flag keeps a test that opens several chats
  // from adding the same answers again.
  void emptyHistory() {
    if (!historyScripted_) {
      http->on("GET", chatPath("chat/dialogues")).json({{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", json::array()}}}});
      // The admins button asks on opening.
      http->on("GET", chatPath("chat/admin/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", json::array()}}}});
    }
    historyScripted_ = true;
  }
  bool historyScripted_ = false;
  // Opens a chat with one fixed customer and an empty history. The register type is left to the
  // caller because it decides whether voice is allowed; it also goes out as `fans_type` with each
  // message.
  std::shared_ptr<MZChatViewController> open(const std::string& registerType = "weixin") {
    // Before the push, since opening the chat already sends these requests.
    emptyHistory();
    auto row = std::make_shared<MZUserMessageModel>();
    row->uid = "buyer-1";
    row->nickname = "陈小姐";
    row->register_type = registerType;
    auto chat = std::make_shared<MZChatViewController>();
    chat->userMessage = row;
    push(chat);
    settle();
    return chat;
  }
  // The three pictures always in the same order: emoji, plus, voice. The item whose panel is open
  // shows the keyboard picture instead of its own.
  static std::vector<std::string> bar(const MZChatViewController& chat) {
    return {pictureOf(chat.input.emojiBBI), pictureOf(chat.input.quickReplyBBI), pictureOf(chat.input.recordBtn)};
  }
  // Moves the test clock on by a tenth of a second, for the bar and its panels to reach their
  // places after a tap.
  static void wait() { mztest::ui::advance(0.1); }
  // The messages posted so far, oldest first. Each body travels as JSON text inside the `data`
  // parameter; a request without that parameter throws here and fails the test.
  std::vector<json> sent() {
    std::vector<json> out;
    for (const auto& r : http->requests()) {
      if (r.path == chatPath("send/message")) out.push_back(json::parse(r.parameters().at("data")));
    }
    return out;
  }
};

TEST_F(ChatInputTest, TheBoxGrowsFrom36To72AndComesBackWhenEmptied) {
  auto chat = open();
  auto& box = *chat->input.chatTxt;
  // A height of 0 stands for "somewhere between 36 and 72", for the text that should grow the box
  // without filling it.
  struct Case {
    std::string text;
    double height;
  };
  const std::string line = "一行字";
  std::string many;
  for (int i = 0; i < 40; ++i) many += "很长的一段话";
  // These characters take three bytes each in UTF-8, so 60 bytes are exactly 20 characters and
  // none is cut in half. The empty text comes last so that the box has to shrink from its full 72.
  for (const auto& c : std::vector<Case>{{line, 36}, {many.substr(0, 3 * 20), 0}, {many, 72}, {"", 36}}) {
    SCOPED_TRACE(c.text.size());
    box.setText(c.text);
    // Reported by hand, because the text was set by code and not typed.
    chat->textViewDidChange();
    wait();
    if (c.height > 0) {
      EXPECT_EQ(chat->input.chatTxtHeightCons, c.height);
    } else {
      EXPECT_GT(chat->input.chatTxtHeightCons, 36);
      EXPECT_LT(chat->input.chatTxtHeightCons, 72);
    }
    // The bar is 14 points higher than the box: 50 for one line, 86 at the limit.
    EXPECT_EQ(chat->input.toolBarHeightCons, chat->input.chatTxtHeightCons + 14);
    EXPECT_EQ(box.frame().height(), chat->input.chatTxtHeightCons);
  }
  // The bar sits on the bottom and the table ends where it begins.
  auto table = chat->chatTable.lock();
  // Read after the box has shrunk again, so the table must have followed the bar back down.
  EXPECT_EQ(table->frame().maxY(), chat->input.inputTB->frame().y());
  EXPECT_EQ(chat->input.inputTB->frame().maxY(), chat->view()->bounds().height());
}

TEST_F(ChatInputTest, ReturnSendsTheTextAsTypedAndAnEmptyBoxSendsNothing) {
  http->on("POST", chatPath("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 301}}}});
  auto chat = open();
  auto& box = *chat->input.chatTxt;
  // The line break stands for the Return key.
  mztest::ui::type(box, "\n");
  settle();
  EXPECT_TRUE(sent().empty()) << "an empty box sends nothing";
  mztest::ui::type(box, "  有货\n");
  settle();
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0]["content"], "  有货") << "sent unchanged, without the line break";
  EXPECT_EQ(sent()[0]["response_type"], "text");
  EXPECT_EQ(sent()[0]["uid"], "buyer-1");
  EXPECT_EQ(sent()[0]["fans_type"], "weixin");
  EXPECT_EQ(box.text(), "");
  ASSERT_FALSE(chat->items.empty());
  EXPECT_EQ(chat->items.back()->message->content, "  有货");
  // The row has taken over the number from the server's answer, which marks it as sent.
  EXPECT_EQ(chat->items.back()->message->m_id, 301);
  // The table's rows and the chat's list are changed separately and must agree, or the next
  // insertion would not fit.
  EXPECT_EQ(chat->chatTable.lock()->numberOfRows(0), static_cast<long>(chat->items.size()));
  const auto events = platform::AnalyticsKit::shared()->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "PostMessage");
  EXPECT_EQ(events.back().label, "NewPost");
}

TEST_F(ChatInputTest, EachBarItemOpensItsPanelAndClosesItAgain) {
  auto chat = open();
  auto& in = chat->input;
  const std::vector<std::string> keyboard = {"chat_emoji", "chat_plus", "chat_voice"};
  // The resting state, compared again each time a panel closes.
  EXPECT_EQ(bar(*chat), keyboard);
  EXPECT_FALSE(in.emojiKeyboardView || in.functionsBoard) << "the panels are made when first shown";

  mztest::ui::tap(*in.emojiBBI);
  wait();
  ASSERT_TRUE(in.emojiKeyboardView);
  // The panel stands in for the box's keyboard, so the box stays first responder while it is up.
  EXPECT_EQ(in.inputView, in.emojiKeyboardView);
  EXPECT_TRUE(in.chatTxt->isFirstResponder());
  EXPECT_EQ(bar(*chat), (std::vector<std::string>{"chat_keyboard", "chat_plus", "chat_voice"}));
  EXPECT_EQ(in.emojiKeyboardView->superview(), chat->view()) << "the panel rises where the keyboard would be";
  EXPECT_EQ(in.toolBarBottomCons, MZChatInput::kPanelHeight) << "the bar stays above it";

  mztest::ui::tap(*in.emojiBBI);
  wait();
  EXPECT_FALSE(in.inputView);
  EXPECT_TRUE(in.chatTxt->isFirstResponder()) << "back to the system keyboard";
  EXPECT_EQ(bar(*chat), keyboard);
  // Closing takes the panel out of the view but keeps the object, so the test can still reach it
  // here.
  EXPECT_FALSE(in.emojiKeyboardView->superview());

  mztest::ui::tap(*in.quickReplyBBI);
  wait();
  EXPECT_EQ(in.inputView, in.functionsBoard);
  // The function and talk pages share one board; its type tells them apart, 0 here and 1 for voice
  // below.
  EXPECT_EQ(in.functionsBoard->type(), 0);
  EXPECT_EQ(bar(*chat), (std::vector<std::string>{"chat_emoji", "chat_keyboard", "chat_voice"}));
  mztest::ui::tap(*in.quickReplyBBI);
  wait();
  EXPECT_FALSE(in.inputView);
  EXPECT_EQ(pictureOf(in.quickReplyBBI), "chat_plus");

  // Granted before the tap, because the voice item asks for the microphone before it opens its
  // page.
  platform::AudioSession::shared().setRecordPermission(platform::AudioSession::RecordPermission::Granted);
  mztest::ui::tap(*in.recordBtn);
  // The permission's answer has to arrive before the panel can rise, hence the extra step before
  // `wait`.
  settle();
  wait();
  EXPECT_EQ(in.inputView, in.functionsBoard);
  EXPECT_EQ(in.functionsBoard->type(), 1);
  EXPECT_EQ(bar(*chat), (std::vector<std::string>{"chat_emoji", "chat_plus", "chat_keyboard"}));
  EXPECT_EQ(platform::AudioSession::shared().permissionRequests(), 1);
  mztest::ui::tap(*in.recordBtn);
  wait();
  EXPECT_FALSE(in.inputView);
  EXPECT_EQ(bar(*chat), keyboard);

  // Dismissing the keyboard otherwise brings the bar down.
  chat->dismissKeyboard();
  wait();
  // At 0 the bar rests on the bottom edge again, with no room kept for a panel.
  EXPECT_EQ(in.toolBarBottomCons, 0);
  EXPECT_EQ(in.inputTB->frame().maxY(), chat->view()->bounds().height());
}

TEST_F(ChatInputTest, TheEmojiKeyboardTypesDeletesAndSends) {
  http->on("POST", chatPath("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 5}}}});
  auto chat = open();
  auto& in = chat->input;
  mztest::ui::tap(*in.emojiBBI);
  wait();
  // "发送" is drawn inside its button: its title label as laid, read without asking the button
  // (which would lay it out first).
  for (const auto& part : in.emojiKeyboardView->sendButton->subviews()) {
    if (!std::dynamic_pointer_cast<platform::Label>(part)) continue;
    const auto words = part->frame();
    EXPECT_GT(words.width(), 0);
    // Bounds and not frame: the title's frame is measured from the button's own corner.
    const auto box = in.emojiKeyboardView->sendButton->bounds();
    EXPECT_TRUE(words.minX() >= box.minX() && words.maxX() <= box.maxX() && words.minY() >= box.minY() && words.maxY() <= box.maxY())
        << "发送 drawn off its button";
  }
  auto keys = in.emojiKeyboardView->grid->subviews();
  ASSERT_GE(keys.size(), 2u);
  // Relies on the grid holding nothing but buttons; the cast does not check it.
  mztest::ui::tap(static_cast<platform::Button&>(*keys[0]));
  mztest::ui::tap(static_cast<platform::Button&>(*keys[1]));
  mztest::ui::tap(*in.emojiKeyboardView->backspaceButton);
  // Two faces typed and one deleted leave the first one whole, so backspace removes a full emoji
  // and not just one of its bytes.
  EXPECT_EQ(in.chatTxt->text(), in.emojiKeyboardView->emojiOf(platform::EmojiKeyboardView::kFace)[0]);
  EXPECT_EQ(pictureOf(in.emojiKeyboardView->tabs[1]), "emoji_face") << "a selected category shows its own picture";
  // The names run against intuition: the picture ending in "_selected" belongs to a category that
  // is not chosen.
  EXPECT_EQ(pictureOf(in.emojiKeyboardView->tabs[0]), "emoji_recent_selected");
  EXPECT_EQ(pictureOf(in.emojiKeyboardView->backspaceButton), "del_emoji_normal");
  // The categories read as peers: those not chosen draw their symbols in one grey, the chosen one in
  // a colour of its own (the ink: the picture's most opaque pixel).
  auto ink = [](const platform::Button& tab) {
    const auto picture = tab.currentImage();
    platform::Color best;
    // A tab without a picture gives the default colour.
    if (!picture) return best;
    for (int y = 0; y < picture->pixelHeight(); ++y)
      for (int x = 0; x < picture->pixelWidth(); ++x)
        if (picture->pixel(x, y).alpha > best.alpha) best = picture->pixel(x, y);
    return best;
  };
  const auto& tabs = in.emojiKeyboardView->tabs;
  EXPECT_EQ(ink(*tabs[0]), ink(*tabs[2]));
  EXPECT_EQ(ink(*tabs[0]), ink(*tabs[3]));
  EXPECT_NE(ink(*tabs[1]), ink(*tabs[0]));
  // Another category replaces the whole grid: the ones used, the others, the faces again.
  for (const int category : {platform::EmojiKeyboardView::kRecent, platform::EmojiKeyboardView::kOther,
                             platform::EmojiKeyboardView::kFace}) {
    // The faces come last, and each switch is checked by the number of keys, which must equal the
    // number of emoji in that category.
    mztest::ui::tap(*in.emojiKeyboardView->tabs[static_cast<std::size_t>(category)]);
    EXPECT_EQ(in.emojiKeyboardView->grid->subviews().size(), in.emojiKeyboardView->emojiOf(category).size()) << category;
  }
  mztest::ui::tap(*in.emojiKeyboardView->sendButton);
  settle();
  ASSERT_EQ(sent().size(), 1u);
  // The send button posts what stands in the box, here the one face left after the deletion.
  EXPECT_EQ(sent()[0]["content"], in.emojiKeyboardView->emojiOf(platform::EmojiKeyboardView::kFace)[0]);
  EXPECT_EQ(in.chatTxt->text(), "");
}

TEST_F(ChatInputTest, VoiceIsRefusedToWebCustomersAndWithoutTheMicrophone) {
  // One customer and permission with what the tap should lead to. An empty `alertMessage` means
  // that no alert may show, so the title is not looked at.
  struct Case {
    std::string registerType;
    platform::AudioSession::RecordPermission permission;
    std::string alertTitle, alertMessage;
    bool opens;
  };
  using P = platform::AudioSession::RecordPermission;
  // The first case has the microphone granted and is still refused, which shows that the
  // customer's type alone is enough. `CannotAsk` is let through like a granted permission.
  for (const auto& c : std::vector<Case>{{"pelora", P::Granted, "", MZChatInput::kWebCustomerNoVoice, false},
                                         {"weixin", P::Denied, MZChatInput::kNoMicrophoneTitle, MZChatInput::kNoMicrophoneMessage, false},
                                         {"weixin", P::CannotAsk, "", "", true},
                                         {"fenxiao", P::Granted, "", "", true}}) {
    SCOPED_TRACE(c.registerType);
    platform::AudioSession::shared().setRecordPermission(c.permission);
    auto chat = open(c.registerType);
    mztest::ui::tap(*chat->input.recordBtn);
    settle();
    wait();
    const auto alert = mztest::ui::visibleAlert();
    if (c.alertMessage.empty()) {
      EXPECT_FALSE(alert);
    } else {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title, c.alertTitle);
      EXPECT_EQ(alert->message, c.alertMessage);
      // Closes the alert so that it is not still showing when the next case looks for one.
      mztest::ui::pressAlertButton(alert->buttons.at(0));
    }
    // The first half guards against two null pointers, which would compare equal and look like an
    // open panel.
    EXPECT_EQ(chat->input.inputView && chat->input.inputView == chat->input.functionsBoard, c.opens);
    EXPECT_EQ(pictureOf(chat->input.recordBtn), c.opens ? "chat_keyboard" : "chat_voice");
    // Takes this chat off the stack, so the next case starts from the same place.
    nav->popViewController(false);
    settle();
  }
}

TEST_F(ChatInputTest, AChosenQuickReplyReplacesTheTextAndIsNotSent) {
  auto chat = open();
  auto fake = std::make_shared<FakeQuickReplies>();
  // Takes the place of the real list under the name the chat looks up, so the test holds the very
  // object that the chat opens.
  platform::ScreenRegistry::shared().registerScreen("QuickReply", "QuickReply", [fake] { return fake; });
  // Left half typed to show that the chosen text replaces it and is not added to it.
  chat->input.chatTxt->setText("打了一半");
  mztest::ui::tap(*chat->input.quickReplyBBI);
  wait();
  ASSERT_TRUE(mztest::ui::tapButton(FunctionsBoard::kQuickReplyTitle));
  settle();
  EXPECT_EQ(top(), fake);
  EXPECT_EQ(fake->state, 1) << "choose mode";
  EXPECT_FALSE(chat->input.inputView);
  ASSERT_TRUE(fake->choose);
  // Back in the chat before the choice is made, so the box is on screen when the text arrives and
  // can become first responder.
  nav->popViewController(false);
  fake->choose("您好，已经发货了");
  wait();
  EXPECT_EQ(chat->input.chatTxt->text(), "您好，已经发货了");
  EXPECT_TRUE(chat->input.chatTxt->isFirstResponder());
  EXPECT_TRUE(sent().empty());
  // The registry is shared by the whole process; the real screen is put back for the tests that
  // follow.
  platform::ScreenRegistry::shared().unregisterStoryboard("QuickReply");
  MZQuickReplyViewController::registerScreens();
}

TEST_F(ChatInputTest, WithoutTheQuickRepliesListTheButtonDoesNothing) {
  // With no screen under this name the chat has nothing to open, and it must stay where it is.
  platform::ScreenRegistry::shared().unregisterStoryboard("QuickReply");
  auto chat = open();
  mztest::ui::tap(*chat->input.quickReplyBBI);
  wait();
  ASSERT_TRUE(mztest::ui::tapButton(FunctionsBoard::kQuickReplyTitle));
  settle();
  EXPECT_EQ(top(), chat);
  // Undoes the removal above, which would otherwise last beyond this test.
  MZQuickReplyViewController::registerScreens();
}

TEST_F(ChatInputTest, DeletingAFailedMessageTakesItsDateRowAndKeepsTheTableInStep) {
  // This answer serves each send in the test, so all the messages here fail.
  http->on("POST", chatPath("send/message")).json({{"code", 30001}, {"msg", "客户已离开"}});
  auto chat = open();
  chat->postMessage("第一条");
  settle();
  // Each refused message raises its own alert, which is closed before the next one is sent.
  mztest::ui::pressAlertButton("好的");
  chat->postMessage("第二条");
  settle();
  mztest::ui::pressAlertButton("好的");
  auto table = chat->chatTable.lock();
  // The second message follows closely and gets no date row of its own, so the list is date,
  // first, second.
  ASSERT_EQ(chat->items.size(), 3u) << "a date row, then the two failed messages";
  // -1 marks a failed message; 0 means still sending, and a positive number came from the server.
  EXPECT_EQ(chat->items[2]->message->m_id, -1);
  // Below another message: only its own row goes.
  auto second = std::dynamic_pointer_cast<MZChatBubbleCell>(table->cellForRow(platform::IndexPath::forRow(2, 0)));
  ASSERT_TRUE(second && second->resendBlock);
  // The block's number is the choice made for a failed message: 0 deletes, 1 resends, 2 cancels.
  second->resendBlock(0, *second);
  EXPECT_EQ(chat->items.size(), 2u);
  EXPECT_EQ(table->numberOfRows(0), 2);
  // Right below a date row: both go.
  auto first = std::dynamic_pointer_cast<MZChatBubbleCell>(table->cellForRow(platform::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(first);
  // With the second message gone, this one is the last under its date, and a date with nothing
  // below it must not stay behind.
  first->resendBlock(0, *first);
  EXPECT_TRUE(chat->items.empty());
  EXPECT_EQ(table->numberOfRows(0), 0);
  // A row out of view: the table still learns of it, so the next insertion agrees with the list.
  for (int i = 0; i < 30; ++i) chat->postMessage("第" + std::to_string(i) + "条");
  settle();
  while (mztest::ui::visibleAlert()) mztest::ui::pressAlertButton("好的");
  // A cell the table never made, which carries just the row's data. The deletion therefore cannot
  // learn the row's place from the cells on screen.
  auto early = std::make_shared<MZChatBubbleCell>(MZChatBubbleCell::kCellMe);
  early->cellModelData = chat->items[1];
  chat->deleteOneCell(*early);
  EXPECT_EQ(table->numberOfRows(0), static_cast<long>(chat->items.size()));
  // An insertion after the deletion shows whether table and list still start from the same count.
  chat->postMessage("再来");
  settle();
  EXPECT_EQ(table->numberOfRows(0), static_cast<long>(chat->items.size()));
}

TEST_F(ChatInputTest, AFailedMessageShowsItsMarkBesideItsBubbleUnderItsDateRow) {
  // Answers the first post and is then used up, so the resend gets the success scripted below it.
  http->on("POST", chatPath("send/message")).once().json({{"code", 30001}, {"msg", "客户已离开"}});
  http->on("POST", chatPath("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 78}}}});
  auto chat = open();
  chat->postMessage("在吗");
  settle();
  mztest::ui::pressAlertButton("好的");
  auto table = chat->chatTable.lock();
  // Lays out the cells now, since their frames are compared below.
  table->layoutIfNeeded();
  ASSERT_EQ(chat->items.size(), 2u) << "a date row, then the failed message";
  auto date = std::dynamic_pointer_cast<MZChatBubbleCell>(table->cellForRow(platform::IndexPath::forRow(0, 0)));
  auto failed = std::dynamic_pointer_cast<MZChatBubbleCell>(table->cellForRow(platform::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(date && failed);
  EXPECT_FALSE(date->messageLB->isHidden());
  EXPECT_FALSE(date->messageLB->text().empty());
  EXPECT_EQ(date->messageLB->frame().width(), date->contentView()->bounds().width()) << "the date spans its row";
  EXPECT_TRUE(date->failedBT->isHidden());
  // The mark lies left of the bubble, in the row, above the content box; a tap offers the resend.
  EXPECT_FALSE(failed->failedBT->isHidden());
  EXPECT_EQ(failed->failedBT->currentTitle(), "!");
  EXPECT_LT(failed->failedBT->frame().maxX(), failed->bubbleIV->frame().x());
  EXPECT_GT(failed->failedBT->frame().width(), 0);
  const auto& parts = failed->contentView()->subviews();
  // Later subviews are drawn over earlier ones, so a higher index puts the mark above the content
  // box, where a tap can reach it.
  EXPECT_GT(std::find(parts.begin(), parts.end(), failed->failedBT.get()) - parts.begin(),
            std::find(parts.begin(), parts.end(), failed->contentCTV) - parts.begin());
  EXPECT_FALSE(failed->sendingIndicator->isAnimating());
  // A person sees the mark and reaches it: drawn legibly and printed as what it is.
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  // The first warning is read only if this check fails, and then the list has one.
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front() << "\n" << shown.text();
  ASSERT_TRUE(mztest::ui::tapButton("!", table));
  ASSERT_TRUE(mztest::ui::pressAlertButton("重发"));
  settle();
  // Still row 1: the resend renews the message in its place and does not append another.
  EXPECT_EQ(chat->items[1]->message->m_id, 78);
  // The same cell object as before, so the row on screen has changed along with its message.
  EXPECT_TRUE(failed->failedBT->isHidden());
}

TEST_F(ChatInputTest, ResendPostsTheFailedMessageAgain) {
  http->on("POST", chatPath("send/message")).once().json({{"code", 30001}, {"msg", "客户已离开"}});
  http->on("POST", chatPath("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 77}}}});
  auto chat = open();
  chat->postMessage("在吗");
  settle();
  mztest::ui::pressAlertButton("好的");
  // Row 0 is the date, so the failed message is in row 1.
  auto cell = std::dynamic_pointer_cast<MZChatBubbleCell>(chat->chatTable.lock()->cellForRow(platform::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(cell);
  cell->resendBlock(1, *cell);
  settle();
  EXPECT_EQ(chat->items.back()->message->m_id, 77);
  // The failed post and its resend both reached the server.
  EXPECT_EQ(sent().size(), 2u);
  cell->resendBlock(2, *cell);  // cancel
  settle();
  // Still two, so cancelling posted nothing.
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(ChatInputTest, AnOfflineAdminSeesTheOfflineViewUntilTheChooserSendsAnotherState) {
  // "0" is the offline state. It is stored before the chat opens, so the chat comes up with the
  // offline view in place of the bar.
  MZPreferenceDataManager::sharedInstance().setStatusWithStatus("0");
  http->on("POST", chatPath("admin/preferences/update")).json({{"code", 0}, {"msg", ""}, {"data", json::array()}});
  auto chat = open();
  EXPECT_TRUE(chat->input.inputTB->isHidden());
  EXPECT_FALSE(chat->input.offlineView->isHidden());
  EXPECT_TRUE(chat->input.changeStatusButton->backgroundImageForState(platform::kStateNormal)) << "shown with its red ground";
  mztest::ui::tap(*chat->input.changeStatusButton);
  settle();
  // Choosing busy is enough to bring the bar back, as it is any state other than offline; it is
  // stored as "2".
  ASSERT_TRUE(mztest::ui::tapButton(MZAdminChangeStatusView::kBusy));
  settle();
  EXPECT_FALSE(chat->input.inputTB->isHidden());
  EXPECT_TRUE(chat->input.offlineView->isHidden());
  EXPECT_EQ(MZPreferenceDataManager::sharedInstance().statusFromUserInfo(), "2");
}

TEST_F(ChatInputTest, TheOnlineSwitchChangesTheStateOnlyThroughTheChooser) {
  // Stored busy: the switch used to write "1" on the phone alone and tell the server nothing.
  MZPreferenceDataManager::sharedInstance().setStatusWithStatus("2");
  auto chat = open();
  chat->onlineBtnAction();
  settle();
  // Unchanged after the tap, because the switch merely brings up the chooser.
  EXPECT_EQ(MZPreferenceDataManager::sharedInstance().statusFromUserInfo(), "2");
  EXPECT_EQ(http->requests().size(), 2u) << "only the history page and the admins; nothing sent until a state is chosen";
  auto chooser = mztest::ui::findFirst<MZAdminChangeStatusView>(mztest::ui::keyWindow());
  ASSERT_TRUE(chooser) << "the chooser is what changes it";
}

TEST_F(ChatInputTest, APictureTooLargeEvenAtTheLowestQualityIsScaledDownUntilItFits) {
  // A fixed seed gives the same picture on each run. Noise is used because JPEG can hardly shrink
  // it, so the file stays large even at the lowest quality.
  std::mt19937 noise(7);
  platform::Image big(240, 240, 1);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 240; ++x) {
      big.setPixel(x, y, platform::Color::rgb255(noise() % 256, noise() % 256, noise() % 256));
    }
  }
  auto picture = std::make_shared<platform::Image>(big);
  const auto lowest = platform::ImageCodec::encodeJPEG(big, 0);
  ASSERT_TRUE(lowest);
  // A third of the size at quality 0. Lowering the quality can therefore never be enough, and the
  // picture itself has to get smaller.
  const std::size_t cap = lowest->size() / 3;
  auto small = MZChatViewController::smallTheImage(picture, cap);
  ASSERT_TRUE(small) << "ends instead of looping for ever";
  EXPECT_LT(small->pixelWidth(), 240);
  // Measured at quality 0 because the limit is promised for the lowest quality, not for a better
  // one.
  auto bytes = platform::ImageCodec::encodeJPEG(*small, 0);
  ASSERT_TRUE(bytes);
  EXPECT_LE(bytes->size(), cap);
  // A picture that fits is sent as it is.
  auto fits = platform::Image::withColor(platform::Color::gray(), {50, 50});
  // Compares pointers: a picture within the default limit comes back as the same object, not as a
  // copy.
  EXPECT_EQ(MZChatViewController::smallTheImage(fits), fits);
}

TEST_F(ChatInputTest, APictureAndARecordingAreAddedAsSendingAndUploaded) {
  // Refuses the request that comes before an upload, so both messages below are bound to fail.
  http->on("POST", "/api/oauthentry").json({{"error_response", {{"code", 50}, {"msg", "上传服务不可用"}}}});
  auto chat = open();
  chat->sendImage(platform::Image::withColor(platform::Color::gray(), {80, 60}));
  ASSERT_FALSE(chat->items.empty());
  EXPECT_EQ(chat->items.back()->message->message_type, "image");
  // Checked before `settle`, while the upload has not yet had its answer.
  EXPECT_EQ(chat->items.back()->message->m_id, 0) << "sending";
  EXPECT_TRUE(chat->images.empty()) << "a picture being sent is not in the browser's list";
  settle();
  EXPECT_EQ(chat->items.back()->message->m_id, -1) << "no upload host here: the row fails and offers resend";

  const auto amr = platform::AppPaths::tmp() / "1.amr";
  std::filesystem::create_directories(amr.parent_path());
  // The smallest recording that will do: the 6-byte mark and one frame of 32 bytes.
  ASSERT_TRUE(platform::writeFileAtomically(amr, std::string("#!AMR\n") + std::string(32, '\x3c')));
  chat->sendVoiceWithPath(amr);
  EXPECT_EQ(chat->items.back()->message->message_type, "voice");
  // The message keeps the path of the local file, not its content, so the file has to stay until
  // the upload is over.
  EXPECT_EQ(chat->items.back()->message->currentVoice, amr.string());
  EXPECT_EQ(chat->items.back()->message->m_id, 0);
  settle();
  EXPECT_EQ(chat->items.back()->message->m_id, -1);
}

TEST_F(ChatInputTest, APictureWhoseUploadEndsAfterItsCellShowsAnotherRowIsStillPostedAndShownSent) {
  // The token request succeeds here, so the upload itself can start.
  http->on("POST", "/api/oauthentry").withApiMethod(MZQiniuTokenService::kMethod).json({{"response", {{"upload_token", "T1"}}}});
  // The upload's answer is held back until `releaseHeld`, which leaves time to move the picture's
  // row off its cell.
  http->on("POST", "/")
      .json({{"data", {{"attachment_id", 31}, {"attachment_full_url", "http://cdn.local/f/31.jpg"}, {"attachment_file", "f/31.jpg"}}}})
      .hold();
  http->on("POST", chatPath("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 301}}}});
  auto chat = open();
  auto table = chat->chatTable.lock();
  ASSERT_TRUE(table);
  chat->sendImage(platform::Image::withColor(platform::Color::gray(), {80, 60}));
  const auto picture = chat->items.back();
  // Makes the table build the new row's cell, which is fetched on the next line.
  table->layoutIfNeeded();
  const auto startedOn = std::dynamic_pointer_cast<MZChatBubbleCell>(table->cellForRow({0, static_cast<long>(chat->items.size() - 1)}));
  ASSERT_TRUE(startedOn);
  ASSERT_EQ(startedOn->cellModelData, picture);
  settle();
  ASSERT_EQ(http->heldCount(), 1u) << "the upload is under way";
  // Texts sent meanwhile push the picture's row out of view; its cell goes to the rows below.
  std::size_t texts = 0;
  // Ends as soon as the cell has been given another row. The limit of 40 keeps the loop from
  // running for ever if that does not happen, and the check after it then fails.
  for (; texts < 40 && startedOn->cellModelData == picture; ++texts) {
    mztest::ui::type(*chat->input.chatTxt, "第" + std::to_string(texts) + "句\n");
    settle();
    table->layoutIfNeeded();
  }
  ASSERT_NE(startedOn->cellModelData, picture) << "the cell that started the upload shows another row";
  // Back to the picture: whichever cell shows it now must follow its state.
  const auto at = std::find(chat->items.begin(), chat->items.end(), picture) - chat->items.begin();
  table->scrollToRow({0, static_cast<long>(at)}, platform::TableScrollPosition::Middle);
  table->layoutIfNeeded();
  auto showing = std::dynamic_pointer_cast<MZChatBubbleCell>(table->cellForRow({0, static_cast<long>(at)}));
  ASSERT_TRUE(showing);
  // The cell now showing the picture takes its state from the message, so it shows the upload as
  // still running.
  EXPECT_TRUE(showing->sendingIndicator->isAnimating());

  http->releaseHeld();
  settle();
  const auto posts = sent();
  // All the texts and the picture. The picture was added first but is posted last, because its
  // post had to wait for the upload.
  ASSERT_EQ(posts.size(), texts + 1);
  EXPECT_EQ(posts.back()["response_type"], "image");
  // The message carries the attachment's number from the upload's answer, as text.
  EXPECT_EQ(posts.back()["content"], "31");
  EXPECT_EQ(picture->message->m_id, 301);
  // The same cell as before the upload ended, so the change below came from an update of the
  // visible cell and not from a fresh one.
  EXPECT_EQ(table->cellForRow({0, static_cast<long>(at)}), showing) << "no layout came between";
  EXPECT_FALSE(showing->sendingIndicator->isAnimating());
  EXPECT_TRUE(showing->failedBT->isHidden());
}

TEST_F(ChatInputTest, TheCameraOfThePanelSendsItsPhotoAndACancelSendsNothing) {
  http->on("POST", "/api/oauthentry").json({{"error_response", {{"code", 50}, {"msg", "上传服务不可用"}}}});
  auto chat = open();
  auto camera = platform::CameraSource::shared();
  // The cancel comes first, while the list is still empty, so a row added by mistake cannot be
  // taken for the photo's.
  for (bool shoot : {false, true}) {
    SCOPED_TRACE(shoot);
    mztest::ui::tap(*chat->input.quickReplyBBI);
    wait();
    ASSERT_TRUE(mztest::ui::tapButton(FunctionsBoard::kCameraTitle));
    settle();
    ASSERT_TRUE(camera->isCapturing());
    if (shoot) {
      camera->pressShutter();
    } else {
      camera->cancel();
    }
    settle();
    // The panel is closed after a photo and after a cancel alike, so the next round's tap opens it
    // again.
    EXPECT_EQ(pictureOf(chat->input.quickReplyBBI), "chat_plus");
    EXPECT_FALSE(chat->input.inputView);
    EXPECT_EQ(chat->items.size(), shoot ? 2u : 0u) << "a date row and the picture, or nothing";
  }
  EXPECT_EQ(chat->items.back()->message->message_type, "image");
  // The picture is kept with the message itself, so the row can show it although the upload fails.
  EXPECT_TRUE(chat->items.back()->message->currentImage);
}

TEST_F(ChatInputTest, AHeldRecordingOnTheVoicePanelBecomesAVoiceRowAndATooShortOneNothing) {
  http->on("POST", "/api/oauthentry").json({{"error_response", {{"code", 50}, {"msg", "上传服务不可用"}}}});
  auto chat = open();
  mztest::ui::tap(*chat->input.recordBtn);
  settle();
  wait();
  // Held in a variable of its own, as the same button is used for both recordings.
  auto talk = chat->input.functionsBoard->recordBtn;
  ASSERT_TRUE(talk->canTakeTouches()) << "the hold-to-talk page is in front";
  platform::TouchTracking::touchDown(talk);
  mztest::ui::advance(0.5);
  platform::TouchTracking::release(talk);
  // Checked without settling: a hold that is too short must not add a row even for a moment.
  EXPECT_TRUE(chat->items.empty());
  EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{FunctionsBoard::kTooShortToast}));
  platform::TouchTracking::touchDown(talk);
  // Two seconds, past the one-second limit, with the same button and panel as the failed try.
  mztest::ui::advance(2);
  platform::TouchTracking::release(talk);
  ASSERT_FALSE(chat->items.empty());
  const auto& sentRow = *chat->items.back()->message;
  EXPECT_EQ(sentRow.message_type, "voice");
  ASSERT_TRUE(sentRow.currentVoice);
  EXPECT_EQ(std::filesystem::path(*sentRow.currentVoice).extension(), ".amr");
  // The file must still be there after the release, because the upload and a later resend read it
  // from this path.
  EXPECT_TRUE(std::filesystem::exists(*sentRow.currentVoice));
  settle();
  EXPECT_EQ(chat->items.back()->message->m_id, -1) << "no upload host here";
}

TEST_F(ChatInputTest, TextPreparedByTheOpenerIsInTheBoxWithTheKeyboardOpen) {
  auto row = std::make_shared<MZUserMessageModel>();
  row->uid = "buyer-1";
  row->register_type = "weixin";
  auto chat = std::make_shared<MZChatViewController>();
  chat->userMessage = row;
  // Set before the push, because the chat fills its box while opening. That is why this test
  // builds the chat itself and does not use `open`.
  chat->copiedString = "这款商品不错";
  emptyHistory();
  push(chat);
  settle();
  EXPECT_EQ(chat->input.chatTxt->text(), "这款商品不错");
  EXPECT_TRUE(chat->input.chatTxt->isFirstResponder());
  // The text waits in the box; opening the chat must not send it.
  EXPECT_TRUE(sent().empty());
}

}  // namespace
