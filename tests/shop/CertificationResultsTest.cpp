/*
 * Tests the screens a shop sees after applying for certification: the list of rejection reasons,
 * the passed or submitted result, and the upgrade form. For the reasons screen a test stubs one
 * gateway reply, pushes the screen, lets the request settle and reads the rows through the table's
 * data methods. What a screen hands on is checked on the next controller that `top()` returns.
 * Tests that loop over cases pop to the root and settle after each, so no case inherits the stack
 * of the one before.
 */
#include <initializer_list>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include "platform/ui/Window.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZCertificateService.h"
#include "shop/MZUpdateShopInfoController.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "web/MZWebViewController.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using shoptest::gateway;

// A state with the verdicts the platform always sends (none given: no item rejected).
json state(json certification) {
  // An explicit check_result, null included, is kept, and a certification that is not an object
  // passes through as given.
  if (certification.is_object() && !certification.contains("check_result")) certification["check_result"] = json::object();
  return {{"response", {{"certification", std::move(certification)}}}};
}

// The verdicts as the platform sends them: "<item>_check" and "<item>_text".
json checks(std::initializer_list<std::tuple<const char*, bool, const char*>> items) {
  // Starting from an object makes an empty item list come out as `{}`; a plain json value would
  // come out as null.
  json out = json::object();
  for (const auto& [item, flagged, text] : items) {
    out[std::string(item) + "_check"] = flagged;
    out[std::string(item) + "_text"] = text;
  }
  return out;
}

// Fixture with the two ways of opening a screen and a reader for the reason rows.
class CertificationResultsTest : public shoptest::ShopScreenTest {
 protected:
  std::shared_ptr<MZFailedReasonController> openReasons(const json& reply) {
    // The stub answers a single request, so each case of a loop sets its own reply, and it must be
    // in place before the push, since settling runs the fetch.
    http->on("POST", gateway(std::string(MZCertificateService::kGet.path))).once().json(reply);
    // A plain screen lies beneath, so a reasons screen that leaves has somewhere to go back to and
    // `top()` then differs from it.
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
    auto screen = std::make_shared<MZFailedReasonController>();
    screen->setConnectNum("13900000000");
    nav->pushViewController(screen, false);
    settle();
    return screen;
  }
  // The result screen of a passed (1) or submitted (0) certification, pushed as the hub does.
  std::shared_ptr<MZCertifiedResultViewController> openResult(int type) {
    auto screen = std::make_shared<MZCertifiedResultViewController>();
    screen->type = type;
    nav->pushViewController(screen, false);
    settle();
    return screen;
  }
  // Asks the table's data methods for every row, whether or not it would be on the visible part of
  // the screen. A cell whose tag 1 is no label yields "?", so a changed cell layout shows in the
  // comparison.
  static std::vector<std::string> rows(MZFailedReasonController& screen) {
    std::vector<std::string> out;
    auto& table = *screen.reasonTableVew;
    for (long section = 0; section < screen.numberOfSections(table); ++section) {
      for (long row = 0; row < screen.numberOfRows(table, section); ++row) {
        auto cell = screen.cellForRow(table, {section, row});
        auto label = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1));
        out.push_back(label ? label->text() : "?");
      }
    }
    return out;
  }
};

// Five verdicts go in and three rows come out: `address` has a text but is not flagged, and `team`
// is flagged but its text is empty.
TEST_F(CertificationResultsTest, ARejectedStateListsOnlyFlaggedReasonsWithTextInTheItemsOrder) {
  // Given out of order: the screen lists by the fixed item order, not the reply's.
  const json verdicts = checks({{"id_number", true, "证件号不符"},
                                {"company", true, "公司名称不符"},
                                {"address", false, "地址未核对"},
                                {"team", true, ""},
                                {"license", true, "执照模糊"}});
  auto screen =
      openReasons(state({{"type", 2}, {"status", -1}, {"notice", "请修改后重新提交"}, {"check_result", verdicts}}));
  EXPECT_EQ(rows(*screen), (std::vector<std::string>{"公司名称不符", "执照模糊", "证件号不符"}));
  EXPECT_EQ(screen->noticeLabel->text(), "请修改后重新提交");
  EXPECT_EQ(screen->certificationTypeLabel->text(), "认证方式: 企业认证");
  EXPECT_TRUE(screen->nextStepButton->isEnabled());
  auto header = screen->viewForHeader(*screen->reasonTableVew, 0);
  EXPECT_EQ(ui::visibleTexts(header), std::vector<std::string>{MZFailedReasonController::kReasonsHeader});
  EXPECT_EQ(top(), screen);
}

