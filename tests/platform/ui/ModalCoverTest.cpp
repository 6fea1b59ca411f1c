#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ScreenElement.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;
using platform::screen::ScreenText;

namespace {

class Rows : public TableViewDataSource {
 public:
  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return 30; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row", ip);
    cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "行");
    return cell;
  }
};

// A form with a button of its own and a list laid under the bar, in a navigation stack.
class FormScreen : public ViewController {
 public:
  std::shared_ptr<Button> save;
  std::shared_ptr<TableView> table;
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  int saved = 0;

  void loadView() override {
    setView(std::make_shared<View>(Screen::main().bounds()));
    table = std::make_shared<TableView>(Screen::main().bounds());
    table->registerCell("row", CellStyle::Default);
    table->setDataSource(rows);
    view()->addSubview(table);
    save = std::make_shared<Button>(ButtonType::Custom, Rect(100, 400, 120, 40));
    save->setTitle("保存");
    // The button lives in the view tree, which may outlive the screen: it holds the screen weakly.
    std::weak_ptr<FormScreen> weak = std::static_pointer_cast<FormScreen>(shared_from_this());
    save->addAction(kTouchUpInside, [weak](Control&) {
      if (auto me = weak.lock()) ++me->saved;
    });
    view()->addSubview(save);
  }
  void viewDidLoad() override {
    setTitle("编辑");
    table->reloadData();
  }
};

class ModalCoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_shared<FormScreen>();
    navigation = NavigationController::make(form);
    mztest::ui::showInWindow(navigation);
    mztest::ui::advance(1);
  }

 public:
  std::shared_ptr<FormScreen> form;
  std::shared_ptr<NavigationController> navigation;
};

// Each modal kind, shown over the form and taken away again.
struct Modal {
  const char* name;
  std::function<std::function<void()>(ModalCoverTest&)> show;  // answers how to take it away
  bool readsUnder;  // what lies under it is read, dimmed (a sheet hides it)
};

}  // namespace

// A modal view takes every touch until it goes: the form's button under it is read without a
// number (or, under a sheet, not at all), a command naming it is refused as covered, and an element
// read before it came does not act through it; once it goes, the button acts.
TEST_F(ModalCoverTest, EachModalKindTakesEveryTouchUntilItGoes) {
  const std::vector<Modal> modals = {
      {"alert controller",
       [](ModalCoverTest& t) -> std::function<void()> {
         auto alert = std::make_shared<AlertController>("提示", "确定放弃编辑吗？", AlertController::Style::Alert);
         alert->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
         t.form->presentViewController(alert, false);
         return [alert] { alert->tapButton("取消"); };
       },
       true},
      {"alert view",
       [](ModalCoverTest&) -> std::function<void()> {
         auto alert = std::make_shared<AlertView>("选择权限", "", std::string("取消"), std::vector<std::string>{"确定"});
         alert->show();
         return [alert] { alert->tapButton("取消"); };
       },
       true},
      {"action sheet",
       [](ModalCoverTest& t) -> std::function<void()> {
         auto sheet = std::make_shared<ActionSheet>("确定要删除吗", "取消", "确定", std::vector<std::string>{});
         sheet->showInView(t.form->view());
         return [sheet] { sheet->tapButton("取消"); };
       },
       true},
      {"HUD over the navigation, bar included",
       [](ModalCoverTest& t) -> std::function<void()> {
         auto hud = std::make_shared<View>(t.navigation->view()->bounds());
         hud->setBackgroundColor(Color::white(0.8, 0.5));
         auto spinner = std::make_shared<ActivityIndicatorView>();
         spinner->startAnimating();
         hud->addSubview(spinner);
         t.navigation->view()->addSubview(hud);
         return [hud] { hud->removeFromSuperview(); };
       },
       true},
      {"sheet laid in the window",
       [](ModalCoverTest&) -> std::function<void()> {
         auto sheet = std::make_shared<View>(Screen::main().bounds());
         sheet->setBackgroundColor(Color::white(0, 0.4));
         auto close = std::make_shared<Button>(ButtonType::Custom, Rect(260, 100, 40, 40));
         close->setTitle("关闭");
         close->addAction(kTouchUpInside, [](Control&) {});
         sheet->addSubview(close);
         mztest::ui::keyWindow()->addSubview(sheet);
         return [sheet] { sheet->removeFromSuperview(); };
       },
       false},
  };
  for (const auto& modal : modals) {
    SCOPED_TRACE(modal.name);
    const auto before = ScreenText::capture();
    const auto* save = before.find("保存");
    ASSERT_TRUE(save) << before.text();
    const auto saveBefore = *save;

    auto takeAway = modal.show(*this);
    mztest::ui::advance(1);
    const auto under = ScreenText::capture();
    EXPECT_EQ(under.find("保存"), nullptr) << under.text();
    EXPECT_TRUE(under.isCovered("保存")) << under.text();
    EXPECT_EQ(under.text().find("[保存]") != std::string::npos, modal.readsUnder) << under.text();
    EXPECT_TRUE(under.warnings.empty()) << under.warnings.front();
    auto tapped = screen::tap(saveBefore);
    ASSERT_FALSE(tapped);
    EXPECT_NE(tapped.error().message.find("is covered by"), std::string::npos) << tapped.error().message;
    EXPECT_EQ(form->saved, 0);

    takeAway();
    mztest::ui::advance(1);
    const auto after = ScreenText::capture();
    ASSERT_TRUE(after.find("保存")) << after.text();
    EXPECT_TRUE(screen::tap(*after.find("保存")));
    EXPECT_EQ(form->saved, 1);
    form->saved = 0;
  }
}

