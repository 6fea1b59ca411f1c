#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScreenElement.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;
using platform::screen::ScreenText;

namespace {

// Two sections of shops under their companies, with a row of settings that holds a switch.
class ShopRows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::vector<std::string>> sections{{"店铺11", "店铺12"}, {"店铺21"}};
  std::vector<std::string> selected;
  std::vector<std::string> deleted;

  long numberOfSections(TableView&) override { return static_cast<long>(sections.size()); }
  long numberOfRows(TableView&, long s) override { return static_cast<long>(sections[static_cast<std::size_t>(s)].size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("Cell", ip);
    cell->textLabel()->setText(sections[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)]);
    cell->detailTextLabel()->setText(ip.row == 0 ? "管理员" : "");
    return cell;
  }
  std::optional<std::string> titleForHeader(TableView&, long s) override { return s == 0 ? "公司1" : "公司2"; }
  void didSelectRow(TableView&, IndexPath ip) override {
    selected.push_back(sections[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)]);
  }
  std::vector<TableViewRowAction> editActionsForRow(TableView&, IndexPath) override {
    TableViewRowAction remove;
    remove.title = "删除";
    remove.handler = [this](const TableViewRowAction&, IndexPath ip) {
      deleted.push_back(sections[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)]);
    };
    return {remove};
  }
  bool canEditRow(TableView&, IndexPath) override { return true; }
};

class ShopScreen : public ViewController {
 public:
  std::shared_ptr<ShopRows> rows = std::make_shared<ShopRows>();
  std::shared_ptr<TableView> table;
  std::shared_ptr<Switch> notify;
  int saved = 0;

  void viewDidLoad() override {
    setTitle("店铺");
    navigationItem().setRightBarButtonItem(
        std::make_shared<BarButtonItem>("保存", BarButtonItem::Style::Plain, [this](BarButtonItem&) { ++saved; }));
    auto label = std::make_shared<Label>(Rect(15, 70, 100, 20));
    label->setText("消息提醒");
    notify = std::make_shared<Switch>(Rect(250, 70, 0, 0));
    table = std::make_shared<TableView>(Rect(0, 110, 320, 400), TableViewStyle::Grouped);
    table->registerCell("Cell", CellStyle::Value1);
    table->setDataSource(rows);
    table->setDelegate(rows);
    view()->addSubview(label);
    view()->addSubview(notify);
    view()->addSubview(table);
    table->reloadData();
  }
};

class ScreenTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shops = std::make_shared<ShopScreen>();
    auto other = std::make_shared<ViewController>();
    other->setTitle("更多");
    auto shopsNav = NavigationController::make(shops);
    shopsNav->tabBarItem().setTitle("店铺");
    auto moreNav = NavigationController::make(other);
    moreNav->tabBarItem().setTitle("更多");
    tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({shopsNav, moreNav});
    mztest::ui::showInWindow(tabs);
    mztest::ui::advance(1);
  }
  static std::string text() { return ScreenText::capture().text(); }

  std::shared_ptr<ShopScreen> shops;
  std::shared_ptr<TabBarController> tabs;
};

TEST_F(ScreenTextTest, AScreenReadsAsItsBarLabelsControlsSectionsAndTabsEachActionableNumbered) {
  const auto screen = ScreenText::capture();
  EXPECT_EQ(screen.title, "店铺");
  EXPECT_EQ(screen.text(),
            "<< 店铺 >>  [1 保存]\n"
            "消息提醒\n"
            "[2 switch off]\n"
            "# 公司1\n"
            "- [3 店铺11 | 管理员]\n"
            "- [4 店铺12]\n"
            "# 公司2\n"
            "- [5 店铺21 | 管理员]\n"
            "tabs: [6 店铺 *] [7 更多]\n");

  // Elements act as a person would: by number or by label.
  ASSERT_TRUE(screen.find("1"));
  EXPECT_TRUE(screen::tap(*screen.find("1")));
  EXPECT_EQ(shops->saved, 1);
  EXPECT_TRUE(screen::tap(*screen.find("店铺12")));
  EXPECT_EQ(shops->rows->selected, std::vector<std::string>{"店铺12"});
  EXPECT_TRUE(screen::tap(*screen.find("2")));
  EXPECT_TRUE(shops->notify->isOn());
  auto actions = screen::swipeActions(*screen.find("5"));
  ASSERT_TRUE(actions);
  EXPECT_EQ(*actions, std::vector<std::string>{"删除"});
  EXPECT_TRUE(screen::pressSwipeAction(*screen.find("5"), "删除"));
  EXPECT_EQ(shops->rows->deleted, std::vector<std::string>{"店铺21"});
  EXPECT_FALSE(screen::pressSwipeAction(*screen.find("5"), "置顶"));

  EXPECT_TRUE(screen::tap(*screen.find("更多")));
  mztest::ui::advance(1);
  EXPECT_EQ(text(), "<< 更多 >>\ntabs: [1 店铺] [2 更多 *]\n");
}

