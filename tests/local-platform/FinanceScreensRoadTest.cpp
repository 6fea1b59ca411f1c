// The money road of a merchant against the local platform: the revenue hub's balance leads to the
// balance screen, through the certification and account gates to the application, which withdraws
// to the sample shop's default account; the balance read again is what the platform has left.
#include "finance/MZAccountBalanceController.h"
#include "finance/MZFinanceScreens.h"
#include "finance/MZShopRevenueController.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawalApplyController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "shop/MZCertificateScreens.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace lptest {

namespace {

// Advances the UI by 0.05 before each look at the condition, so that screen changes move on while
// replies are awaited. It gives false when runUntil gives up, and callers assert on that.
bool waitFor(const std::function<bool()>& done) {
  return mztest::runUntil([&] {
    mztest::ui::advance(0.05);
    return done();
  });
}

}  // namespace

TEST_F(LocalPlatformTest, TheRevenueHubLeadsToAWithdrawalOfTheSampleShop) {
  signIn();
  choose(11);
  // Both sets of screens must be registered before the first one is made: the hub is created by
  // name through the registry, and the road to the form passes the certification screens' gate.
  MZFinanceScreens::registerScreens();
  MZShopCertificateScreens::registerScreens();
  auto hub = std::dynamic_pointer_cast<MZShopRevenueController>(
      *platform::ScreenRegistry::shared().instantiate(MZShopRevenueController::kStoryboard, MZShopRevenueController::kIdentifier));
  ASSERT_TRUE(hub);
  auto nav = platform::NavigationController::make(hub);
  mztest::ui::showInWindow(nav);
  // The label changes only once the balance has arrived, so the text is polled. 20000001 cents
  // read as 200000.01.
  ASSERT_TRUE(waitFor([&] { return hub->leaveMoneyLB->text() == "200000.01"; })) << hub->leaveMoneyLB->text();

  ASSERT_TRUE(mztest::ui::selectRow(*hub->tableView, {0, 0}));
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<MZAccountBalanceController>(nav->topViewController()) != nullptr; }));
  auto balance = std::dynamic_pointer_cast<MZAccountBalanceController>(nav->topViewController());
  EXPECT_EQ(balance->balance->text(), "200000.01");
  ASSERT_TRUE(mztest::ui::tap(*balance->withdrawalBtn));
  // Declared outside the lambda so that the form found while polling can be used afterwards.
  std::shared_ptr<MZWithdrawalApplyController> form;
  // The form is the first controller of a presented navigation controller, not pushed like the
  // balance screen. Waiting for haveAccount as well keeps the card label from being read before
  // the account is there.
  ASSERT_TRUE(waitFor([&] {
    auto navi = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
    if (navi) form = std::dynamic_pointer_cast<MZWithdrawalApplyController>(navi->viewControllers().front());
    return form && form->haveAccount.value();
  }));
  EXPECT_EQ(form->cashCardLb->text(), "中国建设银行(5678)");
  ASSERT_TRUE(mztest::ui::type(*form->amountTF, "100000.01"));
  ASSERT_TRUE(mztest::ui::tap(*form->withdrawalBtn));
  // Tapping the button only asks; the withdrawal is sent after the alert is confirmed.
  ASSERT_TRUE(waitFor([&] {
    auto alert = mztest::ui::visibleAlert();
    return alert && alert->title == "银行卡提现";
  }));
  ASSERT_TRUE(mztest::ui::pressAlertButton("确认提现"));
  // 200000.01 less 100000.01 leaves 100000.00, and the emptied field shows it as the new maximum.
  ASSERT_TRUE(waitFor([&] { return form->amountTF->placeholder() == "最多可转出100000.00元"; })) << form->amountTF->placeholder();
  EXPECT_EQ(form->amountTF->text(), "");

  bool applied = false;
  // Looks at the requests the platform recorded, since the screen alone cannot show what was sent.
  // The amount travels as decimal text, not as cents. The flag catches the case where no such
  // request was made, in which the loop would check nothing.
  for (const auto& line : journal()) {
    if (line.value("gateway_method", "") == "pay.withdraw.apply/1.0.1/add") {
      applied = true;
      EXPECT_EQ(line["params"]["money"], "100000.01");
      EXPECT_EQ(line["params"]["bank_id"], "901");
    }
  }
  EXPECT_TRUE(applied);
}

}  // namespace lptest
