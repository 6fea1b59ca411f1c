/*
 * Drives the withdrawal-account screens, namely the bank picker, the SMS code cell, the add and
 * edit form and the account list, against scripted HTTP replies. A test registers its replies
 * first, then opens a screen, taps and types, and calls settle() before it reads what an
 * asynchronous reply changed. Checks placed before settle() look on purpose at the state while a
 * request is still pending. Results are read from both ends: the labels, alerts and toasts on the
 * screen, and the parameters of the recorded requests.
 */
#include <gtest/gtest.h>

#include "account/PLIdentifyingCodeService.h"
#include "finance/MZBankPicker.h"
#include "finance/MZIdentifyCodeCell.h"
#include "finance/MZWithdrawVarloService.h"
#include "finance/MZWithdrawalAccountUpdateController.h"
#include "finance/MZWithdrawalAccountsViewController.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "shop/MZShopService.h"
#include "tests/finance/FinanceScreensSupport.h"

namespace {

using namespace financetest;
using Gate = MZWithdrawVarloService;
using Editor = MZWithdrawalAccountUpdateController;
using mztest::ui::pressAlertButton;
using mztest::ui::visibleAlert;

// Both paths are stubbed as literals, without gateway(), unlike the Gate constants.
const std::string kSmsPath = "/gw/entry/mzv.auth.sms/1.0.0/send";
const std::string kTimePath = "/gw/entry/mzv.utility.time/1.0.0/get";

// The flags say which kind of account needs a region at that bank: to_private for personal,
// to_public for company. The three records cover both kinds, company only, and neither. Wheel rows
// count from 0, so row 0 is the bank with id 1.
json banks() {
  return response({{{"id", 1}, {"name", "中国工商银行"}, {"to_private", true}, {"to_public", true}},
                   {{"id", 2}, {"name", "招商银行"}, {"to_private", false}, {"to_public", true}},
                   {{"id", 3}, {"name", "中国建设银行"}, {"to_private", false}, {"to_public", false}}});
}

// The parse result is dereferenced unchecked, so the record must be one that parses.
MZWithdrawAccountModel accountOf(const json& record) { return *platform::fromJson<MZWithdrawAccountModel>(record); }

class AccountScreensTest : public FinanceScreenTest {
 protected:
  // The shop record, which the editor and the code button read for the contact mobile.
  void stubShop() { http->on("GET", gateway(MZShopService::kGet)).json(shopRecord("13900000000")); }
  // Hands back the editor it pushed, so a test can create and open one in a single expression.
  // Stubs must be registered before the call, because tests read the contact line and the section
  // count right after it.
  std::shared_ptr<Editor> openEditor(std::shared_ptr<Editor> editor) {
    push(editor);
    return editor;
  }
  // The ASSERT_ macros return from this helper only; after a failure here the calling test still
  // runs on.
  void typeCard(Editor& editor, const std::string& digits) {
    ASSERT_TRUE(mztest::ui::tap(*editor.cardField));
    // The keystrokes that move a blank are applied by the editor itself, so the field reports them refused.
    mztest::ui::type(*editor.cardField, digits);
  }
  // Chooses the bank at `row` of the wheel in the picker's alert.
  void chooseBank(Editor& editor, long row) {
    // Row 0 of section 0 is the bank row. Opening it may first have to fetch the list, so the
    // picker is looked up only after settle().
    ASSERT_TRUE(mztest::ui::selectRow(*editor.tableview, {0, 0}));
    settle();
    ASSERT_TRUE(editor.bankPicker && editor.bankPicker->pickerView);
    editor.bankPicker->pickerView->spinToRow(row, 0);
    ASSERT_TRUE(pressAlertButton("确定"));
    settle();
  }
};

}  // namespace

