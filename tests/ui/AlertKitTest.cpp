/*
 * Drives the alert and action sheet wrappers through the UI driver and checks which index or
 * handler each button press reaches. The parameterised tests run once per system version, because
 * the wrapper shows an alert controller on the newer one and an alert view on the older. Each of
 * them starts from a navigation controller in a fresh key window, and alerts are then read and
 * pressed by their visible titles. The plain tests at the end cover the search for the current
 * controller and the block-based and guarded classes.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZAlertView.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZBlockAlertView.h"
#include "ui/PLAlertView.h"

using namespace platform;

namespace {

struct AlertKitFixture : ::testing::TestWithParam<std::string> {
  std::shared_ptr<NavigationController> nav;
  void SetUp() override {
    // Set before any alert is built, since the version under test decides which kind of platform
    // alert the handler receives.
    Application::shared().setSystemVersion(GetParam());
    nav = NavigationController::make(std::make_shared<ViewController>());
    mztest::ui::showInWindow(nav);
  }
  // Compares the exact string, so a further parameter such as "9.0" would count as older until
  // this is changed.
  bool newer() const { return GetParam() == "8.0"; }
};

std::string kindOf(const PLPlatformAlert& a) {
  if (std::holds_alternative<std::shared_ptr<AlertController>>(a)) return "controller";
  if (std::holds_alternative<std::shared_ptr<AlertView>>(a)) return "alert view";
  return "none";
}

}  // namespace

// With one other button, "确定" reports 0 and "取消" reports 1: cancel is numbered last though it is
// passed first.
TEST_P(AlertKitFixture, OneCallAlertIndicesOthersFirstThenCancel) {
  std::vector<long> pressed;
  std::vector<std::string> kinds;
  auto handler = [&](const PLPlatformAlert& a, long i) {
    pressed.push_back(i);
    kinds.push_back(kindOf(a));
  };
  PLAlertView::showAlertViewWithTitle("", "确定删除？", "取消", {"确定"}, handler);
  ASSERT_TRUE(mztest::ui::visibleAlert().has_value());
  EXPECT_EQ(mztest::ui::visibleAlert()->message, "确定删除？");
  EXPECT_TRUE(mztest::ui::pressAlertButton("确定"));
  PLAlertView::showAlertViewWithTitle("", "再来", "取消", {"确定"}, handler);
  EXPECT_TRUE(mztest::ui::pressAlertButton("取消"));
  EXPECT_EQ(pressed, (std::vector<long>{0, 1}));
  EXPECT_EQ(kinds[0], newer() ? "controller" : "alert view");

  // Without any title the one button is "取消", index 0.
  PLAlertView::showAlertViewWithTitle("提示", "", "", {}, handler);
  EXPECT_EQ(mztest::ui::visibleAlert()->buttons, (std::vector<std::string>{"取消"}));
  EXPECT_TRUE(mztest::ui::pressAlertButton("取消"));
  EXPECT_EQ(pressed.back(), 0);
}

TEST_P(AlertKitFixture, StepByStepAlertWithATextField) {
  std::string typed;
  auto alert = PLAlertView::alertViewWithTitle("新建分组");
  std::vector<std::size_t> configured;
  EXPECT_TRUE(alert->addTextFieldWithType(PLAlertTextFieldTypePlain, [&](const PLAlertView::FieldList& list) {
    configured.push_back(list.size());
    list[0]->setPlaceholder("分组名");
  }));
  // An empty title still gives a cancel button, under the default "取消" that is looked for below.
  alert->setCancelButtonWithTitle("", nullptr);
  // Reads the field through the shared instance while the press is being handled, so the fields
  // must still be there when the handler runs.
  alert->addButtonWithTitle("保存", [&] { typed = PLAlertView::shareInstance()->textFields().at(0)->text(); });
  alert->show();
  EXPECT_EQ(configured, (std::vector<std::size_t>{1}));
  auto info = mztest::ui::visibleAlert();
  ASSERT_TRUE(info.has_value());
  EXPECT_NE(std::find(info->buttons.begin(), info->buttons.end(), "取消"), info->buttons.end());
  ASSERT_TRUE(mztest::ui::type(*alert->textFields().at(0), "常客"));
  EXPECT_TRUE(mztest::ui::pressAlertButton("保存"));
  EXPECT_EQ(typed, "常客");
  EXPECT_FALSE(mztest::ui::visibleAlert().has_value());
}

TEST_P(AlertKitFixture, LoginAndPasswordFieldsAndAStaleHandlerNeverFires) {
  auto alert = PLAlertView::alertViewWithTitle("登录", "");
  std::vector<PLAlertView::FieldList> calls;
  alert->addTextFieldWithType(PLAlertTextFieldTypeLoginAndPassword, [&](const PLAlertView::FieldList& l) { calls.push_back(l); });
  // The newer system calls back once per field, and the second list holds null in slot 0 with the
  // password field in slot 1. The older one calls back once with both fields.
  if (newer()) {
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].size(), 2u);
    EXPECT_EQ(calls[1][0], nullptr);
    EXPECT_TRUE(calls[1][1]->isSecureTextEntry());
  } else {
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].size(), 2u);
  }
  EXPECT_EQ(alert->textFields().size(), 2u);
  // An unknown type is accepted with true but adds no field, so the count stays at 2.
  EXPECT_TRUE(alert->addTextFieldWithType(99, nullptr));
  EXPECT_EQ(alert->textFields().size(), 2u);

  int stale = 0;
  // This button belongs to an alert that is never shown; showing another one must not leave its
  // handler attached to the new button.
  alert->addButtonWithTitle("旧", [&] { ++stale; });
  PLAlertView::showAlertViewWithTitle("", "新", "好", {}, nullptr);
  EXPECT_TRUE(mztest::ui::pressAlertButton("好"));
  EXPECT_EQ(stale, 0);
  PLAlertView::shareInstance()->dismiss();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(PLAlertView::shareInstance()->plAlert()));
}

// The suffixes replace the raw versions because GoogleTest does not allow a dot in a test name.
INSTANTIATE_TEST_SUITE_P(Systems, AlertKitFixture, ::testing::Values("8.0", "7.1"),
                         [](const auto& info) { return info.param == "8.0" ? std::string("Newer") : std::string("Older"); });

TEST(CurrentControllerTest, FoundThroughTabsAndStacksNotPresentations) {
  auto tabs = std::make_shared<TabBarController>();
  auto first = std::make_shared<ViewController>();
  auto nav = NavigationController::make(std::make_shared<ViewController>());
  auto second = std::make_shared<ViewController>();
  auto third = std::make_shared<ViewController>();
  tabs->setViewControllers({first, nav});
  auto window = mztest::ui::showInWindow(tabs);
  EXPECT_EQ(PLAlertView::getCurrentVC(), first);
  tabs->setSelectedIndex(1);
  nav->pushViewController(second, false);
  nav->pushViewController(third, false);
  EXPECT_EQ(PLAlertView::getCurrentVC(), third);
  // The presented controller is ignored: the answer stays the top of the selected tab's stack.
  third->presentViewController(std::make_shared<ViewController>(), false);
  EXPECT_EQ(PLAlertView::getCurrentVC(), third);

  // A window above the normal level hands over to the first normal one.
  auto overlay = std::make_shared<Window>();
  overlay->setWindowLevel(Window::kLevelAlert);
  overlay->makeKeyAndVisible();
  EXPECT_EQ(PLAlertView::getCurrentVC(), third);
}

TEST(LegacyAlertKitTest, BlockAlertGuardedAlertAndBlockSheet) {
  std::vector<long> clicks;
  // Here cancel is numbered first, so "退出" reports 1, the reverse of the one-call alert above.
  auto block = MZBlockAlertView::initWithTitle("", "退出登录？", [&](long i) { clicks.push_back(i); }, "取消", "退出");
  block->show();
  EXPECT_TRUE(mztest::ui::pressAlertButton("退出"));
  EXPECT_EQ(clicks, (std::vector<long>{1}));

  auto guarded = std::make_shared<MZAlertView>("", "金额", "取消", std::vector<std::string>{"确定"});
  guarded->show();
  // The tap itself succeeds, yet the alert stays up until setCanDismiss(true); cancel, tried below
  // on a new alert, closes without it.
  EXPECT_TRUE(guarded->tapButton("确定"));
  EXPECT_TRUE(guarded->isVisible());
  guarded->setCanDismiss(true);
  EXPECT_TRUE(guarded->tapButton("确定"));
  EXPECT_FALSE(guarded->isVisible());
  auto cancelled = std::make_shared<MZAlertView>("", "金额", "取消", std::vector<std::string>{"确定"});
  cancelled->show();
  EXPECT_TRUE(cancelled->tapButton("取消"));
  EXPECT_FALSE(cancelled->isVisible());

  clicks.clear();
  auto sheet = MZBlockActionSheet::initWithTitle("", [&](long i) { clicks.push_back(i); }, "取消", "删除", "编辑");
  sheet->showInView(std::make_shared<View>());
  EXPECT_FALSE(sheet->canBecomeFirstResponder());
  EXPECT_TRUE(mztest::ui::pressAlertButton("取消"));
  // The sheet numbers cancel after the two other buttons, hence 2.
  EXPECT_EQ(clicks, (std::vector<long>{2}));
  auto silent = MZBlockActionSheet::initWithTitle("", nullptr, "取消", std::nullopt, std::nullopt);
  silent->showInView(std::make_shared<View>());
  // With both other titles absent cancel moves up to index 0, and the tap must succeed without a
  // handler.
  EXPECT_TRUE(silent->tapButton(0));
}
