// Step two of a card: who may choose the type, the two layouts, the condition alerts, the term
// fields and their checks in order, and the level after the term fed by the selections.
#include <gtest/gtest.h>

#include "account/MZShopRights.h"
#include "cards/MZMemberCardService.h"
#include "cards/MZMemberOptionManager.h"
#include "cards/MZStepTwoController.h"
#include "tests/cards/CardScreensTestSupport.h"
#include "ui/PLAlertView.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
namespace ui = mztest::ui;

// Holds step two alone on the navigation stack. open or openNew has to run first, since sections,
// tap and enter all go through step; a test sets the selling right, where it matters, before
// opening.
class StepTwoTest : public CardScreenTest {
 protected:
  void SetUp() override {
    CardScreenTest::SetUp();
    stubSelections();
  }
  void TearDown() override {
    // The selections live in a shared instance that outlasts the test, so they are dropped here;
    // otherwise the next test could start from levels read earlier instead of from its own stub.
    MZMemberOptionManager::sharedInstance().forgetSelections();
    CardScreenTest::TearDown();
  }
  void sellsCards(bool on) {
    MZPermission permission;
    permission.is_support_sellingcard = on;
    MZShopRights::shared().permissionsRead(permission);
  }
  // The admin level is set before the screen exists, and the card before the push, so the screen
  // loads with both in place. Level 0 is the read-only customer service case, and the reply goes
  // through cardFromDictionary as a gateway card would.
  std::shared_ptr<MZStepTwoController> open(const json& reply, std::int64_t level = 1) {
    setLevel(level);
    step = MZMemberCardScreens::make<MZStepTwoController>(MZStepBaseController::kStoryboard, MZStepTwoController::kIdentifier);
    step->memberCard = std::make_shared<MZMemberCardModel>(*S::cardFromDictionary(reply));
    push(step);
    return step;
  }
  // A new card, as the creation host hands it.
  std::shared_ptr<MZStepTwoController> openNew() {
    step = MZMemberCardScreens::make<MZStepTwoController>(MZStepBaseController::kStoryboard, MZStepTwoController::kIdentifier);
    step->memberCard = std::make_shared<MZMemberCardModel>();
    push(step);
    return step;
  }
  long sections() { return step->tableView->dataSource()->numberOfSections(*step->tableView); }
  void tap(long row, long section) {
    ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(row, section)));
    settle();
  }
  // The old text is erased first because typing adds to it: 90 typed after 30 would read 3090.
  // Ending the edit is what a person does on leaving the field, and the tests read the card only
  // after it.
  void enter(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
    ASSERT_TRUE(ui::eraseText(*field));
    ASSERT_TRUE(ui::type(*field, text));
    step->tableView->endEditing(true);
  }
  std::shared_ptr<MZStepTwoController> step;
};