// The same picker is presented in three situations, and the callback's record tells which presses
// counted as a choice.
TEST_F(AccountScreensTest, TheBankPickerOnBothSystemsAndItsFetch) {
  std::vector<std::string> chosen;
  // Captures the vector by reference, so the vector has to outlive the pickers that hold this
  // callback.
  auto take = [&](const MZBankModel& bank) { chosen.push_back(bank.name); };
  std::vector<MZBankModel> list;
  // Kept in a named variable because the loop below walks a part of it; iterating over
  // banks()["response"] directly would leave the loop with a reference into a destroyed temporary.
  const json all = banks();
  for (const auto& b : all["response"]) list.push_back(*platform::fromJson<MZBankModel>(b));

  // System 8: an action-style alert, the account's bank preselected.
  auto picker = MZBankPicker::initWithBankList(list, 2, take);
  picker->showInController(root);
  settle();
  auto alert = std::dynamic_pointer_cast<platform::AlertController>(nav->presentedViewController());
  ASSERT_TRUE(alert);
  // The number in the title is the size of the list, three here.
  EXPECT_EQ(alert->alertTitle(), "目前支持以下3家银行，请选择开户银行");
  EXPECT_EQ(alert->message(), "\n\n\n\n\n\n\n\n\n");
  // The second argument was the bank's id, 2, not a row: that bank is second in the list, hence
  // row 1.
  EXPECT_EQ(picker->pickerView->selectedRow(0), 1);
  ASSERT_TRUE(pressAlertButton("确定"));
  settle();
  EXPECT_EQ(chosen, std::vector<std::string>{"招商银行"});

  // Below 8: an action sheet; an unknown code leaves the first row, "取消" chooses nothing.
  platform::Application::shared().setSystemVersion("7.1");
  picker = MZBankPicker::initWithBankList(list, 99, take);
  picker->showInController(root);
  auto sheet = visibleAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "目前支持以下3家银行，请选择开户银行\n\n\n\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(picker->pickerView->selectedRow(0), 0);
  ASSERT_TRUE(pressAlertButton("取消"));
  // Still the one choice made in the first part, so cancelling never reached the callback.
  EXPECT_EQ(chosen.size(), 1u);
  // The same picker object can be shown again after it was cancelled.
  picker->showInController(root);
  ASSERT_TRUE(pressAlertButton("确定"));
  EXPECT_EQ(chosen.back(), "中国工商银行");

  // No list: the toast, then the network's list, which the store keeps.
  platform::Application::shared().setSystemVersion("8.0");
  http->on("POST", gateway(Gate::kSupportBanks)).json(banks()).once();
  // nullopt means that no list has been loaded yet, which is what makes the picker fetch one.
  picker = MZBankPicker::initWithBankList(std::nullopt, 0, take);
  picker->showInController(root);
  // Read before settle(), while the reply is still pending: the toast covers the wait.
  EXPECT_EQ(toasts(), std::vector<std::string>{"获取银行列表中..."});
  settle();
  ASSERT_TRUE(picker->banklist);
  EXPECT_EQ(picker->banklist->size(), 3u);
  // The alert comes up by itself once the list is in; showInController is not called a second
  // time.
  EXPECT_TRUE(std::dynamic_pointer_cast<platform::AlertController>(nav->presentedViewController()));
}

// Traces one full countdown. The first tick after the send shows 60, and tick n shows 61 - n, so
// tick 59 shows 2. Tick 60 restores the plain title and enables the button, which means that a 1
// is never shown.
TEST_F(AccountScreensTest, TheCodeButtonCountsDownSixtySeconds) {
  stubShop();
  http->on("POST", kTimePath).json(response({{"stamp_second", 1767225600}}));
  http->on("POST", kSmsPath).json(response({{"is_success", true}}));
  auto cell = MZIdentifyCodeCell::make();
  // The cell is placed straight in the root's view, with no table around it.
  root->view()->addSubview(cell);
  cell->setFrame(platform::Rect(0, 64, cell->frame().width(), cell->frame().height()));  // below the bar
  settle();
  ASSERT_TRUE(mztest::ui::tap(*cell->sendCodeBtn));
  // Checked before any reply arrives: the tap itself disables the button, so a second tap during
  // the request cannot send another message.
  EXPECT_FALSE(cell->sendCodeBtn->isEnabled());
  EXPECT_EQ(cell->sendCodeBtn->alpha(), 0.5);
  settle();
  const auto sms = requestsTo(kSmsPath);
  ASSERT_EQ(sms.size(), 1u) << "one request per tap, with the shop's contact mobile";
  EXPECT_EQ(sms[0].parameters().at("mobile"), "13900000000");
  EXPECT_EQ(sms[0].parameters().at("biz"), "update_cash_account");
  EXPECT_EQ(cell->sendCodeBtn->currentTitle(), "发送验证码") << "the first second shows the earlier text";
  mztest::ui::advance(1);
  EXPECT_EQ(cell->sendCodeBtn->currentTitle(), "发送验证码(60)");
  // One tick has passed already, so 58 more make 59 and the title shows 61 - 59 = 2.
  mztest::ui::advance(58);
  EXPECT_EQ(cell->sendCodeBtn->currentTitle(), "发送验证码(2)");
  EXPECT_FALSE(cell->sendCodeBtn->isEnabled());
  mztest::ui::advance(1);
  EXPECT_EQ(cell->sendCodeBtn->currentTitle(), "发送验证码");
  EXPECT_TRUE(cell->sendCodeBtn->isEnabled());
  EXPECT_EQ(cell->sendCodeBtn->alpha(), 1.0);
  // A cell that has the number never looks it up.
  const auto shopReads = requestsTo(gateway(MZShopService::kGet)).size();
  ASSERT_TRUE(mztest::ui::tap(*cell->sendCodeBtn));
  settle();
  // Compared with the count taken just before the tap, so the check does not depend on how many
  // reads came earlier.
  EXPECT_EQ(requestsTo(gateway(MZShopService::kGet)).size(), shopReads);
  EXPECT_EQ(requestsTo(kSmsPath).size(), 2u);
}