// Of two alerts the newest answers: the one under it is read, its buttons without numbers.
TEST_F(ModalCoverTest, AnAlertUnderAnotherIsReadWithoutNumbers) {
  auto first = std::make_shared<AlertView>("确定放弃编辑商品？", "", std::string("取消"), std::vector<std::string>{"确定"});
  first->show();
  auto second = std::make_shared<AlertView>("网络错误", "", std::string("知道了"));
  second->show();
  const auto screen = ScreenText::capture();
  EXPECT_NE(screen.text().find("alert: 确定放弃编辑商品？\n  [取消] [确定]\nalert: 网络错误\n  [1 知道了]\n"), std::string::npos)
      << screen.text();
  first->dismissWithClickedButtonIndex(0, false);
  second->dismissWithClickedButtonIndex(0, false);
}

// The navigation bar lies over the rows of a list scrolled under it: a row whose middle it hides
// is neither read nor touched, and the rows below it are.
TEST_F(ModalCoverTest, ARowScrolledUnderTheBarIsNotReadNorTouched) {
  const double barBottom = Screen::kStatusBarHeight + Screen::kNavigationBarHeight;
  auto& table = *form->table;
  // The third row's middle lies under the bar, the fourth's below it.
  const double rowHeight = table.rectForRow({0, 0}).height();
  table.setContentOffset({0, 3 * rowHeight - barBottom - rowHeight / 2 + 4});
  table.layoutIfNeeded();
  mztest::ui::advance(1);
  const auto screen = ScreenText::capture();
  const auto text = screen.text();
  EXPECT_EQ(text.find("第3行"), std::string::npos) << text;
  EXPECT_EQ(screen.find("第3行"), nullptr) << text;
  ASSERT_TRUE(screen.find("第4行")) << text;
  EXPECT_TRUE(screen::tap(*screen.find("第4行")));
}

