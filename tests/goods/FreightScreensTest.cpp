/*
 * Drives the freight list, the uniform fee's entry screen and a template's rule screen against
 * scripted replies. A test scripts the reply for `kPath`, pushes the list with `open` or goes one
 * screen further with `openFee`, then acts on cells, fields and alerts and settles before it looks
 * at the result. The list's choice arrives through `backblock` in `handed`, while an edited
 * uniform fee comes back in the list's `postFee`. Amounts are held in fen and shown in yuan, so
 * 1250 appears as 12.50.
 */
#include <gtest/gtest.h>

#include "goods/MZFreightService.h"
#include "goods/MZFreightSettingViewController.h"
#include "goods/MZProductFreightCell.h"
#include "goods/MZProductFreightTemplateViewController.h"
#include "goods/MZProductFreightViewController.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScreenText.h"
#include "tests/goods/GoodsTestSupport.h"

namespace {

namespace ui = mztest::ui;
using goodstest::fixture;
using nlohmann::json;

// Built from the service's own method path, so the scripted route follows when `kTemplates`
// changes.
const std::string kPath = std::string("/gw/oauthentry/") + std::string(MZFreightService::kTemplates.path);

class FreightScreensTest : public goodstest::ToastingScreenTest {
 protected:
  // The fee is in fen and a template id of 0 stands for the uniform fee. The block appends to
  // `handed`, which outlives the single screen, so a test that opens the list again has to clear
  // it first.
  std::shared_ptr<MZProductFreightViewController> open(std::optional<std::int64_t> templateId, std::int64_t feeFen = 0) {
    auto screen = std::make_shared<MZProductFreightViewController>();
    screen->postFee = feeFen;
    screen->delivery_template_id = templateId;
    screen->backblock = [this](const std::shared_ptr<MZFreightModel>& entry) { handed.push_back(entry); };
    push(screen);
    return screen;
  }
  // Row 0 is the uniform fee and template i of the reply stands in row i + 1. The cast gives null
  // for another cell class, and callers dereference the result unchecked.
  std::shared_ptr<MZProductFreightCell> cell(MZProductFreightViewController& screen, long row) {
    return std::dynamic_pointer_cast<MZProductFreightCell>(screen.tableView->cellForRow({0, row}));
  }
  // Answers -1 when no row is marked and the last marked row when several are. With rows 1 and 3
  // both marked it answers 3, so expecting 1 also proves that row 3 is unmarked.
  long chosenRow(MZProductFreightViewController& screen) {
    long chosen = -1;
    for (long row = 0; row < screen.tableView->numberOfRows(0); ++row) {
      if (cell(screen, row)->selectBackgroundBtn->isSelected()) chosen = row;
    }
    return chosen;
  }
  // The footer's label is reached by its tag, so tag 10 has to stay on the hint text.
  std::string hint(MZProductFreightViewController& screen) {
    return std::dynamic_pointer_cast<platform::Label>(screen.footView->viewWithTag(10))->text();
  }
  // The uniform fee's own screen, opened from its row of a list without templates (`list`).
  std::shared_ptr<MZFreightSettingViewController> openFee(std::int64_t feeFen = 0) {
    // An empty list leaves the uniform fee as row 0 and nothing else to select. `list` keeps the
    // list screen for the checks made after returning; the answer is null if another screen is on
    // top, so callers assert it first.
    http->on("GET", kPath).json(json{{"response", {{"list", json::array()}}}});
    list = open(0, feeFen);
    EXPECT_TRUE(ui::selectRow(*list->tableView, {0, 0}));
    settle();
    return std::dynamic_pointer_cast<MZFreightSettingViewController>(top());
  }
  std::vector<std::shared_ptr<MZFreightModel>> handed;
  std::shared_ptr<MZProductFreightViewController> list;
};

TEST_F(FreightScreensTest, WithoutTemplatesOnlyTheUniformFeeIsOffered) {
  http->on("GET", kPath).json(json{{"response", {{"list", json::array()}}}});
  auto screen = open(0);
  ASSERT_EQ(screen->tableView->numberOfRows(0), 1);
  EXPECT_EQ(cell(*screen, 0)->titleLable->text(), "统一运费（元）");
  EXPECT_EQ(cell(*screen, 0)->detailLable->text(), "0.00");
  EXPECT_EQ(chosenRow(*screen), 0);
  // `rfind` with position 0 matches at the start of the text alone, so this is a prefix check and
  // the rest of the hint may vary.
  EXPECT_EQ(hint(*screen).rfind("您暂未创建其他运费模版，请登录\"127.0.0.1:8084\"\n通过", 0), 0u);
}

TEST_F(FreightScreensTest, TheItemsTemplateIsChosenAndHandedBackUnchanged) {
  http->on("GET", kPath).json(fixture("freight-templates.json"));
  auto screen = open(55);
  ASSERT_EQ(screen->tableView->numberOfRows(0), 4);
  // The reply's entries fill rows 1 to 3 and the duplicate sits in row 3.
  EXPECT_EQ(chosenRow(*screen), 1);  // the first of the two entries with id 55
  EXPECT_EQ(cell(*screen, 1)->detailLable->text(), "已被3个商品使用");
  EXPECT_EQ(cell(*screen, 2)->detailLable->text(), "未被商品使用");
  EXPECT_EQ(hint(*screen).rfind("需要创建更多运费模板，请登录", 0), 0u);
  ui::tapBack(*nav);
  settle();
  // Nothing was tapped in the list: leaving by back is enough to hand the marked entry over,
  // exactly once.
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0]->name, "江浙沪包邮");
}