// The number is set on the cell beforehand, so this test needs no shop record.
TEST_F(AccountScreensTest, AFailedCodeRequestFreesTheButton) {
  http->on("POST", kTimePath).json(response({{"stamp_second", 1767225600}}));
  // The refusal comes as an error_response body, whose msg is the text the user gets to see.
  http->on("POST", kSmsPath).json({{"error_response", {{"code", 50001}, {"msg", "发送太频繁"}}}});
  auto cell = MZIdentifyCodeCell::make();
  cell->phoneNumber = "13900000000";
  root->view()->addSubview(cell);
  cell->setFrame(platform::Rect(0, 64, cell->frame().width(), cell->frame().height()));  // below the bar
  ASSERT_TRUE(mztest::ui::tap(*cell->sendCodeBtn));
  settle();
  // No advance() was needed: a failure gives the button back at once instead of making the user
  // sit out the countdown.
  EXPECT_TRUE(cell->sendCodeBtn->isEnabled());
  EXPECT_EQ(toasts(), std::vector<std::string>{"发送太频繁"});
}

// Saves the form again after each field is filled, so each attempt gets past one more check and
// stops at the next. The collected messages therefore spell out the order: bank, card number,
// name, region, branch, code.
TEST_F(AccountScreensTest, AddingChecksEachFieldInOrderThenSends) {
  stubShop();
  http->on("POST", gateway(Gate::kSupportBanks)).json(banks());
  auto editor = openEditor(Editor::initWithCreateAccount());
  EXPECT_EQ(editor->title(), "添加提现账户");
  EXPECT_EQ(editor->contactLB->text(), "验证码将以短信形式发送至手机13900000000，请注意查收，您可在店铺信息修改联系人手机号");
  std::vector<std::string> messages;
  // Presses save and expects a refusal, then closes the alert so that the next attempt finds only
  // its own. A failed ASSERT_ leaves just the lambda, but the missing message then shows up in the
  // comparison of the whole list.
  auto save = [&] {
    ASSERT_TRUE(mztest::ui::tap(*editor->saveBtn));
    auto alert = visibleAlert();
    ASSERT_TRUE(alert);
    messages.push_back(alert->message);
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"知道了"});
    ASSERT_TRUE(pressAlertButton("知道了"));
  };
  save();
  chooseBank(*editor, 0);  // 工商银行 takes personal accounts with a region
  EXPECT_EQ(editor->bankLabel->text(), "中国工商银行");
  EXPECT_EQ(editor->tableview->numberOfSections(), 3) << "the region section came in";
  // Fifteen digits, which the next save refuses as incomplete. The 8 typed after it makes sixteen,
  // and the save after that gets as far as the name.
  typeCard(*editor, "622202021234567");
  save();
  typeCard(*editor, "8");
  // The blanks after every fourth digit are for display; the request further down carries the
  // digits alone.
  EXPECT_EQ(editor->cardField->text(), "6222 0202 1234 5678");
  save();
  ASSERT_TRUE(mztest::ui::type(*editor->nameField, "林小茶"));
  save();
  // The region is written straight into the model, so no region picker is driven here.
  editor->accountModel.region_id = "330106";
  save();
  ASSERT_TRUE(mztest::ui::type(*editor->branchView, "文三路支行"));
  EXPECT_TRUE(editor->branchPlaceholder->isHidden());
  save();
  // Five digits draw the same message as an empty field, which is why that message ends the list
  // twice.
  ASSERT_TRUE(mztest::ui::type(*editor->codeTF, "12345"));
  save();
  EXPECT_EQ(messages, (std::vector<std::string>{"开户银行不能为空", "请填写正确完整的卡号信息哦", "开户姓名不能为空",
                                                "开户地区不能为空", "支行名称不能为空", "请输入6位验证码",
                                                "请输入6位验证码"}));
  // Appended to the 12345 already in the field, making the six digits 123456.
  ASSERT_TRUE(mztest::ui::type(*editor->codeTF, "6"));

  std::vector<MZWithdrawAccountModel> handed;
  editor->setUploadlistBlock([&](const std::vector<MZWithdrawAccountModel>& list) { handed = list; });
  http->on("POST", gateway(Gate::kAddCard))
      .json(response({{"is_success", true}, {"list", {{"bank", {card("901", true)}}}}}))
      .once();
  ASSERT_TRUE(mztest::ui::tap(*editor->saveBtn));
  // A form that passes the checks still asks once more, and the request goes out only after this
  // confirmation.
  EXPECT_EQ(visibleAlert()->message, "确定要绑定提现账号到这个账户上吗?");
  ASSERT_TRUE(pressAlertButton("确定"));
  settle();
  // The whole parameter map is compared, so an extra parameter fails as well as a missing one.
  // Values are text: the chosen bank goes as its id "1" and a personal account as type "0".
  EXPECT_EQ(sentTo(gateway(Gate::kAddCard)),
            (std::map<std::string, std::string>{{"sms_mobile", "13900000000"}, {"sms_captcha", "123456"},
                                                {"register_bank", "1"}, {"is_default", "1"},
                                                {"card_no", "6222020212345678"}, {"card_holder", "林小茶"},
                                                {"account_type", "0"}, {"region_id", "330106"},
                                                {"branch_name", "文三路支行"}}));
  // The list in the reply, one card, was handed to the upload block.
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(top(), root) << "the editor popped";
}