// The tab bar covers what a list scrolls under it, as the navigation bar does: a row it leaves less
// than a fingertip of is out of view; a row with more in view is read, and a touch meets it beside
// the bar.
TEST(TabBarCoverTest, ARowUnderTheTabBarIsOutOfViewAndOneMostlyUnderItIsTouchedBesideIt) {
  auto form = std::make_shared<FormScreen>();
  auto tabs = std::make_shared<TabBarController>();
  auto navigation = NavigationController::make(form);
  navigation->tabBarItem().setTitle("店铺");
  tabs->setViewControllers({navigation});
  mztest::ui::showInWindow(tabs);
  mztest::ui::advance(1);
  auto& table = *form->table;
  const double rowHeight = table.rectForRow({0, 0}).height();
  const double barTop = tabs->tabBar()->convertRect(tabs->tabBar()->bounds(), nullptr).minY();
  // The first row whose top lies 30 points above the bar: 30 points of it in view, the next none.
  long partly = 0;
  while (table.convertRect(table.rectForRow({0, partly + 1}), nullptr).minY() < barTop - 30) ++partly;
  ++partly;
  table.setContentOffset({0, table.contentOffset().y + table.convertRect(table.rectForRow({0, partly}), nullptr).minY() - (barTop - 30)});
  table.layoutIfNeeded();
  mztest::ui::advance(1);
  const auto screen = ScreenText::capture();
  const auto text = screen.text();
  const auto name = [](long row) { return "第" + std::to_string(row + 1) + "行"; };
  ASSERT_LT(rowHeight, 60) << "the row must reach under the bar";
  ASSERT_TRUE(screen.find(name(partly))) << text;
  EXPECT_TRUE(screen::tap(*screen.find(name(partly)))) << text;
  EXPECT_EQ(text.find(name(partly + 1)), std::string::npos) << text;
  EXPECT_EQ(screen.find(name(partly + 1)), nullptr) << text;
  EXPECT_NE(text.find("more rows out of view"), std::string::npos) << text;
}

// The checks: a control a finger at its centre does not reach (by the hit test, so it got no
// number), and a text printed where a person cannot read it, are named; the same screen without
// the fault is silent.
TEST_F(ModalCoverTest, ANumberAFingerDoesNotReachOrATextNoOneCanReadIsNamed) {
  struct Case {
    const char* fault;
    std::function<std::shared_ptr<View>(FormScreen&, bool faulty)> lay;  // answers what to take away
    const char* kind;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"a field laid under the navigation bar",
       [](FormScreen& form, bool faulty) -> std::shared_ptr<View> {
         auto field = std::make_shared<TextField>(Rect(20, faulty ? 30 : 200, 280, 30));
         field->setPlaceholder("搜索商品");
         form.view()->addSubview(field);
         return field;
       },
       "unreachable: ", "TextField \"搜索商品\""},
      {"a clear view with a tap of its own laid over a button",
       [](FormScreen& form, bool faulty) -> std::shared_ptr<View> {
         auto catcher = std::make_shared<Label>(faulty ? Rect(90, 390, 140, 60) : Rect(90, 300, 140, 60));
         catcher->setUserInteractionEnabled(true);
         catcher->setText(" ");
         catcher->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
         form.view()->addSubview(catcher);
         return catcher;
       },
       "unreachable: ", "Button \"保存\""},
      {"a title laid under the navigation bar",
       [](FormScreen& form, bool faulty) -> std::shared_ptr<View> {
         auto title = std::make_shared<Label>(Rect(20, faulty ? 30 : 470, 280, 20));
         title->setText("出售中 售罄的 仓库中");
         form.view()->addSubview(title);
         return title;
       },
       "hidden: ", "\"出售中 售罄的 仓库中\" lies under NavigationBar"},
      {"a button's title in the colour of what lies under it",
       [](FormScreen& form, bool faulty) -> std::shared_ptr<View> {
         auto panel = std::make_shared<View>(Rect(0, 460, 320, 60));
         panel->setBackgroundColor(Color::whiteColor());
         auto withdraw = std::make_shared<Button>(ButtonType::Custom, Rect(20, 10, 120, 40));
         withdraw->setTitle("提现");
         withdraw->setTitleColor(faulty ? Color::whiteColor() : Color::black());
         withdraw->addAction(kTouchUpInside, [](Control&) {});
         panel->addSubview(withdraw);
         form.view()->addSubview(panel);
         return panel;
       },
       "illegible: ", "\"提现\" #ffffff on #ffffff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    for (const bool faulty : {false, true}) {
      auto laid = c.lay(*form, faulty);
      mztest::ui::advance(1);
      const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
      const bool named = std::any_of(screen.warnings.begin(), screen.warnings.end(),
                                     [&c](const std::string& w) { return w.rfind(c.kind, 0) == 0 && w.find(c.warning) != std::string::npos; });
      EXPECT_EQ(named, faulty) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
      laid->removeFromSuperview();
    }
  }
}

namespace {

// A clear view that lets touches through by its own word: none lies in it.
class PassingCover : public View {
 public:
  using View::View;
  bool pointInside(Point) const override { return false; }
};

}  // namespace

