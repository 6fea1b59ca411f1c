/*
 * Checks the cashier screen, where an amount and an optional reason become a payment code, and the
 * collection screen, which shows, shares and saves that code. Amounts travel as whole cents from
 * the typed text to the request and back to the displayed text. The cashier fetches its own fixed
 * code when it opens, and later requests for an amount use the same endpoint, so replies are
 * scripted in the order they are asked and the two are told apart by type. Codes are verified by
 * reading the QR image back, not by comparing pixels.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account/MZCashierConstant.h"
#include "finance/MZCashierService.h"
#include "finance/MZCashierViewController.h"
#include "finance/MZLaunchPaymentViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/ShareKits.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "tests/finance/FinanceScreensSupport.h"
#include "tests/support/qr/QrReader.h"
#include "platform/ui/Screen.h"
#include "web/share/MZShareController.h"
#include "web/share/MZUilityService.h"

namespace {

using financetest::gateway;
using financetest::response;
using nlohmann::json;
using Params = std::map<std::string, std::string>;

// The is_show flag decides whether the notice takes up its full header or is hidden.
json notice(const std::string& title, bool show) {
  return {{"title", title}, {"url", "http://127.0.0.1:9/notice"}, {"is_show", show}};
}

class CashierScreenTest : public financetest::FinanceScreenTest {
 protected:
  // The cached notice and the unread flag live in the user defaults, which are shared by the
  // process; a value left by one test would change what the next one sees.
  void SetUp() override {
    FinanceScreenTest::SetUp();
    platform::UserDefaults::standard().clear();
  }
  // The first stub that matches answers, so a test scripts its replies in the order they are asked.
  void stubSelfCodeOnce() {
    // Used up by the request made on opening, so a later one falls through to the stub the test
    // adds after it.
    http->on("POST", gateway(MZCashierService::kCreateQRCode)).once().json(response({{"qr_url", "http://127.0.0.1:9/pay/fixed"}}));
  }
  // What the cashier asks for besides its code: the discount lookup fails and the notice arrives,
  // so tests about other things start from the same look.
  void stubAppearance() {
    http->on("POST", gateway(MZCashierService::kDiscount)).fail(-1009, "offline");
    http->on("POST", gateway(MZCashierService::kTopNotice)).json(response(notice("到账实时通知", true)));
  }
  std::shared_ptr<MZCashierViewController> open() {
    auto cashier = std::make_shared<MZCashierViewController>();
    push(cashier);
    settle();
    return cashier;
  }
  // Sets the text in one go instead of typing it, which lets a test put in text such as "1.2.3"
  // that the field refuses when typed.
  static void typeAmount(MZCashierViewController& cashier, const std::string& text) {
    auto cell = cashier.amountCell();
    ASSERT_TRUE(cell);
    cell->textField()->setText(text);
  }
  // Returns only the requests for an amount. The screen's own code comes from the same endpoint
  // but has another qr_type, so it is left out. The token is removed so that the rest can be
  // compared as a whole map.
  std::vector<Params> codeRequests() {
    std::vector<Params> out;
    for (auto& r : requestsTo(gateway(MZCashierService::kCreateQRCode))) {
      auto p = r.parameters();
      p.erase("access_token");
      if (p["qr_type"] == "QR_TYPE_NOLIMIT") out.push_back(p);
    }
    return out;
  }
  // Looks for the collection screen at the bottom of the presented navigation stack. The result is
  // null when nothing is presented, when it is not a navigation controller, when the stack is
  // empty, or when its first screen is of another kind.
  std::shared_ptr<MZLaunchPaymentViewController> presentedCollection() {
    auto presented = nav->presentedViewController();
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(presented);
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<MZLaunchPaymentViewController>(navigation->viewControllers().front());
  }
};

}  // namespace

// The text is converted as a whole or refused, never partly read: "12.5" gives 1250, "8" gives 800
// and ".5" gives 50. An exponent, a sign, a blank or a full-width digit makes it no amount, and so
// does a point without digits.
TEST(CashierAmount, OnlyDigitsWithOnePointAndTwoDecimalsMakeCents) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"0.01", 1},        {"19.99", 1999},   {"12.5", 1250}, {"8", 800}, {"200000.01", 20000001}, {".5", 50},
      {"0.015", std::nullopt},  // a third decimal would charge a cent the screen never shows
      {"2.675", std::nullopt},  {"1.2.3", std::nullopt}, {"", std::nullopt}, {".", std::nullopt},
      {"1e2", std::nullopt},    {"-1", std::nullopt},    {" 1", std::nullopt}, {"１", std::nullopt},
  };
  for (const auto& [text, cents] : cases) EXPECT_EQ(MZCashierViewController::amountCents(text), cents) << text;
}

TEST(CollectionMoney, TheShownAmountAndTheMessageComeFromWholeCents) {
  EXPECT_EQ(MZLaunchPaymentViewController::moneyText(50), "¥ 0.50");
  EXPECT_EQ(MZLaunchPaymentViewController::moneyText(1200), "¥ 12.00");
  EXPECT_EQ(MZLaunchPaymentViewController::customerMessage("Tea", "¥ 8.00", "X"), "【Tea】向你收款¥ 8.00元X");
  // 2.675 is stored as slightly less than it reads, so printing it with two decimals would give
  // 2.67. The expected 2.68 needs the value rounded to 268 cents first and the text made from
  // those.
  const std::vector<std::pair<double, std::string>> yuan = {
      {0.5, "¥ 0.50"}, {2.499, "¥ 2.50"}, {2.675, "¥ 2.68"}, {0.015, "¥ 0.02"}, {19.99, "¥ 19.99"}};
  for (const auto& [amount, shown] : yuan) {
    // A new screen for each amount, never pushed: setting the money must work before there is a
    // view.
    MZLaunchPaymentViewController screen;
    screen.setMoney(amount);
    EXPECT_EQ(screen.moneyTxt, shown) << amount;
    EXPECT_EQ(screen.moneyTxt, MZLaunchPaymentViewController::moneyText(screen.moneyCents)) << "one value for both";
  }
}

TEST_F(CashierScreenTest, TheAmountFieldRefusesWhatWouldNotBeAnAmountAndTheReasonFieldTakesAll) {
  stubSelfCodeOnce();
  stubAppearance();
  auto cashier = open();
  auto amount = cashier->amountCell()->textField();
  struct Case {
    std::string before;
    // Start and length of the part being replaced; length 0 means an insertion.
    platform::TextRange range;
    std::string typed;
    bool accepted;
  };
  // The decision rests on the text that would result, not on the typed part. "1.23" already has
  // two decimals and refuses a further digit, yet replacing its last digit with 9 gives "1.29" and
  // is accepted. Deleting everything after the 1 is accepted too.
  const std::vector<Case> cases = {
      {"12", {2, 0}, ".", true},      {"1.2", {3, 0}, ".", false},   {"1.2", {3, 0}, "3", true},
      {"1.23", {4, 0}, "4", false},   {"", {0, 0}, "1.2.3", false},  {"", {0, 0}, "abc", false},
      {"1.23", {3, 1}, "9", true},    {"1.23", {1, 3}, "", true},    {"5", {0, 1}, "0.01", true},
  };
  for (const auto& c : cases) {
    amount->setText(c.before);
    EXPECT_EQ(cashier->textFieldShouldChangeCharacters(*amount, c.range, c.typed), c.accepted) << c.before << " + " << c.typed;
  }
  // The reason row is hidden at first, so it has to be shown before its cell can be fetched.
  cashier->pShowCashierReasonBtnClicked();
  auto reason = cashier->reasonCell()->textField();
  // The amount field refuses "1.2.3"; here the same characters are ordinary text.
  EXPECT_TRUE(cashier->textFieldShouldChangeCharacters(*reason, {0, 0}, "1.2.3元"));
}

// Follows one cent from the field to the request and on to the collection screen.
TEST_F(CashierScreenTest, AFixedAmountIsSentInCentsAndShownFromTheSameCents) {
  stubSelfCodeOnce();
  stubAppearance();
  // Registered after the single-use stub, so the code fetched on opening is the fixed one and the
  // first code for an amount is 7001.
  http->on("POST", gateway(MZCashierService::kCreateQRCode))
      .json(response({{"qr_url", "http://127.0.0.1:9/pay/7001"}, {"qr_id", 7001}}));
  auto cashier = open();
  EXPECT_EQ(cashier->title(), "收银台");
  ASSERT_TRUE(cashier->qrcodeImageData);
  EXPECT_EQ(mztest::readQrCodes(*cashier->qrcodeImageData), std::vector<std::string>{"http://127.0.0.1:9/pay/fixed"});

  // Below the minimum, empty or malformed: the alert, and no request.
  for (const std::string text : {"0.009", "", "0", "1.2.3"}) {
    // "0.009" fails because of its third decimal and "0" because it is below one cent; both end in
    // the same alert.
    typeAmount(*cashier, text);
    ASSERT_TRUE(mztest::ui::tap(*cashier->launchButton()));
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert) << text;
    EXPECT_EQ(alert->message, "金额必须大于等于0.01元, 请重新输入");
    ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
    settle();
  }
  EXPECT_TRUE(codeRequests().empty());

  typeAmount(*cashier, "0.01");
  ASSERT_TRUE(mztest::ui::tap(*cashier->launchButton()));
  settle();
  const auto sent = codeRequests();
  ASSERT_EQ(sent.size(), 1u);
  // 0.01 yuan goes out as "1", the smallest amount allowed. The name is the default reason, since
  // the test typed none.
  EXPECT_EQ(sent[0], (Params{{"qr_type", "QR_TYPE_NOLIMIT"}, {"qr_name", "shop的收款"}, {"qr_price", "1"}}));
  auto collection = presentedCollection();
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->title(), "收款金额");
  EXPECT_EQ(collection->moneyLbl->text(), "¥ 0.01");
  // The id comes from the reply and is kept because sending the code to a customer needs it.
  EXPECT_EQ(collection->idSendToCustomerInShareSheet, 7001);
  ASSERT_TRUE(collection->qrcodeImageData);
  EXPECT_EQ(mztest::readQrCodes(*collection->qrcodeImageData), std::vector<std::string>{"http://127.0.0.1:9/pay/7001"});
  // The code shows whole below the bar: under it the bar hid its top rows and a camera could not read it.
  mztest::ui::keyWindow()->layoutIfNeeded();
  EXPECT_GE(mztest::ui::windowTop(*collection->qrcodeImageView), 64);

  // "关闭" comes back to the cashier with its inputs.
  collection->p_backToParentViewController();
  settle();
  EXPECT_FALSE(nav->presentedViewController());
  // The cashier stayed alive under the presented screen, so the amount need not be typed again.
  EXPECT_EQ(cashier->amountCell()->textField()->text(), "0.01");
}

TEST_F(CashierScreenTest, AFailedCodeIsAToastAndPresentsNothing) {
  stubSelfCodeOnce();
  stubAppearance();
  // A reply that succeeds but carries no qr_url counts as a failure, with the general error text
  // because there is no message to show.
  http->on("POST", gateway(MZCashierService::kCreateQRCode)).json(response(json::object()));
  auto cashier = open();
  typeAmount(*cashier, "19.99");
  ASSERT_TRUE(mztest::ui::tap(*cashier->launchButton()));
  settle();
  // Asserted before the next line takes element 0, which would be out of range on an empty list.
  ASSERT_EQ(codeRequests().size(), 1u);
  EXPECT_EQ(codeRequests()[0]["qr_price"], "1999");
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
}

// The stored reason and the name that is sent are two things. Sending uses the typed text only
// while the row is shown and not empty, and otherwise the default made from the shop's name.
TEST_F(CashierScreenTest, TheReasonFollowsItsRuleAndTheTypedValuesSurviveTheToggle) {
  stubSelfCodeOnce();
  stubAppearance();
  http->on("POST", gateway(MZCashierService::kCreateQRCode)).json(response({{"qr_url", "http://127.0.0.1:9/pay/1"}, {"qr_id", 1}}));
  auto cashier = open();
  EXPECT_EQ(cashier->reasonTxtFieldStr(), "shop的收款") << "a first assignment stores the default";
  typeAmount(*cashier, "12.5");
  cashier->pShowCashierReasonBtnClicked();
  ASSERT_TRUE(cashier->showCashierReason);
  auto reason = cashier->reasonCell();
  ASSERT_TRUE(reason);
  EXPECT_EQ(reason->textField()->text(), "shop的收款");
  EXPECT_EQ(cashier->amountCell()->textField()->text(), "12.5");
  reason->textField()->setText("午餐");

  struct Step {
    bool toggle;
    // nullopt leaves the field alone, while an empty string clears it.
    std::optional<std::string> reasonText;
    std::string sentName;
  };
  // The steps build on each other: the second clears what the first sent, and the third hides the
  // row the first two had open.
  const std::vector<Step> steps = {
      {false, std::nullopt, "午餐"},       // shown with its text
      {false, std::string(), "shop的收款"},  // shown and cleared: the default again
      {true, std::nullopt, "shop的收款"},    // hidden: the default, whatever was typed
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].toggle) cashier->pShowCashierReasonBtnClicked();
    if (steps[i].reasonText) cashier->reasonCell()->textField()->setText(*steps[i].reasonText);
    ASSERT_TRUE(mztest::ui::tap(*cashier->launchButton()));
    settle();
    // One more request per step, so index i below is the request this step made.
    ASSERT_EQ(codeRequests().size(), i + 1);
    EXPECT_EQ(codeRequests()[i]["qr_name"], steps[i].sentName) << i;
    EXPECT_EQ(codeRequests()[i]["qr_price"], "1250");
    // The collection screen covers the cashier after each send and has to go before the button can
    // be tapped again.
    nav->dismissViewController(false);
    settle();
  }
  // The default is filled in when there has been no assignment yet, or at sending time; it does
  // not overwrite a text the user emptied.
  EXPECT_EQ(cashier->reasonTxtFieldStr(), "") << "an empty text once set is kept";
}

TEST_F(CashierScreenTest, TheNoticeIsCachedPerShopAndAHiddenOneLeavesAGap) {
  auto& defaults = platform::UserDefaults::standard();
  // The key starts with the shop's id, 7. It has to be written before the screen is made, because
  // the cached notice is used ahead of the network's.
  defaults.set("7cashierViewControllerNotice", notice("缓存的通知", false));
  http->on("POST", gateway(MZCashierService::kCreateQRCode)).json(response({{"qr_url", "http://127.0.0.1:9/pay/fixed"}}));
  http->on("POST", gateway(MZCashierService::kDiscount)).fail(-1009, "offline");
  // The three stubs answer in turn: the fetch on loading fails, the one on appearing succeeds, and
  // later ones fail again, so the screens opened further down cannot get a notice from the
  // network.
  http->on("POST", gateway(MZCashierService::kTopNotice)).once().fail(-1009, "offline");
  http->on("POST", gateway(MZCashierService::kTopNotice)).once().json(response(notice("到账实时通知", true)));
  http->on("POST", gateway(MZCashierService::kTopNotice)).fail(-1009, "offline");
  auto cashier = std::make_shared<MZCashierViewController>();
  push(cashier);
  ASSERT_TRUE(cashier->noticeViewModel);
  EXPECT_EQ(cashier->noticeViewModel->title, "缓存的通知") << "a failed request keeps the cached notice";
  // A hidden notice leaves a gap of 15; once it is shown the header grows to 35.
  EXPECT_EQ(cashier->heightForHeader(*cashier->tableView(), 0), 15);
  EXPECT_TRUE(cashier->noticeView->isHidden());

  // Called by hand to make the screen fetch its notice a second time.
  cashier->viewDidAppear(false);
  settle();
  EXPECT_EQ(cashier->heightForHeader(*cashier->tableView(), 0), 35);
  EXPECT_EQ(cashier->noticeView->contentBtn()->currentTitle(), "到账实时通知");
  nav->popViewController(false);
  settle();
  // The fetched notice has replaced the cached one under the same key.
  EXPECT_EQ(defaults.object("7cashierViewControllerNotice")["title"], "到账实时通知");

  // Another shop never starts with this shop's notice.
  MZKeyChainController::putTeamWithName("other", 8, 1);
  // The session has to read the new team before the next screen builds its key; otherwise it would
  // still find the notice of shop 7.
  session()->reloadData();
  auto other = std::make_shared<MZCashierViewController>();
  push(other);
  EXPECT_FALSE(other->noticeViewModel);

  // A damaged cache is no notice, not a crash.
  defaults.set("8cashierViewControllerNotice", json{{"title", 3}});
  // The cached title is a number where a string is expected, so it does not parse as a notice.
  auto damaged = std::make_shared<MZCashierViewController>();
  push(damaged);
  EXPECT_FALSE(damaged->noticeViewModel);
}

// The dot mirrors a stored flag, and opening the payment list clears both.
TEST_F(CashierScreenTest, TheUnreadDotFollowsAPaymentPushAndGoesWithThePaymentList) {
  stubSelfCodeOnce();
  stubAppearance();
  http->on("GET", "/v2/mzvapp/pay/qrpay").reply(200, "text/html", "<html><title>收款记录</title></html>");
  auto& defaults = platform::UserDefaults::standard();
  // Set before the screen opens. The getter builds a key for the current shop, the same one that
  // is spelled out with its 7 further down.
  defaults.set(MZCashierConstant::getHasUnReadPaymentList(), true);
  auto cashier = open();
  ASSERT_TRUE(cashier->unReadView);
  EXPECT_FALSE(cashier->unReadView->isHidden());
  ASSERT_TRUE(mztest::ui::tap(*cashier->paymentListButton()));
  settle();
  EXPECT_TRUE(cashier->unReadView->isHidden());
  // Clearing the stored flag as well keeps the dot from returning the next time the cashier opens.
  EXPECT_FALSE(defaults.boolValue("hasUnReadPaymentList7"));
  EXPECT_NE(top(), cashier) << "the payment list page is pushed";
}

// The table follows its content only while a field is being edited, so the same kind of change is
// made once before the editing starts and once during it.
TEST_F(CashierScreenTest, ContentGrowingWhileTypingScrollsAboveTheKeyboard) {
  stubSelfCodeOnce();
  stubAppearance();
  auto cashier = open();
  auto table = cashier->tableView();

  // Not editing: nothing moves; the list stays at its top, below the navigation bar.
  table->setContentSize({320, 2000});
  settle();
  // Offset -64 is the resting position: the content starts 64 points lower because of the bar.
  EXPECT_EQ(table->contentOffset().y, -64);

  cashier->amountCell()->textField()->becomeFirstResponder();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Posts the keyboard notification by hand with a frame 268 high and a duration of 0.4. The
  // screen must take both from the notification, as the next checks show.
  center.post(platform::Keyboard::kWillShowNotification, nullptr,
              {{platform::Keyboard::kFrameEndKey, platform::Keyboard::rectToJson({0, 300, 320, 268})},
               {platform::Keyboard::kDurationKey, 0.4}});
  EXPECT_EQ(cashier->keyboardHeight, 268);
  EXPECT_EQ(MZCashierViewController::keyboardAnimationDuration(), 0.4);
  table->setContentSize({320, 901});
  // One second is longer than the 0.4 of the animation, so the offset read next is the final one.
  mztest::TestEnvironment::advance(std::chrono::seconds(1));
  // The end of the content comes to rest on the keyboard's upper edge. With a table 568 points
  // high the offset would be 901 + 268 - 568 = 601.
  EXPECT_EQ(table->contentOffset().y, 901 + 268 - table->bounds().height());

  center.post(platform::Keyboard::kWillHideNotification);
  EXPECT_EQ(cashier->keyboardHeight, 0);
}

// The only code request fails, so the screen has neither an address nor an image to work with.
TEST_F(CashierScreenTest, WithoutACodeSaveSaysSoAndFullScreenDoesNothing) {
  http->on("POST", gateway(MZCashierService::kCreateQRCode)).fail(-1009, "offline");
  stubAppearance();
  auto cashier = open();
  EXPECT_FALSE(cashier->qrcodeImageUrl);
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  cashier->pSaveQrcodeToLocal();
  // One entry again: toasts() returns the texts shown since it was last called, so the failure
  // toast from above is gone.
  EXPECT_EQ(toasts(), std::vector<std::string>{"二维码为空"});
  cashier->pZoomToFullScreen();
  // Both ways of showing a full-screen view are ruled out, as a child controller and as a pushed
  // screen.
  EXPECT_TRUE(cashier->childViewControllers().empty());
  EXPECT_EQ(top(), cashier);
}

TEST_F(CashierScreenTest, TheCollectionScreenSharesSendsAndSavesItsCode) {
  // The quotas come with two decimals and the button shows them without: "100.00" and "10.00"
  // become 100 and 10.
  http->on("POST", gateway(MZCashierService::kDiscount))
      .json(response({{"has_activity", true}, {"url", "http://127.0.0.1:9/offer"},
                      {"activity", {{"meet_quota", "100.00"}, {"reduce_quota", "10.00"}}}}));
  http->on("POST", gateway(MZUilityService::kToShort)).json(response({{"short_url", "http://s.test/x"}}));
  auto collection = std::make_shared<MZLaunchPaymentViewController>();
  // The amount, the code and the id are set before the push, so the screen has them when it loads.
  collection->setMoneyCents(800);
  collection->setQrCode("http://127.0.0.1:9/pay/7002");
  collection->setIdSendToCustomer(7002);
  push(collection);
  EXPECT_EQ(collection->discountBtn->currentTitle(), "每满100减10 >");

  collection->shareToCustomer();
  settle();
  const auto& requests = MZShareController::shareInstance().requests();
  ASSERT_FALSE(requests.empty());
  const auto& shared = requests.back();
  // The order is compared too, with sending to a customer ahead of the outside channels.
  EXPECT_EQ(shared.sort, (std::vector<std::string>{"发送给客户", "微信", "朋友圈", "微博", "QQ好友", "QQ空间", "复制链接", "短信"}));
  EXPECT_EQ(shared.title, "您需要支付 ¥ 8.00 元");
  EXPECT_EQ(shared.shortTitle, "shop正在向您收款");
  EXPECT_EQ(shared.url, "http://127.0.0.1:9/pay/7002");
  // The share sheet is closed first so that the screen presented below does not meet it.
  MZShareController::shareInstance().dismissWithAnimation(false);

  // "发送给客户": the chat screen gets type 3, the message and the code's id.
  std::optional<MZLaunchPaymentViewController::SendContent> given;
  // This hook receives what the chat screen would be given, which allows the content to be checked
  // without a real chat.
  MZLaunchPaymentViewController::setSendSetUp(
      [&given](platform::ViewController&, const MZLaunchPaymentViewController::SendContent& content) { given = content; });
  platform::ScreenRegistry::shared().registerScreen("Webview", "sendproductnv", [] {
    return platform::NavigationController::make(std::make_shared<platform::ViewController>());
  });
  collection->presentSendScreen("http://s.test/x");
  settle();
  ASSERT_TRUE(given);
  EXPECT_EQ(given->sendType, 3);
  EXPECT_EQ(given->customerContent, "【shop】向你收款¥ 8.00元http://s.test/x");
  // The id of the code travels as text in content, while the readable message is in
  // customerContent.
  EXPECT_EQ(given->content, "7002");
  collection->dismissViewController(false);
  settle();

  // The SMS composer's answers.
  const std::vector<std::pair<platform::ShareKits::ComposerResult, std::string>> sms = {
      {platform::ShareKits::ComposerResult::Sent, "发送成功"},
      {platform::ShareKits::ComposerResult::Failed, "发送失败"},
      {platform::ShareKits::ComposerResult::Cancelled, "取消发送"}};
  // The composer's answers are fed straight to the callback, so no message composer has to open.
  for (const auto& [result, text] : sms) {
    collection->messageComposeDidFinish(result);
    EXPECT_EQ(toasts(), std::vector<std::string>{text});
  }

  // The printable sheet goes to the album, and its code reads back.
  ASSERT_TRUE(mztest::ui::tap(*collection->saveToPhotoGallery_));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"二维码保存成功"});
  const auto& calls = platform::PhotoAlbum::shared()->calls();
  ASSERT_EQ(calls.size(), 1u);
  // The sheet is 750 points wide and the album counts pixels, so the expected width is 750 times
  // the screen's scale.
  EXPECT_EQ(calls[0].pixelWidth, static_cast<std::size_t>(750 * platform::Screen::main().scale()));
  auto saved = platform::ImageCodec::readFile(calls[0].file);
  // Asserted before the image is used; on failure the message carries the reader's own
  // description.
  ASSERT_TRUE(saved) << saved.error().describe();
  EXPECT_EQ(mztest::readQrCodes(*saved), std::vector<std::string>{"http://127.0.0.1:9/pay/7002"});

  // The album now answers with a failure, and the same tap must end in the other toast.
  platform::PhotoAlbum::shared()->setAnswer(platform::PhotoAlbum::Answer::Failure);
  ASSERT_TRUE(mztest::ui::tap(*collection->saveToPhotoGallery_));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"二维码保存失败"});
}

// The screen gets an amount but no code, which must be noticed before the album is involved.
TEST_F(CashierScreenTest, WithoutACodeTheCollectionScreenSavesNothing) {
  http->on("POST", gateway(MZCashierService::kDiscount)).fail(-1009, "offline");
  auto collection = std::make_shared<MZLaunchPaymentViewController>();
  collection->setMoneyCents(100);
  push(collection);
  EXPECT_EQ(collection->discountBtn->currentTitle(), "暂未取到优惠，稍后试试") << "the failed fetch";
  ASSERT_TRUE(mztest::ui::tap(*collection->saveToPhotoGallery_));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"二维码为空"});
  // No call was recorded, so the toast came from the missing code and not from a refused save.
  EXPECT_TRUE(platform::PhotoAlbum::shared()->calls().empty());
}