// Follows the region section through changes of bank and of account kind. The company account
// starts with three sections. Row 2 has both flags false and leaves two, row 1 allows companies
// and brings back the third, and switching to personal at that same bank removes it again.
TEST_F(AccountScreensTest, ABankWithoutTheRegionRuleDropsRegionAndBranch) {
  stubShop();
  http->on("POST", gateway(Gate::kSupportBanks)).json(banks());
  // The last argument makes it a company account, as the name label checked below confirms.
  auto company = accountOf(card("902", true, "6222020212345678", 1));
  company.region_id = "330106";
  company.branch_name = "文三路支行";
  company.register_bank = 1;
  auto editor = openEditor(Editor::initWithUpdateAccount(company));
  EXPECT_EQ(editor->title(), "编辑提现账户");
  EXPECT_EQ(editor->tableview->numberOfSections(), 3);
  EXPECT_EQ(editor->nameTitleLabel->text(), "公司名称");
  chooseBank(*editor, 2);  // 建设银行 takes neither kind with a region
  EXPECT_EQ(editor->tableview->numberOfSections(), 2);
  // Personal with 招商银行 (company only): still no region; company with it: the region again.
  chooseBank(*editor, 1);
  EXPECT_EQ(editor->tableview->numberOfSections(), 3);
  ASSERT_TRUE(editor->segmentControl->tapSegment(0));
  EXPECT_EQ(editor->tableview->numberOfSections(), 2);
  EXPECT_EQ(editor->nameTitleLabel->text(), "开户姓名");
  EXPECT_EQ(editor->nameField->placeholder(), "需与银行开户身份证上姓名一致");

  // Only the code has to be typed, since the other inputs come filled from the account.
  ASSERT_TRUE(mztest::ui::type(*editor->codeTF, "123456"));
  // The call itself succeeds and the refusal is in is_success. json::array() gives an empty array,
  // where bare braces would give null.
  http->on("POST", gateway(Gate::kUpdateCard)).json(response({{"is_success", false}, {"list", {{"bank", json::array()}}}})).once();
  ASSERT_TRUE(mztest::ui::tap(*editor->saveBtn));
  EXPECT_EQ(visibleAlert()->message, "确定要修改当前提现账号吗?");
  ASSERT_TRUE(pressAlertButton("确定"));
  settle();
  auto sent = sentTo(gateway(Gate::kUpdateCard));
  // Absence is tested with count() because operator[] would insert the missing key.
  EXPECT_EQ(sent.count("region_id"), 0u);
  EXPECT_EQ(sent.count("branch_name"), 0u);
  EXPECT_EQ(sent["card_id"], "902");
  // The id of the bank chosen last, not the 1 the account came with.
  EXPECT_EQ(sent["register_bank"], "2");
  EXPECT_EQ(toasts(), std::vector<std::string>{"更新失败"});
  EXPECT_EQ(top(), editor) << "a refused update keeps the screen";
  EXPECT_EQ(company.bank_name, "中国建设银行") << "the caller's account is untouched";

  // The back arrow asks every time.
  ASSERT_TRUE(mztest::ui::tap(*editor->navigationItem().leftBarButtonItems().front()));
  EXPECT_EQ(visibleAlert()->message, "确定放弃修改当前提现账号吗？");
  ASSERT_TRUE(pressAlertButton("确定"));
  settle();
  EXPECT_EQ(top(), root);
}