// One hit test, the phone's: a clear view laid over the form's button takes the finger meant for
// it in the window's hit test, in the display (no number; a tap refused, naming it), in the
// witness (no control left without a number) and in a screen test's tap alike; a view that says
// it lets touches through leaves the button in reach.
TEST_F(ModalCoverTest, AClearViewOverAButtonTakesItsTouchInEveryHitTest) {
  struct Case {
    const char* cover;
    std::function<std::shared_ptr<View>()> make;
    bool reached;
  };
  const std::vector<Case> cases = {
      {"none", [] { return std::shared_ptr<View>(); }, true},
      {"a clear view", [] { return std::make_shared<View>(Rect(90, 390, 140, 60)); }, false},
      {"a clear view that lets touches through", [] { return std::make_shared<PassingCover>(Rect(90, 390, 140, 60)); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cover);
    auto cover = c.make();
    if (cover) form->view()->addSubview(cover);
    mztest::ui::advance(1);
    const auto middle = form->save->convertPoint({form->save->bounds().midX(), form->save->bounds().midY()}, nullptr);
    const auto met = mztest::ui::keyWindow()->hitTest(middle);
    ASSERT_TRUE(met);
    EXPECT_EQ(met->isDescendantOf(*form->save), c.reached);

    const auto shown = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(shown.find("保存") != nullptr, c.reached) << shown.text();
    EXPECT_EQ(shown.untouchedBecause("保存").has_value(), !c.reached) << shown.text();
    if (!c.reached) {
      EXPECT_NE(shown.untouchedBecause("保存")->find("is covered by View"), std::string::npos) << *shown.untouchedBecause("保存");
    }
    for (const auto& w : shown.warnings) EXPECT_EQ(w.find("takes a touch but has no number"), std::string::npos) << w;

    screen::ScreenElement save;
    save.label = "保存";
    save.view = form->save;
    const auto tapped = screen::tap(save);
    EXPECT_EQ(tapped.ok(), c.reached);
    if (!c.reached) {
      EXPECT_EQ(tapped.error().message, *shown.untouchedBecause("保存"));
    }
    EXPECT_EQ(form->saved, c.reached ? 1 : 0);
    form->saved = 0;

    // A screen test's own tap asks the same hit test and names what took the touch.
    if (c.reached) {
      EXPECT_TRUE(mztest::ui::tap(*form->save));
    } else {
      EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*form->save), "is covered by View and does not act");
    }
    EXPECT_EQ(form->saved, c.reached ? 1 : 0);
    form->saved = 0;
    if (cover) cover->removeFromSuperview();
  }
}

// A finger touches what shows of a control: one the window cuts below its middle is touched on
// the part left in view while a fingertip of it shows; one laid outside the view that holds it is
// met by nothing, as on the phone, and gets no number.
TEST_F(ModalCoverTest, AControlIsTouchedWhereItShowsAndNotOutsideWhatHoldsIt) {
  struct Case {
    const char* place;
    Rect holder;
    double y;  // the button's top in the holder
    const char* refusal;  // null: reached
  };
  const double bottom = form->view()->bounds().height();
  const std::vector<Case> cases = {
      {"in view", Rect(0, 0, 320, bottom), 300, nullptr},
      {"30 points of it above the window's foot", Rect(0, 0, 320, bottom), bottom - 30, nullptr},
      {"10 points of it above the window's foot", Rect(0, 0, 320, bottom), bottom - 10, "lies outside the window"},
      // The strip lies in a panel: a finger below the strip meets the panel around it.
      {"below the strip that holds it", Rect(0, 50, 320, 40), 60, "lies outside the View that holds it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    auto holder = std::make_shared<View>(c.holder);
    auto send = std::make_shared<Button>(ButtonType::Custom, Rect(100, c.y, 120, 40));
    send->setTitle("发送");
    send->addAction(kTouchUpInside, [](Control&) {});
    holder->addSubview(send);
    auto panel = std::make_shared<View>(c.holder.y() > 0 ? Rect(0, 250, 320, 200) : Rect(0, 0, 320, bottom));
    panel->addSubview(holder);
    form->view()->addSubview(panel);
    mztest::ui::advance(1);
    const auto shown = ScreenText::capture();
    EXPECT_EQ(shown.find("发送") != nullptr, c.refusal == nullptr) << shown.text();
    if (c.refusal) {
      ASSERT_TRUE(shown.untouchedBecause("发送")) << shown.text();
      EXPECT_NE(shown.untouchedBecause("发送")->find(c.refusal), std::string::npos) << *shown.untouchedBecause("发送");
    }
    panel->removeFromSuperview();
  }
}

// An alert view's own field lies in no view's tree, yet it is the alert's: it takes the typing.
TEST_F(ModalCoverTest, AnAlertViewsOwnFieldTakesTyping) {
  auto alert = std::make_shared<AlertView>("请输入密码", "", std::string("取消"), std::vector<std::string>{"确定"});
  alert->setAlertViewStyle(AlertView::Style::SecureTextInput);
  alert->show();
  const auto screen = ScreenText::capture();
  const auto* field = screen.find("1");
  ASSERT_TRUE(field && field->takesText()) << screen.text();
  EXPECT_TRUE(screen::type(*field, "123456"));
  EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "123456");
  alert->dismissWithClickedButtonIndex(0, false);
}

