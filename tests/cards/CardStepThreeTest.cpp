// Step three of a card: the telephone rule, the notes and their placeholder, the activation and
// store-scope choices in both sheet forms, and the checks in order.
#include <gtest/gtest.h>

#include "cards/MZStepThreeController.h"
#include "cards/MZMemberCardService.h"
#include "platform/ui/Application.h"
#include "tests/cards/CardScreensTestSupport.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
namespace ui = mztest::ui;

// Checks the rules of a card's third step first as plain functions on a text or a card, then
// through the screen itself. The screen tests hand a card to the controller before it is pushed,
// then type, tap rows and press sheet buttons, and look for the result in the card, the fields and
// isUpdate. Level and system version are shared settings, so they have to be set before the screen
// opens.
TEST(StepThreeChecks, TheTelephoneRule) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // An empty number passes, so the telephone is optional. The whole text has to match: one more
  // digit, a letter at either end, a hyphen or a blank is enough to refuse it.
  const std::vector<Case> cases = {
      {"", true},
      {"13912345678", true},
      {"15012345678", true},
      {"18912345678", true},
      {"13412345678", true},
      {"12912345678", false},
      {"1391234567", false},
      {"139123456789", false},
      {"01012345678", true},     // 0, 10 and eight digits
      {"0571123456", false},     // a three-digit area code needs 7 or 8 more
      {"05711234567", true},
      {"021-12345678", false},
      {"139 1234 5678", false},
      {"x13912345678", false},
      {"13912345678x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MZStepThreeController::isMobileNumber(c.text), c.accepted) << c.text;
}

TEST(StepThreeChecks, TheNotesThenTheTelephoneInOrder) {
  struct Case {
    std::string notes, tel;
    std::optional<std::string> message;
  };
  std::string longest;
  // Each of these characters takes three bytes in UTF-8, so the text has 900 bytes but 300
  // characters. It must pass, which shows that the limit counts characters.
  for (int i = 0; i < 300; ++i) longest += "字";
  // The notes are judged before the telephone: where both are wrong, as in the first and fourth
  // cases, the message is about the notes. Notes of blanks alone count as empty, and no message
  // means the card passes.
  const std::vector<Case> cases = {
      {"", "bad", "使用须知不能为空"},
      {"   ", "", "使用须知不能为空"},
      {longest, "", std::nullopt},
      {longest + "a", "bad", "使用须知不超过300个字符"},
      {"到店出示", "12345", "请输入正确的号码"},
      {"到店出示", "13912345678", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tel);
    MZMemberCardModel card;
    card.describe = c.notes;
    card.service_tel = c.tel;
    EXPECT_EQ(MZStepThreeController::checkMessage(card), c.message);
  }
}

class StepThreeTest : public CardScreenTest {
 protected:
  // The level is stored before the controller is made and the card is set before the push, so both
  // are there when the view loads.
  std::shared_ptr<MZStepThreeController> open(const json& reply, std::int64_t level = 1) {
    setLevel(level);
    step = MZMemberCardScreens::make<MZStepThreeController>(MZStepBaseController::kStoryboard, MZStepThreeController::kIdentifier);
    step->memberCard = std::make_shared<MZMemberCardModel>(*S::cardFromDictionary(reply));
    push(step);
    return step;
  }
  // Asks the table's data source, so the count reflects the card as it is now.
  long sections() { return step->tableView->dataSource()->numberOfSections(*step->tableView); }
  // Each section is tapped on its first row, so the section number alone picks the choice.
  void tap(long section) {
    ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(0, section)));
    settle();
  }
  std::shared_ptr<MZStepThreeController> step;
};

TEST_F(StepThreeTest, ANormalCardHasTwoRowsATimedCardFour) {
  open(card(2));
  EXPECT_EQ(sections(), 2);
  nav->popToRootViewController(false);
  settle();
  // A timed card adds the activation and the store scope. With activation off its field stays
  // empty, while apply_type 2 shows its text.
  open(timedCard(3, {{"apply_type", 2}, {"is_need_activate", 0}}));
  EXPECT_EQ(sections(), 4);
  EXPECT_EQ(step->doorShopTF->text(), "仅商家版使用");
  EXPECT_EQ(step->activeTF->text(), "");
}

