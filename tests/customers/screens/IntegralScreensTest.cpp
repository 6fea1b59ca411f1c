// The point-rule list and form driven as a person would: the rows, the four condition states and
// their rows, the checks in their order, the amount sent exactly, the change test on save and
// back, deleting without a reload, and read-only customer service.
#include <gtest/gtest.h>

#include "customers/screens/MZCreateIntegralController.h"
#include "customers/screens/MZIntegralController.h"
#include "tests/customers/screens/TagScreensTestSupport.h"

namespace tagstest {
namespace {

namespace ui = mztest::ui;
using S = MZCustomerSettingService;
using Condition = MZCreateIntegralController::Condition;

// Builds one row as the server sends it: notice on and no condition stored. Entries of more
// replace fields of the same key, so {{"trade_limit", 3}} turns the 0 into 3 and leaves the other
// defaults. The amount is text with two decimals, which matters to the form's change test.
json rule(int id, const std::string& name, int points, json more = json::object()) {
  json row = {{"id", id},          {"name", name},      {"give_points", points}, {"is_send_notice", 1},
              {"trade_limit", 0},  {"fans_follow", 0},  {"amount_limit", "0.00"}};
  for (auto& [k, v] : more.items()) row[k] = v;
  return row;
}
// Takes any json and not only an array, so that a text, a null or an object can be put where the
// list belongs.
json rulesReply(json rows) { return {{"response", {{"rules", std::move(rows)}}}}; }
json ok() { return {{"response", {{"is_success", true}}}}; }

// Holds the list screen and the steps shared by the tests; the form is read from the top of the
// navigation stack whenever it is needed.
class IntegralScreens : public TagScreenTest {
 protected:
  // Queues the reply before the push, because showing the list sends the read. The reply serves
  // one request only, so a test that expects a second read has to queue another.
  void openList(json rows) {
    http->on("GET", gateway(S::kRules)).once().json(rulesReply(std::move(rows)));
    MZIntegralController::registerScreens();
    list = std::make_shared<MZIntegralController>();
    push(list);
    settle();
  }
  // Gives null when the top screen is not the form, which lets a test tell that a tap opened
  // nothing.
  std::shared_ptr<MZCreateIntegralController> form() { return std::dynamic_pointer_cast<MZCreateIntegralController>(top()); }
  // Uses EXPECT because an ASSERT needs a function that returns void; a tap that fails is reported
  // and the caller still gets whatever is on top.
  std::shared_ptr<MZCreateIntegralController> openRow(long row) {
    EXPECT_TRUE(ui::selectRow(*list->tableView, platform::IndexPath::forRow(row, 0)));
    settle();
    return form();
  }
  std::shared_ptr<MZCreateIntegralController> openNew() {
    EXPECT_TRUE(pressBarItem(list->navigationItem().rightBarButtonItem()));
    settle();
    return form();
  }
  // Taps the condition row and presses a button of the sheet.
  static void choose(MZCreateIntegralController& screen, const std::string& button) {
    // Section 1 holds the condition, with the row that opens the sheet first. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(ui::selectRow(*screen.tableView, platform::IndexPath::forRow(0, 1)));
    settle();
    ASSERT_TRUE(ui::pressAlertButton(button));
    settle();
  }
  // Kept by the fixture so that a test can check top() == list, meaning that the form was closed
  // and this very list is shown again.
  std::shared_ptr<MZIntegralController> list;
};

// Also checks that a filled list has its add button and no placeholder; rowTexts joins the texts
// of a row with " | ".
TEST_F(IntegralScreens, TheListShowsTheRulesInTheServersOrder) {
  openList({rule(1, "关注送积分", 10, {{"fans_follow", 1}}), rule(2, "成交3笔送积分", 30, {{"trade_limit", 3}})});
  EXPECT_EQ(list->title(), "积分管理");
  EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"关注送积分 | 奖励10积分", "成交3笔送积分 | 奖励30积分"}));
  EXPECT_TRUE(list->navigationItem().rightBarButtonItem());
  EXPECT_FALSE(placeholderShown(*list));
}