// An alert view and an action sheet lie over the window from outside its tree: the picture of the
// screen draws them (dimming what is under them), as the text shows them.
TEST_F(ModalCoverTest, AlertViewsAndActionSheetsAreDrawnInThePicture) {
  auto window = mztest::ui::keyWindow();
  const auto plain = screen::screenPicture(*window);
  EXPECT_TRUE(*plain == *window->renderImage()) << "with nothing over the window the picture is the window's";
  auto alert = std::make_shared<AlertView>("确定放弃编辑商品？", "", std::string("取消"), std::vector<std::string>{"确定"});
  alert->show();
  const auto withAlert = screen::screenPicture(*window);
  EXPECT_FALSE(*withAlert == *plain);
  alert->dismissWithClickedButtonIndex(0, false);
  auto sheet = std::make_shared<ActionSheet>("确定要删除吗", "取消", "确定", std::vector<std::string>{});
  sheet->showInView(form->view());
  const auto withSheet = screen::screenPicture(*window);
  EXPECT_FALSE(*withSheet == *plain);
  EXPECT_FALSE(*withSheet == *withAlert);
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
}

namespace {

// Rows 100 points high whose words lie at their top or at their foot, as a card of a list does.
class TallRows : public TableViewDataSource {
 public:
  bool wordsAtTop = true;
  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return 30; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("tall", ip);
    if (cell->contentView()->subviews().empty()) cell->contentView()->addSubview(std::make_shared<Label>());
    auto words = std::static_pointer_cast<Label>(cell->contentView()->subviews().front());
    words->setFrame(Rect(15, wordsAtTop ? 4 : 76, 200, 20));
    words->setText("卡" + std::to_string(ip.row + 1));
    return cell;
  }
};

}  // namespace

// A row the bar leaves 40 points of in view, its middle under the bar: with its words under the bar
// a person sees a blank strip, so it is not read; with its words in view it is read with them, and
// a touch meets it beside the bar, so the picture does not call it hidden.
TEST_F(ModalCoverTest, ARowUnderTheBarIsReadByWhatOfItShowsAndHiddenOnlyWhereATouchMeetsNothing) {
  struct Case {
    bool wordsAtTop;
    bool read;
  };
  auto tall = std::make_shared<TallRows>();
  auto& table = *form->table;
  table.registerCell("tall", CellStyle::Default);
  table.setRowHeight(100);
  table.setDataSource(tall);
  form->save->removeFromSuperview();
  const double barBottom = Screen::kStatusBarHeight + Screen::kNavigationBarHeight;
  for (const auto& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.wordsAtTop ? "words at the top" : "words at the foot");
    tall->wordsAtTop = c.wordsAtTop;
    table.reloadData();
    // The third row's top 60 points above the bar's foot.
    table.setContentOffset({0, table.contentOffset().y + table.convertRect(table.rectForRow({0, 2}), nullptr).minY() - (barBottom - 60)});
    table.layoutIfNeeded();
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    const auto text = screen.text();
    EXPECT_EQ(screen.find("卡3") != nullptr, c.read) << text;
    EXPECT_EQ(text.find("(row)"), std::string::npos) << text;
    ASSERT_TRUE(screen.find("卡4")) << text;
    if (c.read) EXPECT_TRUE(screen::tap(*screen.find("卡3"))) << text;
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << text;
  }
}