TEST(StepTwoChecks, ATimedCardsTermInOrder) {
  struct Case {
    const char* what;
    json term;
    std::string stock, level;
    std::optional<std::string> message;
  };
  // Each failing case spoils this term and, where it can, a later check as well, which pins the
  // order: the blank name comes with 0 days, and 0 days with a price of 0, yet only the earlier
  // message is returned.
  const json good = {{"name", "年卡"}, {"days", 365}, {"price", 0.01}, {"stock", 0}, {"downgrade_to", 5}};
  const std::vector<Case> cases = {
      {"valid", good, "0", "普通会员", std::nullopt},
      {"no name", overlay(good, {{"name", ""}}), "", "", "会员期限不能为空"},
      {"blank name", overlay(good, {{"name", "  "}, {"days", 0}}), "", "", "会员期限不能为空"},
      {"no days", overlay(good, {{"days", 0}, {"price", 0}}), "", "", "天数必须大于0"},
      {"free", overlay(good, {{"price", 0}}), "", "", "价格最低为0.01"},
      {"stock row empty", good, "", "", "库存不能为空"},
      {"negative stock", overlay(good, {{"stock", -1}}), "-1", "", "库存不能为负数"},
      {"no level shown", good, "3", "", "请选择会员卡到期后需要调整到哪个等级"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto card = *S::cardFromDictionary(timedCard(1, {{"membercard_skus", {c.term}}}));
    // Stock and level are judged by the text on screen, not by the card alone: the same term with
    // stock 0 passes with "0" and is refused with an empty text.
    EXPECT_EQ(MZStepTwoController::checkMessage(card, c.stock, c.level), c.message);
    card.membercard_type = MZMemberCardModel::kNormal;
    EXPECT_EQ(MZStepTwoController::checkMessage(card, "", ""), std::nullopt);  // a normal card needs no condition
  }
}

TEST_F(StepTwoTest, OnlyANewCardOfAShopThatSellsCardsChoosesItsType) {
  struct Case {
    bool isNew, sells, chooses;
  };
  for (const auto& c : std::vector<Case>{{true, true, true}, {true, false, false}, {false, true, false}}) {
    SCOPED_TRACE(testing::Message() << "new " << c.isNew << " sells " << c.sells);
    sellsCards(c.sells);
    c.isNew ? openNew() : open(card(3));
    tap(0, 0);
    EXPECT_EQ(ui::visibleAlert().has_value(), c.chooses);
    if (c.chooses) {
      EXPECT_EQ(ui::visibleAlert()->buttons, (std::vector<std::string>{"普通卡", "计时卡", "取消"}));
      ASSERT_TRUE(ui::pressAlertButton("计时卡"));
      settle();
      // A timed card has two sections more than a normal one, 4 against 2, and the choice has to
      // rebuild the table both ways.
      EXPECT_EQ(sections(), 4);
      EXPECT_EQ(step->typeTF->text(), "计时卡");
      tap(0, 0);
      ASSERT_TRUE(ui::pressAlertButton("普通卡"));
      settle();
      EXPECT_EQ(sections(), 2);
      EXPECT_EQ(step->memberCard->membercard_type, MZMemberCardModel::kNormal);
    } else {
      EXPECT_EQ(sections(), 2);
    }
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(StepTwoTest, AConditionAlertStoresTheTypedValueAndShowsItAsTyped) {
  open(card(3, {{"trade_limit", 0}, {"amount_limit", 100.5}}));
  // A limit of 0 loaded from the card counts as not set and shows the placeholder, while 100.5 is
  // shown with two decimals.
  EXPECT_EQ(step->tradeTF->text(), "");
  EXPECT_EQ(step->tradeTF->placeholder(), "未设置");
  EXPECT_EQ(step->amountTF->text(), "100.50");
  struct Case {
    long row;
    std::string typed;
    bool confirm;
  };
  // Rows 0, 1 and 2 are trade, amount and points. The last is cancelled, so its 300 must reach
  // neither the card nor the field.
  for (const auto& c : std::vector<Case>{{0, "0", true}, {1, "88.8", true}, {2, "300", false}}) {
    SCOPED_TRACE(c.row);
    tap(c.row, 1);
    const auto& fields = PLAlertView::shareInstance()->textFields();
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields[0]->text(), "");
    fields[0]->setText(c.typed);
    ASSERT_TRUE(ui::pressAlertButton(c.confirm ? "确定" : "取消"));
    settle();
  }
  EXPECT_EQ(step->memberCard->trade_limit, 0);
  EXPECT_EQ(step->tradeTF->text(), "0");
  EXPECT_DOUBLE_EQ(step->memberCard->amount_limit, 88.8);
  EXPECT_EQ(step->memberCard->points_limit, 0);
  EXPECT_EQ(step->pointsTF->text(), "");
  EXPECT_TRUE(step->isUpdate);
}

TEST_F(StepTwoTest, TheTermIsTypedAndItsNameIsFreeText) {
  open(timedCard(4));
  EXPECT_EQ(sections(), 4);
  enter(step->termNameTF, "V1.0.1卡");
  enter(step->daysTF, "90");
  enter(step->priceTF, "0.01");
  enter(step->stockTF, "0");
  EXPECT_FALSE(ui::type(*step->priceTF, "5"));  // a third decimal is refused
  const auto& term = step->memberCard->membercard_skus.front();
  EXPECT_EQ(term.name, "V1.0.1卡");
  EXPECT_EQ(term.days, 90);
  EXPECT_DOUBLE_EQ(term.price, 0.01);
  EXPECT_EQ(term.stock, 0);
  // chectEmpty returns true when a check fails and then shows the message as an alert; false means
  // that the checks passed.
  EXPECT_FALSE(step->chectEmpty());
  // After a reload a stock of 0 shows empty and the check asks for it again.
  step->tableView->reloadData();
  EXPECT_TRUE(step->chectEmpty());
  EXPECT_EQ(ui::visibleAlert()->message, "库存不能为空");
}

TEST_F(StepTwoTest, TheLevelAfterTheTermComesFromTheSelections) {
  open(timedCard(4));  // downgrade_to 5
  settle();
  EXPECT_EQ(step->downLevelTF->text(), "普通会员");
  ASSERT_EQ(step->levelArray.size(), 3u);
  tap(0, 3);
  ASSERT_TRUE(step->levelPicker);
  // Level 5 sits in row 1 and level 9 in row 2, so downgrade_to stores the level's own value and
  // not the picked row.
  EXPECT_EQ(step->levelPicker->selectedRow(0), 1);
  step->levelPicker->spinToRow(2, 0);
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(step->downLevelTF->text(), "银卡");
  EXPECT_EQ(step->memberCard->membercard_skus.front().downgrade_to, 9);
}

TEST_F(StepTwoTest, SavingATimedCardSendsItsTerm) {
  http->on("POST", gateway(S::kUpdate.path)).json(success(true));
  open(timedCard(4));
  enter(step->daysTF, "60");
  ASSERT_TRUE(step->saveButton && ui::tap(*step->saveButton));
  settle();
  auto all = sentTo(S::kUpdate.path);
  ASSERT_EQ(all.size(), 1u);
  const auto p = sent(all.front());
  EXPECT_EQ(p.at("sku_days"), "60");
  EXPECT_EQ(p.at("sku_names"), "月卡");
  EXPECT_EQ(toasts(), std::vector<std::string>{"修改成功"});
}

TEST_F(StepTwoTest, CustomerServiceSeesTheTermReadOnly) {
  open(timedCard(4), 0);
  for (const auto& field : {step->termNameTF, step->daysTF, step->priceTF, step->stockTF}) EXPECT_FALSE(field->isEnabled());
  // The table still accepts the tap, but at level 0 it must neither open the picker nor mark the
  // card as changed.
  tap(0, 3);
  EXPECT_FALSE(step->levelPicker);
  EXPECT_FALSE(step->isUpdate);
}

}  // namespace
}  // namespace cardstest