TEST_F(IntegralScreens, AListThatDoesNotMapChangesNothing) {
  openList({rule(2, "成交3笔送积分", 30, {{"trade_limit", 3}})});
  // The row has no points and no condition fields, so the reply cannot be mapped as a whole and
  // the row loaded before must stay.
  http->on("GET", gateway(S::kRules)).once().json(rulesReply({{{"id", 5}, {"name", "缺少条件"}}}));
  list->loadRules();
  settle();
  EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"成交3笔送积分 | 奖励30积分"}));
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"}) << "no list is a failure said as one";
}

// A first read the screen cannot read is a failure the merchant is told of, never "no rules"; a
// pull asks again. A rule giving points below 0 is left out.
TEST_F(IntegralScreens, UnreadableFirstReadsSaySoAndAPullAsksAgain) {
  // Each entry is a reply of status 200 whose body gives no usable rule. The last one is well
  // formed, but its single rule is left out for its -5 points, and a list emptied that way counts
  // as a failure too.
  const std::vector<std::pair<const char*, json>> unreadable = {
      {"a text", rulesReply("没有")},
      {"null", rulesReply(nullptr)},
      {"missing", {{"response", json::object()}}},
      {"an object", rulesReply({{"id", 1}})},
      {"points that are NaN", rulesReply({rule(1, "关注送积分", 10, {{"give_points", "NaN"}})})},
      {"a null response", {{"response", nullptr}}},
      {"only a rule giving points below 0", rulesReply({rule(1, "关注送积分", -5)})},
  };
  MZIntegralController::registerScreens();
  // Runs one pass more than there are entries: 0 to 6 take the bodies above and pass 7 answers
  // with HTTP 500, which is not a json body and so has its own branch.
  for (std::size_t i = 0; i <= unreadable.size(); ++i) {
    SCOPED_TRACE(i < unreadable.size() ? unreadable[i].first : "HTTP 500");
    if (i < unreadable.size()) {
      http->on("GET", gateway(S::kRules)).once().json(unreadable[i].second);
    } else {
      http->on("GET", gateway(S::kRules)).once().reply(500, "text/html", "<html>busy</html>");
    }
    // A new list for each pass, so that it is a first read with no older rows to fall back on.
    list = std::make_shared<MZIntegralController>();
    push(list);
    settle();
    // Exactly one toast is expected in each pass, so those of an earlier pass must not be counted
    // again.
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
    EXPECT_TRUE(list->rows().empty());
    EXPECT_FALSE(placeholderShown(*list));

    // Here the rule with -5 points is dropped as well, but a readable one remains, so the read
    // succeeds and shows one row.
    http->on("GET", gateway(S::kRules)).once().json(rulesReply({rule(1, "关注送积分", -5), rule(2, "成交3笔送积分", 30)}));
    list->tableView->refreshControl()->userTriggered();
    settle();
    // The spinner has to stop once the answer is in, or the list would look as if it were still
    // loading.
    EXPECT_FALSE(list->tableView->refreshControl()->isRefreshing());
    EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"成交3笔送积分 | 奖励30积分"}));
    // Takes this pass's list off the stack, so that the next one is pushed onto the root again.
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(IntegralScreens, ARuleOpensInItsConditionState) {
  // value is the text expected in the value field. rowsOfCondition is 2 when a limit has its own
  // row below the condition row, and 1 for the follow rule, which has no value to enter.
  struct Case {
    const char* name;
    json row;
    Condition condition;
    const char* value;
    long rowsOfCondition;
  };
  const std::vector<Case> cases = {
      {"trades win over an amount", rule(1, "a", 5, {{"trade_limit", 3}, {"amount_limit", "50.00"}}), Condition::Trades, "3", 2},
      {"an amount, in whole yuan", rule(2, "b", 5, {{"amount_limit", "50.00"}}), Condition::Amount, "50", 2},
      {"neither limit is the follow rule", rule(3, "c", 5), Condition::Follow, "", 1},
  };
  // All cases go into one list in their order, so the index of a case is also the row to tap.
  json rows = json::array();
  for (const auto& c : cases) rows.push_back(c.row);
  openList(rows);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto screen = openRow(static_cast<long>(i));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->condition, cases[i].condition);
    EXPECT_EQ(screen->valueTF->text(), cases[i].value);
    EXPECT_EQ(screen->pointsTF->text(), "5");
    // Points, condition and notice: the third section is there because a condition is set. A new
    // form without one has two.
    EXPECT_EQ(screen->numberOfSections(*screen->tableView), 3);
    EXPECT_EQ(screen->numberOfRows(*screen->tableView, 1), cases[i].rowsOfCondition);
    EXPECT_EQ(rowText(*screen->tableView, platform::IndexPath::forRow(0, 1)),
              std::string("奖励条件 | ") + MZCreateIntegralController::conditionText(cases[i].condition));
    ASSERT_TRUE(pressBarItem(screen->navigationItem().leftBarButtonItem()));
    settle();
    // A trade rule that also stored an amount is written without it: a change.
    if (ui::visibleAlert()) {
      ASSERT_TRUE(ui::pressAlertButton("确定返回"));
    }
    settle();
    // The next case taps a row of the list, so the form must be closed by now.
    EXPECT_EQ(top(), list);
  }
}

