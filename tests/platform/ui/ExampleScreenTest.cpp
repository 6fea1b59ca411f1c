// The screen and test shown in docs/ui.md: a screen written against the layer, driven as a person would.
#include <gtest/gtest.h>

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

// Saving is the only way off this screen in its own code: empty text raises an alert and leaves
// the screen up, while other text is appended to saved and pops it. The text is read when the
// button fires, not while it is typed.
class NicknameScreen : public ViewController {
 public:
  std::shared_ptr<TextField> field;
  std::shared_ptr<Button> saveButton;
  std::vector<std::string> saved;

  void viewDidLoad() override {
    setTitle("昵称");
    field = std::make_shared<TextField>(Rect(15, 80, 290, 44));
    field->setPlaceholder("请输入昵称");
    // The test looks the field up by this number, so the two must change together.
    field->setTag(1);
    saveButton = std::make_shared<Button>(ButtonType::Custom, Rect(15, 140, 290, 44));
    saveButton->setTitle("保存");
    // Captures a plain this: the screen owns the button, so a captured shared_ptr would form a
    // cycle that keeps both alive.
    saveButton->addAction(kTouchUpInside, [this](Control&) { save(); });
    view()->addSubview(field);
    view()->addSubview(saveButton);
  }

 private:
  void save() {
    if (field->text().empty()) {
      auto alert = std::make_shared<AlertController>("", "昵称不能为空", AlertController::Style::Alert);
      alert->addAction(std::make_shared<AlertAction>("好的", AlertAction::Style::Cancel));
      presentViewController(alert, true);
      // Leaves before the push_back, so a refused save neither records a name nor pops the screen.
      return;
    }
    saved.push_back(field->text());
    navigationController()->popViewController(true);
  }
};

}  // namespace

TEST(ExampleScreenTest, AnEmptyNicknameIsRefusedAndAGoodOneIsSaved) {
  auto screen = std::make_shared<NicknameScreen>();
  auto nav = NavigationController::make(std::make_shared<ViewController>());
  mztest::ui::showInWindow(nav);
  nav->pushViewController(screen, true);
  // Lets the animated push run its full duration before the button is tapped.
  mztest::ui::advance(ViewController::kTransitionDuration);

  EXPECT_TRUE(mztest::ui::tapButton("保存"));
  ASSERT_TRUE(mztest::ui::visibleAlert().has_value());
  EXPECT_EQ(mztest::ui::visibleAlert()->message, "昵称不能为空");
  EXPECT_TRUE(mztest::ui::pressAlertButton("好的"));

  auto field = std::dynamic_pointer_cast<TextField>(mztest::ui::findByTag(screen->view(), 1));
  // The cast gives null for a missing or differently typed view, and the assertion stops the test
  // before *field is used.
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(mztest::ui::type(*field, "小明"));
  EXPECT_TRUE(mztest::ui::tapButton("保存"));
  mztest::ui::advance(ViewController::kTransitionDuration);
  EXPECT_EQ(screen->saved, (std::vector<std::string>{"小明"}));
  // The push made two controllers; the good save popped one, leaving the root.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}