// Kinds 2, 3 and 4 give tabs 0, 1 and 2. Kind 7 is one the screen has no label for: the label
// stays empty and the tab falls back to 0, but the next step is still open.
TEST_F(CertificationResultsTest, TheKindDecidesTheLabelAndTheTabHandedOn) {
  struct Case {
    int type;
    const char* label;
    int verifyType;
  };
  for (const auto& c : {Case{2, "认证方式: 企业认证", 0}, Case{3, "认证方式: 个人认证", 1},
                        Case{4, "认证方式: 快速个人认证", 2}, Case{7, "", 0}}) {
    SCOPED_TRACE(c.type);
    // No flagged item: no section, yet the kind shows and the next step is open.
    auto screen = openReasons(state({{"type", c.type}, {"status", -1}, {"check_result", json::object()}}));
    EXPECT_EQ(screen->certificationTypeLabel->text(), c.label);
    EXPECT_EQ(screen->verifyType, c.verifyType);
    EXPECT_EQ(screen->numberOfSections(*screen->reasonTableVew), 0);
    EXPECT_TRUE(screen->nextStepButton->isEnabled());
    nav->popToRootViewController(false);
    settle();
  }
}

// The screen leaves by itself when the state has become 0 or 2 in the meantime. Kind 1 stays but
// lists nothing, even with status -1 and a flagged reason.
TEST_F(CertificationResultsTest, StatesWithNothingToApplyForStayEmptyOrLeave) {
  struct Case {
    const char* name;
    json reply;
    bool leaves;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"company passed", state({{"type", 1}, {"status", -1}, {"check_result", checks({{"company", true, "x"}})}}), false, {}},
      {"passed meanwhile", state({{"type", 3}, {"status", 0}}), true, {}},
      {"under review meanwhile", state({{"type", 2}, {"status", 2}}), true, {}},
      {"another state", state({{"type", 2}, {"status", 1}}), false, {}},
      {"server refusal", shoptest::gatewayError(50001, "店铺不存在"), false, {"店铺不存在"}},
      {"malformed", json{{"response", {{"certification", "none"}}}}, false, {"服务器请求错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = openReasons(c.reply);
    EXPECT_EQ(top() != screen, c.leaves);
    // The local pointer keeps a screen alive after it has left the stack, so its fields can be
    // read in both outcomes.
    EXPECT_FALSE(screen->nextStepButton->isEnabled());
    EXPECT_TRUE(screen->reasonArray.empty());
    EXPECT_EQ(screen->certificationTypeLabel->text(), "");
    // A refusal shows the server's own message, whereas a reply that does not map shows a general
    // one.
    EXPECT_EQ(toasts(), c.toasts);
    nav->popToRootViewController(false);
    settle();
  }
}

// The confirming screen without its own loading: only what it was handed matters here.
class ConfirmStandIn : public MZUpdateShopInfoController {
 public:
  // Calls the base above MZUpdateShopInfoController and so passes over that class's own
  // viewDidLoad; the handed-over fields stay as they were set.
  void viewDidLoad() override { platform::ViewController::viewDidLoad(); }
};

TEST_F(CertificationResultsTest, TheNextStepHandsTheStateToTheConfirmingScreen) {
  platform::ScreenRegistry::shared().registerScreen(MZFailedReasonController::kStoryboard,
                                                    MZFailedReasonController::kNextIdentifier,
                                                    [] { return std::make_shared<ConfirmStandIn>(); });
  // Kind 4 should arrive as tab 2, and id_name shows that the whole mapped state is passed on
  // rather than the kind alone.
  auto screen = openReasons(state({{"type", 4}, {"status", -1}, {"id_name", "林小梅"}}));
  ASSERT_TRUE(ui::tap(*screen->nextStepButton));
  settle();
  auto confirm = std::dynamic_pointer_cast<MZUpdateShopInfoController>(top());
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->connectNum, "13900000000");
  EXPECT_EQ(confirm->verifyType, 2);
  ASSERT_TRUE(confirm->certificateResult);
  EXPECT_EQ(confirm->certificateResult->id_name, "林小梅");
}

TEST_F(CertificationResultsTest, TheResultScreenTellsPassedFromSubmittedAndLinksTheCommunity) {
  // The link opens a registered screen, so the registration has to come before the link is
  // followed.
  MZWebViewController::registerScreens();
  http->on("GET", "/forum.php").reply(200, "text/html", "<html><body>商家社区</body></html>");
  for (int type : {1, 0}) {
    SCOPED_TRACE(type);
    auto screen = openResult(type);
    EXPECT_EQ(screen->title(), "店铺认证");
    EXPECT_EQ(screen->resultMsg->text(), type == 1 ? "认证成功" : "认证信息已提交");
    EXPECT_EQ(screen->noticeMsg1->text(),
              type == 1 ? "您的店铺已完成全部认证，如有问题可" : "我们会在3个工作日内审核完成，您也可");
    EXPECT_EQ(screen->noticeMsg2->pageLinks(), std::vector<std::string>{"商家社区"});
    ASSERT_TRUE(screen->noticeMsg2->followPageLink(0));
    settle();
    auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_NE(page->loadUrl().find("fid=12"), std::string::npos);
    // The back button over a pushed page takes its title from the screen below, which is why it is
    // read from the result screen and not from the page.
    EXPECT_EQ(screen->navigationItem().backBarButtonItem()->title(), "");
    nav->popToRootViewController(false);
    settle();
  }
}