// Id 99 is matched by no template, because it is absent from the reply or because no usable reply
// came. Row 0 is then drawn as chosen, but that mark is no decision: handing it back would replace
// the item's template with the uniform fee.
TEST_F(FreightScreensTest, AnUnknownChoiceIsNeverHandedBackAsTheUniformFee) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport&)> script;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"template no longer listed", [](auto& t) { t.on("GET", kPath).json(fixture("freight-templates.json")); }, {}},
      {"request failed", [](auto& t) { t.on("GET", kPath).fail(platform::Error::kTimedOut); }, {"获取数据失败"}},
      {"server refused", [](auto& t) {
         t.on("GET", kPath).json(json{{"error_response", {{"code", 50010}, {"msg", "店铺已关闭"}}}});
       }, {"店铺已关闭"}},
      {"templates not arrived yet", [](auto& t) { t.on("GET", kPath).hold(); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A transport of its own for each case, so a route scripted for one case cannot answer the
    // next.
    mztest::ScriptedHttp scripted;
    c.script(*scripted);
    handed.clear();
    auto screen = open(99);
    EXPECT_EQ(chosenRow(*screen), 0);
    EXPECT_EQ(toasts(), c.toasts);
    ui::tapBack(*nav);
    settle();
    EXPECT_EQ(top(), root);
    EXPECT_TRUE(handed.empty());
    // The held reply is let through after the screen was popped, so its completion runs for a
    // screen no longer on the stack. In the other cases nothing is held.
    scripted->releaseHeld();
    settle();
  }
}

TEST_F(FreightScreensTest, PickingARowHandsItBackAndLeaves) {
  http->on("GET", kPath).json(fixture("freight-templates.json"));
  auto screen = open(0, 500);
  EXPECT_EQ(cell(*screen, 0)->detailLable->text(), "5.00");
  // Row 2 is the reply's second template, id 56.
  ASSERT_TRUE(ui::tap(*cell(*screen, 2)->selectBtn));
  settle();
  EXPECT_EQ(top(), root);
  ASSERT_FALSE(handed.empty());
  // Picking may hand the entry back more than once, on the tap and again on leaving; what counts
  // is that no other entry is among them.
  for (const auto& entry : handed) EXPECT_EQ(entry->id, 56);

  // Picking the row already chosen only leaves; the choice still goes back as the screen goes.
  handed.clear();
  screen = open(0, 500);
  ASSERT_TRUE(ui::tap(*cell(*screen, 0)->selectBtn));
  settle();
  EXPECT_EQ(top(), root);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0]->post_fee, 500);
}