// Points are checked first, then that a condition is set, then that its value is above 0, and last
// that an amount is whole yuan. The form shows only the first refusal.
TEST_F(IntegralScreens, TheChecksComeInTheirOrder) {
  openList(json::array());
  struct Case {
    const char* points;
    const char* condition;  // a button of the sheet, or none
    const char* value;
    const char* refusal;    // none: valid
  };
  // Rows differ in what fails first: -5 points with 3 trades fails on the points alone. An amount
  // of 0.5 passes the check for above 0 and is refused as a fraction, while 199.00 is valid
  // because its fraction is zero.
  const std::vector<Case> cases = {
      {"0", "关注我的微信", "", "积分奖励值必须大于0"},
      {"-5", "以成交笔数", "3", "积分奖励值必须大于0"},
      {"7", nullptr, "", "请设置奖励条件"},
      {"7", "以成交笔数", "", "奖励笔数必须大于0"},
      {"7", "以购买金额", "0", "奖励金额必须大于0"},
      {"7", "以购买金额", "1", nullptr},
      {"7", "以购买金额", "199.5", "奖励金额须为整数元"},
      {"7", "以购买金额", "0.5", "奖励金额须为整数元"},
      {"7", "以购买金额", "199.00", nullptr},
      {"7", "关注我的微信", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.points) + " " + (c.condition ? c.condition : "unset") + " " + c.value);
    auto screen = openNew();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->numberOfSections(*screen->tableView), 2) << "unset: no notice section";
    // setText puts the text in whole, without the key by key checks that ui::type goes through, so
    // the save check alone has to judge it.
    screen->pointsTF->setText(c.points);
    if (c.condition) choose(*screen, c.condition);
    screen->valueTF->setText(c.value);
    const auto refusal = screen->validationMessage();
    // Both sides turn "no refusal" into "(valid)", so the null pointer of a valid case is not
    // compared as text.
    EXPECT_EQ(refusal.value_or("(valid)"), c.refusal ? c.refusal : "(valid)");
    // Only refused cases tap save. A valid one would send a request, and the test ends by checking
    // that none was sent.
    if (c.refusal) {
      ASSERT_TRUE(ui::tap(*screen->saveBtn));
      settle();
      auto alert = ui::visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message, c.refusal);
      EXPECT_EQ(alert->buttons, std::vector<std::string>{"好的"});
      ASSERT_TRUE(ui::pressAlertButton("好的"));
    }
    ASSERT_TRUE(pressBarItem(screen->navigationItem().leftBarButtonItem()));
    settle();
    // A form that was filled in may ask before it closes, and one left untouched may not, so the
    // question is answered only if it is there.
    if (ui::visibleAlert()) {
      ASSERT_TRUE(ui::pressAlertButton("确定返回"));
    }
    settle();
  }
  EXPECT_TRUE(sentTo(S::kRuleAdd).empty());
}

