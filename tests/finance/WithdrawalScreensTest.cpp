/*
 * Follows a withdrawal from the balance screen through the certification gate and the account
 * check to the application form, and back to the balance. One fixture opens the balance screen and
 * finds the form it presents; a second, built on it, presents the form directly with given
 * accounts and amount. Replies are scripted and mostly one-shot, so each test queues them in the
 * order the screens will ask: certification, then accounts, then the form's own reads, then
 * balance and application. Held replies expose the time while a call runs, when the HUD covers the
 * screen and the button is off. Balances arrive in cents and are shown, typed and sent in yuan.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "account/MZKeyChainController.h"
#include "finance/MZAccountBalanceController.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawVarloService.h"
#include "finance/MZWithdrawalAccountUpdateController.h"
#include "finance/MZWithdrawalApplyController.h"
#include "finance/MZWithdrawalRecordsViewController.h"
#include "finance/MZWithdrawalState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "shop/MZCertificateService.h"
#include "shop/MZShopService.h"
#include "tests/finance/FinanceScreensSupport.h"
#include "ui/MZProgressHUD.h"

namespace {

using namespace financetest;
using Back = MZWithDrawService;
using Gate = MZWithdrawVarloService;
using mztest::ui::pressAlertButton;
using mztest::ui::visibleAlert;

// The phone line needs both the enabled flag and a number. Passing an empty number with the flag
// on gives the case where the forum is shown instead.
json consulting(bool enabled, std::string number = "4008001234") {
  return response({{"contact_number", number}, {"service_hours", "客服热线 9:00-18:00"}, {"is_enable", enabled}});
}
json certification(int type, int status) {
  return response({{"certification", {{"type", type}, {"status", status}, {"check_result", json::object()}}}});
}
// The error envelope of the gateway, which takes the place of the "response" object. The message
// is what the merchant may get to read, so tests pass a text they can look for afterwards.
json gatewayError(int code, std::string msg) { return {{"error_response", {{"code", code}, {"msg", std::move(msg)}}}}; }

// Shared ground for both screens. The reply helpers queue one-shot replies, so each call covers a
// single appearance, and calling them after the screen has asked would be too late.
class BalanceScreenTest : public FinanceScreenTest {
 protected:
  std::shared_ptr<MZAccountBalanceController> open(json line = consulting(true)) {
    // Has to come before the push, since the screen asks for the contact line when it opens.
    http->on("POST", gateway(Gate::kConsultWay)).json(std::move(line)).once();
    auto balance = MZAccountBalanceController::make();
    // The text a caller hands over. It is shown until the balance is read again, and is also the
    // amount passed on to the application form.
    balance->originBalance = "100.00";
    push(balance);
    return balance;
  }
  // Returns null when nothing is presented, because casting an empty pointer gives an empty
  // pointer, and also when what is presented is not a navigation controller with the form at its
  // root. Callers assert on the result before using it.
  std::shared_ptr<MZWithdrawalApplyController> presentedForm() {
    auto navi = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
    if (!navi) return nullptr;
    return std::dynamic_pointer_cast<MZWithdrawalApplyController>(navi->viewControllers().front());
  }
  // The form's own reads when it appears: the switches and, when asked, the accounts.
  void formReads() {
    // Queues one switches reply and one contact reply, the latter disabled so that the form shows
    // the forum. The accounts are left out on purpose: a form opened with a list does not ask for
    // them, and a test that needs them queues its own reply.
    switchesRead();
    http->on("POST", gateway(Gate::kConsultWay)).json(consulting(false)).once();
  }
  // The payment switches, read every time the form appears.
  void switchesRead() {
    json switches = {{"alipay", false}, {"unionpay", true}, {"weixin_pay_big_sign", false}, {"weixin_pay_big_unbind", false},
                     {"weixin_pay_origin", false}, {"wxpay", true}, {"codpay", false}};
    http->on("GET", chat(Back::kGetSetting)).json(ok(switches)).once();
  }
};

}  // namespace

TEST_F(BalanceScreenTest, TheBalanceIsReadInCentsAndDotsShowAFailure) {
  auto balance = open();
  EXPECT_EQ(balance->balance->text(), "100.00") << "the hub's text until the balance is read again";
  EXPECT_FALSE(balance->contact.bbsPhoneView->isHidden());
  EXPECT_EQ(balance->contact.callPhoneButton->currentTitle(), "客服热线 9:00-18:00");
  // The two balance replies are used in turn by the two notifications below. The first is 20000001
  // cents, shown exactly as 200000.01; the second carries an error code in its body, so its
  // message becomes the toast and dots replace the figure.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 20000001}})).once();
  http->on("GET", chat(Back::kAmount)).json({{"code", 500}, {"msg", "余额服务繁忙"}}).once();
  platform::NotificationCenter::defaultCenter().post(MZAccountBalanceController::kReloadNotification);
  settle();
  EXPECT_EQ(balance->balance->text(), "200000.01");
  platform::NotificationCenter::defaultCenter().post(MZAccountBalanceController::kReloadNotification);
  settle();
  EXPECT_EQ(balance->balance->text(), "...");
  EXPECT_EQ(toasts(), std::vector<std::string>{"余额服务繁忙"});
}

TEST_F(BalanceScreenTest, TheCertificationGateAtEachLevel) {
  struct Case {
    const char* name;
    std::int64_t gatewayLevel;
    json reply;
    std::string title, message;
    std::vector<std::string> buttons;
  };
  const std::string notCertified = "为了保障店铺的资金安全，您需要先通过店铺认证。";
  // Level 1 is offered the way to certification; levels 0 and 2 get one button and are told to use
  // a senior administrator's account. Error 50300 and type 1 both read as not certified, while
  // statuses 1 and 3 are refusals, which a senior administrator sees with a title of their own.
  const std::vector<Case> cases = {
      {"never applied, senior", 1, gatewayError(50300, "未认证"), "店铺尚未认证", notCertified, {"暂不认证", "立即认证"}},
      {"personal kind, senior", 1, certification(1, 0), "店铺尚未认证", notCertified, {"暂不认证", "立即认证"}},
      {"refused, senior", 1, certification(0, 1), "很抱歉，店铺认证未通过，请重新提交认证申请。", "", {"暂不认证", "立即认证"}},
      {"never applied, ordinary", 0, gatewayError(50300, "未认证"), "店铺尚未认证", "\n请使用店铺高级管理员帐号登录店铺后进行认证", {"好的"}},
      {"refused, customer service", 2, certification(0, 3), "店铺尚未认证", "\n请使用店铺高级管理员帐号登录店铺后进行认证", {"好的"}},
  };
  auto balance = open();
  for (const auto& c : cases) {
    setGatewayLevel(c.gatewayLevel);
    http->on("POST", gateway(MZCertificateService::kGet)).json(c.reply).once();
    ASSERT_TRUE(mztest::ui::tap(*balance->withdrawalBtn)) << c.name;
    // Checked before settling, while the reply is still due. After settling, the button must be on
    // again even though the gate said no, otherwise the merchant could not try again.
    EXPECT_FALSE(balance->withdrawalBtn->isEnabled()) << c.name << ": blocked while the call runs";
    settle();
    EXPECT_TRUE(balance->withdrawalBtn->isEnabled()) << c.name;
    auto alert = visibleAlert();
    ASSERT_TRUE(alert) << c.name;
    EXPECT_EQ(alert->title, c.title) << c.name;
    EXPECT_EQ(alert->message, c.message) << c.name;
    EXPECT_EQ(alert->buttons, c.buttons) << c.name;
    // The first button is the one that declines or acknowledges, so the balance screen stays on
    // top and the next case can tap the same button.
    ASSERT_TRUE(pressAlertButton(c.buttons.front())) << c.name;
    settle();
  }
  EXPECT_EQ(sentTo(gateway(MZCertificateService::kGet)), (std::map<std::string, std::string>{{"mzv_id", "7"}}));
  EXPECT_TRUE(requestsTo(gateway(Gate::kCardList)).empty()) << "no road past the gate";
}

TEST_F(BalanceScreenTest, ASeniorAdminCertifiesAndComesBackToTheApplication) {
  setGatewayLevel(1);
  auto balance = open();
  http->on("POST", gateway(MZCertificateService::kGet)).json(certification(1, 0)).once();
  ASSERT_TRUE(mztest::ui::tap(*balance->withdrawalBtn));
  settle();
  // The shop record supplies the contact number the certification form opens with, so it has to be
  // queued before the alert's button starts that step.
  http->on("GET", gateway(MZShopService::kGet)).json(shopRecord("13900000000"));
  ASSERT_TRUE(pressAlertButton("立即认证"));
  settle();
  auto verifier = std::dynamic_pointer_cast<VerifierViewController>(top());
  ASSERT_TRUE(verifier);
  EXPECT_EQ(verifier->connectNum, "13900000000");
  EXPECT_TRUE(verifier->isLater);
  EXPECT_EQ(verifier->teamId, 7);

  // Back from the form: the shop passes now, so the application opens without a prompt.
  http->on("POST", gateway(MZCertificateService::kGet)).json(certification(0, 2)).once();
  // Coming back triggers a new check. Status 2 lets a withdrawal through here, although the hub's
  // invoice gate treats the same status as under review. The accounts and the form's own reads
  // follow in that order.
  http->on("POST", gateway(Gate::kCardList)).json(response({{"bank", {card("901", true)}}})).once();
  formReads();
  ASSERT_TRUE(mztest::ui::tapBack(*nav));
  settle();
  auto form = presentedForm();
  ASSERT_TRUE(form) << "the application is presented after the silent re-check";
  EXPECT_FALSE(visibleAlert());
  EXPECT_EQ(form->type, "all");
  EXPECT_EQ(form->amount.value(), "100.00");
  EXPECT_TRUE(form->haveAccount.value());
  // This is the outcome of the gate and not the status of the reply: the reply said 2, and a shop
  // that passes is recorded as 0.
  EXPECT_EQ(balance->certificationStatus, 0);
}

TEST_F(BalanceScreenTest, AShopWithoutAnAccountAddsOneFirst) {
  auto balance = open();
  http->on("POST", gateway(MZCertificateService::kGet)).json(certification(0, 0));
  // An empty array is a proper answer meaning that there are no accounts, and it leads to the
  // editor. An unreadable list is a different case with a test of its own.
  http->on("POST", gateway(Gate::kCardList)).json(response({{"bank", json::array()}})).once();
  http->on("GET", gateway(MZShopService::kGet)).json(shopRecord("13900000000"));
  ASSERT_TRUE(mztest::ui::tap(*balance->withdrawalBtn));
  settle();
  auto editor = std::dynamic_pointer_cast<MZWithdrawalAccountUpdateController>(top());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->title(), "添加提现账户");
  // The editor added one: the application opens with no list and reads the accounts itself.
  http->on("POST", gateway(Gate::kCardList)).json(response({{"bank", {card("901", true)}}})).once();
  formReads();
  // Calls the editor's completion in place of filling in its form. The empty list handed over
  // makes the application form read the accounts itself, which is why a second accounts reply was
  // queued.
  editor->uploadlistBlock({});
  settle();
  auto form = presentedForm();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->haveAccount.value());
  // The row shows the last four digits of the card: 6222020212345678 becomes 5678.
  EXPECT_EQ(form->cashCardLb->text(), "中国建设银行(5678)");
}

// The accounts read before the form opens. A shop with accounts whose list cannot be read is no
// shop without one: the failure is said and the merchant stays, never sent to add a second copy.
TEST_F(BalanceScreenTest, AccountsThatCannotBeReadAreNoMissingAccount) {
  // Replaces each numeric field of a valid account with the text "NaN". The loop binds the values
  // by reference, so the assignments change this object; fields that are already text stay valid.
  json nan = card("901", true);
  for (auto& [key, value] : nan.items()) {
    if (value.is_number()) value = "NaN";
  }
  // A second id, so that the reply holds two separate unreadable accounts and not one account
  // listed twice.
  json nan2 = nan;
  nan2["id"] = "902";
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedHttp&)> answer;
  };
  // The reply is captured by value because the returned function runs later, inside the loop, when
  // the argument is gone.
  const auto replying = [](json reply) {
    return [reply](mztest::ScriptedHttp& http) { http->on("POST", gateway(Gate::kCardList)).json(reply).once(); };
  };
  // Each entry is either a wrong shape for the list, a list without one readable account, or a
  // failed call. They must all end the same way: one error toast, no editor, no form, and the
  // button on again.
  const std::vector<Case> cases = {
      {"text", replying(response({{"bank", "没有"}}))},
      {"null", replying(response({{"bank", nullptr}}))},
      {"missing", replying(response(json::object()))},
      {"an object", replying(response({{"bank", card("901", true)}}))},
      {"a number", replying(response({{"bank", 2}}))},
      {"null response", replying({{"response", nullptr}})},
      {"every figure NaN", replying(response({{"bank", {nan, nan2}}}))},
      {"entries that are no accounts", replying(response({{"bank", {nullptr, "901"}}}))},
      {"HTTP 500", [](mztest::ScriptedHttp& http) {
         http->on("POST", gateway(Gate::kCardList)).reply(500, "text/html", "<html>busy</html>").once();
       }},
  };
  auto balance = open();
  // Left standing without a one-shot limit, because the button is tapped once per case and once
  // more at the end, and each tap passes the gate first.
  http->on("POST", gateway(MZCertificateService::kGet)).json(certification(0, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.answer(http);
    ASSERT_TRUE(mztest::ui::tap(*balance->withdrawalBtn));
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
    EXPECT_EQ(top(), balance) << "no account editor";
    EXPECT_FALSE(nav->presentedViewController()) << "no form";
    EXPECT_TRUE(balance->withdrawalBtn->isEnabled()) << "the merchant may try again";
  }
  // One account that reads among those that do not: the form opens with it.
  http->on("POST", gateway(Gate::kCardList)).json(response({{"bank", {nan, card("903", true)}}})).once();
  formReads();
  ASSERT_TRUE(mztest::ui::tap(*balance->withdrawalBtn));
  settle();
  auto form = presentedForm();
  ASSERT_TRUE(form);
  // The unreadable account stands first in the list and is skipped, so the default is the readable
  // one behind it.
  EXPECT_EQ(form->defaultAccount->account_id, "903");
}

TEST_F(BalanceScreenTest, NothingClosesTheFormWhileItsApplicationGoesAndALateAnswerStillReachesTheMerchant) {
  auto balance = open();
  http->on("POST", gateway(MZCertificateService::kGet)).json(certification(0, 2)).once();
  http->on("POST", gateway(Gate::kCardList)).json(response({{"bank", {card("901", true)}}})).once();
  formReads();
  ASSERT_TRUE(mztest::ui::tap(*balance->withdrawalBtn));
  settle();
  auto form = presentedForm();
  ASSERT_TRUE(form);
  // Weak, so that the test does not keep the form's navigation alive after it is dismissed; the
  // late answer has to reach the merchant without help from here.
  std::weak_ptr<platform::NavigationController> navi = form->navigationController();
  // Confirming is preceded by a fresh balance read, 100.00 here, which the typed 100 does not
  // exceed. The application itself is held, leaving the form waiting for its reply.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 10000}})).once();
  http->on("POST", gateway(Gate::kApply)).json(response({{"is_success", true}})).hold().once();
  ASSERT_TRUE(mztest::ui::type(*form->amountTF, "100"));
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  settle();
  ASSERT_TRUE(pressAlertButton("确认提现"));
  settle();

  // On its way: a finger on the bar (its "取消") meets the HUD, not the button.
  auto hud = MZProgressHUD::shared();
  ASSERT_TRUE(hud->isVisible());
  auto root = navi.lock()->view();
  auto bar = navi.lock()->navigationBar();
  // The middle of the bar is given in the bar's own coordinates and must be converted to those of
  // the root view, which is the one asked for the touched view.
  const platform::Point onBar = bar->convertPoint({bar->bounds().midX(), bar->bounds().midY()}, root.get());
  auto touched = root->hitTest(onBar);
  ASSERT_TRUE(touched);
  EXPECT_TRUE(touched == hud || touched->isDescendantOf(*hud)) << "the bar takes touches while the application goes";

  // The form goes anyway (closed from elsewhere): the answer still says so, and the balance screen
  // reads what is left.
  nav->dismissViewController(false);
  settle();
  // Drops the test's own strong reference before the reply is released, so the toast and the
  // balance below cannot depend on the test keeping the form alive.
  form.reset();
  // Queued for the balance screen's read after the application: 2500 cents, shown as 25.00, a
  // figure that no earlier reply contained.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 2500}})).once();
  http->releaseHeld();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"提现成功"});
  EXPECT_FALSE(hud->isVisible());
  EXPECT_EQ(balance->balance->text(), "25.00");
}

TEST_F(BalanceScreenTest, TheBarOpensTheWithdrawalRecords) {
  auto balance = open();
  auto item = balance->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(item);
  auto button = std::dynamic_pointer_cast<platform::Button>(item->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle(), "提现记录");
  // The cell is expected to show 12345 cents as 123.45 and state 2 as a withdrawal still under
  // way.
  json record = {{"water_no", "W9"}, {"apply_money", 12345}, {"state", 2}, {"create_time", 1767225600}};
  http->on("GET", chat(Back::kWithdrawList)).json(ok({{"data_list", json::array({record})}, {"count", 1}})).once();
  ASSERT_TRUE(mztest::ui::tap(*item));
  settle();
  auto records = std::dynamic_pointer_cast<MZWithdrawalRecordsViewController>(top());
  ASSERT_TRUE(records);
  ASSERT_EQ(records->tableView->numberOfRows(0), 1);
  auto texts = mztest::ui::visibleTexts(records->tableView->cellForRow({0, 0}));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "123.45"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "提现中"), texts.end());
}

TEST_F(BalanceScreenTest, ThePhoneLineOrTheForum) {
  // The flag is on here, so it is the empty number alone that decides for the forum.
  auto balance = open(consulting(true, ""));
  EXPECT_TRUE(balance->contact.bbsPhoneView->isHidden()) << "an empty number shows the forum";
  EXPECT_FALSE(balance->contact.bbsView->isHidden());
  nav->popViewController(false);

  balance = open(consulting(true, "4008001234"));
  ASSERT_TRUE(mztest::ui::tap(*balance->contact.callPhoneButton));
  auto alert = visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "拨打佩萝客服电话?");
  ASSERT_TRUE(pressAlertButton("确定"));
  EXPECT_EQ(platform::Application::shared().openedURLs().back(), "tel://4008001234");

  // With the scheme unavailable, confirming the call must produce a second alert in place of
  // opening the address. The visible alert is therefore fetched again after the press.
  platform::Application::shared().setUnavailableSchemes({"tel"});
  ASSERT_TRUE(mztest::ui::tap(*balance->contact.callPhoneButton));
  ASSERT_TRUE(pressAlertButton("确定"));
  alert = visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "不支持该设备");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"确定"});
}

// Drawn: the withdrawal button and the phone line stand out from the white screen they lie on.
TEST_F(BalanceScreenTest, TheButtonsWordsStandOutFromTheScreen) {
  auto balance = open();
  EXPECT_FALSE(balance->contact.bbsPhoneView->isHidden());
  EXPECT_GE(mztest::ui::drawnContrast(*balance->withdrawalBtn->titleLabel()), 3.0);
  EXPECT_GE(mztest::ui::drawnContrast(*balance->contact.callPhoneButton->titleLabel()), 3.0);
  // Switches to the forum side so that its button is on the screen when its contrast is measured.
  balance->contact.showBBSPhoneView(false);
  EXPECT_GE(mztest::ui::drawnContrast(*balance->contact.bbs1Button->titleLabel()), 3.0);
}

TEST_F(BalanceScreenTest, TheHeadIsDrawnInItsGradientFromTheTopDown) {
  auto balance = open();
  // Rendered at scale 1, so one pixel is one point and the last row is the view's height minus
  // one.
  auto picture = balance->topView->renderImage(1);
  ASSERT_TRUE(picture);
  const int foot = static_cast<int>(balance->topView->frame().height()) - 1;
  EXPECT_EQ(picture->pixel(2, 0).green8(), 104) << "#FF6864 at the top";
  // The green parts of the two colours are 0x68 = 104 and 0x40 = 64. The last row may still lie
  // slightly before the end of the gradient, so up to 66 is accepted.
  EXPECT_LE(picture->pixel(2, foot).green8(), 66) << "#FF403C at the bottom";
}

// ---- the application form

class ApplicationTest : public BalanceScreenTest {
 protected:
  // `cardReply`: the accounts reply when the form reads them itself (opened with none).
  std::shared_ptr<MZWithdrawalApplyController> openForm(json cards, std::string amount = "200000.01",
                                                        std::optional<json> cardReply = std::nullopt) {
    // The form is the root of the navigation returned here. Its type, amount and accounts are set
    // before it is presented, because they decide what it shows and whether it reads the accounts
    // itself.
    auto navi = MZWithdrawalApplyController::makeNavigation();
    auto form = std::dynamic_pointer_cast<MZWithdrawalApplyController>(navi->viewControllers().front());
    form->type = "all";
    form->setAmount(std::move(amount));
    std::vector<MZWithdrawAccountModel> accounts;
    // The conversion result is dereferenced directly, so this helper expects records that decode;
    // unreadable accounts are passed through `cardReply` instead.
    for (const auto& c : cards) accounts.push_back(*platform::fromJson<MZWithdrawAccountModel>(c));
    form->setAccountList(accounts);
    formReads();
    // An accounts reply is queued just for the empty list, the case in which the form asks. By
    // default it repeats the empty list, meaning the shop really has no account.
    if (accounts.empty()) http->on("POST", gateway(Gate::kCardList)).json(cardReply.value_or(response({{"bank", cards}}))).once();
    nav->presentViewController(navi, true);
    settle();
    return form;
  }
  bool typeAmount(MZWithdrawalApplyController& form, const std::string& text) {
    // Clears the field directly, so the keys that follow are judged from an empty text and not
    // appended to what an earlier step typed.
    form.amountTF->setText("");
    return mztest::ui::type(*form.amountTF, text);
  }
  static void pull(MZWithdrawalApplyController& form) {
    // A failed ASSERT returns from this function alone, and the macro needs a void function to do
    // so. The caller carries on after such a failure.
    ASSERT_TRUE(form.withdrawalTableView->refreshControl());
    form.withdrawalTableView->refreshControl()->userTriggered();
  }
};

TEST_F(ApplicationTest, TheAmountFieldTakesDigitsWithOnePointAndTwoDecimals) {
  auto form = openForm({card("901", true)});
  // Keys are judged one at a time and a refused key is dropped without ending the input. In
  // "1.2.3" the second point is refused but the 3 still fits, giving 1.23; in "1.234" the 4 would
  // be a third decimal.
  const std::vector<std::pair<std::string, std::string>> typed = {
      {"1.2.3", "1.23"}, {"1.234", "1.23"}, {"12a", "12"}, {"100", "100"}, {"0.5", "0.5"}};
  for (const auto& [keys, kept] : typed) {
    typeAmount(*form, keys);
    EXPECT_EQ(form->amountTF->text(), kept) << keys;
  }
  // Replacing a selection is judged on the text it leaves.
  form->amountTF->setText("12.34");
  // The pairs are start and length within "12.34". The first replacement leaves one point and two
  // decimals and is allowed; the second would leave three decimals and the third two points.
  EXPECT_TRUE(form->textFieldShouldChangeCharacters(*form->amountTF, {0, 2}, "9"));   // 9.34
  EXPECT_FALSE(form->textFieldShouldChangeCharacters(*form->amountTF, {3, 1}, "56"));  // 12.356
  EXPECT_FALSE(form->textFieldShouldChangeCharacters(*form->amountTF, {0, 1}, "."));   // .2.34
}

// Drawn: the form's foot (the forum, or the phone line) stands out from the grey list behind it.
TEST_F(ApplicationTest, TheContactStandsOutFromTheForm) {
  auto form = openForm({card("901", true)});
  EXPECT_GE(mztest::ui::drawnContrast(*form->contact.bbs1Button->titleLabel()), 3.0);
  // The form opened with the phone line disabled, so the contact details have to be filled in
  // before the phone side is shown and measured.
  form->contact.consultingInfo = MZConsultingInfo{"4008001234", "客服电话 9:00-18:00", true};
  form->contact.showBBSPhoneView(true);
  EXPECT_GE(mztest::ui::drawnContrast(*form->contact.callPhoneButton->titleLabel()), 3.0);
}

TEST_F(ApplicationTest, TheButtonFollowsTheAmountHandedInAndTheDefaultAccount) {
  // Two accounts exist but neither is marked as default. The form does not pick one on its own:
  // the hint shows and the button stays off.
  auto none = openForm({card("901", false), card("902", false)});
  EXPECT_FALSE(none->haveAccount.value()) << "no default account counts as none";
  EXPECT_FALSE(none->withdrawalBtn->isEnabled());
  EXPECT_FALSE(none->noAccountHintLabel->isHidden());
  nav->dismissViewController(false);
  settle();
  // The amount comes with its currency sign, as the hub writes it, and must still be understood as
  // zero, which leaves the button off. The card number ends in 0212, the digits expected on the
  // row.
  auto form = openForm({card("901", true, "6222020212")}, "￥0.00");
  EXPECT_FALSE(form->withdrawalBtn->isEnabled()) << "nothing to withdraw";
  EXPECT_EQ(form->withdrawalBtn->alpha(), 0.5);
  EXPECT_EQ(form->amountTF->placeholder(), "最多可转出0.00元");
  form->setAmount("12.00");
  EXPECT_TRUE(form->withdrawalBtn->isEnabled());
  EXPECT_EQ(form->cashCardLb->text(), "中国建设银行(0212)");
  EXPECT_EQ(form->cardTypeLabel->text(), "个人");
}

TEST_F(ApplicationTest, EveryCheckThenTheExactAmountIsWithdrawn) {
  auto form = openForm({card("901", true)});
  // The field is still empty here. This refusal and the one for less than 1 yuan are shown at
  // once, before any balance reply has been queued or settled.
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  EXPECT_EQ(visibleAlert()->message, "请输入提现金额");
  ASSERT_TRUE(pressAlertButton("好的"));
  typeAmount(*form, "0.99");
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  EXPECT_EQ(visibleAlert()->message, "提现金额需不小于1元");
  ASSERT_TRUE(pressAlertButton("好的"));

  // Above the balance read again: refused with "确定".
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 20000000}})).once();
  // The balance just queued is 20000000 cents, or 200000.00, so this amount is too high by a
  // single cent. A comparison that rounded would let it through.
  typeAmount(*form, "200000.01");
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  settle();
  EXPECT_EQ(form->amountTF->placeholder(), "最多可转出200000.00元");
  EXPECT_EQ(visibleAlert()->message, "提现金额超出本次可提现金额");
  ASSERT_TRUE(pressAlertButton("确定"));

  // Exactly the balance: confirmed and sent to the cent; the balance read afterwards fails.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 20000001}})).once();
  // Three replies are used in turn: the balance before the confirmation, the application, then the
  // balance read after it. Only the last fails, so the withdrawal still counts as done.
  http->on("POST", gateway(Gate::kApply)).json(response({{"is_success", true}})).once();
  http->on("GET", chat(Back::kAmount)).fail(platform::Error(platform::Error::kURLDomain, -1001, "timed out")).once();
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  settle();
  auto confirm = visibleAlert();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title, "银行卡提现");
  EXPECT_EQ(confirm->buttons, (std::vector<std::string>{"取消", "确认提现"}));
  auto texts = mztest::ui::visibleTexts(form->confirmationContent);
  EXPECT_EQ(texts, (std::vector<std::string>{"实收提现金额:", "200000.01元", "提现银行账户:",
                                             "中国建设银行 6222020212345678 (林小茶)"}));
  ASSERT_TRUE(pressAlertButton("确认提现"));
  settle();
  // The money is sent as text in yuan with its cents intact, together with the id and account
  // number of the confirmed account.
  EXPECT_EQ(sentTo(gateway(Gate::kApply)),
            (std::map<std::string, std::string>{{"type", "bank"}, {"money", "200000.01"}, {"bank_id", "901"},
                                                {"acct_no", "A901"}, {"mzv_id", "7"}, {"admin_id", "42"}}));
  EXPECT_EQ(form->amountTF->text(), "") << "emptied although the balance could not be read";
  EXPECT_EQ(toasts(), (std::vector<std::string>{"提现成功", "服务器请求错误"})) << "a failed balance read says so";
  EXPECT_TRUE(nav->presentedViewController()) << "the form stays open";
}

// After a withdrawal, a balance read that fails shows no figure it did not read (neither 0.00 nor
// the one from before the application) until a read succeeds; a pull asks again.
TEST_F(ApplicationTest, AFailedBalanceReadAfterAWithdrawalShowsNoFigure) {
  auto form = openForm({card("901", true)}, "5168.56");
  EXPECT_EQ(form->amountTF->placeholder(), "最多可转出5168.56元");
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 516856}})).once();
  http->on("POST", gateway(Gate::kApply)).json(response({{"is_success", true}})).once();
  // The call itself succeeds but the amount is no number. It must count as a failed read and not
  // turn into 0.00.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", "NaN"}})).once();
  typeAmount(*form, "100");
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  settle();
  ASSERT_TRUE(pressAlertButton("确认提现"));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"提现成功", "服务器请求错误"}));
  EXPECT_EQ(form->amountTF->placeholder(), "余额未能读取，下拉重试");
  EXPECT_EQ(form->amount.value(), "");
  EXPECT_FALSE(form->withdrawalBtn->isEnabled());
  EXPECT_TRUE(nav->presentedViewController()) << "the form stays open";

  // A pull that fails again changes nothing; one that reads the balance brings the figure and the button back.
  http->on("GET", chat(Back::kAmount)).fail(platform::Error(platform::Error::kURLDomain, -1001, "timed out")).once();
  // The failed pull must also end the refreshing state, or the merchant could not tell that the
  // attempt is over.
  pull(*form);
  settle();
  EXPECT_EQ(form->amountTF->placeholder(), "余额未能读取，下拉重试");
  EXPECT_FALSE(form->withdrawalTableView->refreshControl()->isRefreshing());
  // 506856 cents is 5068.56, the earlier 5168.56 less the 100 withdrawn. The new figure brings
  // back the placeholder and, with the default account still known, the button.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 506856}})).once();
  pull(*form);
  settle();
  EXPECT_EQ(form->amountTF->placeholder(), "最多可转出5068.56元");
  EXPECT_TRUE(form->withdrawalBtn->isEnabled());
  EXPECT_TRUE(requestsTo(gateway(Gate::kCardList)).empty()) << "the accounts were read: the pull leaves them";
}

// The form's own read of the accounts (opened after one was added, or back from the list): a list
// it cannot read is said on the account row, which asks again when tapped, as a pull does; it never
// leads to adding an account.
TEST_F(ApplicationTest, AccountsTheFormCannotReadAreSaidAndAskedAgain) {
  auto form = openForm(json::array(), "100.00", response({{"bank", "没有"}}));
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  EXPECT_FALSE(form->noAccountHintLabel->isHidden());
  EXPECT_EQ(form->noAccountHintLabel->text(), "账户未能读取，下拉重试");
  EXPECT_FALSE(form->withdrawalBtn->isEnabled());

  // The second attempt fails in another shape, a null response. Tapping the row must read the
  // accounts again and keep the same hint, with the form still on top.
  http->on("POST", gateway(Gate::kCardList)).json({{"response", nullptr}}).once();
  ASSERT_TRUE(mztest::ui::selectRow(*form->withdrawalTableView, {0, 0}));
  settle();
  EXPECT_EQ(form->navigationController()->topViewController(), form) << "no account editor";
  EXPECT_EQ(form->noAccountHintLabel->text(), "账户未能读取，下拉重试");

  // The pull now needs two replies, since the accounts are still unread. Once they have been read,
  // a pull asks for the balance alone.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 10000}})).once();
  http->on("POST", gateway(Gate::kCardList)).json(response({{"bank", {card("901", true)}}})).once();
  pull(*form);
  settle();
  EXPECT_TRUE(form->noAccountHintLabel->isHidden());
  EXPECT_EQ(form->cashCardLb->text(), "中国建设银行(5678)");
  EXPECT_TRUE(form->withdrawalBtn->isEnabled());

  // Really none: the row's hint is the ordinary one and leads to adding an account.
  nav->dismissViewController(false);
  settle();
  auto none = openForm(json::array());
  // The read succeeded and found nothing, so the hint asks for an account to be added, and tapping
  // the row opens the editor in the form's own navigation.
  EXPECT_EQ(none->noAccountHintLabel->text(), "请先添加提现账户");
  http->on("GET", gateway(MZShopService::kGet)).json(shopRecord("13900000000"));
  ASSERT_TRUE(mztest::ui::selectRow(*none->withdrawalTableView, {0, 0}));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWithdrawalAccountUpdateController>(none->navigationController()->topViewController()));
}

TEST_F(ApplicationTest, ARefusedApplicationSaysWhy) {
  auto form = openForm({card("901", true)});
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 10000}})).once();
  // The balance covers the amount, so the refusal comes from the application call. Its message
  // goes into the alert unchanged, and the typed amount is kept for another attempt.
  http->on("POST", gateway(Gate::kApply)).json(gatewayError(50202, "今日提现次数已用完")).once();
  typeAmount(*form, "100");
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  settle();
  ASSERT_TRUE(pressAlertButton("确认提现"));
  settle();
  auto alert = visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "申请提现失败");
  EXPECT_EQ(alert->message, "今日提现次数已用完");
  EXPECT_EQ(form->amountTF->text(), "100");
  EXPECT_TRUE(form->withdrawalBtn->isEnabled()) << "the merchant may try again";
}

TEST_F(ApplicationTest, TheMoneyGoesToTheAccountConfirmedWhateverTheListSaysSince) {
  // The list read again while the confirmation shows: another default, or none at all.
  for (const json& later : {json::array({card("901", false), card("902", true, "6217000099998888")}),
                            json::array({card("901", false)})}) {
    SCOPED_TRACE(later.dump());
    auto form = openForm({card("901", true)});
    typeAmount(*form, "100");
    // The merchant looks at the accounts and comes back: the list is read again, slowly.
    ASSERT_TRUE(mztest::ui::selectRow(*form->withdrawalTableView, {0, 0}));
    settle();
    // The form asks for the switches each time it appears, so returning from the account list
    // needs another reply for them.
    switchesRead();
    // Held, so the changed list can be delivered at a chosen moment: after the confirmation has
    // named account 901 and before it is accepted.
    http->on("POST", gateway(Gate::kCardList)).json(response({{"bank", later}})).hold().once();
    form->navigationController()->popViewController(false);
    settle();
    http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 10000}})).once();
    // No finger reaches the button while the list is read (the HUD covers the form); the list's
    // answer is made to come while the confirmation shows by sending the button's action as code.
    form->withdrawalBtn->sendActions(platform::kTouchUpInside);
    settle();
    ASSERT_TRUE(visibleAlert());
    EXPECT_EQ(mztest::ui::visibleTexts(form->confirmationContent).back(), "中国建设银行 6222020212345678 (林小茶)");
    // From here on the form knows the later list, in which 901 is no longer the default. The
    // application must still go to the account the merchant was shown.
    http->releaseHeld();
    settle();
    http->on("POST", gateway(Gate::kApply)).json(response({{"is_success", true}})).once();
    http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 0}})).once();
    ASSERT_TRUE(pressAlertButton("确认提现"));
    settle();
    const auto sent = sentTo(gateway(Gate::kApply));
    EXPECT_EQ(sent.at("bank_id"), "901");
    EXPECT_EQ(sent.at("acct_no"), "A901");
    // Clears the log so that the next round finds its own application and not the one sent here.
    http->forgetRequests();
    nav->dismissViewController(false);
    settle();
  }
}

TEST_F(ApplicationTest, OneApplicationAtATimeUntilItsReply) {
  auto form = openForm({card("901", true)});
  typeAmount(*form, "100");
  // While the balance is read the button is off and the HUD keeps the finger from it; stopping at
  // the confirmation frees the button.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 10000}})).hold().once();
  // The balance reply is held, so the checks that follow see the button while that read is still
  // running.
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  EXPECT_FALSE(form->withdrawalBtn->isEnabled());
  EXPECT_EQ(form->withdrawalBtn->alpha(), 0.5);
  EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*form->withdrawalBtn), "is covered by MZProgressHUD");
  http->releaseHeld();
  settle();
  ASSERT_TRUE(pressAlertButton("取消"));
  EXPECT_TRUE(form->withdrawalBtn->isEnabled());

  // A slow application: neither the button nor its action starts a second one.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 10000}})).once();
  http->on("POST", gateway(Gate::kApply)).json(response({{"is_success", true}})).hold().once();
  // The balance after the withdrawal is zero, which explains why the button stays off at the end
  // even though the application is finished.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 0}})).once();
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  settle();
  ASSERT_TRUE(pressAlertButton("确认提现"));
  settle();
  EXPECT_FALSE(form->withdrawalBtn->isEnabled());
  EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*form->withdrawalBtn), "is covered by MZProgressHUD");
  // Calls the action directly, past both the disabled button and the HUD. The form itself has to
  // refuse while an application is running.
  form->showWithdrawalAlert();
  settle();
  EXPECT_FALSE(visibleAlert()) << "no second confirmation";
  http->releaseHeld();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"提现成功"});
  EXPECT_EQ(requestsTo(gateway(Gate::kApply)).size(), 1u);
  EXPECT_EQ(form->amountTF->placeholder(), "最多可转出0.00元");
  EXPECT_FALSE(form->withdrawalBtn->isEnabled()) << "nothing left to withdraw";
}

TEST_F(ApplicationTest, ClosingAsksTheBalanceScreenToReadAgain) {
  int reloads = 0;
  // No balance screen is open in this test, so an observer of its own counts the notification. The
  // count must be exactly one, so closing may not post it twice.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(MZAccountBalanceController::kReloadNotification,
                                                                       [&](const auto&) { ++reloads; });
  auto form = openForm({card("901", true)});
  ASSERT_TRUE(mztest::ui::tap(*form->navigationItem().leftBarButtonItems().front()));
  settle();
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(nav->presentedViewController());
}

// The form shows the switches kept for the shop worked on before the gateway answers, never
// another shop's (after a shop switch) or a copy that names no shop; what it learns it keeps with
// the shop, where the payment settings find it.
TEST_F(ApplicationTest, TheSwitchesKeptAreTheShopsOwn) {
  const auto shop = MZKeyChainController::sharedInstance()->shopId();
  ASSERT_TRUE(shop);
  // Builds a full set of switches, and adds the shop field only when an id is given. Without one
  // it also serves as the gateway's reply, which names no shop.
  const auto copy = [](std::optional<std::int64_t> of) {
    json kept = {{"alipay", true},
                 {"unionpay", true},
                 {"weixin_pay_big_sign", false},
                 {"weixin_pay_big_unbind", false},
                 {"weixin_pay_origin", false},
                 {"wxpay", false},
                 {"codpay", true}};
    if (of) kept[MZWithdrawalState::kShopField] = *of;
    return kept;
  };
  struct Case {
    const char* name;
    json kept;
    bool shownFirst;
  };
  // The stored copy may be shown early only if its shop field equals the current shop. The id plus
  // one stands for another shop, and a stored text that is not a dictionary must be passed over
  // without failing.
  const std::vector<Case> cases = {
      {"this shop's copy", copy(*shop), true},
      {"the shop before the switch", copy(*shop + 1), false},
      {"a copy that names no shop", copy(std::nullopt), false},
      {"no dictionary", "on", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::UserDefaults::standard().set(MZWithdrawalState::kStoredKey, c.kept);
    // Held, so that anything the form shows before the release can come only from the stored copy.
    // The form is built by hand here because openForm would queue a switches reply that is
    // answered at once.
    http->on("GET", chat(Back::kGetSetting)).json(ok(copy(std::nullopt))).once().hold();
    http->on("POST", gateway(Gate::kConsultWay)).json(consulting(false)).once();
    auto navi = MZWithdrawalApplyController::makeNavigation();
    auto form = std::dynamic_pointer_cast<MZWithdrawalApplyController>(navi->viewControllers().front());
    form->type = "all";
    form->setAmount("100.00");
    form->setAccountList({*platform::fromJson<MZWithdrawAccountModel>(card("901", true))});
    nav->presentViewController(navi, false);
    settle();
    // Nothing has come from the gateway yet, so a model is present for this shop's own copy and
    // absent in the other cases.
    EXPECT_EQ(form->payTypeModel.has_value(), c.shownFirst);
    http->releaseHeld();
    settle();
    ASSERT_TRUE(form->payTypeModel);
    const auto kept = platform::UserDefaults::standard().object(MZWithdrawalState::kStoredKey);
    // The gateway's reply had no shop field, so the form must have added it before storing. A
    // missing field falls back to null here, which does not equal the shop id.
    EXPECT_EQ(kept.value(MZWithdrawalState::kShopField, json()), json(*shop)) << "kept with its shop";
    EXPECT_EQ(MZWithdrawalState::switches().has_value(), true);
    nav->dismissViewController(false);
    settle();
  }
}
