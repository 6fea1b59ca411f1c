/*
 * Drives the finance services through a scripted HTTP client and checks both ends of a call: the
 * parameters that go out and the typed result that comes back. A fixture test queues a reply with
 * `http->on`, starts the call with a completion that fills a local optional, runs
 * `mztest::settle()` and then reads that optional, which stays empty until the completion has run.
 * Refused arguments and answers from the store are checked without settling, because they have to
 * arrive inside the call. The plain tests hand text or JSON straight to the money helpers, reply
 * readers and record types, so they need no session.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "finance/MZArrearsService.h"
#include "finance/MZFinanceModels.h"
#include "finance/MZFinanceReplies.h"
#include "finance/MZMoney.h"
#include "finance/MZTradeService.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawVarloService.h"
#include "service/PLServiceError.h"
#include "shop/MZAddressService.h"
#include "shop/MZCertificateService.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/SessionSupport.h"

namespace {

using nlohmann::json;
using Params = std::map<std::string, std::string>;
using Back = MZWithDrawService;
using Gate = MZWithdrawVarloService;

// Replies are registered by method and full path. Gate and trade endpoints live under this prefix,
// while those of Back live under the one that chat() adds, so the helper has to match the service
// under test.
std::string gateway(const PLServiceEndpoint& endpoint) { return "/gw/oauthentry/" + std::string(endpoint.path); }
std::string chat(const PLServiceEndpoint& endpoint) { return "/mobile/api/" + std::string(endpoint.path); }
// The envelope of the back-end calls: code 0 marks success and the payload sits under "data".
// Gateway replies have another shape, with their payload under "response", and are written out in
// the tests.
json ok(json data) { return {{"code", 0}, {"msg", ""}, {"data", std::move(data)}}; }

// Makes a completion that stores its result in a local optional. The optional is captured by
// reference, so it must outlive the call, and a test has to settle before leaving the scope. A
// second answer would overwrite the first, which is why the consulting test collects its answers
// in a vector instead.
template <class T>
PLResultCompletion<T> into(std::optional<platform::Result<T>>& out) {
  return {[&out](platform::Result<T> r) { out = std::move(r); }, "finance call"};
}

// A complete bank account that tests spoil one field at a time. Its card number contains blanks on
// purpose: the card test expects 6222020212345678 to be sent, so the blanks have to go on the way
// out.
MZWithdrawAccountModel account(std::string id = "901", std::string acct = "A1") {
  MZWithdrawAccountModel a;
  a.account_id = std::move(id);
  a.acct_no = std::move(acct);
  a.account_no = "6222 0202 1234 5678";
  a.account_name = "林小茶";
  a.register_bank = 3;
  a.bank_code = 3;
  return a;
}

// Signs in before each test, since withdrawMoney adds the shop and admin ids of the session to its
// parameters and refuses to run without them.
class FinanceServicesTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Parameters of the request at this index, counted from 0 in sending order. The token is dropped
  // so that tests can compare whole maps, where an unexpected extra parameter fails just as a
  // missing one does. An index without a request throws from at() and fails the test.
  Params sent(std::size_t index) {
    auto p = http->requests().at(index).parameters();
    p.erase("access_token");
    return p;
  }
};

}  // namespace

// A float has 24 bits of precision, so above 16,777,216 it can no longer hold odd whole numbers:
// 20,000,001 would turn into 20,000,000 and lose its cent. That is why this amount comes back in
// the service tests below.
TEST(FinanceMoney, CentsStayExactWhereSinglePrecisionFails) {
  // 20,000,001 cents as a float reads 200000.00; 200000.01 yuan typed as a float is 200000.015625.
  EXPECT_EQ(MZMoney::yuanText(20000001), "200000.01");
  EXPECT_EQ(MZMoney::yuanText(12345), "123.45");
  // Cents below ten need padding: 5 has to read 0.05, not 0.5.
  EXPECT_EQ(MZMoney::yuanText(5), "0.05");
  // Integer division and remainder both carry the sign in C++: -1234 gives -12 and -34. The sign
  // must therefore be printed once, apart from the digits.
  EXPECT_EQ(MZMoney::yuanText(-1234), "-12.34");
  EXPECT_EQ(MZMoney::centsFromYuanText("200000.01"), 20000001);
  EXPECT_EQ(MZMoney::centsFromYuanText("￥100"), 10000);
  // A single decimal counts tens of cents, so "0.5" is 50 and not 5.
  EXPECT_EQ(MZMoney::centsFromYuanText("0.5"), 50);
  // The unit depends on the function, not on the look of the value: centsFromJson takes figures
  // already in cents, as number or text, while centsFromYuanJson takes yuan and turns "12.5" into
  // 1250.
  EXPECT_EQ(MZMoney::centsFromJson(json(20000001)), 20000001);
  EXPECT_EQ(MZMoney::centsFromJson(json("12345")), 12345);
  EXPECT_EQ(MZMoney::centsFromYuanJson(json("200000.01")), 20000001);
  EXPECT_EQ(MZMoney::centsFromYuanJson(json("12.5")), 1250);
  // A third decimal is refused rather than rounded, and so are exponents and signs. Negative
  // amounts thus go one way only: yuanText prints "-12.34", but centsFromYuanText does not read a
  // minus sign back.
  for (const char* bad : {"", ".", "1.2.3", "1.234", "abc", "1e5", "-1", "..."}) {
    EXPECT_EQ(MZMoney::centsFromYuanText(bad), std::nullopt) << bad;
  }
  for (const json& bad : {json(nullptr), json::array(), json("x"), json("nan")}) {
    EXPECT_EQ(MZMoney::centsFromJson(bad), std::nullopt) << bad.dump();
  }
}

// This check runs on unfinished input, so it is looser than the conversion to cents: "" and "1."
// must pass or the user could never clear the field or type the decimals, although
// centsFromYuanText refuses "". The full-width digit fails because only ASCII digits count.
TEST(FinanceMoney, ATypedAmountIsDigitsWithOnePointAndTwoDecimals) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},      {"1", true},    {"1.", true},     {"1.2", true}, {"1.23", true}, {".5", true},
      {"1.234", false}, {"1.2.3", false}, {"1..", false}, {"12a", false}, {"１", false},  {"-1", false},
  };
  for (const auto& [text, fine] : cases) EXPECT_EQ(MZMoney::isTypedAmount(text), fine) << text;
}

TEST_F(FinanceServicesTest, TheBackEndCallsSendTheirPathsMethodsAndParameters) {
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", 20000001}}));
  http->on("GET", chat(Back::kWithdrawList))
      .json(ok({{"data_list", {{{"water_no", "W1"}, {"apply_money", 12345}, {"state", 5}}}}, {"count", 7}}));
  // The count arrives as text here and as a number in the withdrawal list above; both have to read
  // as integers.
  http->on("GET", chat(Back::kPaymentList)).json(ok({{"data_list", {{{"money", 1234}, {"in_out", 2}}}}, {"count", "3"}}));
  http->on("PUT", chat(Back::kChangeSetting)).json(ok(json::object()));
  std::optional<platform::Result<std::int64_t>> amount;
  std::optional<platform::Result<Back::Page<MZWithdrawInfoModel>>> withdrawals;
  std::optional<platform::Result<Back::Page<MZPaymentInfoModel>>> payments;
  std::optional<platform::Result<void>> changed;
  // The four calls start together and settle once. The indexes given to sent() below follow this
  // calling order, so the amount is request 0 and the switch change is request 3.
  Back::getAmountWithBlock(into(amount));
  Back::getWithdrawRecordsWithPage(0, 10, into(withdrawals));
  Back::getPaymentListWithPage(2, 10, into(payments));
  Back::changeWithdrawState(true, "wxpay", into(changed));
  mztest::settle();
  ASSERT_TRUE(amount && *amount);
  EXPECT_EQ(MZMoney::yuanText(**amount), "200000.01");
  ASSERT_TRUE(withdrawals && *withdrawals);
  EXPECT_EQ((*withdrawals)->count, 7);
  ASSERT_EQ((*withdrawals)->records.size(), 1u);
  EXPECT_EQ((*withdrawals)->records[0].applyCents(), 12345);
  ASSERT_TRUE(payments && *payments);
  EXPECT_EQ((*payments)->count, 3);
  EXPECT_EQ((*payments)->records[0].moneyCents(), 1234);
  EXPECT_TRUE(changed && *changed);
  // Page 0 is a valid page and goes out as it is; only a page below 0 is refused, as the next test
  // shows.
  EXPECT_EQ(sent(1), (Params{{"page_no", "0"}, {"page_size", "10"}}));
  EXPECT_EQ(sent(2), (Params{{"page_no", "2"}, {"page_size", "10"}}));
  // The switch position travels as text, with true sent as "1".
  EXPECT_EQ(sent(3), (Params{{"type", "wxpay"}, {"state", "1"}}));
}

// Each case spoils one argument and leaves the others usable, so the refusal can be put down to
// that argument. There is no settle() here: the error must be set by the time the call returns.
TEST_F(FinanceServicesTest, RefusedArgumentsAnswerAtOnceAndSendNothing) {
  struct Case {
    const char* name;
    // The services complete with different result types. The generic lambdas in the table reduce
    // each of them to its error, which lets one signature cover them all.
    std::function<void(std::optional<platform::Error>&)> call;
  };
  const std::vector<Case> cases = {
      {"page below 0", [](auto& e) { Back::getWithdrawRecordsWithPage(-1, 10, {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"page size 0", [](auto& e) { Back::getPaymentListWithPage(1, 0, {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"empty type", [](auto& e) { Back::getPayTypeModel("", {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"empty switch", [](auto& e) { Back::changeWithdrawState(true, "", {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"no phone", [](auto& e) { Back::createAccount(account(), "", "123456", {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"no code", [](auto& e) { Back::updateAccount(account(), "138", "", {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"no money", [](auto& e) { Gate::withdrawMoney(std::nullopt, "bank", "1", "A", {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"no type", [](auto& e) { Gate::withdrawMoney(100, "", "1", "A", {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"delete without id", [](auto& e) { Gate::deleteWithdrawalAccount(account(""), {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"default without acct_no",
       [](auto& e) {
         // Making an account the default needs its acct_no even though the account id is present,
         // while deleting, in the case before, needs the id.
         auto a = account();
         a.acct_no.reset();
         Gate::setDefaultWithdrawalAccount(a, {[&e](auto r) { e = r.error(); }, "t"});
       }},
      {"trades without a state", [](auto& e) { MZTradeService::getTradeListWithState(std::nullopt, 1, {[&e](auto r) { e = r.error(); }, "t"}); }},
      {"trade without a number", [](auto& e) { MZTradeService::getTradeDetailWithTradeId("", {[&e](auto r) { e = r.error(); }, "t"}); }},
  };
  for (const auto& c : cases) {
    std::optional<platform::Error> error;
    c.call(error);
    ASSERT_TRUE(error) << c.name << ": answered before returning";
    EXPECT_EQ(error->code, PLServiceError::kArgumentError) << c.name;
    EXPECT_EQ(error->message, "参数错误") << c.name;
  }
  // Checked once after the loop, because the client keeps its requests across the cases: a single
  // one sent by any of them would show here.
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(FinanceServicesTest, AWithdrawalWithoutShopOrAdminIsRefused) {
  // Overwrites the session stored by SetUp with one that has no shop or admin. The arguments below
  // are the same kind that succeed in the application test, so the refusal can come only from the
  // session.
  mztest::storeSession({{"prf_ai", nullptr}});
  std::optional<platform::Result<bool>> applied;
  Gate::withdrawMoney(100, "bank", "901", "A1", into(applied));
  ASSERT_TRUE(applied && !*applied);
  EXPECT_EQ(applied->error().code, PLServiceError::kArgumentError);
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(FinanceServicesTest, TheSwitchesNeedEveryKeyAndAnEmptyAccountIsNone) {
  // The switches mix booleans, 1 and 0, and the text "false", which must all read as booleans. The
  // set lacks codpay, so the first reply has to fail although its other six keys are fine.
  json switches = {{"alipay", true}, {"unionpay", false}, {"weixin_pay_big_sign", 1}, {"weixin_pay_big_unbind", 0},
                   {"weixin_pay_origin", "false"}, {"wxpay", true}};
  http->on("GET", chat(Back::kGetSetting)).json(ok(switches)).once();
  // Adding the one lacking key completes the set. The replies are queued with once() and used up
  // in order, so the first call meets the incomplete set and the second the whole one.
  switches["codpay"] = false;
  http->on("GET", chat(Back::kGetSetting)).json(ok(switches)).once();
  http->on("GET", chat(Back::kGetAccount)).json(ok(json::object())).once();
  http->on("GET", chat(Back::kGetAccount)).json(ok({{"id", 5}, {"account_no", "6222"}})).once();
  std::optional<platform::Result<MZPayTypeModel>> missing, whole;
  // Three layers to tell apart: the outer optional says whether the call answered, the Result
  // whether it succeeded, and the inner optional whether there is an account at all.
  std::optional<platform::Result<std::optional<MZWithdrawAccountModel>>> none, one;
  // Settling after each call keeps the calls in step with the queued replies. Two calls in flight
  // at once could take each other's.
  Back::getPayTypeModel("all", into(missing));
  mztest::settle();
  Back::getPayTypeModel("all", into(whole));
  mztest::settle();
  Back::getAccountWithBlock(into(none));
  mztest::settle();
  Back::getAccountWithBlock(into(one));
  mztest::settle();
  ASSERT_TRUE(missing && !*missing) << "a reply without codpay maps to no switches";
  EXPECT_NE(missing->error().describe().find("codpay"), std::string::npos) << missing->error().describe();
  ASSERT_TRUE(whole && *whole);
  EXPECT_TRUE((*whole)->alipay);
  EXPECT_TRUE((*whole)->weixin_pay_big_sign);
  EXPECT_EQ(sent(0), (Params{{"type", "all"}}));
  ASSERT_TRUE(none && *none);
  // An empty object under "data" is a successful answer meaning that no account is set, not an
  // error and not an account with blank fields.
  EXPECT_FALSE(**none);
  ASSERT_TRUE(one && *one && **one);
  EXPECT_EQ((**one)->account_id, "5");
}

// A region means nothing to the gateway call without the branch name: both parameters go out, or
// neither does. An empty branch counts as no branch, so region 330106 with "" sends the same map
// as no region at all.
TEST_F(FinanceServicesTest, CardsAreSentWithoutBlanksAndTheRegionOnlyWithItsBranch) {
  struct Case {
    const char* name;
    std::optional<std::string> region, branch;
    bool update;
    Params expected;
  };
  // What adding and updating have in common. The test account never sets its account type, and the
  // parameter still goes out, as "0".
  const Params base = {{"sms_mobile", "13800000000"}, {"sms_captcha", "123456"}, {"register_bank", "3"},
                       {"card_no", "6222020212345678"}, {"card_holder", "林小茶"}, {"account_type", "0"}};
  auto with = [&](Params extra) {
    Params p = base;
    for (auto& [k, v] : extra) p[k] = v;
    return p;
  };
  // is_default differs by operation: a new card is sent with "1", while an update sends "0" for
  // this account and adds card_id to name the card.
  const std::vector<Case> cases = {
      {"add without region", std::nullopt, std::nullopt, false, with({{"is_default", "1"}})},
      {"add with a region but no branch", "330106", "", false, with({{"is_default", "1"}})},
      {"add with both", "330106", "文三路支行", false,
       with({{"is_default", "1"}, {"region_id", "330106"}, {"branch_name", "文三路支行"}})},
      {"update keeps its default flag and names the card", std::nullopt, std::nullopt, true,
       with({{"is_default", "0"}, {"card_id", "901"}})},
  };
  for (const auto& c : cases) {
    // Clears the requests of the case before, so that sent(0) below is the request of this case.
    http->forgetRequests();
    const auto& endpoint = c.update ? Gate::kUpdateCard : Gate::kAddCard;
    // The changed list comes back inside the reply, under "list" and then "bank". Its second entry
    // has a numeric id and no acct_no, and it must still be kept.
    http->on("POST", gateway(endpoint))
        .json({{"response", {{"is_success", true}, {"list", {{"bank", {{{"id", "901"}, {"acct_no", "A1"}}, {{"id", 7}}}}}}}}})
        .once();
    auto a = account();
    a.region_id = c.region;
    a.branch_name = c.branch;
    std::optional<platform::Result<Gate::AccountsChange>> change;
    if (c.update) {
      Gate::updateWithdrawalAccountWithAccount(a, "13800000000", "123456", into(change));
    } else {
      Gate::createWithdrawalAccountWithAccount(a, "13800000000", "123456", into(change));
    }
    mztest::settle();
    ASSERT_TRUE(change && *change) << c.name;
    EXPECT_TRUE((*change)->success);
    ASSERT_EQ((*change)->accounts.size(), 2u) << c.name;
    EXPECT_EQ((*change)->accounts[1].account_id, "7") << "a number id reads as text";
    EXPECT_EQ(sent(0), c.expected) << c.name;
  }
}

// The amount enters as 20000001 cents and must leave as the text 200000.01; a trip through a float
// would send 200000.00. The account id goes out as bank_id, and the last two parameters come from
// the session.
TEST_F(FinanceServicesTest, TheApplicationSendsExactYuanAndTheSessionsIds) {
  http->on("POST", gateway(Gate::kApply)).json({{"response", {{"is_success", "true"}}}});
  std::optional<platform::Result<bool>> applied;
  Gate::withdrawMoney(20000001, "bank", "901", "A1", into(applied));
  mztest::settle();
  ASSERT_TRUE(applied && *applied);
  EXPECT_TRUE(**applied);
  EXPECT_EQ(sent(0), (Params{{"type", "bank"}, {"money", "200000.01"}, {"bank_id", "901"}, {"acct_no", "A1"},
                             {"mzv_id", "7"}, {"admin_id", "42"}}));
}

TEST_F(FinanceServicesTest, ADetailWithoutSuccessIsAnErrorNotAnEmptyRecord) {
  // The refused reply carries a usable record on purpose: is_success decides, so the data beside
  // it must not be handed on.
  http->on("POST", gateway(Gate::kDetail)).json({{"response", {{"is_success", false}, {"data", {{"water_no", "W1"}}}}}}).once();
  http->on("POST", gateway(Gate::kDetail))
      .json({{"response", {{"is_success", true}, {"data", {{"water_no", "W1"}, {"apply_money", "20000001"}}}}}})
      .once();
  std::optional<platform::Result<MZWithdrawInfoModel>> refused, shown;
  Gate::getWithDrawDetailWithWaterNo("W1", into(refused));
  mztest::settle();
  Gate::getWithDrawDetailWithWaterNo("W1", into(shown));
  mztest::settle();
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(refused->error().message, "服务器请求错误");
  ASSERT_TRUE(shown && *shown);
  EXPECT_EQ((*shown)->applyCents(), 20000001);
  EXPECT_EQ(sent(0), (Params{{"water_no", "W1"}}));
}

TEST_F(FinanceServicesTest, BanksComeFromTheStoreOnlyOrFromTheNetworkAndTheLineAnswersTwice) {
  std::optional<platform::Result<std::vector<MZBankModel>>> stored;
  // With true the call reads only the store and answers before it returns, even when the store is
  // empty. With false it asks the network and stores what it receives.
  Gate::getSupportBanklistFromCache(true, into(stored));
  ASSERT_TRUE(stored && *stored) << "nothing stored: no banks and no error, before the call returns";
  EXPECT_TRUE((*stored)->empty());
  EXPECT_TRUE(http->requests().empty());

  http->on("POST", gateway(Gate::kSupportBanks))
      .json({{"response", {{{"id", 1}, {"name", "工商银行"}, {"to_private", true}, {"to_public", false}}}}});
  std::optional<platform::Result<std::vector<MZBankModel>>> fetched, again;
  Gate::getSupportBanklistFromCache(false, into(fetched));
  mztest::settle();
  ASSERT_TRUE(fetched && *fetched);
  ASSERT_EQ((*fetched)->size(), 1u);
  EXPECT_EQ((*fetched)->front().bank_id, 1);
  // Reads the store again with no settle(). The request count below stays at 1, which proves that
  // this list came from the store and not from a second fetch.
  Gate::getSupportBanklistFromCache(true, into(again));
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->size(), 1u) << "the network's list was stored";
  EXPECT_EQ(http->requests().size(), 1u);

  http->on("POST", gateway(Gate::kConsultWay))
      .json({{"response", {{"contact_number", "400"}, {"service_hours", "9-18"}, {"is_enable", true}}}});
  // The line answers twice, first from the store and then from the network, so a vector keeps both
  // answers in order where into() would keep just the last.
  std::vector<platform::Result<std::optional<MZConsultingInfo>>> answers;
  Gate::getConsultingInfoWithBlock({[&](auto info, PLReplyOrigin) { answers.push_back(std::move(info)); }, "consulting"});
  ASSERT_EQ(answers.size(), 1u) << "the store answers inside the call";
  // With nothing stored the first answer is a success holding no info. A caller must be ready for
  // that before the real info arrives.
  EXPECT_TRUE(answers[0] && !*answers[0]);
  mztest::settle();
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[1] && *answers[1]);
  EXPECT_EQ((*answers[1])->contact_number, "400");
}

TEST_F(FinanceServicesTest, MalformedRepliesAreErrorsAndNeverHalfMaps) {
  // Four replies in the right envelope with unusable content. The first three fail as a whole; the
  // card list is the exception, where the text "broken" between two objects is skipped and
  // accounts 1 and 2 remain.
  http->on("GET", chat(Back::kAmount)).json(ok({{"amount", "lots"}}));
  http->on("POST", gateway(MZTradeService::kList)).json({{"response", {{"pay_trades", "none"}}}});
  http->on("POST", gateway(MZTradeService::kDetail)).json({{"response", {{"detail_url", "x"}}}});
  http->on("POST", gateway(Gate::kCardList)).json({{"response", {{"bank", {{{"id", "1"}}, "broken", {{"id", "2"}}}}}}});
  std::optional<platform::Result<std::int64_t>> amount;
  std::optional<platform::Result<std::vector<MZTradeRecordModel>>> trades;
  std::optional<platform::Result<MZTradeDetailModel>> detail;
  std::optional<platform::Result<Gate::Accounts>> cards;
  Back::getAmountWithBlock(into(amount));
  MZTradeService::getTradeListWithState("doing", 1, into(trades));
  MZTradeService::getTradeDetailWithTradeId("T1", into(detail));
  Gate::getCardListWithBlock(into(cards));
  mztest::settle();
  EXPECT_TRUE(amount && !*amount);
  ASSERT_TRUE(trades && !*trades);
  EXPECT_EQ(trades->error().code, PLServiceError::kDownloadWithoutFile);
  EXPECT_TRUE(detail && !*detail);
  ASSERT_TRUE(cards && *cards);
  EXPECT_EQ((*cards)->size(), 2u) << "a broken entry is left out, the others show";
}

// Every finance list, given without its list or with something else in its place: a failure, never
// an empty list; only a real empty list reads as none.
TEST(FinanceReplies, ListsThatCannotBeReadFailAndOnlyAnEmptyListIsNone) {
  // A marker value, compared by content. The unreadable texts in the table must differ from it, or
  // they would be taken for a missing key.
  const json absent = "absent";  // the list's key left out
  // Builds a reply maker for one key. The inner lambda captures by value because it is stored in
  // the table and runs long after this call has returned.
  const auto gatewayList = [absent](const char* key) {
    return [key, absent](const json& list) {
      json response = json::object();
      if (list != absent) response[key] = list;
      return json{{"response", response}};
    };
  };
  // The count stays valid in each reply, so a failure can come only from the list itself.
  const auto backEndPage = [absent](const json& list) {
    json data = {{"count", 0}};
    if (list != absent) data["data_list"] = list;
    return json{{"code", 0}, {"data", data}};
  };
  struct Reader {
    const char* name;
    std::function<json(const json& list)> reply;
    // Reduces readers with different result types to one question: did the reply map or not.
    std::function<bool(const json& reply)> reads;
  };
  // The bank list is the odd one out: it is the "response" value itself rather than a key inside
  // it, so leaving it out means sending an empty object.
  const std::vector<Reader> readers = {
      {"withdrawal accounts", gatewayList("bank"), [](const json& r) { return bool(MZFinanceReplies::cardList(r)); }},
      {"payment trades", gatewayList("pay_trades"), [](const json& r) { return bool(MZFinanceReplies::trades(r)); }},
      {"supported banks", [absent](const json& list) { return list == absent ? json::object() : json{{"response", list}}; },
       [](const json& r) { return bool(MZFinanceReplies::banks(r)); }},
      {"withdrawal records", backEndPage, [](const json& r) { return bool(MZFinanceReplies::withdrawals(r)); }},
      {"payment records", backEndPage, [](const json& r) { return bool(MZFinanceReplies::payments(r)); }},
  };
  const std::vector<std::pair<const char*, json>> lists = {
      {"missing", absent}, {"null", nullptr}, {"text", "没有"}, {"object", {{"id", 1}}}, {"number", 3}, {"NaN", "NaN"}};
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    EXPECT_TRUE(reader.reads(reader.reply(json::array()))) << "an empty list is none";
    for (const auto& [name, list] : lists) EXPECT_FALSE(reader.reads(reader.reply(list))) << name;
  }
  // The accounts: one that reads among those that do not shows; none that reads is no list.
  json nan = {{"id", "1"}, {"account_type", "NaN"}, {"register_bank", "NaN"}, {"bank_code", "NaN"}, {"is_default", true}};
  const auto accounts = [](json list) { return MZFinanceReplies::cardList({{"response", {{"bank", std::move(list)}}}}); };
  EXPECT_FALSE(accounts({nan, nan})) << "every figure NaN";
  EXPECT_FALSE(accounts({nullptr, "901"}));
  // One unreadable account beside a readable one: the list succeeds with the single entry "2".
  // With two unreadable ones, as above, the result is an error, so damaged data cannot pass for a
  // shop without accounts.
  auto some = accounts({nan, {{"id", "2"}, {"account_type", 1}}});
  ASSERT_TRUE(some);
  ASSERT_EQ(some->size(), 1u);
  EXPECT_EQ(some->front().account_id, "2");
  EXPECT_EQ(accounts("没有").error().message, "服务器请求错误");
}

// The withdrawable balance in cents: a figure below 0 is refused as unreadable, never shown.
TEST(FinanceReplies, TheWithdrawableAmountIsNeverBelowZero) {
  // No cents means a refusal. The edge case is -0.4: as whole cents it comes to 0, so it passes,
  // while -1 and "-5" are refused. A null is no figure and must not become 0.
  struct Case {
    json amount;
    std::optional<std::int64_t> cents;
  } cases[] = {{0, 0}, {1, 1}, {"250", 250}, {-1, std::nullopt}, {"-5", std::nullopt}, {-0.4, 0}, {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    auto read = MZFinanceReplies::amount({{"code", 0}, {"data", {{"amount", c.amount}}}});
    EXPECT_EQ(read ? std::optional<std::int64_t>(*read) : std::nullopt, c.cents) << c.amount;
    if (!read) {
      EXPECT_EQ(read.error().message, "服务器请求错误") << c.amount;
    }
  }
}

TEST_F(FinanceServicesTest, TheRegionLookupNeedsProvinceCityAndDistrict) {
  // The entries are out of order on purpose, with the district before its city. The lookup has to
  // follow parent_id, from 330106 to 330100 to 330000, and cannot count on a parent coming first.
  const json three = {{{"id", 330000}, {"parent_id", 0}, {"name", "浙江省"}},
                      {{"id", 330106}, {"parent_id", 330100}, {"name", "西湖区"}},
                      {{"id", 330100}, {"parent_id", 330000}, {"name", "杭州市"}}};
  auto found = MZAddressService::blockFromReply({{"response", {{"regions", three}}}}, "330106", "330100");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->name, "浙江省");
  EXPECT_EQ(found->cities.at(0).name, "杭州市");
  EXPECT_EQ(found->cities.at(0).blocks.at(0).name, "西湖区");
  json two = three;
  // Drops the province. District and city are still there, but the chain no longer reaches the
  // top, so the answer is the same as for an empty list or for text in its place.
  two.erase(two.begin());
  for (const json& regions : {two, json::array(), json("x")}) {
    auto missing = MZAddressService::blockFromReply({{"response", {{"regions", regions}}}}, "330106", "330100");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, MZAddressService::kNotFound);
    EXPECT_EQ(missing.error().message, "找不到该地区");
  }
  // The tree keeps list order, whatever comes first.
  const auto tree = AreaModel::fromServer(three);
  ASSERT_EQ(tree.provinces.size(), 1u);
  EXPECT_EQ(tree.provinces[0].cities.at(0).blocks.at(0).self_id, "330106");
}

namespace {

// A record that maps as it stands; the lacking case erases one key from a copy. Its numbers and
// times come partly as text, and its money is yuan text, unlike the integer cents of withdrawals
// and payments.
json tradeRecord() {
  return {{"item_name", "春茶"},       {"create_time", "1767225600"}, {"from_to", " "},     {"in_out", 2},
          {"name", "订单付款"},        {"order_name", "订 单 号"},    {"state_name", "成功"}, {"tid", "E1"},
          {"trade_channel", "微信支付"}, {"trade_no", "T1"},           {"type", 10},           {"type_name", "付款"},
          {"update_time", "0"},        {"money", "12.50"}};
}

}  // namespace

// A trade list either maps whole or is an error the screens show: never an empty list that looks
// like a shop without trades.
TEST_F(FinanceServicesTest, TradeListsMapWholeOrReportTheReply) {
  json lacking = tradeRecord();
  lacking.erase("state_name");
  const struct {
    const char* name;
    json reply;
    // A count of 0 is an expected success with an empty list, which is different from no count.
    std::optional<std::size_t> records;  // nothing: an error -100004
  } cases[] = {
      {"two records", {{"response", {{"pay_trades", {tradeRecord(), tradeRecord()}}}}}, 2},
      {"no records", {{"response", {{"pay_trades", json::array()}}}}, 0},
      {"no pay_trades", {{"response", json::object()}}, std::nullopt},
      {"a record lacking a field", {{"response", {{"pay_trades", {tradeRecord(), lacking}}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued for one use, so each case gets its own reply and cannot be answered by that of the
    // case before.
    http->on("POST", gateway(MZTradeService::kList)).json(c.reply).once();
    std::optional<platform::Result<std::vector<MZTradeRecordModel>>> trades;
    MZTradeService::getTradeListWithState("success", 3, into(trades));
    mztest::settle();
    ASSERT_TRUE(trades);
    if (c.records) {
      ASSERT_TRUE(*trades) << trades->error().describe();
      ASSERT_EQ((*trades)->size(), *c.records);
      // Tests the number, where the condition above tests its presence. It keeps front() away from
      // the empty list.
      if (*c.records) {
        EXPECT_EQ((*trades)->front().in_out, 2) << "anything but 1 is money out";
      }
    } else {
      ASSERT_FALSE(*trades);
      EXPECT_EQ(trades->error().code, PLServiceError::kDownloadWithoutFile);
    }
  }
  // Requests pile up over the loop, and index 0 is the first case. The cases differ only in their
  // replies, so one look at the parameters is enough.
  EXPECT_EQ(sent(0), (Params{{"status", "success"}, {"page_no", "3"}}));
}

TEST_F(FinanceServicesTest, TheBalanceAnswerIsReadOrReportedNeverGuessed) {
  // Booleans, numbers and text are all accepted, and letter case does not matter: "TRUE" reads as
  // true. The text "no" is a readable false, not an error; an error needs a missing key or a
  // response that is not an object.
  const struct {
    json reply;
    std::optional<bool> enough;  // nothing: an error -100004, so no caller covers its tab
  } cases[] = {
      {{{"response", {{"is_enough", true}}}}, true},   {{{"response", {{"is_enough", false}}}}, false},
      {{{"response", {{"is_enough", "1"}}}}, true},    {{{"response", {{"is_enough", "TRUE"}}}}, true},
      {{{"response", {{"is_enough", 0}}}}, false},     {{{"response", {{"is_enough", "no"}}}}, false},
      {{{"response", json::object()}}, std::nullopt}, {{{"response", "enough"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    // The path is spelled out rather than taken from a constant of the service, so a change to the
    // endpoint shows up here.
    http->on("POST", "/gw/oauthentry/xsm.funds.account.balance/1.0.0/enough").json(c.reply).once();
    std::optional<platform::Result<bool>> answer;
    MZArrearsService::getAccountBalanceEnoughWithBlock(into(answer));
    mztest::settle();
    ASSERT_TRUE(answer);
    if (c.enough) {
      ASSERT_TRUE(*answer) << answer->error().describe();
      EXPECT_EQ(**answer, *c.enough);
    } else {
      ASSERT_FALSE(*answer);
      EXPECT_EQ(answer->error().code, PLServiceError::kDownloadWithoutFile);
    }
  }
}

TEST(FinanceRecords, AccountsReadFromAnyPartBanksOnlyWhole) {
  // One known field is enough for an account, and those left out stay unset instead of getting a
  // default text.
  auto onlyId = platform::fromJson<MZWithdrawAccountModel>(json{{"id", "77"}});
  ASSERT_TRUE(onlyId);
  EXPECT_EQ(onlyId->account_id, "77");
  EXPECT_FALSE(onlyId->acct_no);
  EXPECT_FALSE(onlyId->isCompanyAccount());
  // This one reads even without an id. Its type 1 alone makes it a company account: neither a
  // missing type, above, nor type 2, below, does.
  auto company = platform::fromJson<MZWithdrawAccountModel>(json{{"account_type", 1}, {"mzv_id", 11}, {"total_locked", "3"}});
  ASSERT_TRUE(company);
  EXPECT_TRUE(company->isCompanyAccount());
  EXPECT_EQ(company->total_locked, 3);
  EXPECT_FALSE(platform::fromJson<MZWithdrawAccountModel>(json{{"account_type", 2}})->isCompanyAccount());

  const json bank = {{"id", 4}, {"name", "建设银行"}, {"to_private", false}, {"to_public", true}};
  EXPECT_TRUE(platform::fromJson<MZBankModel>(bank));
  // Each round erases one key from a fresh copy, so each of the four is shown to be required by
  // itself.
  for (const char* key : {"id", "name", "to_private", "to_public"}) {
    json lacking = bank;
    lacking.erase(key);
    EXPECT_FALSE(platform::fromJson<MZBankModel>(lacking)) << key;
  }
}
