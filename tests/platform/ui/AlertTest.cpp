/*
 * Exercises modal alerts and sheets, both the controller kind and the older alert view and action
 * sheet. Tests that need a screen show a bare view controller in a window, put the alert over it,
 * then check it through the driver's reading and pressing of buttons, through hit tests, or
 * through the drawn picture. Handlers and delegates push what they receive into vectors that are
 * compared whole, so a missing, extra or misdirected press fails. Loops that show an alert close
 * it before the next pass, so that one case's boxes and buttons are not found by the next.
 * Positions are in points with y growing downward; pixel positions are points times the picture's
 * scale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

// The handlers keep the raw pointer `pressed`, so the vector must outlive every press on the
// returned alert. The result of addAction is not looked at here: a refused button would simply be
// missing.
std::shared_ptr<AlertController> alertWith(std::vector<std::pair<std::string, AlertAction::Style>> buttons,
                                           std::vector<std::string>* pressed,
                                           AlertController::Style style = AlertController::Style::Alert) {
  auto alert = std::make_shared<AlertController>("标题", "消息", style);
  for (const auto& [title, s] : buttons) {
    // The title is taken from the action handed to the handler, not from the loop variable, so the
    // record also shows that the handler was called with its own action.
    alert->addAction(std::make_shared<AlertAction>(title, s, [pressed](AlertAction& a) { pressed->push_back(a.title()); }));
  }
  return alert;
}

}  // namespace

TEST(AlertControllerTest, ButtonsShowInTheSystemsOrder) {
  using S = AlertAction::Style;
  struct Case {
    const char* name;
    AlertController::Style style;
    std::vector<std::pair<std::string, S>> buttons;
    std::vector<std::string> shown;
  };
  // In every case the order of adding differs from the order expected, so a list returned as it
  // was added fails. The rule turns on the count for alerts: with two buttons cancel moves to the
  // front, with three it moves to the end.
  const std::vector<Case> cases = {
      {"two buttons: cancel first", AlertController::Style::Alert, {{"确定", S::Default}, {"取消", S::Cancel}}, {"取消", "确定"}},
      {"three buttons: cancel last", AlertController::Style::Alert,
       {{"取消", S::Cancel}, {"拍照", S::Default}, {"相册", S::Default}}, {"拍照", "相册", "取消"}},
      {"sheet: cancel last", AlertController::Style::ActionSheet, {{"取消", S::Cancel}, {"删除", S::Destructive}}, {"删除", "取消"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> pressed;
    auto alert = alertWith(c.buttons, &pressed, c.style);
    std::vector<std::string> shown;
    for (const auto& a : alert->displayedActions()) shown.push_back(a->title());
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(AlertControllerTest, PressingAButtonDismissesThenRunsItsHandler) {
  auto screen = std::make_shared<ViewController>();
  mztest::ui::showInWindow(screen);
  std::vector<std::string> pressed;
  auto alert = alertWith({{"取消", AlertAction::Style::Cancel}, {"确定", AlertAction::Style::Default}}, &pressed);
  // The field is set up through a callback while the alert is being built; an alert takes text
  // fields, where a sheet refuses them.
  ASSERT_TRUE(alert->addTextField([](TextField& f) { f.setPlaceholder("名称"); }));
  screen->presentViewController(alert, true);
  EXPECT_TRUE(screen->isVisible());  // an alert does not cover its presenter
  auto seen = mztest::ui::visibleAlert();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->title, "标题");
  EXPECT_EQ(seen->buttons, (std::vector<std::string>{"取消", "确定"}));
  EXPECT_TRUE(mztest::ui::type(*alert->textFields()[0], "新分组"));
  EXPECT_TRUE(mztest::ui::pressAlertButton("确定"));
  // Exactly one entry means that the handler ran once and that the cancel action's handler did not
  // run.
  EXPECT_EQ(pressed, (std::vector<std::string>{"确定"}));
  EXPECT_FALSE(mztest::ui::visibleAlert().has_value());
  // The alert is gone by now, but its field still holds the typed words, which is what lets code
  // read the input after the dismissal.
  EXPECT_EQ(alert->textFields()[0]->text(), "新分组");
}

// A screen lays its wheel in view() before it adds the buttons, at a frame measured from the box's
// corner, and leaves room for it with blank lines; the wheel shows and takes touches in the white
// box, not at the top of the dimmed cover, and the box still shows the buttons added after.
TEST(AlertControllerTest, WhatAScreenLaysInTheAlertShowsInItsBox) {
  const std::string room(9, '\n');
  // Screens size a sheet's wheel to the screen's width less 16, which the sheet's box holds.
  const double sheetWheel = Screen::main().bounds().width() - 16;
  struct Case {
    const char* name;
    std::optional<std::string> title;
    std::optional<std::string> message;
    AlertController::Style style;
    // Measured from the box's corner, not from the screen's. The alert case spans x from 13.5 to
    // 256.5 and y from 40 to 172, so its box must be at least that large.
    Rect wheel;
  };
  const std::vector<Case> cases = {
      {"sheet, room in the message", std::nullopt, room, AlertController::Style::ActionSheet, Rect(0, 20, sheetWheel, 180)},
      {"sheet, room under a title", "商品品类" + room, std::nullopt, AlertController::Style::ActionSheet,
       Rect(0, 20, sheetWheel, 180)},
      {"sheet, a title and room", "选择银行", room, AlertController::Style::ActionSheet, Rect(0, 30, sheetWheel, 180)},
      {"alert, room under a line", std::nullopt, "选择权限" + room, AlertController::Style::Alert, Rect(13.5, 40, 243, 132)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<ViewController>();
    auto window = mztest::ui::showInWindow(screen);
    auto alert = std::make_shared<AlertController>(c.title, c.message, c.style);
    auto wheel = std::make_shared<PickerView>(c.wheel);
    // The wheel goes in through view() before any action exists. This order is the point of the
    // test, so keep it ahead of the addAction calls and the presentation.
    alert->view()->addSubview(wheel);
    alert->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
    alert->addAction(std::make_shared<AlertAction>("确定", AlertAction::Style::Default));
    screen->presentViewController(alert, true);
    // The presentation is animated, so the test moves on before it measures; the frames compared
    // below must be the settled ones.
    mztest::ui::advance(1);

    auto box = alert->alertBox();
    ASSERT_TRUE(wheel->isDescendantOf(*box));
    // Both rectangles are brought into window coordinates so that they can be compared. With a box
    // whose corner is at (8, 300), a wheel laid at (0, 20) must show at (8, 320).
    const Rect inBox = box->convertRectToWindow(box->bounds());
    const Rect shown = wheel->convertRectToWindow(wheel->bounds());
    EXPECT_EQ(shown.origin.x, inBox.origin.x + c.wheel.origin.x);
    EXPECT_EQ(shown.origin.y, inBox.origin.y + c.wheel.origin.y);
    EXPECT_GE(shown.minY(), inBox.minY());
    EXPECT_LE(shown.maxY(), inBox.maxY());
    EXPECT_GE(shown.minX(), inBox.minX());
    EXPECT_LE(shown.maxX(), inBox.maxX()) << "the wheel's hairlines end inside the box";
    // The touch lands in the wheel's middle. The hit may be the wheel itself or a view inside it,
    // so both are accepted; the dimmed cover or the box would fail.
    auto touched = window->hitTest(Point(shown.midX(), shown.midY()));
    ASSERT_TRUE(touched);
    EXPECT_TRUE(touched == wheel || touched->isDescendantOf(*wheel));
    std::vector<std::string> buttons;
    // The main box is read before the cancel box because displayedActions lists a sheet's cancel
    // action last. A missing cancel box is a null pointer and counts as having no subviews.
    for (const auto& holder : {box, alert->cancelBox()}) {
      for (const auto& s : holder ? holder->subviews() : std::vector<std::shared_ptr<View>>{}) {
        // The cast skips subviews that are not buttons. A button without a title is kept as an
        // empty string, so it breaks the comparison below instead of going unnoticed.
        if (auto b = std::dynamic_pointer_cast<Button>(s)) buttons.push_back(b->titleForState(kStateNormal).value_or(""));
      }
    }
    std::vector<std::string> actions;
    for (const auto& a : alert->displayedActions()) actions.push_back(a->title());
    EXPECT_EQ(buttons, actions);
    // Without this count, two empty lists would compare equal and the check above would pass with
    // no button drawn.
    EXPECT_EQ(buttons.size(), 2u);
    alert->dismissViewController(false);
  }
}

// A sheet sets its cancel button apart: the other buttons' box ends a gap above a box of its own
// at the sheet's foot, where the dimmed screen shows, and its title is bold. A sheet that holds
// nothing but its cancel button draws no empty box above it, and nothing there hides what lies
// under it. Both kinds of sheet draw so.
TEST(AlertControllerTest, ASheetsCancelButtonLiesInABoxOfItsOwn) {
  const Rect screenArea = Screen::main().bounds();
  // The y of the sheet's lower edge, 10 points above the bottom of the screen. The sample points
  // below are measured upward from here: cancel box, gap, then the others' box.
  const double foot = screenArea.height() - 10;
  struct Case {
    const char* name;
    // True builds an AlertController in the sheet style, false the older ActionSheet; exactly one
    // of the two pointers in the loop is set.
    bool controller;
    std::vector<std::string> others;
  };
  const std::vector<Case> cases = {
      {"alert controller sheet", true, {"拍照", "相册"}},
      {"older action sheet", false, {"拍照", "相册"}},
      {"alert controller sheet, cancel alone", true, {}},
      {"older action sheet, cancel alone", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<ViewController>();
    auto window = mztest::ui::showInWindow(screen);
    std::shared_ptr<AlertController> alert;
    std::shared_ptr<ActionSheet> sheet;
    if (c.controller) {
      alert = std::make_shared<AlertController>(std::nullopt, std::nullopt, AlertController::Style::ActionSheet);
      // Cancel is added before the others, so its place at the foot cannot come from the order of
      // adding.
      alert->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
      for (const auto& t : c.others) alert->addAction(std::make_shared<AlertAction>(t, AlertAction::Style::Default));
      screen->presentViewController(alert, false);
      ASSERT_TRUE(alert->cancelBox());
      auto cancel = mztest::ui::findFirst<Button>(alert->cancelBox());
      ASSERT_TRUE(cancel);
      EXPECT_EQ(cancel->currentTitle(), "取消");
      EXPECT_TRUE(cancel->titleLabel()->font().bold);
      EXPECT_EQ(window->hitTest(Point(40, foot - 22)), cancel);
      if (c.others.empty()) {
        // This point is 10 points above where the others' box would end. With no other buttons the
        // hit must be the cover itself; a box left there empty would catch the touch.
        EXPECT_EQ(window->hitTest(Point(40, foot - kAlertButtonHeight - kSheetCancelGap - 10)), alert->view()) << "the dimmed cover, not a box";
      }
    } else {
      sheet = std::make_shared<ActionSheet>("", "取消", std::nullopt, c.others);
      sheet->showInView(screen->view());
    }
    screen::Drawing drawing;
    // The call fills `drawing`, which the lambda below reads by reference, so the picture has to
    // be taken after the sheet is up and before any sample.
    screen::screenPicture(*window, &drawing);
    const double x = 40;  // clear of the rounded corners and the centred titles
    // Tells a near-white box from the dimmed screen by the red channel alone.
    auto light = [&](double y) { return drawing.at(Point(x, y)).red > 0.9; };
    EXPECT_FALSE(light(foot + 5)) << "the dimmed screen under the sheet";
    EXPECT_TRUE(light(foot - 22)) << "the cancel box";
    EXPECT_FALSE(light(foot - kAlertButtonHeight - kSheetCancelGap / 2)) << "the gap above the cancel box";
    // The same height as in the hit test above, now judged by colour: light when there are other
    // buttons, dark when cancel stands alone.
    EXPECT_EQ(light(foot - kAlertButtonHeight - kSheetCancelGap - 10), !c.others.empty()) << "the others' box";
    const auto areas = screen::alertBoxAreas(*window);
    // The older sheet gets no hit test here, so its areas are counted instead: one for cancel
    // alone, two when the other buttons have a box as well.
    if (!c.controller) EXPECT_EQ(areas.size(), c.others.empty() ? 1u : 2u) << "the boxes hide what lies under them";
    if (alert) alert->dismissViewController(false);
    if (sheet) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  }
}

// An alert of two buttons lays them side by side, a hairline between them, the cancel one on the
// left; one of three stacks them with the cancel one at the foot; a hairline lies above each row. The alert controller and the
// older alert view draw alike, whatever index the older one's cancel button has.
TEST(AlertControllerTest, TwoButtonsLieSideBySideAndThreeStack) {
  struct Case {
    const char* name;
    bool controller;
    std::vector<std::string> others;  // besides 取消
    bool cancelAddedLast;             // the older alert's cancel button given after the others
    // Follows from the total count: one other button plus cancel makes two, side by side; two
    // others make three, stacked.
    bool sideBySide;
  };
  const std::vector<Case> cases = {
      {"controller, two", true, {"确定"}, false, true},
      {"older alert view, two", false, {"确定"}, false, true},
      {"older alert view, two, cancel added last", false, {"确定"}, true, true},
      {"controller, three", true, {"拍照", "相册"}, false, false},
      {"older alert view, three", false, {"拍照", "相册"}, false, false},
      {"older alert view, three, cancel added last", false, {"拍照", "相册"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<ViewController>();
    auto window = mztest::ui::showInWindow(screen);
    std::shared_ptr<AlertController> alert;
    std::shared_ptr<AlertView> older;
    if (c.controller) {
      alert = std::make_shared<AlertController>("提示", "确定退出吗？", AlertController::Style::Alert);
      alert->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
      for (const auto& t : c.others) alert->addAction(std::make_shared<AlertAction>(t, AlertAction::Style::Default));
      screen->presentViewController(alert, false);
    } else if (c.cancelAddedLast) {
      older = std::make_shared<AlertView>("提示", "确定退出吗？");
      for (const auto& t : c.others) older->addButtonWithTitle(t);
      // addButtonWithTitle returns the new button's index, which is then named as the cancel one.
      // With 拍照 at 0 and 相册 at 1 cancel becomes 2, whereas the constructor used below gives it 0.
      older->setCancelButtonIndex(older->addButtonWithTitle("取消"));
      older->show();
    } else {
      older = std::make_shared<AlertView>("提示", "确定退出吗？", "取消", c.others);
      older->show();
    }
    screen::Drawing drawing;
    screen::screenPicture(*window, &drawing);
    // Finds a drawn text by its whole wording, so the title 确定 does not match the message that
    // begins with the same word. The result is the middle of the first character, not of the word.
    // The lambda returns a value, so it cannot use a fatal assertion; it records a failure and
    // returns a default point.
    auto middleOf = [&](const std::string& title) {
      for (const auto& t : drawing.texts) {
        if (t.text == title && !t.glyphs.empty()) return t.glyphs.front().middle;
      }
      ADD_FAILURE() << title << " is not drawn";
      return Point();
    };
    const auto areas = screen::alertBoxAreas(*window);
    // The controller hands out its box directly; for the older view the box is taken from the
    // picture's areas, where at(0) throws if none was found.
    const Rect box = c.controller ? alert->alertBox()->convertRectToWindow(alert->alertBox()->bounds()) : areas.at(0);
    const Point cancel = middleOf("取消");
    std::vector<Point> others;
    for (const auto& t : c.others) others.push_back(middleOf(t));
    const Point other = others.front();
    if (c.sideBySide) {
      EXPECT_EQ(cancel.y, other.y);
      EXPECT_LT(cancel.x, box.midX());
      EXPECT_GT(other.x, box.midX());
      auto picture = screen::screenPicture(*window);
      const double s = picture->scale();
      // A quarter point left of the middle picks the pixel that ends at the centre line: at scale
      // 2 and a middle of 160, 159.75 * 2 = 319.5 becomes 319. Ten points below the words' middle
      // keeps the sample within the button row.
      const auto hairline = picture->pixel(static_cast<int>((box.midX() - 0.25) * s), static_cast<int>((cancel.y + 10) * s));
      EXPECT_LT(hairline.red, 0.9) << "the hairline between the buttons";
      // The same height 20 points to the left must be light, so that the dark pixel is a line and
      // not a row that is dark throughout.
      EXPECT_GT(picture->pixel(static_cast<int>((box.midX() - 20) * s), static_cast<int>((cancel.y + 10) * s)).red, 0.9);
    } else {
      // These are middles of first characters. They line up because the titles are centred and
      // each has two characters; a longer title would need another measure.
      EXPECT_EQ(cancel.x, other.x);
      for (std::size_t i = 1; i < others.size(); ++i) {
        EXPECT_GE(others[i].y - others[i - 1].y, kAlertButtonHeight) << "the others in their order, one above the other";
      }
      EXPECT_GE(cancel.y - others.back().y, kAlertButtonHeight) << "the cancel button at the foot";
    }
    // Down a column clear of the words, a hairline above each row of buttons and nothing else.
    {
      auto picture = screen::screenPicture(*window);
      const double s = picture->scale();
      int lines = 0;
      bool inLine = false;
      // Starts and ends one pixel inside the box, so that its own edges are not taken for lines.
      for (int y = static_cast<int>(box.minY() * s) + 1; y < static_cast<int>(box.maxY() * s) - 1; ++y) {
        const bool dark = picture->pixel(static_cast<int>((box.minX() + 20) * s), y).red < 0.9;
        // Counts runs of dark pixels, not pixels: only a step from light to dark adds one. Light,
        // dark, dark, light, dark gives 2, so a hairline more than one pixel thick still counts
        // once.
        lines += dark && !inLine ? 1 : 0;
        inLine = dark;
      }
      // Two buttons side by side form one row and so have one line; three stacked buttons have
      // three, the topmost dividing them from the words.
      EXPECT_EQ(lines, c.sideBySide ? 1 : 3);
    }
    // The screen reads the buttons in the order they are drawn.
    std::vector<std::string> read = mztest::ui::visibleAlert()->buttons;
    std::vector<std::string> drawn = c.others;
    // Builds the expected order from the others: 取消, 确定 side by side, or 拍照, 相册, 取消 when stacked.
    drawn.insert(c.sideBySide ? drawn.begin() : drawn.end(), "取消");
    EXPECT_EQ(read, drawn);
    if (alert) alert->dismissViewController(false);
    // The cancel index is asked for, not assumed, because it is 0 or the last one depending on how
    // the case built the view.
    if (older) older->dismissWithClickedButtonIndex(older->cancelButtonIndex(), false);
  }
}

// Whatever order the older alert draws its buttons in, a press reports the button's own index.
TEST(AlertViewTest, APressReportsTheButtonsIndexNotItsPlace) {
  struct Recorder : AlertViewDelegate {
    std::vector<long> clicked;
    void alertViewClickedButtonAtIndex(AlertView&, long index) override { clicked.push_back(index); }
  };
  // One recorder serves all three alerts, so its list gathers one click from each pass.
  auto recorder = std::make_shared<Recorder>();
  for (const char* title : {"取消", "相册", "拍照"}) {
    auto alert = std::make_shared<AlertView>("", "选择图片", "取消", std::vector<std::string>{"拍照", "相册"});
    alert->setDelegate(recorder);
    alert->show();
    EXPECT_TRUE(mztest::ui::pressAlertButton(title));
    EXPECT_FALSE(alert->isVisible());
  }
  // The constructor gives cancel index 0 and the others 1 and 2 in the order passed. Pressing 取消,
  // 相册, 拍照 must therefore report 0, 2, 1, though three buttons are drawn with cancel at the foot.
  EXPECT_EQ(recorder->clicked, (std::vector<long>{0, 2, 1}));
}

TEST(AlertControllerTest, RefusedAdditionsAndDisabledButtons) {
  // Must exist before the refused addAction, whose message it is to catch.
  mztest::LogCapture log;
  std::vector<std::string> pressed;
  auto alert = alertWith({{"取消", AlertAction::Style::Cancel}}, &pressed);
  // A second cancel action is refused with false and a logged reason.
  EXPECT_FALSE(alert->addAction(std::make_shared<AlertAction>("关闭", AlertAction::Style::Cancel)));
  EXPECT_TRUE(log.contains("only one cancel action"));
  auto sheet = alertWith({}, &pressed, AlertController::Style::ActionSheet);
  // Text fields belong to alerts; a sheet answers false.
  EXPECT_FALSE(sheet->addTextField());
  auto off = std::make_shared<AlertAction>("保存", AlertAction::Style::Default, [&](AlertAction&) { pressed.push_back("保存"); });
  off->setEnabled(false);
  alert->addAction(off);
  // A disabled button and an unknown title both answer false, and neither runs a handler, as the
  // empty list at the end confirms.
  EXPECT_FALSE(alert->tapButton("保存"));
  EXPECT_FALSE(alert->tapButton("不存在"));
  EXPECT_TRUE(pressed.empty());
}

namespace {

// Keeps the alert open for any button but cancel unless told otherwise, as input checks do.
class GuardedAlert : public AlertView, public AlertViewDelegate {
 public:
  using AlertView::AlertView;
  // Read at each dismissal, so a test can change the answer while the alert is showing.
  bool canDismiss = false;
  std::vector<long> clicks;
  void alertViewClickedButtonAtIndex(AlertView&, long index) override { clicks.push_back(index); }
  // Stopping the call here keeps the alert up, since the base class never hears of the dismissal.
  // Cancel passes whatever canDismiss says, so the alert can always be closed.
  void dismissWithClickedButtonIndex(long index, bool animated) override {
    if (index == cancelButtonIndex() || canDismiss) AlertView::dismissWithClickedButtonIndex(index, animated);
  }
};

}  // namespace

// An alert that asks for words draws its field in its box, under its words and above its buttons,
// with what the field holds in it.
TEST(AlertViewTest, ATextFieldIsDrawnInTheBox) {
  auto screen = std::make_shared<ViewController>();
  auto window = mztest::ui::showInWindow(screen);
  auto alert = std::make_shared<AlertView>("修改分组名称", "请输入新的分组名称", "取消", std::vector<std::string>{"确定"});
  // The style supplies the field, and the next line uses that field without a null check, so the
  // style has to be set first.
  alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
  alert->textFieldAtIndex(0)->setText("茶具");
  alert->show();
  screen::Drawing drawing;
  screen::screenPicture(*window, &drawing);
  const auto boxes = screen::alertBoxAreas(*window);
  ASSERT_EQ(boxes.size(), 1u);
  auto middleOf = [&](const std::string& words) -> std::optional<Point> {
    for (const auto& t : drawing.texts) {
      if (t.text == words && !t.glyphs.empty()) return t.glyphs.front().middle;
    }
    return std::nullopt;
  };
  const auto field = middleOf("茶具");
  const auto message = middleOf("请输入新的分组名称");
  const auto button = middleOf("确定");
  // Guards the dereferences below: a text that is not drawn stops the test here.
  ASSERT_TRUE(field && message && button);
  EXPECT_TRUE(boxes[0].contains(*field));
  // y grows downward, so the larger value lies lower: message, then field, then button.
  EXPECT_GT(field->y, message->y);
  EXPECT_LT(field->y, button->y);
  alert->dismissWithClickedButtonIndex(0, false);
}

TEST(AlertViewTest, IndicesDelegateAndAVetoedDismissal) {
  auto alert = std::make_shared<GuardedAlert>("", "输入金额", "取消", std::vector<std::string>{"确定"});
  // The alert is its own delegate. The cast shares ownership with `alert` and makes no second
  // owner of the object.
  alert->setDelegate(std::static_pointer_cast<AlertViewDelegate>(alert));
  alert->setAlertViewStyle(AlertView::Style::LoginAndPasswordInput);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  // Cancel holds 0 and 确定 holds 1, so the next button gets 2.
  EXPECT_EQ(alert->addButtonWithTitle("更多"), 2);
  // The login style has two fields: index 1 is the secure one, and index 2 is past the end and
  // gives null.
  ASSERT_NE(alert->textFieldAtIndex(1), nullptr);
  EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
  EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);
  EXPECT_FALSE(alert->tapButton(0));  // not shown yet
  alert->show();
  // The press reaches the delegate with index 1, but the override swallows the dismissal, so the
  // alert is still visible.
  EXPECT_TRUE(mztest::ui::pressAlertButton("确定"));
  EXPECT_TRUE(alert->isVisible());
  alert->canDismiss = true;
  EXPECT_TRUE(mztest::ui::pressAlertButton("确定"));
  EXPECT_FALSE(alert->isVisible());
  // Both presses of 确定 are recorded, the vetoed one included; the tap before the alert was shown
  // left nothing.
  EXPECT_EQ(alert->clicks, (std::vector<long>{1, 1}));
}

// The older action sheet draws its destructive button's words red, as the alert controller does
// (删除管理员's "确定"); the other buttons keep the system's blue.
TEST(ActionSheetTest, TheDestructiveButtonIsDrawnRedUnderSmallGreyWords) {
  struct Case {
    const char* name;
    std::optional<std::string> destructive;
    bool red;
  };
  for (const auto& c : {Case{"with a destructive button", "确定", true}, Case{"without one", std::nullopt, false}}) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<ViewController>();
    auto window = mztest::ui::showInWindow(screen);
    auto sheet = std::make_shared<ActionSheet>("确定要删除这个管理员吗", "取消", c.destructive, std::vector<std::string>{"拍照"});
    sheet->showInView(screen->view());
    screen::Drawing drawing;
    auto picture = screen::screenPicture(*window, &drawing);
    // Its title is small grey words over the buttons, not an alert's black headline.
    const auto title = std::find_if(drawing.texts.begin(), drawing.texts.end(), [](const auto& t) { return t.text == "确定要删除这个管理员吗"; });
    // The iterator is checked before it is used, and the glyphs before front() is called on them.
    ASSERT_NE(title, drawing.texts.end());
    ASSERT_FALSE(title->glyphs.empty());
    EXPECT_LT(title->glyphs.front().box.height(), 16) << "13 points, not the alert title's 17";
    EXPECT_EQ(title->glyphs.front().drawn, kSheetWordsColour);
    int red = 0, blue = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y) {
      for (int x = 0; x < picture->pixelWidth(); ++x) {
        const auto p = picture->pixel(x, y);
        // Each comparison yields 0 or 1 and is added to the count. The limits are loose because
        // the edges of letters blend with the white behind them.
        red += p.red > 0.8 && p.green < 0.4 && p.blue < 0.4;
        blue += p.blue > 0.8 && p.red < 0.3;
      }
    }
    // More than 20 points counts as red words, so a few stray pixels do not. Without a destructive
    // button the count must stay at 20 or less.
    EXPECT_EQ(red > 20, c.red) << red << " red points";
    EXPECT_GT(blue, 20) << "the other buttons stay blue";
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  }
}

TEST(ActionSheetTest, DestructiveFirstOthersThenCancel) {
  struct Recorder : ActionSheetDelegate {
    std::vector<long> clicks;
    void actionSheetClickedButtonAtIndex(ActionSheet&, long i) override { clicks.push_back(i); }
  };
  auto sheet = std::make_shared<ActionSheet>("头像", "取消", "删除", std::vector<std::string>{"拍照", "相册"});
  auto rec = std::make_shared<Recorder>();
  sheet->setDelegate(rec);
  // The destructive button comes first, then the others in the order given, then cancel: 0, 1 and
  // 2, 3. The older alert view differs in putting cancel at 0.
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"删除", "拍照", "相册", "取消"}));
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
  EXPECT_FALSE(sheet->canBecomeFirstResponder());
  // The view given is in no window, yet the sheet must show and be found by the driver.
  sheet->showInView(std::make_shared<View>());
  EXPECT_EQ(mztest::ui::visibleAlert()->title, "头像");
  EXPECT_TRUE(mztest::ui::pressAlertButton("取消"));
  EXPECT_EQ(rec->clicks, (std::vector<long>{3}));
  EXPECT_FALSE(sheet->isVisible());
}
