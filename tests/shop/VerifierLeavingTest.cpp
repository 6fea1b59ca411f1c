/*
 * Drives the certification form off the navigation stack and checks where the user lands and what
 * the session holds afterwards. The fixture pushes the form above some plain screens, in later
 * mode or in first-certification mode, and the tests then pop, skip or go to the shop. Later mode
 * goes back and keeps the current shop, while first certification chooses the form's team as the
 * shop. The fixture follows MZShopSwitch to count those switches.
 */
#include <gtest/gtest.h>

#include "shop/MZCertificationSkip.h"

#include "account/MZShopSwitch.h"
#include "shop/MZCertificateScreens.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

std::string entry(const std::string& method) { return "/gw/entry/" + method; }
const std::string kSkip = "mzvpartner.account.team.certification/1.0.0/skip";
// A switch asks for the new shop's permissions.
const std::string kPermission = shoptest::gateway("xsm.account.authority/1.0.0/get");
const json kPermissions = {{"response", {{"wish_permission", 0}, {"membercard_permission", 1}, {"tag_permission", 1},
                                         {"point_permission", 1}, {"is_promocard_weixin_cansync", true},
                                         {"is_support_sellingcard", true}}}};

class VerifierLeavingTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    // The callback captures this, so TearDown must unfollow the same name before the fixture is
    // destroyed.
    MZShopSwitch::follow("certification-test", [this](const MZShopChoice&) { ++resets; });
  }
  void TearDown() override {
    MZShopSwitch::unfollow("certification-test");
    ShopScreenTest::TearDown();
  }
  // `depth` plain screens above the root, then the form.
  std::shared_ptr<VerifierViewController> push(int depth, bool later) {
    // With depth 2 the stack becomes root, s1, s2, form; the titles let stack() tell which screens
    // are left.
    for (int i = 0; i < depth; ++i) {
      auto screen = std::make_shared<platform::ViewController>();
      screen->setTitle("s" + std::to_string(i + 1));
      nav->pushViewController(screen, false);
    }
    auto form = std::make_shared<VerifierViewController>();
    form->teamId = 12;
    form->teamName = "林记果园";
    form->isLater = later;
    nav->pushViewController(form, false);
    settle();
    return form;
  }
  std::vector<std::string> stack() { return ui::navigationStack(*nav); }
  int resets = 0;
};

TEST_F(VerifierLeavingTest, PopControllersGoesThreeScreensDownOrToTheRoot) {
  struct Case {
    int depth;
    std::vector<std::string> after;
  };
  // With depth 4 the stack is root, s1, s2, s3, s4, form, and the upper three go. Depth 2 leaves
  // exactly the root, and depth 0 has fewer than three screens to remove, so the pop stops there.
  for (const auto& c : {Case{4, {"root", "s1", "s2"}}, Case{3, {"root", "s1"}}, Case{2, {"root"}}, Case{0, {"root"}}}) {
    SCOPED_TRACE(c.depth);
    // The cases share one navigation stack, so whatever the last case left above the root has to
    // go first.
    nav->popToRootViewController(false);
    settle();
    auto form = push(c.depth, true);
    form->teamModel = std::make_shared<TeamModel>();
    form->teamModel->team_name = "新名字";
    form->popControllers();
    settle();
    EXPECT_EQ(stack(), c.after);
    // Leaving also carries the name from teamModel into the session, whatever the depth.
    EXPECT_EQ(session()->shopName(), "新名字");
  }
}

TEST_F(VerifierLeavingTest, SkipAsksFirstAndInLaterModeGoesBackWithTheFlagCleared) {
  auto form = push(1, true);
  ASSERT_TRUE(ui::tap(*form->skipButton));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, VerifierViewController::kSkipMessage);
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_TRUE(http->requests().empty());

  // The replies are used in the order of their registration: the first skip is refused, the second
  // accepted.
  http->on("POST", entry(kSkip)).json({{"response", {{"success", false}}}}).once();
  http->on("POST", entry(kSkip)).json({{"response", {{"success", true}}}}).once();
  ASSERT_TRUE(ui::tap(*form->skipButton));
  ASSERT_TRUE(ui::pressAlertButton("跳过认证"));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{VerifierViewController::kSkipFailed}));
  EXPECT_EQ(top(), form);
  // Sets the flag by hand, so that the check below proves it was cleared and not merely never set.
  MZCertificationSkip::skipped();
  ASSERT_TRUE(ui::tap(*form->skipButton));
  ASSERT_TRUE(ui::pressAlertButton("跳过认证"));
  settle();
  EXPECT_FALSE(MZCertificationSkip::isJumpVerify());
  EXPECT_EQ(stack(), (std::vector<std::string>{"root", "s1"}));
  EXPECT_EQ(resets, 0);  // later mode keeps the shop
}

TEST_F(VerifierLeavingTest, FirstCertificationDropsTheOldShopOnlyAfterTheChoiceSucceeded) {
  auto form = push(0, false);
  http->on("POST", shoptest::gateway("xsm.shop/1.0.0/choose")).json(shoptest::gatewayError(41001, "没有这个店铺")).once();
  form->goToShop();
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"没有这个店铺"}));
  EXPECT_EQ(resets, 0);
  EXPECT_FALSE(session()->hasChosenShop());
  EXPECT_EQ(top(), form);

  http->on("POST", shoptest::gateway("xsm.shop/1.0.0/choose")).json({{"response", {{"is_success", true}}}}).once();
  http->on("POST", kPermission).json(kPermissions).once();
  form->goToShop();
  settle();
  // toasts() gives what came since its last call, so the refusal read above is not in this list.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"切换到店铺：林记果园"}));
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(session()->hasChosenShop());
  EXPECT_EQ(session()->shopId(), 12);
  EXPECT_EQ(session()->shopName(), "林记果园");
}

TEST_F(VerifierLeavingTest, ASkipInFirstCertificationModeSwitchesIntoTheShop) {
  auto form = push(2, false);
  http->on("POST", entry(kSkip)).json({{"response", {{"success", true}}}}).once();
  // An accepted skip goes on to the same choice and permission calls as goToShop().
  http->on("POST", shoptest::gateway("xsm.shop/1.0.0/choose")).json({{"response", {{"is_success", true}}}}).once();
  http->on("POST", kPermission).json(kPermissions).once();
  ASSERT_TRUE(ui::tap(*form->skipButton));
  ASSERT_TRUE(ui::pressAlertButton("跳过认证"));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"切换到店铺：林记果园"}));
  EXPECT_TRUE(MZCertificationSkip::isJumpVerify());  // set by the skip, kept: the shop was entered without certification
  EXPECT_TRUE(session()->hasChosenShop());
  EXPECT_EQ(resets, 1);
  ASSERT_EQ(sent("xsm.shop/1.0.0/choose").size(), 1u);
}

}  // namespace