// Follows one rule through a change of condition: a cancelled sheet, refused input, the saved
// parameters and the list read again.
TEST_F(IntegralScreens, AFollowRuleBecomesAnAmountRuleInWholeYuan) {
  openList({rule(4, "关注送积分", 10, {{"fans_follow", 1}, {"is_send_notice", 0}})});
  auto screen = openRow(0);
  EXPECT_FALSE(screen->noticeSwitch->isOn());
  choose(*screen, "取消");
  EXPECT_EQ(screen->condition, Condition::Follow) << "cancel changes nothing";
  choose(*screen, "以购买金额");
  // The value row exists only now; as a follow rule the section had one row.
  EXPECT_EQ(rowText(*screen->tableView, platform::IndexPath::forRow(1, 1)), "金额");
  // A fraction stays as typed and saving refuses it with a word: never ten times the amount.
  ASSERT_TRUE(ui::type(*screen->valueTF, "12.5"));
  EXPECT_EQ(screen->valueTF->text(), "12.5");
  ASSERT_TRUE(ui::tap(*screen->saveBtn));
  settle();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, MZCreateIntegralController::kWholeYuanOnly);
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  EXPECT_TRUE(sentTo(S::kRuleUpdate).empty());
  // No more digits than the wire carries: the tenth is refused, nothing is cut later.
  screen->valueTF->setText("");
  // type reports false because the tenth digit was turned down; the nine before it stay in the
  // field.
  EXPECT_FALSE(ui::type(*screen->valueTF, "1234567890"));
  EXPECT_EQ(screen->valueTF->text(), "123456789");
  EXPECT_FALSE(ui::type(*screen->valueTF, "a"));
  screen->valueTF->setText("");
  ASSERT_TRUE(ui::type(*screen->valueTF, "125"));
  http->on("POST", gateway(S::kRuleUpdate)).json(ok());
  // The reply of the first read is used up, so the reload after saving needs its own.
  http->on("GET", gateway(S::kRules)).once().json(rulesReply({rule(4, "满125元送积分", 10, {{"amount_limit", "125.00"}})}));
  ASSERT_TRUE(ui::tap(*screen->saveBtn));
  settle();
  ASSERT_EQ(sentTo(S::kRuleUpdate).size(), 1u);
  // The whole set is compared, because the old condition must be cleared in the same request:
  // fans_follow goes from 1 to 0 as amount_limit becomes 125. The amount is sent without decimals,
  // and the notice keeps its stored 0.
  EXPECT_EQ(parametersOf(sentTo(S::kRuleUpdate)[0]), (Params{{"id", "4"},
                                                             {"give_points", "10"},
                                                             {"is_send_notice", "0"},
                                                             {"fans_follow", "0"},
                                                             {"trade_limit", "0"},
                                                             {"amount_limit", "125"}}));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"保存成功"}));
  EXPECT_EQ(top(), list);
  EXPECT_EQ(rowTexts(*list->tableView), (std::vector<std::string>{"满125元送积分 | 奖励10积分"})) << "the list reloaded";
}

TEST_F(IntegralScreens, AnUnchangedRuleSendsNothingAndAChangedOneAsksOnBack) {
  // The first rule has the default amount "0.00" and counts as unchanged when opened; the second
  // stores "100" without decimals and does not.
  openList({rule(2, "成交3笔送积分", 30, {{"trade_limit", 3}}), rule(3, "满100送积分", 30, {{"amount_limit", "100"}})});
  auto screen = openRow(0);
  // Saving without a change closes the form just as a successful save does, only with no request.
  ASSERT_TRUE(ui::tap(*screen->saveBtn));
  settle();
  EXPECT_EQ(top(), list) << "every field reads back as the form writes it";
  EXPECT_TRUE(sentTo(S::kRuleUpdate).empty());

  screen = openRow(0);
  // One tap turns the notice off, which is enough of a change for back to ask.
  ASSERT_TRUE(ui::tap(*screen->noticeSwitch));
  ASSERT_TRUE(pressBarItem(screen->navigationItem().leftBarButtonItem()));
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->message, "您的修改还未保存，返回后将会丢失");
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  settle();
  EXPECT_EQ(top(), list);

  screen = openRow(1);
  // The change test compares texts: "100" is not "100.00", so this rule counts as changed before
  // anything is touched, and back asks.
  EXPECT_TRUE(screen->hasChanges()) << "an amount stored as 100 is written 100.00";
  ASSERT_TRUE(pressBarItem(screen->navigationItem().leftBarButtonItem()));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  // Cancelling the question leaves the same form on top with its input.
  EXPECT_EQ(top(), screen);
}

