/*
 * Checks that the test driver's taps, presses, typing and selections act only where a finger could
 * reach the control, and otherwise fail with a message giving the reason. The fixture pushes a
 * screen of controls over a blank first screen, and most of those controls add to one shared
 * counter. One test spoils the way to a single button in several ways, mending each before the
 * next; the other tries each helper under an alert and again once it is gone. Expected refusals
 * are caught as non-fatal failures, so a helper that refuses properly does not fail the test.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

class Rows : public TableViewDataSource {
 public:
  long numberOfRows(TableView&, long) override { return 3; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row", ip);
    cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "行");
    return cell;
  }
};

// `count` points into the PanelScreen that made this delegate, so no selection may reach it after
// that screen is gone.
class Chosen : public TableViewDelegate {
 public:
  int* count;
  explicit Chosen(int* c) : count(c) {}
  void didSelectRow(TableView&, IndexPath) override { ++*count; }
};

// A screen with one of each thing a test acts on, all in a panel, pushed over a first screen.
class PanelScreen : public ViewController {
 public:
  std::shared_ptr<View> panel;
  std::shared_ptr<Button> button;
  std::shared_ptr<View> picture;  // answers a tap and a press held
  std::shared_ptr<TextField> field;
  std::shared_ptr<TableView> table;
  std::shared_ptr<BarButtonItem> done;
  // The screen keeps the data source and the delegate itself, so both live as long as it does,
  // whatever the table holds.
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<Chosen> chosen;
  // Button, tap, held press, row and bar item all add here, so a test must zero it before acting
  // to know what its own touch did.
  int acted = 0;

  void viewDidLoad() override {
    setTitle("面板");
    panel = std::make_shared<View>(Rect(0, 64, 320, 400));
    button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 120, 40));
    button->setTitle("确定");
    // The actions capture a bare `this`: the screen owns the button, and a shared pointer to the
    // screen held in here would keep both alive for good.
    button->addAction(kTouchUpInside, [this](Control&) { ++acted; });
    picture = std::make_shared<View>(Rect(150, 10, 60, 40));
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addAction([this](GestureRecognizer&) { ++acted; });
    picture->addGestureRecognizer(tap);
    // One held press runs this action twice, so it adds 2; if the tap recognizer answered as well,
    // the count would be 3.
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addAction([this](GestureRecognizer&) { ++acted; });
    picture->addGestureRecognizer(press);
    field = std::make_shared<TextField>(Rect(10, 60, 300, 40));
    table = std::make_shared<TableView>(Rect(0, 110, 320, 200));
    table->registerCell("row", CellStyle::Default);
    table->setDataSource(rows);
    chosen = std::make_shared<Chosen>(&acted);
    table->setDelegate(chosen);
    // The four frames do not overlap: button and picture share y 10 to 50 side by side, the field
    // has 60 to 100, the table 110 to 310. A finger on the middle of one cannot meet another.
    for (const auto& v : std::vector<std::shared_ptr<View>>{button, picture, field, table}) panel->addSubview(v);
    view()->addSubview(panel);
    done = std::make_shared<BarButtonItem>("完成", BarButtonItem::Style::Plain, [this](BarButtonItem&) { ++acted; });
    navigationItem().setRightBarButtonItem(done);
    table->reloadData();
  }
};

// The members are public because the lambdas in the tests reach them through a UIDriverTest&; a
// TEST_F body belongs to a derived class, which may not use protected members through a reference
// to its base.
class UIDriverTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The blank first screen gives tapBack somewhere to go: the stack holds 2 screens and drops to
    // 1.
    navigation = NavigationController::make(std::make_shared<ViewController>());
    mztest::ui::showInWindow(navigation);
    navigation->pushViewController(screen, false);
    mztest::ui::advance(1);
  }

  // The alert's only button is "取消", so "确定" still names the panel's button alone, though the
  // message contains that word. The caller must dismiss the alert and advance the clock before
  // going on.
  std::shared_ptr<AlertController> showAlert() {
    auto alert = std::make_shared<AlertController>("提示", "确定放弃编辑吗？", AlertController::Style::Alert);
    alert->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
    screen->presentViewController(alert, false);
    mztest::ui::advance(1);
    return alert;
  }

  // Its controls are null until viewDidLoad has run, so they can be used only once SetUp has shown
  // the screen.
  std::shared_ptr<PanelScreen> screen = std::make_shared<PanelScreen>();
  std::shared_ptr<NavigationController> navigation;
};

}  // namespace

// A test's tap is a finger on the control's middle: the window's hit test must bring it to the
// control, and where it does not, the tap fails, naming the control and what kept the finger off.
TEST_F(UIDriverTest, ATapActsOnlyWhereAFingerMeetsTheControl) {
  struct Case {
    const char* name;
    std::function<std::function<void()>(UIDriverTest&)> spoil;  // answers how to mend it; null: plain
    const char* refusal;                                        // null: the tap acts
  };
  // All cases share one screen, so each spoil must hand back a mend that undoes it fully, or the
  // next case would be refused for the wrong reason.
  const std::vector<Case> cases = {
      {"plain", nullptr, nullptr},
      {"hidden",
       [](UIDriverTest& t) -> std::function<void()> {
         t.screen->button->setHidden(true);
         return [&t] { t.screen->button->setHidden(false); };
       },
       "[Button \"确定\"] is out of reach: it is hidden"},
      {"alpha 0",
       [](UIDriverTest& t) -> std::function<void()> {
         t.screen->panel->setAlpha(0);
         return [&t] { t.screen->panel->setAlpha(1); };
       },
       "is out of reach: the View around it is clear"},
      {"interaction off",
       [](UIDriverTest& t) -> std::function<void()> {
         t.screen->panel->setUserInteractionEnabled(false);
         return [&t] { t.screen->panel->setUserInteractionEnabled(true); };
       },
       "is out of reach: the View around it is taking no touches"},
      {"outside its superview's bounds",
       [](UIDriverTest& t) -> std::function<void()> {
         // The button starts at y 10 in the panel and its middle is at y 30, so a panel 5 high
         // leaves it wholly outside.
         t.screen->panel->setFrame(Rect(0, 64, 320, 5));
         return [&t] { t.screen->panel->setFrame(Rect(0, 64, 320, 400)); };
       },
       "lies outside the View that holds it"},
      {"under a modal alert",
       [](UIDriverTest& t) -> std::function<void()> {
         auto alert = t.showAlert();
         return [alert] {
           alert->tapButton("取消");
           mztest::ui::advance(1);
         };
       },
       "is covered by"},
      {"its screen not in the window",
       [](UIDriverTest& t) -> std::function<void()> {
         // The mend adds the view straight to the navigation's view. As this case is last, only
         // the closing tap depends on that arrangement.
         t.screen->view()->removeFromSuperview();
         return [&t] { t.navigation->view()->addSubview(t.screen->view()); };
       },
       "is on no screen a person sees"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen->acted = 0;
    std::function<void()> mend = c.spoil ? c.spoil(*this) : nullptr;
    if (c.refusal) {
      // Passes only if the tap reports exactly one non-fatal failure and its text contains the
      // refusal.
      EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*screen->button), c.refusal);
      EXPECT_EQ(screen->acted, 0);
    } else {
      EXPECT_TRUE(mztest::ui::tap(*screen->button));
      EXPECT_EQ(screen->acted, 1);
    }
    // The plain case has no mend, and calling an empty std::function throws.
    if (mend) mend();
  }
  // A last plain tap shows that the mends together left the button reachable.
  screen->acted = 0;
  EXPECT_TRUE(mztest::ui::tap(*screen->button));
  EXPECT_EQ(screen->acted, 1);
}

// Every way a test acts with a finger asks the same hit test: under an alert each is refused and
// nothing happens; once the alert goes each acts.
TEST_F(UIDriverTest, EveryActingHelperIsRefusedUnderAnAlert) {
  struct Action {
    const char* name;
    std::function<bool(UIDriverTest&)> act;
    int acts;  // how often the screen hears it when it acts
  };
  // tapBack must stay last: it pops the screen on which the other actions need their controls.
  const std::vector<Action> actions = {
      {"tapButton", [](UIDriverTest&) { return mztest::ui::tapButton("确定"); }, 1},
      {"tapView", [](UIDriverTest& t) { return mztest::ui::tapView(*t.screen->picture); }, 1},
      {"longPress", [](UIDriverTest& t) { return mztest::ui::longPress(*t.screen->picture); }, 2},  // began, ended
      {"type", [](UIDriverTest& t) { return mztest::ui::type(*t.screen->field, "小明"); }, 0},
      {"selectRow", [](UIDriverTest& t) { return mztest::ui::selectRow(*t.screen->table, {0, 1}); }, 1},
      {"bar button item", [](UIDriverTest& t) { return mztest::ui::tap(*t.screen->done); }, 1},
      {"tapBack", [](UIDriverTest& t) { return mztest::ui::tapBack(*t.navigation); }, 0},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.name);
    screen->acted = 0;
    auto alert = showAlert();
    EXPECT_NONFATAL_FAILURE(a.act(*this), "is covered by");
    EXPECT_EQ(screen->acted, 0);
    // The counter does not hear tapBack, so the stack still holding 2 screens shows that it did
    // nothing under the alert.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // Dismissed through the alert itself, not with one of the helpers being tested.
    alert->tapButton("取消");
    mztest::ui::advance(1);
    EXPECT_TRUE(a.act(*this));
    EXPECT_EQ(screen->acted, a.acts);
  }
  // Typing and going back add nothing to the counter, so their effects are read here. The fixture
  // still holds the popped screen, which keeps its field readable.
  EXPECT_EQ(screen->field->text(), "小明");
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}