TEST_F(ScreenTextTest, LookupsThatFindNothingAndElementsThatLeftTheScreen) {
  auto screen = ScreenText::capture();
  EXPECT_EQ(screen.find("0"), nullptr);
  EXPECT_EQ(screen.find("8"), nullptr);
  EXPECT_EQ(screen.find("店铺99"), nullptr);
  EXPECT_EQ(screen.find("店铺")->number, 6) << "the mark of a chosen tab is not part of its label";
  EXPECT_NE(screen.summary().find("screen \"店铺\"; elements: \"1 保存\""), std::string::npos) << screen.summary();

  // A screen that has gone: its elements answer an error, never act on a dead view.
  const auto row = *screen.find("3");
  shops->rows->sections = {};
  shops->table->reloadData();
  shops->table->removeFromSuperview();
  shops->table.reset();
  auto tapped = screen::tap(row);
  ASSERT_FALSE(tapped);
  EXPECT_EQ(tapped.error().message, "[3 店铺11 | 管理员] is no longer on screen");
}

TEST_F(ScreenTextTest, AnAlertIsReadAfterTheScreenItCoversAndItsButtonsPressIt) {
  std::vector<std::string> pressed;
  auto alert = std::make_shared<AlertController>("退出登录", "确定要退出吗？", AlertController::Style::Alert);
  alert->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
  alert->addAction(std::make_shared<AlertAction>("退出", AlertAction::Style::Default,
                                                 [&](AlertAction&) { pressed.push_back("退出"); }));
  shops->presentViewController(alert, true);
  mztest::ui::advance(1);

  auto screen = ScreenText::capture();
  EXPECT_EQ(screen.title, "店铺");
  const auto shown = screen.text();
  EXPECT_NE(shown.find("tabs: [6 店铺 *] [7 更多]\nalert: 退出登录 / 确定要退出吗？\n  [8 取消] [9 退出]\n"), std::string::npos)
      << shown;
  EXPECT_TRUE(screen::tap(*screen.find("退出")));
  mztest::ui::advance(1);
  EXPECT_EQ(pressed, std::vector<std::string>{"退出"});
  EXPECT_EQ(text().find("alert:"), std::string::npos);

  auto sheet = std::make_shared<ActionSheet>("更换头像", "取消", std::nullopt, std::vector<std::string>{"拍照", "从相册选择"});
  sheet->showInView(shops->view());
  const auto withSheet = text();
  EXPECT_NE(withSheet.find("action sheet: 更换头像\n  [8 拍照] [9 从相册选择] [10 取消]\n"), std::string::npos) << withSheet;
}

TEST_F(ScreenTextTest, ToastsAndHudsLyingOverTheScreenAreRead) {
  auto window = mztest::ui::keyWindow();
  auto toast = std::make_shared<View>(Rect(60, 250, 200, 40));
  auto message = std::make_shared<Label>(Rect(0, 0, 200, 40));
  message->setText("保存成功");
  toast->addSubview(message);
  window->addSubview(toast);

  auto hud = std::make_shared<View>(Rect(110, 230, 100, 100));
  auto spinner = std::make_shared<ActivityIndicatorView>();
  spinner->startAnimating();
  auto waiting = std::make_shared<Label>(Rect(0, 60, 100, 20));
  waiting->setText("加载中");
  hud->addSubview(spinner);
  hud->addSubview(waiting);
  window->addSubview(hud);

  auto screen = text();
  EXPECT_NE(screen.find("tabs: [6 店铺 *] [7 更多]\ntoast: 保存成功\nHUD: 加载中\n"), std::string::npos) << screen;

  toast->setHidden(true);
  spinner->stopAnimating();
  screen = text();
  EXPECT_EQ(screen.find("保存成功"), std::string::npos) << screen;
  EXPECT_NE(screen.find("toast: 加载中"), std::string::npos) << "a stopped HUD's text reads as a toast: " << screen;
}

// Rows whose cells place their own labels, in whatever order the cell added them.
class PlacedRows : public TableViewDataSource {
 public:
  struct Text {
    std::string text;
    Rect frame;
  };
  std::vector<std::vector<Text>> rows;

  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return static_cast<long>(rows.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("Placed", ip);
    for (const auto& text : rows[static_cast<std::size_t>(ip.row)]) {
      auto label = std::make_shared<Label>(text.frame);
      label->setText(text.text);
      cell->contentView()->addSubview(label);
    }
    return cell;
  }
};