// Under the mark the result and the two notices are read whole, each line centred across the
// screen as one sentence.
TEST_F(CertificationResultsTest, TheResultAndItsNoticesAreDrawnWholeAndCentred) {
  for (int type : {1, 0}) {
    SCOPED_TRACE(type);
    auto screen = openResult(type);
    const std::vector<std::shared_ptr<platform::Label>> lines = {screen->resultMsg, screen->noticeMsg1,
                                                                 screen->noticeMsg2};
    for (const auto& label : lines) {
      SCOPED_TRACE(label->text());
      // If the text needs more width than the frame has, its end would be cut off.
      EXPECT_LE(label->sizeThatFits({0, 0}).width, label->frame().width()) << "cut short";
      // The columns the words ink, in the label's own picture.
      const auto image = label->renderImage(2);
      // Both start beyond the opposite edge, so a picture without any ink keeps right at -1 and
      // fails the ASSERT_GE below.
      int left = image->pixelWidth(), right = -1;
      for (int x = 0; x < image->pixelWidth(); ++x) {
        for (int y = 0; y < image->pixelHeight(); ++y) {
          // Faint edge pixels and a white background do not count as ink.
          if (image->pixel(x, y).alpha > 0.5 && image->pixel(x, y) != platform::Color::whiteColor()) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
        }
      }
      ASSERT_GE(right, left);
      // Compares the blank columns on both sides: in a picture 200 wide with ink from 40 to 159,
      // the margins are 40 and 200 - 1 - 159 = 40. At scale 2 the tolerance of 6 pixels is 3
      // points.
      EXPECT_NEAR(left, image->pixelWidth() - 1 - right, 6) << "centred";
    }
    nav->popToRootViewController(false);
    settle();
  }
}

// The upgrade screen takes shop and company from the session and the stored company, so both are
// set before it is made.
TEST_F(CertificationResultsTest, TheUpgradeScreenEmbedsTheFormInLaterModeFillingItsHost) {
  session()->shopRenamed("林记果园");
  mztest::storeCompany(30, std::string("林记公司"));
  for (bool net : {true, false}) {
    SCOPED_TRACE(net);
    // The two fields are set before the push, because spacing, hint and form are set up from them
    // once the screen is shown.
    auto screen = std::make_shared<MZUpgradeVerifyController>();
    screen->connectNum = "13900000000";
    screen->isNetCertification = net;
    nav->pushViewController(screen, false);
    settle();
    EXPECT_EQ(screen->title(), "升级认证");
    EXPECT_EQ(screen->topSpaceConstraint, net ? 68 : 28);
    EXPECT_EQ(screen->hintLabel->text(), net ? MZUpgradeVerifyController::kNetHint : MZUpgradeVerifyController::kPersonHint);
    auto form = screen->verifierController;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->teamName, "林记果园");
    EXPECT_EQ(form->teamId, 7);
    EXPECT_EQ(form->companyName, "林记公司");
    EXPECT_EQ(form->companyId, 30);
    EXPECT_EQ(form->connectNum, "13900000000");
    EXPECT_TRUE(form->isLater);
    EXPECT_EQ(form->isToUpdate, 2);
    EXPECT_TRUE(form->isHostInView);
    EXPECT_EQ(form->navigation(), nav);
    // The form holds its host view weakly, so it has to be locked for the comparison.
    EXPECT_EQ(form->hostView.lock(), screen->view());
    // A host that grows (a rotation, a taller window) takes the form with it on the next pass.
    screen->upgradeHostVew->setFrame(platform::Rect(0, 0, 500, 900));
    // Runs the layout pass by hand, since changing the host's frame alone is not relied on to move
    // the form.
    screen->viewDidLayoutSubviews();
    // The form lies in the host's own coordinates, so it starts at 0, 0 and takes the size of the
    // host's bounds, wherever the host's frame sits.
    const auto host = screen->upgradeHostVew->bounds();
    const auto frame = form->view()->frame();
    EXPECT_EQ(frame.x(), 0);
    EXPECT_EQ(frame.y(), 0);
    EXPECT_EQ(frame.width(), host.width());
    EXPECT_EQ(frame.height(), host.height());
    nav->popToRootViewController(false);
    settle();
  }
}

}  // namespace