// What the editor's empty inputs hint is read whole, and read as hints: the name's longest hint in
// one line of its field, the branch's grey as the fields' hints, in the branch's type.
TEST_F(AccountScreensTest, TheHintsOfTheEmptyInputsReadWholeAndGrey) {
  stubShop();
  http->on("POST", gateway(Gate::kSupportBanks)).json(banks());
  auto editor = openEditor(Editor::initWithCreateAccount());
  // The name field's hint changes with the account kind, so both segments are measured.
  for (long kind : {0L, 1L}) {
    ASSERT_TRUE(editor->segmentControl->tapSegment(kind));
    const auto& field = *editor->nameField;
    EXPECT_LE(platform::FontMetrics::width(field.placeholder(), field.font()), field.frame().width()) << field.placeholder();
  }
  // The loop left the company segment selected, and this bank has only to_public set; with the
  // personal segment the section would be missing.
  chooseBank(*editor, 1);  // 招商银行 asks a company account for its region and branch
  ASSERT_EQ(editor->tableview->numberOfSections(), 3);
  // The region section has only just come in, so its views are laid out before their drawn pixels
  // are measured.
  mztest::ui::keyWindow()->layoutIfNeeded();
  EXPECT_FALSE(editor->branchPlaceholder->isHidden());
  const double hint = mztest::ui::drawnContrast(*editor->branchPlaceholder);
  EXPECT_LT(hint, 3.0) << "a black hint reads as a branch typed in";
  EXPECT_GT(hint, 1.5) << "yet it shows";
  // With equal sizes the first typed letter does not change the height of the text.
  EXPECT_EQ(editor->branchPlaceholder->font().pointSize, editor->branchView->font().pointSize);
}

// The delete request goes out only after two presses, one in the first prompt and one in the
// confirmation. A refusal keeps the editor open.
TEST_F(AccountScreensTest, DeletingAskTwiceAndRefusalsToast) {
  stubShop();
  auto editor = openEditor(Editor::initWithUpdateAccount(accountOf(card("901", true))));
  http->on("POST", gateway(Gate::kDeleteCard)).json(response({{"is_success", false}, {"list", {{"bank", json::array()}}}})).once();
  ASSERT_TRUE(mztest::ui::tap(*editor->navigationItem().rightBarButtonItems().front()));
  ASSERT_TRUE(pressAlertButton("删除"));
  EXPECT_EQ(visibleAlert()->message, "确定删除该账户？");
  ASSERT_TRUE(pressAlertButton("确定"));
  settle();
  // Both identifiers of the card are sent, the id and the account number.
  EXPECT_EQ(sentTo(gateway(Gate::kDeleteCard)), (std::map<std::string, std::string>{{"card_id", "901"}, {"acct_no", "A901"}}));
  EXPECT_EQ(toasts(), std::vector<std::string>{"删除失败"});
  EXPECT_EQ(top(), editor);
}

