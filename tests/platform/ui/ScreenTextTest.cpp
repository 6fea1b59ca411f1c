#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Accessibility.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenElement.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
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

// The print follows what is drawn from the top down: a label and a switch laid after the list
// but above it are read before its rows, as a search field and tabs laid over a list are.
TEST_F(ScreenTextTest, ViewsLaidAfterAListButAboveItAreReadBeforeIt) {
  const auto before = text();
  auto root = shops->view();
  for (auto v : std::vector<std::shared_ptr<View>>{root->subviews()[0], shops->notify}) {
    v->removeFromSuperview();
    root->addSubview(v);
  }
  EXPECT_EQ(text(), before);
  EXPECT_EQ(text().rfind("<< 店铺 >>  [1 保存]\n消息提醒\n[2 switch off]\n# 公司1\n", 0), 0u) << text();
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
  // The alert takes every touch: the screen under it is read without numbers.
  EXPECT_NE(shown.find("tabs: [店铺 *] [更多]\nalert: 退出登录 / 确定要退出吗？\n  [1 取消] [2 退出]\n"), std::string::npos)
      << shown;
  EXPECT_TRUE(screen::tap(*screen.find("退出")));
  mztest::ui::advance(1);
  EXPECT_EQ(pressed, std::vector<std::string>{"退出"});
  EXPECT_EQ(text().find("alert:"), std::string::npos);

  auto sheet = std::make_shared<ActionSheet>("更换头像", "取消", std::nullopt, std::vector<std::string>{"拍照", "从相册选择"});
  sheet->showInView(shops->view());
  const auto withSheet = text();
  EXPECT_NE(withSheet.find("action sheet: 更换头像\n  [1 拍照] [2 从相册选择] [3 取消]\n"), std::string::npos) << withSheet;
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
  // The HUD takes the touches of the row it lies over, which reads dimmed; the toast takes none.
  EXPECT_NE(screen.find("- [店铺21 | 管理员]\ntabs: [5 店铺 *] [6 更多]\ntoast: 保存成功\nHUD: 加载中\n"), std::string::npos) << screen;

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

// Sections of numbered rows, each with a heading.
class LongSections : public TableViewDataSource {
 public:
  std::vector<long> sizes;
  long numberOfSections(TableView&) override { return static_cast<long>(sizes.size()); }
  long numberOfRows(TableView&, long s) override { return sizes[static_cast<std::size_t>(s)]; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("Row", ip);
    cell->textLabel()->setText("s" + std::to_string(ip.section) + " r" + std::to_string(ip.row));
    return cell;
  }
  std::optional<std::string> titleForHeader(TableView&, long s) override { return "段" + std::to_string(s); }
};

TEST_F(ScreenTextTest, ATableShowsEveryHeadingTheRowsInViewInOrderAndCountsTheRest) {
  auto screen = std::make_shared<ViewController>();
  auto rows = std::make_shared<LongSections>();
  rows->sizes = {30, 40, 0, 5000};
  auto table = std::make_shared<TableView>(Rect(0, 64, 320, 136), TableViewStyle::Plain);
  table->setRowHeight(44);
  table->registerCell("Row", CellStyle::Default);
  table->setDataSource(rows);
  screen->view()->addSubview(table);
  table->reloadData();
  shops->navigationController()->pushViewController(screen, false);
  mztest::ui::advance(1);
  // The window ends on the last rows of the second section and the first of the fourth, whose
  // words show above the list's foot.
  const double sectionTwoEnd = table->rectForRow({1, 39}).maxY();
  table->setContentOffset({0, sectionTwoEnd - 66});
  mztest::ui::advance(1);

  const auto visible = table->indexPathsForVisibleRows();
  ASSERT_GE(visible.size(), 3u);
  const auto shown = ScreenText::capture();
  std::vector<std::string> read;
  for (const auto& line : shown.lines) {
    if (line.rfind("# ", 0) == 0 || line.find(" r") != std::string::npos || line.find("out of view") != std::string::npos) read.push_back(line);
  }
  std::vector<std::string> expected{"# 段0", "# 段1"};
  std::size_t printed = 0, covered = 0;
  // The second section's heading stays at the list's top; the part of a row in view under it is
  // covered, as on the phone, and neither printed nor counted out of view.
  auto underHeading = [&](IndexPath ip) {
    auto heading = table->headerViewForSection(ip.section);
    if (!heading) return false;
    const Rect r = table->rectForRow(ip);
    return std::max(r.y(), table->contentOffset().y) >= heading->frame().y() && r.maxY() <= heading->frame().maxY();
  };
  ASSERT_TRUE(underHeading(IndexPath{1, 38}));
  for (long s = 1; s <= 3; ++s) {
    if (s > 1) expected.push_back("# 段" + std::to_string(s));
    for (const auto& ip : visible) {
      if (ip.section != s) continue;
      if (underHeading(ip)) {
        EXPECT_FALSE(shown.find("s" + std::to_string(s) + " r" + std::to_string(ip.row))) << shown.text();
        ++covered;
        continue;
      }
      const auto* row = shown.find("s" + std::to_string(s) + " r" + std::to_string(ip.row));
      ASSERT_TRUE(row) << shown.text();
      expected.push_back("- [" + std::to_string(row->number) + " s" + std::to_string(s) + " r" + std::to_string(ip.row) + "]");
      ++printed;
    }
  }
  expected.push_back("(" + std::to_string(5070 - printed - covered) + " more rows out of view)");
  EXPECT_EQ(read, expected) << shown.text();
}

// Rows of given heights, one section: a height of 0 is a row a screen keeps out of sight.
class SizedRows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<double> heights;
  long numberOfRows(TableView&, long) override { return static_cast<long>(heights.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("Row", ip);
    cell->textLabel()->setText("行" + std::to_string(ip.row));
    return cell;
  }
  std::optional<double> heightForRow(TableView&, IndexPath ip) override { return heights[static_cast<std::size_t>(ip.row)]; }
};

TEST_F(ScreenTextTest, ARowOfNoHeightIsNotCountedOutOfView) {
  struct Case {
    const char* what;
    std::vector<double> heights;
    std::string more;  // the count line, empty when none is printed
  };
  const std::vector<Case> cases = {
      {"all in view but one of no height", {44, 0, 44}, ""},
      {"one of no height among those below", {44, 44, 44, 0, 44, 44}, "(2 more rows out of view)"},
      {"every row in view", {44, 44}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto screen = std::make_shared<ViewController>();
    auto rows = std::make_shared<SizedRows>();
    rows->heights = c.heights;
    auto table = std::make_shared<TableView>(Rect(0, 64, 320, 132), TableViewStyle::Plain);
    table->registerCell("Row", CellStyle::Default);
    table->setDataSource(rows);
    table->setDelegate(rows);
    screen->view()->addSubview(table);
    table->reloadData();
    shops->navigationController()->pushViewController(screen, false);
    mztest::ui::advance(1);
    const auto shown = text();
    const auto at = shown.find("more rows out of view");
    if (c.more.empty()) {
      EXPECT_EQ(at, std::string::npos) << shown;
    } else {
      EXPECT_NE(shown.find(c.more), std::string::npos) << shown;
    }
    shops->navigationController()->popViewController(false);
    mztest::ui::advance(1);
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


// A screen with a gesture that ends editing on its root, a state row of tappable labels and rows
// that are ticked in the ways screens tick them.
class MarkedRows : public TableViewDataSource {
 public:
  std::shared_ptr<Image> tick = named(Image::withColor(Color::black(), {22, 22}), "tick_on");
  std::shared_ptr<Image> untick = named(Image::withColor(Color::black(), {22, 22}), "tick_off");

  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return 5; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("Cell", ip);
    static const char* const names[] = {"顺丰", "圆通", "申通", "中通", "韵达"};
    cell->textLabel()->setText(names[ip.row]);
    cell->setAccessoryType(ip.row == 0 ? CellAccessory::Checkmark : CellAccessory::None);
    for (const auto& v : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) {
      if (std::dynamic_pointer_cast<ImageView>(v)) v->removeFromSuperview();
    }
    // A mark whose highlighted picture is the tick: row 1 highlighted, row 2 not (its empty
    // circle), row 3 highlighted but hidden. Row 4 shows the tick as a plain picture, which says
    // nothing of a chosen state.
    if (ip.row >= 1) {
      auto mark = ip.row == 4 ? std::make_shared<ImageView>(tick) : std::make_shared<ImageView>(untick, tick);
      mark->setFrame(Rect(280, 11, 22, 22));
      mark->setHighlighted(ip.row != 2);
      mark->setHidden(ip.row == 3);
      cell->contentView()->addSubview(mark);
    }
    return cell;
  }

 private:
  static std::shared_ptr<Image> named(std::shared_ptr<Image> image, const char* name) {
    image->setName(name);
    return image;
  }
};

class MarkedScreen : public ViewController {
 public:
  std::shared_ptr<MarkedRows> rows = std::make_shared<MarkedRows>();
  std::shared_ptr<TextView> memo;
  std::shared_ptr<Label> chosen;
  std::vector<std::string> taps;

  // Its card and buttons lie at its top: below the bar, which takes the touches meant for what
  // lies under it.
  MarkedScreen() { setExtendsUnderTopBars(false); }

  void viewDidLoad() override {
    auto endEditing = std::make_shared<TapGestureRecognizer>();
    endEditing->addAction([this](GestureRecognizer&) { taps.push_back("root"); });
    view()->addGestureRecognizer(endEditing);
    memo = std::make_shared<TextView>(Rect(15, 70, 290, 100));
    view()->addSubview(memo);
    auto counter = std::make_shared<Label>(Rect(260, 175, 40, 20));
    counter->setText("140");
    view()->addSubview(counter);
    // A bar of states: each label is tapped through its own gesture; the last one is a label whose
    // gesture is on but which takes no touches.
    auto bar = std::make_shared<View>(Rect(0, 200, 320, 36));
    const char* const states[] = {"全部", "待付款", "更多状态"};
    for (int i = 0; i < 3; ++i) {
      auto label = std::make_shared<Label>(Rect(i * 100, 0, 100, 36));
      label->setText(states[i]);
      label->setUserInteractionEnabled(i != 2);
      auto tap = std::make_shared<TapGestureRecognizer>();
      tap->addAction([this, i](GestureRecognizer&) { taps.push_back(std::to_string(i)); });
      label->addGestureRecognizer(tap);
      bar->addSubview(label);
      if (i == 1) chosen = label;
    }
    chosen->setAccessibilitySelected(true);
    view()->addSubview(bar);
    auto table = std::make_shared<TableView>(Rect(0, 240, 320, 300), TableViewStyle::Plain);
    table->registerCell("Cell", CellStyle::Default);
    table->setDataSource(rows);
    view()->addSubview(table);
    table->reloadData();
    auto closeButton = std::make_shared<Button>();
    auto picture = Image::withColor(Color::black(), {20, 20});
    picture->setName("navi_close");
    closeButton->setImage(picture);
    closeButton->setFrame(Rect(60, 172, 26, 26));
    view()->addSubview(closeButton);
    // A button with a picture view of its own laid on it.
    auto crossButton = std::make_shared<Button>();
    crossButton->setFrame(Rect(20, 172, 26, 26));
    auto cross = Image::withColor(Color::black(), {15, 15});
    cross->setName("icon_cross");
    crossButton->addSubview(std::make_shared<ImageView>(cross));
    view()->addSubview(crossButton);
    // A card tapped as a whole: nothing inside it is an element of its own.
    auto card = std::make_shared<View>(Rect(15, 20, 200, 40));
    for (const char* text : {"今日订单", "3"}) {
      auto label = std::make_shared<Label>(Rect(card->subviews().empty() ? 0 : 100, 0, 100, 40));
      label->setText(text);
      card->addSubview(label);
    }
    auto open = std::make_shared<TapGestureRecognizer>();
    open->addAction([this](GestureRecognizer&) { taps.push_back("card"); });
    card->addGestureRecognizer(open);
    view()->addSubview(card);
    // A grid item of the screen's own making: a control with a picture and a caption.
    auto item = std::make_shared<Control>(Rect(220, 20, 90, 40));
    auto caption = std::make_shared<Label>(Rect(0, 20, 90, 20));
    caption->setText("商品管理");
    item->addSubview(std::make_shared<ImageView>(rows->tick));
    item->addSubview(caption);
    item->addAction(kTouchUpInside, [this](Control&) { taps.push_back("item"); });
    view()->addSubview(item);
  }
};

TEST_F(ScreenTextTest, AGestureOnAWholeScreenLeavesWhatIsInsideItsOwnElements) {
  auto screen = std::make_shared<MarkedScreen>();
  shops->navigationController()->pushViewController(screen, false);
  mztest::ui::advance(1);

  const auto shown = ScreenText::capture();
  const auto* memo = shown.find("text: ");
  ASSERT_TRUE(memo) << shown.text();
  ASSERT_TRUE(screen::type(*memo, "明天发货"));
  EXPECT_EQ(screen->memo->text(), "明天发货");
  EXPECT_TRUE(shown.contains("140"));
  for (const auto& e : shown.elements) EXPECT_EQ(e.label.find("140"), std::string::npos) << e.label;

  const auto* card = shown.find("今日订单 3");
  ASSERT_TRUE(card) << "a tapped view with only texts inside is one element\n" << shown.text();
  ASSERT_TRUE(screen::tap(*card));
  ASSERT_TRUE(shown.find("全部"));
  ASSERT_TRUE(screen::tap(*shown.find("全部")));
  const auto* item = shown.find("商品管理");
  ASSERT_TRUE(item) << "a control acting on a tap is found by its text\n" << shown.text();
  ASSERT_TRUE(screen::tap(*item));
  EXPECT_EQ(screen->taps, (std::vector<std::string>{"card", "0", "item"}));

  EXPECT_TRUE(shown.contains("更多状态"));
  EXPECT_EQ(shown.find("更多状态"), nullptr) << "a label that takes no touches is no element";
}

TEST_F(ScreenTextTest, ChosenStatesTickedRowsAndPictureButtonsReadAsMarksAndNames) {
  auto screen = std::make_shared<MarkedScreen>();
  shops->navigationController()->pushViewController(screen, false);
  mztest::ui::advance(1);

  const auto shown = ScreenText::capture();
  EXPECT_EQ(shown.title, "MarkedScreen") << "a screen without a title goes by its class";
  struct Case {
    const char* name;
    const char* label;
  };
  const std::vector<Case> cases = {
      {"待付款", "待付款 *"},  // the chosen state
      {"全部", "全部"},
      {"顺丰", "\u2713 顺丰"},  // a check mark
      {"圆通", "\u2713 圆通"},  // a mark showing its highlighted picture
      {"申通", "\u25cb 申通"},  // the empty circle of a row that can be ticked
      {"中通", "中通"},          // a hidden tick
      {"韵达", "韵达"},          // a tick's picture shown plainly
      {"(button navi_close)", "(button navi_close)"},
      {"(button icon_cross)", "(button icon_cross)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* e = shown.find(c.name);
    ASSERT_TRUE(e) << shown.text();
    EXPECT_EQ(e->label, c.label);
  }
  EXPECT_NE(shown.text().find("- [" + std::to_string(shown.find("顺丰")->number) + " \u2713 顺丰]"), std::string::npos)
      << shown.text();

  screen->chosen->setAccessibilitySelected(false);
  EXPECT_EQ(ScreenText::capture().find("待付款")->label, "待付款");
  screen->setStoryboardOrigin("Order", "OrderMemo");
  EXPECT_EQ(ScreenText::capture().title, "OrderMemo") << "a screen made from a storyboard goes by its identifier";
}

TEST_F(ScreenTextTest, BarItemsSetWhileTheScreenIsShownReachTheBar) {
  EXPECT_NE(text().find("<< 店铺 >>  [1 保存]"), std::string::npos);
  int added = 0;
  shops->navigationItem().setRightBarButtonItem(
      std::make_shared<BarButtonItem>("添加", BarButtonItem::Style::Plain, [&](BarButtonItem&) { ++added; }));
  auto shown = ScreenText::capture();
  EXPECT_NE(shown.text().find("<< 店铺 >>  [1 添加]"), std::string::npos) << shown.text();
  ASSERT_TRUE(screen::tap(*shown.find("添加")));
  EXPECT_EQ(added, 1);

  // A bar button whose own action changes the items (编辑 becomes 完成) is still there while it runs.
  shops->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(
      "编辑", BarButtonItem::Style::Plain, [this](BarButtonItem&) {
        shops->navigationItem().setLeftBarButtonItem(
            std::make_shared<BarButtonItem>("完成", BarButtonItem::Style::Plain, nullptr));
      }));
  ASSERT_TRUE(screen::tap(*ScreenText::capture().find("编辑")));
  EXPECT_NE(text().find("[1 完成]  << 店铺 >>  [2 添加]"), std::string::npos) << text();
  // A shown item that changes its own title or becomes disabled shows the change.
  shops->navigationItem().rightBarButtonItem()->setTitle("完成(2)");
  EXPECT_NE(text().find("<< 店铺 >>  [2 完成(2)]"), std::string::npos) << text();
  shops->navigationItem().rightBarButtonItem()->setEnabled(false);
  EXPECT_NE(text().find("<< 店铺 >>  [完成(2) (disabled)]"), std::string::npos) << text();
}

// A plain control that answers a tap (a grid item of a picture and a caption) is numbered like a
// button, wherever it lies; one that acts on nothing is text only.
TEST_F(ScreenTextTest, APlainControlIsNumberedAndTappedByItsText) {
  auto item = std::make_shared<Control>(Rect(15, 300, 100, 40));
  auto caption = std::make_shared<Label>(Rect(0, 10, 100, 20));
  caption->setText("店铺管理");
  item->addSubview(caption);
  int taps = 0;
  item->addAction(kTouchUpInside, [&taps](Control&) { ++taps; });
  // Laid on the table beside its rows, as a tips button is.
  shops->table->addSubview(item);
  auto silent = std::make_shared<Control>(Rect(150, 520, 100, 40));
  auto silentCaption = std::make_shared<Label>(Rect(0, 10, 100, 20));
  silentCaption->setText("说明");
  silent->addSubview(silentCaption);
  shops->view()->addSubview(silent);

  const auto screen = ScreenText::capture();
  const auto* found = screen.find("店铺管理");
  ASSERT_TRUE(found) << screen.text();
  EXPECT_NE(screen.text().find("[" + std::to_string(found->number) + " 店铺管理]"), std::string::npos) << screen.text();
  ASSERT_TRUE(platform::screen::tap(*found));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(screen.contains("说明"));
  EXPECT_FALSE(screen.find("说明")) << "a control without an action is text only";
  EXPECT_TRUE(screen.warnings.empty()) << screen.warnings.front();
}

// A list whose rows and section views hold areas of their own: a row of two figures tapped by
// halves, a heading of state tabs under an accent bar, a footer with a link.
class AreaRows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::string> taps;
  std::shared_ptr<View> header;
  long state = 1;

  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return 2; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell(ip.row == 1 ? "Plain" : "Area", ip);
    if (ip.row == 1) {
      cell->textLabel()->setText("春茶满减券");
      cell->detailTextLabel()->setText("5元");
      return cell;
    }
    const char* halves[2][2] = {{"维权订单", "3"}, {"待发货", "99+"}};
    for (int i = 0; i < 2; ++i) {
      auto half = std::make_shared<View>(Rect(160.0 * i, 0, 160, 44));
      for (int j = 0; j < 2; ++j) {
        auto l = std::make_shared<Label>(Rect(10 + 70.0 * j, 10, 60, 20));
        l->setText(halves[i][j]);
        half->addSubview(l);
      }
      auto tap = std::make_shared<TapGestureRecognizer>();
      tap->addAction([this, i](GestureRecognizer&) { taps.push_back(i == 0 ? "feedback" : "delivery"); });
      half->addGestureRecognizer(tap);
      cell->contentView()->addSubview(half);
    }
    return cell;
  }
  std::optional<double> heightForHeader(TableView&, long) override { return 40; }
  std::optional<double> heightForFooter(TableView&, long) override { return 30; }
  std::shared_ptr<View> viewForHeader(TableView&, long) override {
    header = std::make_shared<View>(Rect(0, 0, 320, 40));
    const char* titles[] = {"进行中", "退款"};
    for (long i = 0; i < 2; ++i) {
      auto tab = std::make_shared<Label>(Rect(160.0 * static_cast<double>(i), 0, 160, 34));
      tab->setText(titles[i]);
      tab->setAccessibilitySelected(i == state);
      tab->setUserInteractionEnabled(true);
      auto tap = std::make_shared<TapGestureRecognizer>();
      tap->addAction([this, i](GestureRecognizer&) { taps.push_back("tab" + std::to_string(i)); });
      tab->addGestureRecognizer(tap);
      header->addSubview(tab);
    }
    auto bar = std::make_shared<View>(Rect(160.0 * static_cast<double>(state), 34, 160, 2));
    bar->setBackgroundColor(Color::rgb255(255, 80, 80));
    header->addSubview(bar);
    return header;
  }
  std::shared_ptr<View> viewForFooter(TableView&, long) override {
    auto footer = std::make_shared<View>(Rect(0, 0, 320, 30));
    auto link = std::make_shared<Button>(ButtonType::Custom, Rect(10, 0, 100, 30));
    link->setTitle(std::string("点击了解更多"));
    link->addAction(kTouchUpInside, [this](Control&) { taps.push_back("more"); });
    footer->addSubview(link);
    return footer;
  }
  void didSelectRow(TableView&, IndexPath ip) override { taps.push_back("row" + std::to_string(ip.row)); }
};

class AreaScreen : public ViewController {
 public:
  std::shared_ptr<AreaRows> rows = std::make_shared<AreaRows>();
  std::shared_ptr<TableView> table;
  std::shared_ptr<Label> empty;

  void viewDidLoad() override {
    setTitle("概况");
    table = std::make_shared<TableView>(Rect(0, 64, 320, 400), TableViewStyle::Plain);
    table->registerCell("Area", CellStyle::Default);
    table->registerCell("Plain", CellStyle::Value1);
    table->setDataSource(rows);
    table->setDelegate(rows);
    view()->addSubview(table);
    empty = std::make_shared<Label>(Rect(0, 300, 320, 20));
    empty->setText("没有任何优惠哦～");
    table->addSubview(empty);
    table->reloadData();
  }
};

TEST_F(ScreenTextTest, AreasInRowsAndControlsInSectionViewsAreElementsOfTheirOwn) {
  auto screen = std::make_shared<AreaScreen>();
  shops->navigationController()->pushViewController(screen, false);
  mztest::ui::advance(1);

  const auto shown = ScreenText::capture();
  const auto text = shown.text();
  EXPECT_NE(text.find("[2 进行中] [3 退款 *]\n"), std::string::npos) << "the heading's tabs, the one its screen states chosen\n" << text;
  EXPECT_NE(text.find("- [4 维权订单 3] [5 待发货 99+]\n"), std::string::npos) << "each half is an element, the row none\n" << text;
  EXPECT_NE(text.find("- [6 春茶满减券 | 5元]\n[7 点击了解更多]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("没有任何优惠哦～"), std::string::npos) << "the table's own subviews are read\n" << text;
  EXPECT_EQ(text.find("(button 返回)"), std::string::npos);
  for (const char* target : {"退款", "4", "5", "点击了解更多", "春茶满减券", "6"}) {
    const auto* e = shown.find(target);
    ASSERT_TRUE(e) << target << "\n" << text;
    EXPECT_TRUE(screen::tap(*e)) << target;
  }
  EXPECT_EQ(screen->rows->taps, (std::vector<std::string>{"tab1", "feedback", "delivery", "more", "row1", "row1"}));
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front();
}

// Withdrawal accounts: a tap on a row makes it the default, a swipe deletes it, and a small edit
// link inside it opens its details. The default one carries a mark drawn in its selected state.
class AccountRows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::string> names{"中国建设银行(5678)", "中国工商银行(4321)"};
  long chosen = 0;
  bool selects = true;
  CellSelectionStyle style = CellSelectionStyle::Default;
  std::vector<std::string> acts;

  long numberOfRows(TableView&, long) override { return static_cast<long>(names.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = std::make_shared<TableViewCell>(CellStyle::Default, "Account");
    cell->setFrame(Rect(0, 0, 320, 60));
    cell->setSelectionStyle(style);
    auto mark = std::make_shared<View>(Rect(15, 22, 16, 16));
    mark->setBackgroundColor(Color::rgb255(255, 80, 80));
    mark->setHidden(ip.row != chosen);
    mark->setAccessibilitySelected(ip.row == chosen);
    auto bank = std::make_shared<Label>(Rect(40, 8, 160, 22));
    bank->setText(names[static_cast<std::size_t>(ip.row)]);
    auto edit = std::make_shared<Label>(Rect(250, 20, 60, 20));
    edit->setText("编辑");
    edit->setUserInteractionEnabled(true);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addAction([this, ip](GestureRecognizer&) { acts.push_back("edit" + std::to_string(ip.row)); });
    edit->addGestureRecognizer(tap);
    for (const auto& v : std::vector<std::shared_ptr<View>>{mark, bank, edit}) cell->contentView()->addSubview(v);
    return cell;
  }
  std::optional<double> heightForRow(TableView&, IndexPath) override { return 60; }
  void didSelectRow(TableView&, IndexPath ip) override { acts.push_back("choose" + std::to_string(ip.row)); }
  bool canEditRow(TableView&, IndexPath) override { return !selects; }
  std::optional<std::string> titleForDeleteConfirmation(TableView&, IndexPath) override { return "删除"; }
  void commitEditingStyle(TableView&, CellEditingStyle, IndexPath ip) override { acts.push_back("delete" + std::to_string(ip.row)); }
};

class AccountScreen : public ViewController {
 public:
  std::shared_ptr<AccountRows> rows = std::make_shared<AccountRows>();
  std::shared_ptr<TableView> table;

  void viewDidLoad() override {
    setTitle("更换提现账户");
    table = std::make_shared<TableView>(Rect(0, 64, 320, 400), TableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    view()->addSubview(table);
    table->reloadData();
  }
};

// A row touched itself beside a small tap area inside it (a table that selects or swipes its rows)
// is an element, its area numbered after it; the row drawn chosen carries the chosen mark.
TEST_F(ScreenTextTest, ARowThatIsSelectedOrSwipedBesideAnAreaInItIsAnElementToo) {
  struct Case {
    const char* name;
    bool selects;               // the table selects rows; else it only swipes them
    CellSelectionStyle style;   // None: the row draws no selection, a tap on it shows nothing
    const char* rows;           // as printed
    const char* act;            // what a tap on the row, else a swipe, did; null: the row is none
  };
  const std::vector<Case> cases = {
      {"selected", true, CellSelectionStyle::Default,
       "- [2 中国建设银行(5678) *] [3 编辑]\n- [4 中国工商银行(4321)] [5 编辑]\n", "choose1"},
      {"swiped", false, CellSelectionStyle::Default, "- [2 中国建设银行(5678) *] [3 编辑]\n- [4 中国工商银行(4321)] [5 编辑]\n",
       "delete1"},
      {"drawing no selection", true, CellSelectionStyle::None, "- 中国建设银行(5678) [2 编辑] *\n- 中国工商银行(4321) [3 编辑]\n",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<AccountScreen>();
    screen->rows->selects = c.selects;
    screen->rows->style = c.style;
    shops->navigationController()->pushViewController(screen, false);
    mztest::ui::advance(1);
    if (!c.selects) screen->table->setAllowsSelection(false);

    const auto shown = ScreenText::capture();
    const auto text = shown.text();
    EXPECT_NE(text.find(c.rows), std::string::npos) << text;
    EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front();
    if (!c.act) {
      EXPECT_FALSE(shown.find("中国工商银行(4321)")) << text;
      shops->navigationController()->popViewController(false);
      mztest::ui::advance(1);
      continue;
    }
    const auto* row = shown.find("中国工商银行(4321)");
    ASSERT_TRUE(row) << text;
    if (c.selects) {
      EXPECT_TRUE(screen::tap(*row));
    } else {
      EXPECT_EQ(*screen::swipeActions(*row), std::vector<std::string>{"删除"});
      EXPECT_TRUE(screen::pressSwipeAction(*row, "删除"));
    }
    EXPECT_TRUE(screen::tap(*shown.find("5")));
    EXPECT_EQ(screen->rows->acts, (std::vector<std::string>{c.act, "edit1"}));
    shops->navigationController()->popViewController(false);
    mztest::ui::advance(1);
  }
}

// The reach check sees each kind of thing a person touches or scrolls to: where the display gives
// it no number (or no list to scroll), the check names it.
TEST_F(ScreenTextTest, TheReachCheckNamesEachKindTheDisplayLeftOut) {
  auto accounts = std::make_shared<AccountScreen>();
  accounts->rows->selects = false;
  shops->navigationController()->pushViewController(accounts, false);
  mztest::ui::advance(1);
  auto strip = std::make_shared<ScrollView>(Rect(0, 300, 320, 120));
  strip->setContentSize({4 * 120, 120});
  std::vector<std::shared_ptr<View>> thumbs;
  for (int i = 0; i < 4; ++i) {
    auto thumb = std::make_shared<ImageView>(Rect(15 + 120.0 * i, 0, 100, 120));
    thumb->setUserInteractionEnabled(true);
    thumb->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
    strip->addSubview(thumb);
    thumbs.push_back(thumb);
  }
  accounts->view()->addSubview(strip);
  // The first picture of the strip is the chosen one: a tick, its mark's highlighted picture.
  auto tick = std::make_shared<ImageView>(nullptr, Image::withColor(Color::rgb255(255, 58, 49), {20, 20}));
  tick->setFrame(Rect(75, 5, 20, 20));
  tick->setHighlighted(true);
  thumbs.front()->addSubview(tick);
  // A view held to record and one stroked sideways, each a gesture of its own and nothing else.
  auto gestured = [&accounts](const char* text, double y, std::shared_ptr<GestureRecognizer> g) {
    auto v = std::make_shared<Label>(Rect(10, y, 150, 30));
    v->setText(text);
    v->setUserInteractionEnabled(true);
    v->addGestureRecognizer(std::move(g));
    accounts->view()->addSubview(v);
    return std::shared_ptr<View>(v);
  };
  auto hold = gestured("按住说话", 430, std::make_shared<LongPressGestureRecognizer>());
  auto stroke = gestured("滑动切换", 470, std::make_shared<SwipeGestureRecognizer>(SwipeGestureRecognizer::Direction::Left));
  // An action sheet carrying a choice of its own beside its buttons.
  auto sheet = std::make_shared<ActionSheet>("选择范围", std::string("取消"), std::nullopt, std::vector<std::string>{"确定"});
  sheet->setFrame(Rect(0, 300, 320, 180));
  auto everything = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 100, 30));
  everything->setTitle(std::string("全部商品"));
  everything->addAction(kTouchUpInside, [](Control&) {});
  sheet->addSubview(everything);
  // A sheet takes every touch while it shows, so the screen's own cases are judged without it.
  auto dropElementOf = [](const std::shared_ptr<View>& v) {
    return [v](ScreenText& s) { std::erase_if(s.elements, [&v](const auto& e) { return e.view.lock() == v; }); };
  };
  // A chosen state printed without its mark: the element's label loses it.
  auto unmark = [](std::function<bool(const screen::ScreenElement&)> which) {
    return [which](ScreenText& s) {
      for (auto& e : s.elements) {
        if (which(e)) e.label = platform::screen::reading::withoutMarks(e.label);
      }
    };
  };
  const auto before = ScreenText::capture();
  auto unmarkedWarning = [&before](const char* drawer, const std::function<bool(const screen::ScreenElement&)>& which) {
    const auto e = std::find_if(before.elements.begin(), before.elements.end(), which);
    if (e == before.elements.end()) return std::string("(no such element)");
    return "unmarked: " + std::string(drawer) + " drawn chosen in [" + std::to_string(e->number) + " " +
           platform::screen::reading::withoutMarks(e->label) + "], printed without a mark, in 更换提现账户";
  };
  auto chosenAccount = [](const screen::ScreenElement& e) { return e.kind == screen::ScreenElement::Kind::Row && e.indexPath.row == 0; };
  auto chosenPicture = [thumb = thumbs.front()](const screen::ScreenElement& e) { return e.view.lock() == thumb; };

  struct Case {
    const char* kind;
    std::function<void(ScreenText&)> leaveOut;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"a chosen row printed without its mark", unmark(chosenAccount), unmarkedWarning("View", chosenAccount)},
      {"a chosen picture printed without its tick", unmark(chosenPicture), unmarkedWarning("ImageView", chosenPicture)},
      {"a row's own swipe actions",
       [](ScreenText& s) {
         std::erase_if(s.elements, [](const auto& e) { return e.kind == screen::ScreenElement::Kind::Row && e.indexPath.row == 1; });
       },
       "unreachable: row \"中国工商银行(4321) 编辑\" (swipe actions) in 更换提现账户"},
      {"content beyond a strip's edge",
       [&strip](ScreenText& s) { std::erase_if(s.lists, [&strip](const auto& l) { return l.lock() == strip; }); },
       "unreachable: ScrollView \"\" content beyond its edge, no list to scroll, in 更换提现账户"},
      {"an action sheet's content", dropElementOf(everything), "unreachable: Button \"全部商品\" in 更换提现账户"},
      {"a long press of its own", dropElementOf(hold), "unreachable: Label \"按住说话\" (long press) in 更换提现账户"},
      {"a stroke of its own", dropElementOf(stroke), "unreachable: Label \"滑动切换\" (swipe) in 更换提现账户"},
      {"rows not yet made of a list",
       [&accounts](ScreenText& s) {
         std::erase_if(s.lists, [&accounts](const auto& l) { return l.lock() == accounts->table; });
         accounts->table->setContentSize({320, 4000});
       },
       "unreachable: TableView \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const bool onSheet = std::string(c.kind) == "an action sheet's content";
    if (onSheet) sheet->showInView(accounts->view());
    else if (sheet->isVisible()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    auto shown = ScreenText::capture();
    EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front() << "\n" << shown.text();
    c.leaveOut(shown);
    const auto warnings = shown.unreached();
    // A list's warning quotes every text in it; the case names its start.
    const bool named = std::any_of(warnings.begin(), warnings.end(), [&c](const std::string& w) {
      const std::string end = "content beyond its edge, no list to scroll, in 更换提现账户";
      return w == c.warning || (w.rfind(c.warning, 0) == 0 && w.size() > end.size() && w.compare(w.size() - end.size(), end.size(), end) == 0);
    });
    EXPECT_TRUE(named) << c.warning << "\n" << ::testing::PrintToString(warnings);
  }
}

// `more` names a list by an element in it or a text it shows; the strip's fourth picture comes in
// sight, and a number, once it is scrolled sideways.
TEST_F(ScreenTextTest, AListIsNamedByAnElementOrATextInItAndScrolledSidewaysShowsWhatLayBeyond) {
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("宣传册背景");
  shops->navigationController()->pushViewController(screen, false);
  mztest::ui::advance(1);
  auto strip = std::make_shared<ScrollView>(Rect(0, 100, 320, 130));
  strip->setContentSize({4 * 120 + 30, 130});
  const char* styles[] = {"商务蓝", "清新绿", "典雅灰", "喜庆中国风"};
  for (int i = 0; i < 4; ++i) {
    auto thumb = std::make_shared<View>(Rect(15 + 120.0 * i, 0, 100, 120));
    auto name = std::make_shared<Label>(Rect(0, 100, 100, 20));
    name->setText(styles[i]);
    thumb->addSubview(name);
    thumb->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
    strip->addSubview(thumb);
  }
  auto caption = std::make_shared<Label>(Rect(10, 70, 200, 20));
  caption->setText("选择背景");
  screen->view()->addSubview(caption);
  screen->view()->addSubview(strip);

  auto shown = ScreenText::capture();
  EXPECT_FALSE(shown.find("喜庆中国风")) << shown.text();
  ASSERT_TRUE(shown.find("商务蓝")) << shown.text();
  EXPECT_EQ(shown.listHolding(std::to_string(shown.find("商务蓝")->number)), strip) << shown.text();
  EXPECT_EQ(shown.listHolding("清新绿"), strip);
  EXPECT_EQ(shown.listHolding("选择背景"), nullptr) << "a text outside every list names none";
  strip->drag({strip->contentOffset().x + 320, 0});
  shown = ScreenText::capture();
  EXPECT_TRUE(shown.find("喜庆中国风")) << shown.text();
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front();
}

// A view laid straight in the window (a pie's legend) is laid out as the screens are: its list
// reads its rows.
TEST_F(ScreenTextTest, AListInAViewLaidInTheWindowReadsItsRows) {
  auto legend = std::make_shared<ViewController>();
  auto table = std::make_shared<TableView>(Rect(30, 100, 260, 300), TableViewStyle::Plain);
  table->registerCell("Cell", CellStyle::Value1);
  table->setDataSource(shops->rows);
  legend->view()->setBackgroundColor(Color{0, 0, 0, 0.5});
  legend->view()->addSubview(table);
  mztest::ui::keyWindow()->addSubview(legend->view());
  mztest::ui::advance(0.1);
  const auto text = ScreenText::capture().text();
  // The dimmed sheet covers the screen under it: its rows are the only elements.
  EXPECT_NE(text.find("sheet:\n  # 公司1\n  - [1 店铺11 | 管理员]\n"), std::string::npos) << text;
}

// A text set on two lines (a prompt inside a pie) prints on one line, as one piece, and a control
// so titled is found by it.
TEST_F(ScreenTextTest, ATextOnTwoLinesPrintsOnOne) {
  auto prompt = std::make_shared<Label>(Rect(100, 420, 80, 40));
  prompt->setText("点击色块\n查看数据");
  shops->view()->addSubview(prompt);
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(200, 420, 80, 40));
  button->setTitle(std::string("查看\n 全部"));
  button->addAction(kTouchUpInside, [](Control&) {});
  shops->view()->addSubview(button);
  const auto shown = ScreenText::capture();
  EXPECT_TRUE(shown.contains("点击色块 查看数据")) << shown.text();
  EXPECT_TRUE(shown.find("查看 全部")) << shown.text();
  for (const auto& l : shown.lines) EXPECT_EQ(l.find('\n'), std::string::npos) << l;
}

// A clear button over a state bar's last slot goes by the slot's words, printed once; a state
// chosen from its menu and drawn in the slot as the chosen one marks it.
TEST_F(ScreenTextTest, AClearButtonOverWordsGoesByThemOnceAndCarriesTheirChosenState) {
  auto bar = std::make_shared<View>(Rect(0, 420, 320, 36));
  std::shared_ptr<Label> slot;
  for (int i = 0; i < 3; ++i) {
    slot = std::make_shared<Label>(Rect(100.0 * i, 0, 100, 34));
    slot->setText(i == 0 ? "待付款" : i == 1 ? "待发货" : "更多状态");
    bar->addSubview(slot);
  }
  auto more = std::make_shared<Button>(ButtonType::Custom, Rect(200, 0, 100, 34));
  int opened = 0;
  more->addAction(kTouchUpInside, [&opened](Control&) { ++opened; });
  bar->addSubview(more);
  shops->view()->addSubview(bar);
  auto shown = ScreenText::capture();
  const auto text = shown.text();
  EXPECT_NE(text.find("[6 更多状态]"), std::string::npos) << text;
  EXPECT_EQ(text.find("更多状态"), text.rfind("更多状态")) << "printed once\n" << text;
  ASSERT_TRUE(shown.find("更多状态"));
  EXPECT_TRUE(screen::tap(*shown.find("更多状态")));
  EXPECT_EQ(opened, 1);

  slot->setText("已完成");
  slot->setAccessibilitySelected(true);
  shown = ScreenText::capture();
  EXPECT_TRUE(shown.contains("[6 已完成 *]")) << shown.text();
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front();
}

// Templates laid as pictures only: an item goes by its picture's name, one whose picture has no
// name stays "(item)".
TEST_F(ScreenTextTest, AnItemThatIsOnlyAPictureGoesByItsPicture) {
  struct Pictures : CollectionViewDataSource {
    long numberOfItems(CollectionView&, long) override { return 2; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& c, IndexPath ip) override {
      auto cell = c.dequeueReusableCell("P", ip);
      for (const auto& old : cell->contentView()->subviews()) old->removeFromSuperview();
      auto picture = std::make_shared<ImageView>(Rect(0, 0, 100, 80));
      picture->setImage(Image::withColor(Color::rgb255(200, 180, 120), {100, 80}));
      if (ip.row == 0) picture->image()->setName("template_double");
      cell->contentView()->addSubview(picture);
      return cell;
    }
  };
  auto source = std::make_shared<Pictures>();
  CollectionViewFlowLayout layout;
  layout.itemSize = {100, 80};
  auto grid = std::make_shared<CollectionView>(Rect(0, 420, 320, 90), layout);
  grid->registerCell("P", [](const std::string& id) { return std::make_shared<CollectionViewCell>(id); });
  grid->setDataSource(source);
  grid->reloadData();
  shops->view()->addSubview(grid);
  const auto text = ScreenText::capture().text();
  EXPECT_NE(text.find("- [6 (item template_double)]\n- [7 (item)]\n"), std::string::npos) << text;
}

// A picture playing its frames (a recording's sound waves) reads so, on the screen and in a row;
// one at rest, or animating without frames, reads nothing.
TEST_F(ScreenTextTest, APicturePlayingItsFramesReadsAsAnimatingWhereItLies) {
  auto waves = [] {
    auto picture = std::make_shared<ImageView>(Rect(200, 80, 20, 20));
    picture->setAnimationImages({Image::withColor(Color::black(), {20, 20}), Image::withColor(Color::whiteColor(), {20, 20})});
    return picture;
  };
  auto onScreen = waves();
  shops->view()->addSubview(onScreen);
  auto cells = shops->table->visibleCells();
  ASSERT_FALSE(cells.empty());
  auto inRow = waves();
  inRow->setFrame(Rect(200, 10, 20, 20));
  cells.front()->contentView()->addSubview(inRow);
  EXPECT_EQ(text().find("(animating)"), std::string::npos) << text();

  inRow->startAnimating();
  EXPECT_NE(text().find("- [3 店铺11 | (animating) | 管理员]\n"), std::string::npos) << text();
  EXPECT_TRUE(ScreenText::capture().find("店铺11")) << "the row is still found by its first field";
  onScreen->startAnimating();
  EXPECT_NE(text().find("\n(animating)\n"), std::string::npos) << text();

  inRow->stopAnimating();
  onScreen->setAnimationImages({});
  EXPECT_EQ(text().find("(animating)"), std::string::npos) << text();
}

TEST_F(ScreenTextTest, ARowIsFoundByItsFirstFieldOnlyWhenNoOtherRowStartsSo) {
  struct Case {
    const char* target;
    const char* label;  // null: no element
  };
  shops->rows->sections = {{"店铺11", "店铺12"}, {"店铺11"}};
  shops->table->reloadData();
  const auto shown = ScreenText::capture();
  const std::vector<Case> cases = {
      {"店铺12", "店铺12"},    // its whole label
      {"店铺11", nullptr},      // two rows start so: the whole label is needed
      {"店铺1", nullptr},       // a part of a field is no field
      {"店铺11 | 管理员", "店铺11 | 管理员"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto* e = shown.find(c.target);
    if (!c.label) {
      EXPECT_EQ(e, nullptr) << e->label;
      continue;
    }
    ASSERT_TRUE(e) << shown.text();
    EXPECT_EQ(e->label, c.label);
  }
  shops->rows->sections = {{"店铺11", "店铺12"}, {"店铺21"}};
  shops->table->reloadData();
  const auto again = ScreenText::capture();
  ASSERT_TRUE(again.find("店铺11"));
  EXPECT_EQ(again.find("店铺11")->label, "店铺11 | 管理员");
}

// Pages side by side (a paging list's tabs) and a list under an opaque view in front (search
// results) are out of sight: not printed, not numbered.
TEST_F(ScreenTextTest, WhatLiesBesideTheWindowOrUnderAnOpaqueViewIsNotRead) {
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("商品管理");
  shops->navigationController()->pushViewController(screen, false);
  mztest::ui::advance(1);
  auto pages = std::make_shared<ScrollView>(Rect(0, 64, 320, 300));
  pages->setPagingEnabled(true);
  pages->setContentSize({640, 300});
  std::vector<int> taps(2);
  for (int i = 0; i < 2; ++i) {
    auto goods = std::make_shared<Button>(ButtonType::Custom, Rect(320.0 * i + 10, 10, 200, 40));
    goods->setTitle(std::string(i == 0 ? "在售商品" : "仓库商品"));
    goods->addAction(kTouchUpInside, [&taps, i](Control&) { ++taps[static_cast<std::size_t>(i)]; });
    pages->addSubview(goods);
  }
  screen->view()->addSubview(pages);
  auto read = [] { return ScreenText::capture(); };
  EXPECT_TRUE(read().find("在售商品"));
  EXPECT_FALSE(read().contains("仓库商品")) << read().text();
  pages->setContentOffset({320, 0});
  EXPECT_FALSE(read().contains("在售商品")) << read().text();
  ASSERT_TRUE(read().find("仓库商品"));
  EXPECT_TRUE(screen::tap(*read().find("仓库商品")));
  EXPECT_EQ(taps, (std::vector<int>{0, 1}));

  auto results = std::make_shared<View>(Rect(0, 64, 320, 400));
  auto found = std::make_shared<Label>(Rect(10, 100, 200, 20));
  found->setText("找到的订单");
  results->addSubview(found);
  screen->view()->addSubview(results);
  EXPECT_TRUE(read().contains("仓库商品")) << "a clear view in front hides nothing";
  results->setBackgroundColor(Color::white(1));
  EXPECT_FALSE(read().contains("仓库商品")) << read().text();
  EXPECT_TRUE(read().contains("找到的订单"));
  EXPECT_TRUE(read().warnings.empty()) << read().warnings.front();
}

TEST_F(ScreenTextTest, ViewsWithoutWordsGoByTheirRoleLabelPictureOrColour) {
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("颜色");
  shops->navigationItem().setBackBarButtonItem(std::make_shared<BarButtonItem>("", BarButtonItem::Style::Plain, nullptr));
  shops->navigationController()->pushViewController(screen, false);
  mztest::ui::advance(1);
  std::vector<std::string> tapped;
  auto add = [&](std::shared_ptr<Button> b, const std::string& name) {
    b->addAction(kTouchUpInside, [&tapped, name](Control&) { tapped.push_back(name); });
    screen->view()->addSubview(b);
  };
  auto swatch = std::make_shared<Button>(ButtonType::Custom, Rect(10, 100, 30, 30));
  swatch->setBackgroundColor(Color::rgb255(0x11, 0xad, 0x62));
  add(swatch, "green");
  auto labelled = std::make_shared<Button>(ButtonType::Custom, Rect(50, 100, 30, 30));
  accessibility::setLabel(*labelled, "菜单");
  add(labelled, "menu");
  auto dimmed = std::make_shared<Button>(ButtonType::Custom, Rect(90, 100, 60, 30));
  dimmed->setTitle(std::string("分享"));
  accessibility::setDimmed(*dimmed, true);
  add(dimmed, "share");

  // A dot of colour that acts on nothing is a mark; a clear button over words goes by them.
  auto dot = std::make_shared<Button>(ButtonType::Custom, Rect(160, 100, 8, 8));
  dot->setBackgroundColor(Color::rgb255(255, 102, 0));
  screen->view()->addSubview(dot);
  auto words = std::make_shared<Label>(Rect(200, 100, 80, 30));
  words->setText("更多状态");
  screen->view()->addSubview(words);
  add(std::make_shared<Button>(ButtonType::Custom, Rect(200, 100, 100, 30)), "more");
  // The current option of a chooser carries a tick in its own box, shown as the tick's
  // highlighted picture.
  auto option = std::make_shared<View>(Rect(10, 200, 200, 50));
  auto online = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 200, 50));
  online->setTitle(std::string("在线接待"));
  online->addAction(kTouchUpInside, [&tapped](Control&) { tapped.push_back("online"); });
  auto tick = std::make_shared<ImageView>(nullptr, Image::withColor(Color::rgb255(255, 58, 49), {20, 20}));
  tick->setFrame(Rect(170, 15, 20, 20));
  tick->setHighlighted(true);
  option->addSubview(online);
  option->addSubview(tick);
  screen->view()->addSubview(option);
  // A button whose selected state draws a tick of its own, selected.
  auto all = std::make_shared<Button>(ButtonType::Custom, Rect(10, 260, 100, 30));
  all->setTitle(std::string("全选"));
  all->setImage(Image::withColor(Color::white(0.8, 1), {20, 20}));
  all->setImage(Image::withColor(Color::rgb255(255, 58, 49), {20, 20}), kStateSelected);
  all->setSelected(true);
  add(all, "all");
  // Levels whose marks lie inside their buttons: the chosen one's mark draws its highlighted tick.
  for (const bool chosen : {false, true}) {
    auto level = std::make_shared<Button>(ButtonType::Custom, Rect(10, chosen ? 340 : 300, 200, 40));
    level->setTitle(std::string(chosen ? "客服" : "普通管理员"));
    auto mark = std::make_shared<ImageView>(nullptr, Image::withColor(Color::rgb255(255, 58, 49), {20, 20}));
    mark->setFrame(Rect(170, 10, 20, 20));
    mark->setHighlighted(chosen);
    level->addSubview(mark);
    add(level, "level");
  }

  const auto shown = ScreenText::capture();
  EXPECT_NE(shown.text().find("[1 (button 返回)]  << 颜色 >>"), std::string::npos) << shown.text();
  EXPECT_NE(shown.text().find("\n•\n[5 更多状态]\n[6 \u2713 在线接待]\n"), std::string::npos) << "the words under the clear control name it, printed once\n"
                                                                                    << shown.text();
  for (const char* target : {"(button #11ad62)", "(button 菜单)", "分享", "更多状态", "在线接待"}) {
    const auto* e = shown.find(target);
    ASSERT_TRUE(e) << target << "\n" << shown.text();
    EXPECT_TRUE(screen::tap(*e));
  }
  EXPECT_EQ(tapped, (std::vector<std::string>{"green", "menu", "share", "more", "online"}));
  EXPECT_EQ(shown.find("分享")->label, "分享 (dimmed)");
  ASSERT_TRUE(shown.find("全选")) << shown.text();
  EXPECT_EQ(shown.find("全选")->label, "\u2713 全选") << "a selected button drawing its own selected picture is ticked";
  ASSERT_TRUE(shown.find("客服") && shown.find("普通管理员")) << shown.text();
  EXPECT_EQ(shown.find("客服")->label, "\u2713 客服") << "a tick drawn by a mark inside the button";
  EXPECT_EQ(shown.find("普通管理员")->label, "普通管理员") << "its mark draws no tick";
  EXPECT_TRUE(screen::tap(*shown.find("(button 返回)")));
  mztest::ui::advance(1);
  EXPECT_EQ(ScreenText::capture().title, "店铺");
}

// Under an alert the rows read dimmed, as much of them as the alert box leaves in sight: a row whose
// words the box covers gives a person nothing to read or act on, and is not printed as a bare row.
TEST_F(ScreenTextTest, UnderAnAlertARowWhoseWordsTheBoxCoversIsNotPrinted) {
  shops->rows->sections = {{"店铺11", "店铺12", "店铺13", "店铺14", "店铺15", "店铺16", "店铺17"}};
  auto alert = std::make_shared<AlertController>(std::nullopt, "确定放弃认证吗？", AlertController::Style::Alert);
  alert->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
  alert->addAction(std::make_shared<AlertAction>("确定", AlertAction::Style::Default));
  shops->presentViewController(alert, true);
  // The list narrower than the box, at every offset of a row's height, so the box's edges cut the
  // rows at every place: above their words, through them, below them.
  for (int offset = 0; offset < 44; offset += 2) {
    SCOPED_TRACE(offset);
    shops->table->setFrame(Rect(40, 110.0 + offset, 240, 400));
    shops->table->reloadData();
    mztest::ui::advance(1);
    const auto shown = text();
    EXPECT_NE(shown.find("alert: 确定放弃认证吗？"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("(row)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("- [店铺11 | 管理员]\n"), std::string::npos) << shown;
  }
}

TEST_F(ScreenTextTest, AnAlertViewReadsWhatAScreenLaidInIt) {
  auto alert = std::make_shared<AlertView>("银行卡提现", "", std::string("取消"), std::vector<std::string>{"确认提现"});
  auto content = std::make_shared<View>(Rect(20, 0, 230, 150));
  for (const char* text : {"实收提现金额:", "100.00元"}) {
    auto l = std::make_shared<Label>(Rect(20, content->subviews().size() * 30.0, 190, 20));
    l->setText(text);
    content->addSubview(l);
  }
  alert->addSubview(content);
  alert->show();
  const auto shown = text();
  EXPECT_NE(shown.find("alert: 银行卡提现\n  实收提现金额:\n  100.00元\n  [1 取消] [2 确认提现]\n"), std::string::npos) << shown;
}

// A screen lays its own choices in an alert controller's view (the permission levels under
// "选择权限"): they are read, numbered and pressed like any view, and the reach check sees them.
TEST_F(ScreenTextTest, AnAlertControllerReadsWhatAScreenLaidInIt) {
  // Blank lines make room in the box for the levels, laid from the box's corner.
  auto alert = std::make_shared<AlertController>(std::nullopt, "选择权限\n\n\n\n\n\n\n\n\n", AlertController::Style::Alert);
  std::vector<std::string> chosen;
  auto container = std::make_shared<View>(Rect(13.5, 40, 243, 132));
  auto caption = std::make_shared<Label>(Rect(0, 0, 243, 20));
  caption->setText("当前: 客服");
  container->addSubview(caption);
  for (const char* level : {"高级管理员", "客服"}) {
    auto b = std::make_shared<Button>(ButtonType::Custom, Rect(0, 30.0 + 40.0 * (container->subviews().size() - 1), 243, 36));
    b->setTitle(level);
    b->addAction(kTouchUpInside, [&chosen, level](Control&) { chosen.push_back(level); });
    container->addSubview(b);
  }
  alert->view()->addSubview(container);
  alert->addAction(std::make_shared<AlertAction>("取消", AlertAction::Style::Cancel));
  alert->addAction(std::make_shared<AlertAction>("确定", AlertAction::Style::Default));
  shops->presentViewController(alert, true);
  mztest::ui::advance(1);

  const auto screen = ScreenText::capture();
  const auto shown = screen.text();
  EXPECT_NE(shown.find("alert: 选择权限\n  当前: 客服\n  [1 高级管理员]\n  [2 客服]\n  [3 取消] [4 确定]\n"), std::string::npos) << shown;
  EXPECT_TRUE(screen.warnings.empty()) << screen.warnings.front();
  const auto* level = screen.find("高级管理员");
  ASSERT_TRUE(level) << shown;
  EXPECT_TRUE(screen::tap(*level));
  EXPECT_EQ(chosen, std::vector<std::string>{"高级管理员"});
}

// The check that keeps every control within reach: a view in sight that takes a touch and got no
// number is named; views the display leaves out of sight or that take no touch are not.
TEST_F(ScreenTextTest, AViewThatTakesATouchButGotNoNumberIsReported) {
  EXPECT_TRUE(ScreenText::capture().warnings.empty());
  auto holder = std::make_shared<Button>(ButtonType::Custom, Rect(10, 470, 200, 40));
  holder->setTitle(std::string("通知"));
  holder->addAction(kTouchUpInside, [](Control&) {});
  auto inner = std::make_shared<Control>(Rect(150, 5, 40, 30));
  inner->addAction(kTouchUpInside, [](Control&) {});
  holder->addSubview(inner);
  shops->view()->addSubview(holder);
  auto shown = ScreenText::capture();
  EXPECT_TRUE(shown.warnings.empty()) << "a button's insides are its own: " << shown.warnings.front();

  // The tab bar reads its tabs only: anything else laid on it cannot be reached.
  auto strange = std::make_shared<Control>(Rect(250, 5, 40, 30));
  auto caption = std::make_shared<Label>(Rect(0, 0, 40, 30));
  caption->setText("签到");
  strange->addSubview(caption);
  strange->addAction(kTouchUpInside, [](Control&) {});
  tabs->tabBar()->addSubview(strange);
  shown = ScreenText::capture();
  ASSERT_EQ(shown.warnings.size(), 1u) << shown.text();
  EXPECT_EQ(shown.warnings.front(), "unreachable: Control \"签到\" in 店铺");
  strange->setUserInteractionEnabled(false);
  EXPECT_TRUE(ScreenText::capture().warnings.empty()) << "a control that takes no touches is no gap";
}

namespace {

// A printed screen of elements of one kind, numbered from 1 in the order given.
ScreenText printed(screen::ScreenElement::Kind kind, std::initializer_list<const char*> labels) {
  ScreenText shown;
  for (const char* label : labels) {
    screen::ScreenElement e;
    e.number = static_cast<int>(shown.elements.size()) + 1;
    e.kind = kind;
    e.label = label;
    shown.elements.push_back(e);
  }
  return shown;
}

}  // namespace

// A person names a view that shows no words by what a reader hears for it ("tap 关闭"); words an
// element shows itself come first.
TEST(ScreenTextNames, AViewWithoutWordsIsFoundByItsNameAlone) {
  const auto shown = printed(screen::ScreenElement::Kind::Button, {"(button 关闭)", "\u2713 (view 文艺复古)",
                                                                   "(button 删除) (dimmed)", "(view)", "搜索", "(button 搜索)"});
  struct Case {
    const char* name;
    int number;  // 0: no element
  };
  const std::vector<Case> cases = {
      {"关闭", 1},           {"(button 关闭)", 1}, {"文艺复古", 2},  // without its tick
      {"删除", 3},           {"button", 0},        {"view", 0},     // a role is no name
      {"(view)", 4},         {"文艺", 0},          {"搜索", 5},     // its own words before a name
      {"(button 搜索)", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* e = shown.find(c.name);
    EXPECT_EQ(e ? e->number : 0, c.number);
  }
}

// A row goes by its first field after any count or rank it starts with, alone or before a note
// of its own in brackets; a name two rows start with names neither.
TEST(ScreenTextNames, ARowIsNamedByItsFirstFieldAfterTheCountsItStartsWith) {
  const auto shown = printed(screen::ScreenElement::Kind::Row, {"1 | 陈小姐 (龙井常客) | ￥300.00", "2 | 王先生 | ￥120.00",
                                                                "3 | 王先生 | ￥80.00", "12 | 5 | 李女士", "西湖龙井 | 12"});
  struct Case {
    const char* name;
    std::vector<int> rows;
  };
  const std::vector<Case> cases = {
      {"陈小姐", {1}},
      {"陈小姐 (龙井常客)", {1}},
      {"陈", {}},          // a part of a field is no field
      {"龙井常客", {}},    // nor is the note
      {"王先生", {2, 3}},  // two rows: ambiguous
      {"李女士", {4}},     // after two counts
      {"5", {4}},          // a count named is that field
      {"西湖龙井", {5}},
      {"12", {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> found;
    for (const auto* e : shown.rowsNamed(c.name)) found.push_back(e->number);
    EXPECT_EQ(found, c.rows);
    const auto* e = shown.find(c.name);
    if (c.rows.size() == 1 && std::string(c.name) != "5" && std::string(c.name) != "12") {
      ASSERT_TRUE(e);
      EXPECT_EQ(e->number, c.rows.front());
    }
    if (c.rows.size() != 1) {
      EXPECT_EQ(e, nullptr);
    }
    EXPECT_EQ(shown.ambiguity(c.name).has_value(), c.rows.size() > 1);
  }
  EXPECT_EQ(shown.ambiguity("王先生"),
            "\"王先生\" is ambiguous: rows \"2 2 | 王先生 | ￥120.00\", \"3 3 | 王先生 | ￥80.00\" all start so; name one by its number");
}

namespace {

// A toast goes by itself and lets touches through.
class Toast : public View {
 public:
  using View::View;
  bool pointInside(Point) const override { return false; }
};

}  // namespace

// What lies over a control decides whether it acts: an opaque panel, even inside a clear container,
// a shade (a dimmed view that takes touches, or a clear cover that closes a menu) and a sheet laid in
// the window over the screen each take the touch, so the control is not numbered, is no gap for the
// check, and a command naming it is told it is covered. What a clear cover lies over still shows, so
// it is printed without a number. A clear view that acts on nothing takes the touch too, as on the
// phone, and the check names the control it leaves out of reach. What takes no touch covers nothing.
TEST_F(ScreenTextTest, AControlUnderWhatTakesItsTouchesIsCoveredAndDoesNotAct) {
  int signIns = 0;
  auto signIn = std::make_shared<Button>(ButtonType::Custom, Rect(110, 70, 100, 30));
  signIn->setTitle(std::string("签到"));
  signIn->addAction(kTouchUpInside, [&signIns](Control&) { ++signIns; });
  shops->view()->addSubview(signIn);
  auto window = mztest::ui::keyWindow();
  const Rect whole = shops->view()->bounds();

  struct Case {
    const char* name;
    bool covers;
    // Lays the covering view(s) and returns what to take away afterwards.
    std::function<std::shared_ptr<View>()> lay;
    const char* alsoRead;  // a line the covering adds to the print, if any
    bool stillSeen = false;  // covered, but drawn over by nothing: printed without a number
    const char* warning = nullptr;  // the reach check's line, where what covers it is a fault
  };
  const std::vector<Case> cases = {
      {"an opaque panel inside a clear container", true,
       [&] {
         auto container = std::make_shared<View>(Rect(0, 60, 320, 100));
         auto panel = std::make_shared<View>(Rect(0, 0, 320, 100));
         panel->setBackgroundColor(Color::white(1));
         container->addSubview(panel);
         shops->view()->addSubview(container);
         return container;
       },
       nullptr},
      {"a dimmed view that takes touches", true,
       [&] {
         auto shade = std::make_shared<View>(whole);
         shade->setBackgroundColor(Color::black().withAlpha(0.3));
         shops->view()->addSubview(shade);
         return shade;
       },
       nullptr},
      {"a clear cover that closes a menu", true,
       [&] {
         auto cover = std::make_shared<Button>(ButtonType::Custom, whole);
         cover->addAction(kTouchUpInside, [](Control&) {});
         shops->view()->addSubview(cover);
         return std::static_pointer_cast<View>(cover);
       },
       "(shade)", true},
      {"a dimmed sheet laid in the window", true,
       [&] {
         auto sheet = std::make_shared<View>(window->bounds());
         sheet->setBackgroundColor(Color::black().withAlpha(0.6));
         auto close = std::make_shared<Button>(ButtonType::Custom, Rect(140, 400, 40, 40));
         close->setTitle(std::string("知道了"));
         close->addAction(kTouchUpInside, [](Control&) {});
         sheet->addSubview(close);
         window->addSubview(sheet);
         return sheet;
       },
       "知道了"},
      {"a dimmed view that takes no touches", false,
       [&] {
         auto tint = std::make_shared<View>(whole);
         tint->setBackgroundColor(Color::black().withAlpha(0.3));
         tint->setUserInteractionEnabled(false);
         shops->view()->addSubview(tint);
         return tint;
       },
       nullptr},
      // The phone's hit test gives the touch to whatever lies over the control, drawn or not.
      {"a clear view over it", true,
       [&] {
         auto container = std::make_shared<View>(Rect(100, 60, 120, 50));
         shops->view()->addSubview(container);
         return container;
       },
       nullptr, true, "unreachable: Button \"签到\""},
      {"a toast in the window", false,
       [&] {
         auto toast = std::make_shared<Toast>(Rect(60, 60, 200, 60));
         toast->setBackgroundColor(Color::black().withAlpha(0.7));
         auto message = std::make_shared<Label>(Rect(0, 0, 200, 60));
         message->setText("保存成功");
         toast->addSubview(message);
         window->addSubview(toast);
         return toast;
       },
       "toast: 保存成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ScreenText::capture().find("签到"));
    auto laid = c.lay();
    const auto shown = ScreenText::capture();
    if (c.alsoRead) {
      EXPECT_TRUE(shown.contains(c.alsoRead)) << shown.text();
    }
    EXPECT_EQ(shown.warnings, c.warning ? std::vector<std::string>{std::string(c.warning) + " in 店铺"} : std::vector<std::string>{});
    if (c.covers) {
      EXPECT_FALSE(shown.find("签到")) << shown.text();
      EXPECT_EQ(shown.contains("[签到]"), c.stillSeen) << shown.text();
      EXPECT_TRUE(shown.isCovered("签到")) << shown.text();
    } else {
      const auto* e = shown.find("签到");
      ASSERT_TRUE(e) << shown.text();
      EXPECT_FALSE(shown.isCovered("签到"));
      EXPECT_TRUE(screen::tap(*e));
    }
    laid->removeFromSuperview();
  }
  EXPECT_EQ(signIns, 2);
}

// The check sees a list whose data source holds rows the table never laid out: nothing of it can
// be seen or tapped. Once laid out, its rows are numbered and the check is quiet.
TEST_F(ScreenTextTest, AListWithRowsInItsSourceButNoneLaidOutIsReported) {
  auto late = std::make_shared<ShopRows>();
  late->sections = {};
  auto table = std::make_shared<TableView>(Rect(0, 300, 320, 150));
  table->registerCell("Cell", CellStyle::Value1);
  table->setDataSource(late);
  shops->view()->addSubview(table);
  table->reloadData();
  EXPECT_TRUE(ScreenText::capture().warnings.empty());

  late->sections = {{"分店1", "分店2"}};
  table->layoutIfNeeded();
  auto shown = ScreenText::capture();
  ASSERT_EQ(shown.warnings.size(), 1u) << shown.text();
  EXPECT_EQ(shown.warnings.front(), "unreachable: TableView \"2 rows, none laid out\" in 店铺");

  table->reloadData();
  shown = ScreenText::capture();
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front();
  EXPECT_TRUE(shown.find("分店2")) << shown.text();
}

TEST(ScreenTextNoWindow, NothingShownReadsAsNoScreen) {
  EXPECT_EQ(ScreenText::capture().text(), "(no screen)\n");
  EXPECT_TRUE(ScreenText::capture().elements.empty());
}

}  // namespace