TEST_F(ScreenTextTest, ARowReadsLineByLineFromTheLeftWhateverOrderItsLabelsWereAdded) {
  struct Case {
    const char* name;
    std::vector<PlacedRows::Text> added;
    const char* read;
  };
  const std::vector<Case> cases = {
      {"a value at the right end added before the title", {{"notice", {200, 12, 80, 20}}, {"店铺公告", {53, 12, 135, 20}}},
       "店铺公告 | notice"},
      {"a second line added before the first", {{"13800000000", {70, 45, 200, 17}}, {"林店长", {70, 20, 200, 17}}},
       "林店长 | 13800000000"},
      {"texts a little apart in height on one line", {{"3条", {250, 8, 40, 16}}, {"订单", {15, 10, 100, 24}}},
       "订单 | 3条"},
      {"texts without a place keep the order they were added in", {{"乙", {}}, {"甲", {15, 12, 100, 20}}}, "乙 | 甲"},
  };
  auto screen = std::make_shared<ViewController>();
  auto rows = std::make_shared<PlacedRows>();
  for (const auto& c : cases) rows->rows.push_back(c.added);
  auto table = std::make_shared<TableView>(Rect(0, 64, 320, 400), TableViewStyle::Plain);
  table->registerCell("Placed", CellStyle::Value1);
  table->setDataSource(rows);
  screen->view()->addSubview(table);
  table->reloadData();
  shops->navigationController()->pushViewController(screen, false);
  mztest::ui::advance(1);

  const auto shown = ScreenText::capture();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto* row = shown.find(cases[i].read);
    ASSERT_TRUE(row) << shown.text();
    EXPECT_EQ(row->indexPath.row, static_cast<long>(i));
  }
}

TEST_F(ScreenTextTest, ADotOnATabReadsAsAMarkAndTheTabIsStillFoundByItsTitle) {
  auto more = tabs->tabBar()->buttons().at(1);
  auto dot = std::make_shared<Label>(Rect(more->frame().width() / 2 + 9, 5, 8, 8));
  more->addSubview(dot);
  auto screen = ScreenText::capture();
  EXPECT_NE(screen.text().find("tabs: [6 店铺 *] [7 更多 \u2022]"), std::string::npos) << screen.text();
  ASSERT_TRUE(screen.find("更多"));
  EXPECT_EQ(screen.find("更多")->number, 7);

  dot->setHidden(true);
  EXPECT_NE(text().find("tabs: [6 店铺 *] [7 更多]"), std::string::npos) << "a hidden dot is no mark";
}

// A plain control that answers a tap (a grid item of a picture and a caption) reads as its text,
// takes no number (the numbers after it stay as they were), and is found and tapped by its text.
TEST_F(ScreenTextTest, APlainControlIsTappedByItsTextWithoutANumber) {
  const auto before = ScreenText::capture();
  auto item = std::make_shared<Control>(Rect(15, 520, 100, 40));
  auto caption = std::make_shared<Label>(Rect(0, 10, 100, 20));
  caption->setText("店铺管理");
  item->addSubview(caption);
  int taps = 0;
  item->addAction(kTouchUpInside, [&taps](Control&) { ++taps; });
  shops->view()->addSubview(item);
  auto silent = std::make_shared<Control>(Rect(150, 520, 100, 40));
  auto silentCaption = std::make_shared<Label>(Rect(0, 10, 100, 20));
  silentCaption->setText("说明");
  silent->addSubview(silentCaption);
  shops->view()->addSubview(silent);

  const auto screen = ScreenText::capture();
  EXPECT_TRUE(screen.contains("店铺管理"));
  ASSERT_EQ(screen.elements.size(), before.elements.size());
  for (std::size_t i = 0; i < screen.elements.size(); ++i) EXPECT_EQ(screen.elements[i].label, before.elements[i].label);
  const auto* found = screen.find("店铺管理");
  ASSERT_TRUE(found);
  ASSERT_TRUE(platform::screen::tap(*found));
  EXPECT_EQ(taps, 1);
  // A control without a tap action is text only.
  EXPECT_FALSE(screen.find("说明"));
}

TEST(ScreenTextNoWindow, NothingShownReadsAsNoScreen) {
  EXPECT_EQ(ScreenText::capture().text(), "(no screen)\n");
  EXPECT_TRUE(ScreenText::capture().elements.empty());
}

}  // namespace