// A drop-down laid over the whole screen, bar included, on a clear cover that closes it on a tap
// outside: what the cover leaves empty takes every touch there, so the form's button and the rows
// under it are covered, as a finger finds; the drop-down's own choices act.
TEST_F(ModalCoverTest, AClearCoverThatClosesOnATapOutsideCoversWhatItLeavesEmpty) {
  auto window = mztest::ui::keyWindow();
  for (const bool laid : {false, true}) {
    SCOPED_TRACE(laid ? "with the drop-down" : "without it");
    std::shared_ptr<View> cover;
    int closed = 0;
    if (laid) {
      cover = std::make_shared<View>(navigation->view()->bounds());
      auto tap = std::make_shared<TapGestureRecognizer>();
      tap->addAction([&closed](GestureRecognizer&) { ++closed; });
      cover->addGestureRecognizer(tap);
      auto box = std::make_shared<View>(Rect(0, 64, 320, 96));
      box->setBackgroundColor(Color::whiteColor());
      auto choice = std::make_shared<Button>(ButtonType::Custom, Rect(20, 24, 120, 48));
      choice->setTitle("维权订单");
      choice->addAction(kTouchUpInside, [](Control&) {});
      box->addSubview(choice);
      cover->addSubview(box);
      navigation->view()->addSubview(cover);
    }
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    const auto text = screen.text();
    EXPECT_EQ(screen.find("保存") != nullptr, !laid) << text;
    EXPECT_EQ(screen.isCovered("保存"), laid) << text;
    EXPECT_EQ(screen.find("维权订单") != nullptr, laid) << text;
    // The reading's covers and the hit test agree: no control is left out of reach.
    const bool unreachable = std::any_of(screen.warnings.begin(), screen.warnings.end(),
                                         [](const std::string& w) { return w.rfind("unreachable:", 0) == 0; });
    EXPECT_FALSE(unreachable) << ::testing::PrintToString(screen.warnings) << "\n" << text;
    if (cover) cover->removeFromSuperview();
    (void)window;
  }
}

// A menu opened on a row of the list, on a clear cover laid over the whole of the row that closes
// it on a tap outside the menu: the row and its own button under the cover are seen but take no
// touch (read without numbers, refused as covered), the menu's choice acts; the rows beside it and
// the form's button are untouched by it.
TEST_F(ModalCoverTest, AClearCoverOverTheWholeOfItsRowCoversWhatTheRowHolds) {
  auto cell = form->table->cellForRow({0, 2});
  ASSERT_TRUE(cell);
  auto host = cell->contentView();
  auto more = std::make_shared<Button>(ButtonType::Custom, Rect(270, 0, 44, host->bounds().height()));
  more->setTitle("更多");
  more->setTitleColor(Color::black());
  more->addAction(kTouchUpInside, [](Control&) {});
  host->addSubview(more);
  for (const bool laid : {false, true}) {
    SCOPED_TRACE(laid ? "with the row's menu" : "without it");
    std::shared_ptr<View> cover;
    if (laid) {
      cover = std::make_shared<View>(host->bounds());
      cover->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
      auto choice = std::make_shared<Button>(ButtonType::Custom, Rect(205, 0, 55, host->bounds().height()));
      choice->setTitle("编辑");
      choice->setBackgroundColor(Color::black());
      choice->addAction(kTouchUpInside, [](Control&) {});
      cover->addSubview(choice);
      host->addSubview(cover);
    }
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    const auto text = screen.text();
    EXPECT_EQ(screen.find("更多") != nullptr, !laid) << text;
    EXPECT_EQ(screen.isCovered("更多"), laid) << text;
    EXPECT_EQ(screen.find("第3行") != nullptr, !laid) << text;
    EXPECT_NE(text.find(laid ? "- 第3行 [更多] [" : "- [3 第3行] [4 更多]"), std::string::npos) << text;
    EXPECT_EQ(screen.find("编辑") != nullptr, laid) << text;
    EXPECT_NE(screen.find("第4行"), nullptr) << text;
    EXPECT_NE(screen.find("保存"), nullptr) << text;
    for (const auto& w : screen.warnings) {
      // The form's own button draws white on white; that is no part of the row.
      if (w.find("\"保存\"") == std::string::npos) ADD_FAILURE() << w << "\n" << text;
    }
    if (cover) cover->removeFromSuperview();
  }
}