TEST_F(FreightScreensTest, TheUniformFeeIsTypedWithinRangeAndSaved) {
  auto fee = openFee();
  ASSERT_TRUE(fee);
  auto screen = list;
  EXPECT_EQ(fee->freightTextField->text(), "0");
  EXPECT_TRUE(fee->freightTextField->isFirstResponder());

  struct Case {
    std::vector<std::string> keys;
    std::size_t accepted;
    std::vector<std::string> toasts;
  };
  // Typing stops at the first refused key. 1, 10 and 100 go in and 1000 is refused, hence 3; 999.
  // is still accepted but 999.9 exceeds the limit, hence 4; 999.00 equals the limit and goes in
  // whole. A third fraction digit is refused without a toast.
  const std::vector<Case> cases = {
      {{"1", "0", "0", "0"}, 3, {"超出0-999的范围"}},
      {{"9", "9", "9", ".", "9"}, 4, {"超出0-999的范围"}},
      {{"9", "9", "9", ".", "0", "0"}, 6, {}},
      {{"1", ".", "2", "3", "4"}, 4, {}},  // two fraction digits at most
  };
  for (const auto& c : cases) {
    // Each case counts keys from an empty field, so what the previous case left has to go first.
    ASSERT_TRUE(ui::eraseText(*fee->freightTextField));
    EXPECT_EQ(typeEach(*fee->freightTextField, c.keys), c.accepted);
    EXPECT_EQ(toasts(), c.toasts);
  }
  // A 9 in front of 99.5 would make 999.5.
  fee->freightTextField->setText("99.5");
  // Asked directly with an empty range at position 0, which typing at the end cannot produce. The
  // limit has to be applied to the resulting text, not to the key or to the old amount.
  EXPECT_FALSE(fee->textFieldShouldChangeCharacters(*fee->freightTextField, {0, 0}, "9"));
  // Reading the toasts also empties them. The refusal above is discarded here, so the check after
  // 保存 sees its own message alone.
  toasts();

  ASSERT_TRUE(ui::eraseText(*fee->freightTextField));
  ASSERT_TRUE(ui::tapButton("保存"));
  // An empty field is not taken as 0: saving is refused and the screen stays, so the amount can be
  // typed next.
  EXPECT_EQ(toasts(), std::vector<std::string>{"请先输入运费金额"});
  ASSERT_TRUE(ui::type(*fee->freightTextField, "8"));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(top(), screen);
  // 8 yuan are stored as 800 fen, and the row of the list shows the new amount.
  EXPECT_EQ(screen->postFee, 800);
  EXPECT_EQ(cell(*screen, 0)->detailLable->text(), "8.00");
}

TEST_F(FreightScreensTest, LeavingTheFeeScreenAsksOnlyAfterAChange) {
  auto fee = openFee(1250);
  ASSERT_TRUE(fee);
  auto screen = list;
  EXPECT_EQ(fee->freightTextField->text(), "12.50");
  // 12.5 and 12.50 are both 1250 fen, so the comparison has to be made on the amount; comparing
  // the texts would ask without need.
  fee->freightTextField->setText("12.5");  // the same amount
  fee->backAction();
  settle();
  EXPECT_EQ(top(), screen);

  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  fee = std::dynamic_pointer_cast<MZFreightSettingViewController>(top());
  ASSERT_TRUE(ui::eraseText(*fee->freightTextField));
  ASSERT_TRUE(ui::type(*fee->freightTextField, "3"));
  fee->backAction();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "还未保存运费金额，是否返回");
  // Choosing to save first closes the alert, keeps the fee screen and returns the focus to the
  // field.
  ASSERT_TRUE(ui::pressAlertButton("先去保存"));
  settle();
  EXPECT_EQ(top(), fee);
  EXPECT_TRUE(fee->freightTextField->isFirstResponder());
  fee->backAction();
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  settle();
  EXPECT_EQ(top(), screen);
  // The typed 3 is dropped: the list keeps 1250 instead of taking 300.
  EXPECT_EQ(screen->postFee, 1250);
}

TEST_F(FreightScreensTest, ATemplateShowsItsRulesWithFeesInYuan) {
  http->on("GET", kPath).json(fixture("freight-templates.json"));
  auto screen = open(0);
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 1}));
  settle();
  auto detail = std::dynamic_pointer_cast<MZProductFreightTemplateViewController>(top());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "江浙沪包邮");
  ASSERT_EQ(detail->tableView->numberOfSections(), 4);
  const auto& sections = detail->tableViewModel->sectionModelArray;
  // Sections are separated by 10 points, and the last of the four gets 20.
  EXPECT_EQ(sections[2]->footerHeight, 10);
  EXPECT_EQ(sections[3]->footerHeight, 20);
  const auto texts = ui::visibleTexts(detail->view());
  // The rule fees arrive in fen as text, so an additional fee of "250" has to appear as 2.50. The
  // texts are searched wherever they stand on the screen; their order is not checked.
  for (const char* shown : {"已被3个商品使用", "江苏 浙江 上海", "5.00", "0.00", "10.00", "2.50"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
  }
}