TEST_F(IntegralScreens, ASavingFailureKeepsTheForm) {
  openList(json::array());
  auto screen = openNew();
  screen->pointsTF->setText("5");
  choose(*screen, "关注我的微信");
  EXPECT_EQ(screen->numberOfSections(*screen->tableView), 3);
  // The refusal comes in the body of an answered request, as error_response, and its msg is what
  // the merchant reads.
  http->on("POST", gateway(S::kRuleAdd)).json({{"error_response", {{"code", 42001}, {"msg", "已有关注规则"}}}});
  ASSERT_TRUE(ui::tap(*screen->saveBtn));
  settle();
  // A new rule is sent without an id, and its notice is on although the switch was not touched.
  // Using at(0) makes a missing request fail the test by an exception.
  EXPECT_EQ(parametersOf(sentTo(S::kRuleAdd).at(0)),
            (Params{{"give_points", "5"}, {"is_send_notice", "1"}, {"fans_follow", "1"}, {"trade_limit", "0"}, {"amount_limit", "0"}}));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"已有关注规则"}));
  EXPECT_EQ(top(), screen);
}

// Tries the deletion twice on the same form, first refused and then accepted, so a refusal must
// leave the form able to try again.
TEST_F(IntegralScreens, DeletingTakesTheRowOutWithoutAReload) {
  openList({rule(1, "关注送积分", 10, {{"fans_follow", 1}})});
  auto screen = openRow(0);
  http->on("POST", gateway(S::kRuleDelete)).once().json({{"response", {{"is_success", false}}}});
  ASSERT_TRUE(pressBarItem(screen->navigationItem().rightBarButtonItem()));
  settle();
  // Two steps are needed: 删除 in the first sheet brings up the question, and only 确定 there sends
  // the request.
  ASSERT_TRUE(ui::pressAlertButton("删除"));
  EXPECT_EQ(alertMessage(), "你确定要删除这个积分规则吗?");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_TRUE(toasts().empty()) << "a failure without an error says nothing";
  EXPECT_EQ(top(), screen);

  http->on("POST", gateway(S::kRuleDelete)).once().json(ok());
  ASSERT_TRUE(pressBarItem(screen->navigationItem().rightBarButtonItem()));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("删除"));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  // back() takes the second of the two delete requests; the id is its only parameter.
  EXPECT_EQ(parametersOf(sentTo(S::kRuleDelete).back()), (Params{{"id", "1"}}));
  EXPECT_EQ(top(), list);
  EXPECT_TRUE(list->rows().empty());
  EXPECT_FALSE(placeholderShown(*list)) << "no placeholder until the list loads again";
  // Still only the read from opening the list: the row was taken out of the rows at hand.
  EXPECT_EQ(sentTo(S::kRules).size(), 1u);
}

TEST_F(IntegralScreens, CustomerServiceOnlyReadsRules) {
  // Set before the list opens, so that both screens of this test are built for this level.
  setLevel(0);
  openList({rule(2, "成交3笔送积分", 30, {{"trade_limit", 3}})});
  EXPECT_FALSE(list->navigationItem().rightBarButtonItem()) << "no 添加";
  // The row still opens the form; what is missing is each way to change the rule.
  auto screen = openRow(0);
  EXPECT_FALSE(screen->navigationItem().rightBarButtonItem());
  EXPECT_TRUE(screen->saveBtn->isHidden());
  EXPECT_FALSE(screen->pointsTF->isEnabled());
  EXPECT_FALSE(screen->valueTF->isEnabled());
  EXPECT_FALSE(screen->noticeSwitch->isEnabled());
  // The tap itself is accepted, so the missing sheet is the form's doing and not a row that cannot
  // be selected.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, platform::IndexPath::forRow(0, 1)));
  settle();
  EXPECT_FALSE(ui::visibleAlert()) << "the condition row does nothing";
  // Nothing could be edited, so back has to close the form without a question for the last check
  // to hold.
  ASSERT_TRUE(pressBarItem(screen->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(top(), list);
}

}  // namespace
}  // namespace tagstest