TEST_F(AccountScreensTest, TheListMarksTheDefaultAndRefusesAnUnconfirmedChange) {
  auto list = MZWithdrawalAccountsViewController::make();
  // The accounts are filled in before the screen is pushed. i counts from 1, so the default, 902,
  // sits at index 1.
  for (int i = 1; i <= 5; ++i) list->accounts.push_back(accountOf(card("90" + std::to_string(i), i == 2)));
  push(list);
  EXPECT_EQ(list->title(), "更换提现账户");
  EXPECT_EQ(list->selectedModelIndex, 1);
  EXPECT_EQ(list->tableView->tableFooterView(), list->footerLabelView) << "five accounts: no add button";
  auto cell = std::dynamic_pointer_cast<MZWithdrawAccountCell>(list->tableView->cellForRow({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->choosed());
  EXPECT_EQ(cell->bankLabel->text(), "中国建设银行(5678)");

  // Tapping the default does nothing; a change the platform does not confirm changes nothing.
  ASSERT_TRUE(mztest::ui::selectRow(*list->tableView, {0, 1}));
  EXPECT_TRUE(requestsTo(gateway(Gate::kSetDefault)).empty());
  http->on("POST", gateway(Gate::kSetDefault)).json(response({{"is_success", false}})).once();
  ASSERT_TRUE(mztest::ui::selectRow(*list->tableView, {0, 3}));
  // Checked before settle(): a second row cannot be tapped while the first change is undecided.
  EXPECT_FALSE(list->tableView->isUserInteractionEnabled()) << "the table is blocked while the call runs";
  settle();
  EXPECT_TRUE(list->tableView->isUserInteractionEnabled());
  EXPECT_EQ(toasts(), std::vector<std::string>{"设置失败"});
  // The mark moves only on a confirmed reply, so after a refusal there is nothing to roll back.
  EXPECT_EQ(list->selectedModelIndex, 1);
  EXPECT_EQ(top(), list);

  // Confirmed: the mark moves and the screen returns.
  http->on("POST", gateway(Gate::kSetDefault)).json(response({{"is_success", true}})).once();
  ASSERT_TRUE(mztest::ui::selectRow(*list->tableView, {0, 3}));
  settle();
  EXPECT_EQ(list->selectedModelIndex, 3);
  // The index and the flags in the accounts move together, which keeps exactly one default in the
  // list.
  EXPECT_FALSE(list->accounts[1].is_default);
  EXPECT_TRUE(list->accounts[3].is_default);
  EXPECT_EQ(top(), root);
}

TEST_F(AccountScreensTest, SwipeDeleteAndTheAddButtonUnderFourAccounts) {
  stubShop();
  auto list = MZWithdrawalAccountsViewController::make();
  for (int i = 1; i <= 4; ++i) list->accounts.push_back(accountOf(card("90" + std::to_string(i), i == 1)));
  push(list);
  // Four accounts still offer the add button; the list of five in the test above has a text in its
  // place.
  EXPECT_EQ(list->tableView->tableFooterView(), list->footerButtonView);
  // The reply lists two cards although deleting one of four would leave three. The difference
  // shows where the rows come from.
  http->on("POST", gateway(Gate::kDeleteCard))
      .json(response({{"is_success", true}, {"list", {{"bank", {card("901", true), card("902", false)}}}}}))
      .once();
  // Calls the data source directly in place of the swipe. Row 2 counts from 0, so it is account
  // 903.
  list->tableView->dataSource()->commitEditingStyle(*list->tableView, platform::CellEditingStyle::Delete, {0, 2});
  EXPECT_EQ(visibleAlert()->message, "确认删除该体现账户？");
  ASSERT_TRUE(pressAlertButton("确定"));
  settle();
  EXPECT_EQ(sentTo(gateway(Gate::kDeleteCard)), (std::map<std::string, std::string>{{"card_id", "903"}, {"acct_no", "A903"}}));
  // Two rows, as in the reply: the table takes over the returned list instead of just removing the
  // deleted row.
  EXPECT_EQ(list->tableView->numberOfRows(0), 2);
  ASSERT_TRUE(mztest::ui::tapButton("添加提现账户"));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<Editor>(top()));
}
