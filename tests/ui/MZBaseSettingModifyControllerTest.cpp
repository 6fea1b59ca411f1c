/*
 * Checks a one-field edit form and the toolbar with a done button. The form sits on a navigation
 * stack and reports save and back, with the current text, first to its delegate and then to a
 * block. It does not leave the stack by itself; that is up to whoever pushed it. Both receivers
 * write into one log, so its entries show order as well as content.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZBaseSettingModifyController.h"
#include "ui/TextFieldToolView.h"

using namespace platform;

namespace {

struct Reports : MZBaseSettingModifyControllerDelegate {
  // Not owned: the vector must outlive this object. In the fixture it does, since log is declared
  // before reports and so destroyed after it.
  std::vector<std::string>* log;
  explicit Reports(std::vector<std::string>* l) : log(l) {}
  void saveBtnClickInMZBaseSettingModifyVC(const std::string& t) override { log->push_back("delegate save " + t); }
  void backBtnClickInMZBaseSettingModifyVC(const std::string& t) override { log->push_back("delegate back " + t); }
};

struct FormFixture : ::testing::Test {
  std::vector<std::string> log;
  std::shared_ptr<Reports> reports = std::make_shared<Reports>(&log);
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<MZBaseSettingModifyController> form;

  // Puts the form on a fresh stack above an empty root screen, so a stack of 2 means that the form
  // is still open. The callbacks are set before the push, and the clock then runs past the
  // transition. Calling it again replaces form and stack but keeps the log.
  void open(std::shared_ptr<MZBaseSettingModifyController> f) {
    form = std::move(f);
    form->setDelegate(reports);
    form->setSaveBtnBlock([this](const std::string& t) { log.push_back("block save " + t); });
    form->setBackBtnBlock([this](const std::string& t) { log.push_back("block back " + t); });
    nav = NavigationController::make(std::make_shared<ViewController>());
    mztest::ui::showInWindow(nav);
    nav->pushViewController(form, true);
    mztest::ui::advance(ViewController::kTransitionDuration);
    form->view()->layoutIfNeeded();
  }
};

}  // namespace

TEST_F(FormFixture, AnEmptyFormShowsThePlaceholderWithTheKeyboardUp) {
  open(MZBaseSettingModifyController::initWithTitle("分组名称", std::nullopt));
  EXPECT_EQ(form->title(), "分组名称");
  EXPECT_EQ(form->textField()->text(), "");
  EXPECT_EQ(form->textField()->placeholder(), "未设置");
  EXPECT_TRUE(form->textField()->isFirstResponder());
  EXPECT_TRUE(Application::shared().isKeyboardVisible());
  EXPECT_EQ(form->viewType(), 0);
  // A margin of 10 on both sides: 320 - 2 * 10 = 300.
  EXPECT_EQ(form->textField()->frame(), Rect(10, 0, 300, 44));
  EXPECT_EQ(form->tableView()->frame(), Rect(0, 0, 320, 568 - 64));

  auto untitled = MZBaseSettingModifyController::init();
  EXPECT_EQ(untitled->title(), "未命名");
}

TEST_F(FormFixture, SaveReportsToTheDelegateThenTheBlockAndClosesTheKeyboard) {
  open(MZBaseSettingModifyController::initWithTitle("店铺名称", std::string("小明的店")));
  EXPECT_EQ(form->textField()->text(), "小明的店");
  EXPECT_TRUE(mztest::ui::type(*form->textField(), "2"));
  EXPECT_TRUE(mztest::ui::tapButton("保存"));
  // Both receivers get the text as edited, with the typed "2" at its end, not the text the form
  // was opened with.
  EXPECT_EQ(log, (std::vector<std::string>{"delegate save 小明的店2", "block save 小明的店2"}));
  EXPECT_FALSE(Application::shared().isKeyboardVisible());
  EXPECT_EQ(nav->viewControllers().size(), 2u) << "the form never closes itself";
}

TEST_F(FormFixture, TheChangeRuleDecidesEveryEdit) {
  open(MZBaseSettingModifyController::initWithTitle("联系电话", std::string("ab")));
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> asked;
  form->setTextFieldChangeRule([&](std::size_t at, std::size_t len, const std::string& s) {
    asked.emplace_back(at, len, s);
    // Refuses every edit, so the text must stay "ab" while the questions are still recorded.
    return false;
  });
  EXPECT_FALSE(mztest::ui::type(*form->textField(), "c"));
  EXPECT_FALSE(form->textField()->deleteBackward());
  EXPECT_EQ(form->textField()->text(), "ab");
  // Position, length and replacement: typing at the end of "ab" replaces nothing at 2, and
  // deleting replaces the one character at 1 with nothing.
  EXPECT_EQ(asked, (std::vector<std::tuple<std::size_t, std::size_t, std::string>>{{2, 0, "c"}, {1, 1, ""}}));
  // Without a rule, edits go through again.
  form->setTextFieldChangeRule(nullptr);
  EXPECT_TRUE(mztest::ui::type(*form->textField(), "c"));
  EXPECT_EQ(form->textField()->text(), "abc");
}

TEST_F(FormFixture, TheBackButtonReportsAndTheHostDecides) {
  open(MZBaseSettingModifyController::initWithTitle("分组名称", std::string("新品")));
  // False because the form refuses the pop; it reports instead and stays on the stack.
  EXPECT_FALSE(mztest::ui::tapBack(*nav));
  EXPECT_EQ(log, (std::vector<std::string>{"delegate back 新品", "block back 新品"}));
  EXPECT_EQ(nav->viewControllers().size(), 2u);

  // The second form reports the same two lines, so the first pair has to go or the comparison
  // below would see four.
  log.clear();
  // The third argument gives the form its own left button with that title, and viewType becomes 1
  // instead of 0.
  open(MZBaseSettingModifyController::initWithTitle("分组名称", std::string("新品"), "取消"));
  EXPECT_EQ(form->viewType(), 1);
  auto left = form->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->title(), "取消");
  EXPECT_EQ(left->style(), BarButtonItem::Style::Bordered);
  EXPECT_TRUE(mztest::ui::tap(*left));
  EXPECT_EQ(log, (std::vector<std::string>{"delegate back 新品", "block back 新品"}));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(FormFixture, TheProtectViewLocksFieldAndButton) {
  open(MZBaseSettingModifyController::initWithTitle("分组名称", std::string("新品")));
  form->showProtectView(true);
  EXPECT_FALSE(form->saveButton()->tap());
  EXPECT_FALSE(form->textField()->canTakeTouches());
  EXPECT_TRUE(log.empty());
  form->showProtectView(false);
  EXPECT_TRUE(form->saveButton()->tap());
  // One accepted tap makes two entries, delegate and block. The locked tap above added none.
  EXPECT_EQ(log.size(), 2u);
}

TEST(TextFieldToolViewTest, TheDoneButtonSitsAtTheRightAndCallsTheBlock) {
  auto bar = TextFieldToolView::initWithFrame(Rect(0, 0, 320, 44));
  // The button ends at 276 + 32 = 308, 12 points short of the right edge, and is centred in
  // height: 10 + 24 + 10 = 44.
  EXPECT_EQ(bar->doneButton()->frame(), Rect(320 - 44, 10, 32, 24));
  EXPECT_EQ(bar->doneButton()->currentTitle(), "完成");
  EXPECT_EQ(bar->topLine()->frame(), Rect(0, 0, 320, 0.5));
  EXPECT_EQ(bar->bottomLine()->frame(), Rect(0, 43.5, 320, 0.5));
  EXPECT_TRUE(bar->doneButton()->tap()) << "no block: nothing happens";
  int calls = 0;
  bar->setBlock([&](Button& b) {
    ++calls;
    EXPECT_EQ(&b, bar->doneButton().get());
  });
  EXPECT_TRUE(bar->doneButton()->tap());
  EXPECT_EQ(calls, 1);
}