// The accessory is where a finger opens a row's entry: 详情 shown whole (not cut to "…") opens the
// uniform fee, laid below the bar, and a template's information mark its rules.
TEST_F(FreightScreensTest, TheAccessoryShowsItsWordsWholeAndOpensItsEntry) {
  http->on("GET", kPath).json(fixture("freight-templates.json"));
  auto screen = open(0);
  auto uniform = cell(*screen, 0);
  uniform->layoutIfNeeded();
  // The cell's layout gives the button its frame and the button's own layout gives the title its
  // frame. Both have to run before the title's width is read.
  uniform->accessoryBtn->layoutIfNeeded();
  const auto& title = *uniform->accessoryBtn->titleLabel();
  EXPECT_EQ(uniform->accessoryBtn->currentTitle(), "详情");
  // A text measured wider than its label would be cut.
  EXPECT_LE(platform::FontMetrics::width("详情", title.font()), title.frame().width());

  ASSERT_TRUE(ui::tap(*uniform->accessoryBtn));
  settle();
  auto fee = std::dynamic_pointer_cast<MZFreightSettingViewController>(top());
  ASSERT_TRUE(fee);
  // The fee screen's amount box lies 15 points below the bar, its field in reach.
  EXPECT_EQ(ui::windowTop(*fee->freightTextField->superview()), ui::windowBottom(*nav->navigationBar()) + 15);
  EXPECT_TRUE(ui::eraseText(*fee->freightTextField));
  EXPECT_TRUE(ui::type(*fee->freightTextField, "5"));
  // Popped through the navigation controller, since `backAction` would stop to ask about the
  // unsaved 5.
  nav->popViewController(false);
  settle();
  ASSERT_TRUE(ui::tap(*cell(*screen, 1)->accessoryBtn));
  settle();
  auto detail = std::dynamic_pointer_cast<MZProductFreightTemplateViewController>(top());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "江浙沪包邮");
  // Leaving may have handed back the entry the list opened with, whose id is 0; a template's id
  // would mean that the accessory had chosen its row.
  EXPECT_TRUE(handed.empty() || handed.back()->id == 0);  // opening chose nothing
}

// A person opens a row's detail by its 详情 (the uniform fee) or its info mark (a template): the
// check button covers the rest of the row, so each is read as an element of its own, and a tap on
// it through the screen opens that row's screen.
TEST_F(FreightScreensTest, EachRowsDetailOpensFromItsOwnElement) {
  http->on("GET", kPath).json(fixture("freight-templates.json"));
  for (long row : {0L, 1L}) {
    SCOPED_TRACE(row);
    auto screen = open(0);
    const auto shown = platform::screen::ScreenText::capture();
    auto accessory = cell(*screen, row)->accessoryBtn;
    // Matched by the view itself, not by its words, so the tap goes to this row's accessory even
    // if another element reads the same.
    auto element = std::find_if(shown.elements.begin(), shown.elements.end(),
                                [&](const auto& e) { return e.view.lock() == accessory; });
    ASSERT_NE(element, shown.elements.end()) << shown.text();
    ASSERT_TRUE(platform::screen::tap(*element));
    settle();
    if (row == 0) {
      EXPECT_TRUE(std::dynamic_pointer_cast<MZFreightSettingViewController>(top()));
    } else {
      auto detail = std::dynamic_pointer_cast<MZProductFreightTemplateViewController>(top());
      ASSERT_TRUE(detail);
      EXPECT_EQ(detail->title(), "江浙沪包邮");
    }
    // Back to the root, so the next row starts from a list of its own.
    nav->popToRootViewController(false);
    settle();
  }
}

// The fee screen is laid out from the navigation bar's bottom: its amount field, the hint and 保存
// all in sight and in reach, nothing under the bar.
TEST_F(FreightScreensTest, TheFeeScreenStandsBelowTheBar) {
  auto fee = openFee();
  ASSERT_TRUE(fee);
  EXPECT_GT(ui::windowTop(*fee->freightTextField), ui::windowBottom(*nav->navigationBar()));
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  // The streamed part is evaluated only on failure, when there is at least one warning, so
  // `front()` is not reached on an empty list.
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front() << "\n" << shown.text();
  EXPECT_TRUE(shown.find("保存")) << shown.text();
}

// The amount column narrows as the screen widens, from 75 points at 320 to 27 at 414.
TEST(FreightTemplateLayoutTest, RegionRowsAndAmountColumnsFollowTheScreenWidth) {
  EXPECT_EQ(MZProductFreightTemplateViewController::amountWidth(320), 75);
  EXPECT_EQ(MZProductFreightTemplateViewController::amountWidth(375), 52.5);
  EXPECT_EQ(MZProductFreightTemplateViewController::amountWidth(414), 27);
  // 16 * 1.25 * 1.5 gives 30 points a line. One line stays under the minimum row height of 44, so
  // empty and short regions get 44, while two lines need 60.
  const double line = 16 * 1.25 * 1.5;
  EXPECT_EQ(MZProductFreightTemplateViewController::regionLayout("", 320).rowHeight, 44);
  EXPECT_EQ(MZProductFreightTemplateViewController::regionLayout("短", 320).rowHeight, 44);
  // 26 CJK characters of 16 points are 416 points: 1.5 lines of a 280-point line, so two.
  const std::string long26 = "一二三四五六七八九十一二三四五六七八九十一二三四五六";
  EXPECT_EQ(MZProductFreightTemplateViewController::regionLayout(long26, 320).rowHeight, 2 * line);
}

}  // namespace