TEST_F(StepThreeTest, TheNotesPlaceholderComesAndGoes) {
  open(card(2, {{"description", ""}}));
  // The placeholder is real text in the notes view, so it must not be saved to the card as notes;
  // the checks below cover that.
  EXPECT_EQ(step->notesTV->text(), MZStepThreeController::kNotesPlaceholder);
  ASSERT_TRUE(ui::type(*step->notesTV, "凭卡九折"));
  // Ending the editing is what carries the typed notes over to the card.
  step->view()->endEditing(true);
  EXPECT_EQ(step->memberCard->describe, "凭卡九折");
  EXPECT_TRUE(step->isUpdate);
  ASSERT_TRUE(ui::type(*step->notesTV, ""));  // back into the notes, then emptied
  // Typing an empty text above only puts the cursor back and removes nothing, so the notes are
  // cleared here.
  step->notesTV->setText("");
  step->view()->endEditing(true);
  EXPECT_EQ(step->memberCard->describe, "");
  EXPECT_EQ(step->notesTV->text(), MZStepThreeController::kNotesPlaceholder);
  // Returns true when a check has failed, and has by then shown the message as the title of an
  // alert.
  EXPECT_TRUE(step->chectEmpty());
  EXPECT_EQ(ui::visibleAlert()->title, "使用须知不能为空");
}

TEST_F(StepThreeTest, TheChoicesInBothSheetForms) {
  for (const char* version : {"9.0", "8.0"}) {
    SCOPED_TRACE(version);
    platform::Application::shared().setSystemVersion(version);
    // Starts with activation on and one chosen store, so both choices have something to undo.
    open(timedCard(3, {{"apply_type", 3}, {"is_need_activate", 1},
                       {"store_list", {{{"store_id", "1"}, {"name", "一店"}}}}}));
    tap(1);
    ASSERT_TRUE(ui::visibleAlert());
    // The button names the change it would make: while activation is on it offers to cancel it,
    // and once it is off the next tap offers to turn it on.
    EXPECT_EQ(ui::visibleAlert()->buttons.front(), "取消填写会员资料");
    ASSERT_TRUE(ui::pressAlertButton("取消填写会员资料"));
    settle();
    EXPECT_EQ(step->memberCard->is_need_activate, 0);
    EXPECT_EQ(step->activeTF->text(), "");
    tap(1);
    ASSERT_TRUE(ui::pressAlertButton("填写会员资料"));
    settle();
    EXPECT_EQ(step->memberCard->is_need_activate, 1);

    tap(2);
    ASSERT_TRUE(ui::pressAlertButton("仅商家版使用"));
    settle();
    EXPECT_EQ(step->memberCard->apply_type, 2);
    // Choosing apply_type 2 also empties the store list, so the one store does not stay on a card
    // that no longer uses it.
    EXPECT_TRUE(step->memberCard->store_list.empty());
    EXPECT_EQ(step->doorShopTF->text(), "仅商家版使用");
    tap(2);
    // Cancelling keeps the scope picked just before, and the card still counts as changed.
    ASSERT_TRUE(ui::pressAlertButton("取消"));
    settle();
    EXPECT_EQ(step->memberCard->apply_type, 2);
    EXPECT_TRUE(step->isUpdate);
    nav->popToRootViewController(false);
    settle();
  }
  // The version is shared by the whole test program, so the 8.0 of the last round must not stay
  // set.
  platform::Application::shared().setSystemVersion("9.0");
}

TEST_F(StepThreeTest, CustomerServiceChangesNothing) {
  // At level 0 the fields are locked and the rows for activation and store scope open no sheet.
  open(timedCard(3, {{"apply_type", 2}}), 0);
  EXPECT_FALSE(step->telTF->isEnabled());
  EXPECT_FALSE(step->notesTV->isEditable());
  tap(1);
  tap(2);
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_FALSE(step->isUpdate);
}

TEST_F(StepThreeTest, SavingSendsTheTelephoneAndNotes) {
  http->on("POST", gateway(S::kUpdate.path)).json(success(true));
  open(card(2));
  // The field is emptied first, so that the typed digits make up the whole number.
  ASSERT_TRUE(ui::eraseText(*step->telTF));
  ASSERT_TRUE(ui::type(*step->telTF, "01012345678"));
  ASSERT_TRUE(ui::tap(*step->saveButton));
  settle();
  auto all = sentTo(S::kUpdate.path);
  // One tap on save sends exactly one update.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(sent(all.front()).at("service_tel"), "01012345678");
  EXPECT_EQ(toasts(), std::vector<std::string>{"修改成功"});
}

}  // namespace
}  // namespace cardstest