// A box holding two fields whose middle lies under an opaque bar laid beside it (a form's row half
// under the bar of its save button): the field the bar leaves in view is read and touched, the
// field under the bar is not.
TEST_F(ModalCoverTest, ABoxHalfUnderAPanelBesideItIsReadByWhatOfItShows) {
  auto box = std::make_shared<View>(Rect(0, 412, 320, 88));
  box->setBackgroundColor(Color::whiteColor());
  for (int i = 0; i < 2; ++i) {
    auto field = std::make_shared<TextField>(Rect(15, 44 * i, 290, 44));
    field->setText(i == 0 ? "500g" : "320");
    box->addSubview(field);
  }
  auto bar = std::make_shared<View>(Rect(0, 456, 320, 50));
  bar->setBackgroundColor(Color::whiteColor());
  form->view()->addSubview(box);
  form->view()->addSubview(bar);
  mztest::ui::advance(1);
  const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
  const auto text = screen.text();
  ASSERT_NE(screen.find("field: 500g"), nullptr) << text;
  EXPECT_EQ(screen.find("field: 320"), nullptr) << text;
  EXPECT_TRUE(screen::tap(*screen.find("field: 500g"))) << text;
  for (const auto& w : screen.warnings) {
    if (w.find("500g") != std::string::npos || w.find("320") != std::string::npos) ADD_FAILURE() << w << "\n" << text;
  }
}

// A figure that opens a control's words ("356 今日访客") under a menu's clear cover: the control is
// read without a number, and the check does not take its figure for one.
TEST_F(ModalCoverTest, AFigureReadUnderAMenusCoverIsNotTakenForANumber) {
  auto visitors = std::make_shared<Button>(ButtonType::Custom, Rect(20, 300, 200, 40));
  visitors->setTitle("356 今日访客");
  visitors->setTitleColor(Color::black());
  visitors->addAction(kTouchUpInside, [](Control&) {});
  form->view()->addSubview(visitors);
  auto cover = std::make_shared<View>(navigation->view()->bounds());
  cover->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
  auto add = std::make_shared<Button>(ButtonType::Custom, Rect(200, 64, 120, 44));
  add->setTitle("添加商品");
  add->setTitleColor(Color::black());
  add->addAction(kTouchUpInside, [](Control&) {});
  cover->addSubview(add);
  navigation->view()->addSubview(cover);
  mztest::ui::advance(1);
  const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
  EXPECT_NE(screen.text().find("[356 今日访客]"), std::string::npos) << screen.text();
  EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
  cover->removeFromSuperview();
  visitors->removeFromSuperview();
}

// A toast laid on the window and an alert view shown over it: the alert's box hides the words it
// lies over, which are not read then; words beside the box are.
TEST_F(ModalCoverTest, AToastsWordsUnderAnAlertsBoxAreNotRead) {
  struct Case {
    double top;  // of the toast's words in the window
    bool read;
  };
  auto window = mztest::ui::keyWindow();
  for (const auto& c : {Case{264, false}, Case{90, true}}) {
    SCOPED_TRACE(c.top);
    auto toast = std::make_shared<View>(Rect(70, c.top - 10, 180, 40));
    toast->setBackgroundColor(Color::black().withAlpha(0.8));
    toast->setUserInteractionEnabled(false);
    auto words = std::make_shared<Label>(Rect(0, 10, 180, 20));
    words->setText("提现成功");
    words->setTextColor(Color::whiteColor());
    toast->addSubview(words);
    window->addSubview(toast);
    mztest::ui::advance(0.1);
    EXPECT_NE(ScreenText::capture(ScreenText::Checks::Compared).text().find("提现成功"), std::string::npos);
    auto alert = std::make_shared<AlertView>("拨打客服电话?", "", std::string("取消"), std::vector<std::string>{"确定"});
    alert->show();
    mztest::ui::advance(0.1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(screen.text().find("提现成功") != std::string::npos, c.read) << screen.text();
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
    alert->dismissWithClickedButtonIndex(0, false);
    toast->removeFromSuperview();
  }
}
