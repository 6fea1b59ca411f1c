// The finance calls over libcurl to the local platform: the balance and withdrawals of the chat
// back end, the accounts with their SMS code, a withdrawal that lowers the balance, the detail,
// the banks, the certification, the regions and the payment trades.
#include "account/MZSMSCodeCenter.h"
#include "platform/foundation/Files.h"
#include "finance/MZTradeService.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawVarloService.h"
#include "shop/MZAddressService.h"
#include "shop/MZCertificateService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {

namespace {

using Back = MZWithDrawService;
using Gate = MZWithdrawVarloService;

// The chosen shop's balance in cents: 20000001 is 200000.01. It is read through the chat back end
// while withdrawals go through the other service, so comparing the two shows that both see the
// same money.
platform::Result<std::int64_t> balance() {
  return await<std::int64_t>([](auto done) { Back::getAmountWithBlock(std::move(done)); });
}

}  // namespace

// Only the finance text is replaced, so the other files stay valid and the fault has to come from
// finance.json.
TEST(FinanceSampleData, ADamagedFinanceFileIsRefusedWithItsFault) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    texts[name] = *platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
  }
  // Confirms that the shipped set loads before any of it is damaged.
  ASSERT_TRUE(localplatform::SampleData::fromTexts(texts));
  // The texts grow from case to case because a fault shows only once the parts checked before it
  // are in order: the shop cases carry banks, regions, the code and the other sections just to
  // reach the shop. A balance of 1.5 is a number, yet refused, since balances are whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"regions": []})", "\"banks\" is not a list"},
      {R"({"banks": [{"id": "1", "name": "b"}], "regions": []})", "a bank needs"},
      {R"({"banks": [], "regions": [{"id": 1, "name": "r"}]})", "a region needs"},
      {R"({"banks": [], "regions": [], "sms_code": "1", "pay_types": {}, "consulting": {}, "shops": {"11": {"balance": 1.5}}})",
       "shop 11 needs a whole-number \"balance\""},
      {R"({"banks": [], "regions": [], "sms_code": "1", "pay_types": {}, "consulting": {},
           "shops": {"11": {"balance": 1, "cards": [{"id": 9}]}}})",
       "a card of shop 11 needs"},
  };
  for (const auto& [text, expected] : cases) {
    // Copied afresh for each case, so one damaged text does not carry over into the next.
    auto damaged = texts;
    damaged["finance"] = text;
    auto loaded = localplatform::SampleData::fromTexts(damaged);
    ASSERT_FALSE(loaded) << text;
    // Joining the file name and the fault in one search checks that the message ties this fault to
    // this file.
    EXPECT_NE(loaded.error().message.find("finance.json: " + expected), std::string::npos) << loaded.error().message;
  }
}

// Takes shop 11 from its full balance to zero, then reads the withdrawal back from the list and by
// its number.
TEST_F(LocalPlatformTest, WithdrawalsLowerTheBalanceAndAreListedNewestFirst) {
  signIn();
  choose(11);
  auto before = balance();
  ASSERT_TRUE(before) << before.error();
  EXPECT_EQ(*before, 20000001);
  auto cards = await<Gate::Accounts>([](auto done) { Gate::getCardListWithBlock(std::move(done)); });
  ASSERT_TRUE(cards) << cards.error();
  // Asserted before front() is used, which needs a list that is not empty.
  ASSERT_EQ(cards->size(), 2u);
  const auto& card = cards->front();
  EXPECT_TRUE(card.is_default);

  // One cent above the balance of 20000001. It comes before the valid request on purpose: that one
  // asks for the whole balance, so it could not succeed if the refused attempt had taken anything.
  auto refused = await<bool>([&](auto done) { Gate::withdrawMoney(20000002, "bank", *card.account_id, *card.acct_no, std::move(done)); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "提现金额超出可提现余额");
  // The exact balance is the largest amount allowed, the other side of the limit tested above.
  auto applied = await<bool>([&](auto done) { Gate::withdrawMoney(20000001, "bank", *card.account_id, *card.acct_no, std::move(done)); });
  ASSERT_TRUE(applied) << applied.error();
  // Checked apart from the result itself, since a call can succeed and still answer false.
  EXPECT_TRUE(*applied);
  // 20000001 less 20000001. The balance is asked for again rather than worked out by the client.
  EXPECT_EQ(*balance(), 0);

  auto page = await<Back::Page<MZWithdrawInfoModel>>([](auto done) { Back::getWithdrawRecordsWithPage(1, 10, std::move(done)); });
  ASSERT_TRUE(page) << page.error();
  // A page holds the 10 records asked for, while count covers the whole list of 12, the new
  // withdrawal among them.
  ASSERT_EQ(page->records.size(), 10u);
  EXPECT_EQ(page->count, 12);
  // The amount just withdrawn identifies the first record as the new one, which shows the
  // newest-first order.
  EXPECT_EQ(page->records.front().applyCents(), 20000001);
  // The number from the list is the key to the detail, so this also shows that the list hands out
  // numbers the detail call accepts.
  auto detail = await<MZWithdrawInfoModel>(
      [&](auto done) { Gate::getWithDrawDetailWithWaterNo(*page->records.front().water_no, std::move(done)); });
  ASSERT_TRUE(detail) << detail.error();
  EXPECT_EQ(detail->state, 1);
  // An unknown number must give an error, not an empty model that a screen could show as a
  // withdrawal.
  auto unknown = await<MZWithdrawInfoModel>([](auto done) { Gate::getWithDrawDetailWithWaterNo("NOPE", std::move(done)); });
  EXPECT_FALSE(unknown) << "an unconfirmed detail is an error";
}

// Adds an account to shop 12 and removes it again. The add call is made twice with identical
// arguments, once before and once after a code is sent, so the sending alone decides the outcome.
TEST_F(LocalPlatformTest, AccountsNeedTheSmsCodeSentForThem) {
  signIn();
  choose(12);
  MZWithdrawAccountModel account;
  account.register_bank = 1;
  // Written with spaces as a person would type it; the stored number comes back as the bare digits
  // 6222020212345678.
  account.account_no = "6222 0202 1234 5678";
  account.account_name = "林小果";
  auto refused = await<Gate::AccountsChange>([&](auto done) {
    Gate::createWithdrawalAccountWithAccount(account, "13800000000", "123456", std::move(done));
  });
  ASSERT_FALSE(refused) << "no code was sent";
  bool sent = false;
  // The code is sent to the number that the add call names. The callback sets the flag only on
  // success, so a failed send shows up below as a timeout after ten seconds. The flag is captured
  // by reference and has to outlive the wait.
  MZSMSCodeCenter::sendMeCode("13800000000", "update_cash_account", {[&](const platform::Result<void>& result) { sent = result.ok(); }, "code"});
  ASSERT_TRUE(mztest::runUntil([&] { return sent; }, std::chrono::seconds(10)));
  auto added = await<Gate::AccountsChange>([&](auto done) {
    Gate::createWithdrawalAccountWithAccount(account, "13800000000", "123456", std::move(done));
  });
  ASSERT_TRUE(added) << added.error();
  EXPECT_TRUE(added->success);
  // Guards the indexing below, and shows that the reply carries the account list after the change.
  ASSERT_EQ(added->accounts.size(), 1u);
  EXPECT_EQ(added->accounts[0].account_no, "6222020212345678");
  // The test never sets this on the model it sends: the platform makes a shop's only account the
  // default.
  EXPECT_TRUE(added->accounts[0].is_default);
  // Deletes the account as the platform returned it, not the local model, which was never given an
  // account id.
  auto removed = await<Gate::AccountsChange>([&](auto done) { Gate::deleteWithdrawalAccount(added->accounts[0], std::move(done)); });
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_TRUE(removed->success);
  EXPECT_TRUE(removed->accounts.empty());
}

// Several reads that change nothing. The calls take no shop argument and answer for the shop
// chosen last, so the position of the choose calls decides what is expected.
TEST_F(LocalPlatformTest, BanksCertificationRegionsAndTrades) {
  signIn();
  choose(12);
  // The sample shop 12 was refused once.
  auto refused = await<MZCertificateResultModel>([](auto done) { MZCertificateService::getTeamCertficateDataWithBlock(std::move(done)); });
  ASSERT_TRUE(refused) << refused.error();
  EXPECT_EQ(refused->status, -1);
  // The same certification call now gives 2 instead of -1, which shows that the answer follows the
  // chosen shop. The trades read below belong to shop 11 as well.
  choose(11);
  auto certified = await<MZCertificateResultModel>([](auto done) { MZCertificateService::getTeamCertficateDataWithBlock(std::move(done)); });
  ASSERT_TRUE(certified) << certified.error();
  EXPECT_EQ(certified->status, 2);
  auto banks = await<std::vector<MZBankModel>>([](auto done) { Gate::getSupportBanklistFromCache(false, std::move(done)); });
  ASSERT_TRUE(banks) << banks.error();
  EXPECT_EQ(banks->size(), 3u);
  // Takes the district id first and the city id second. The answer is a province with the district
  // nested under its city, and at() throws if either level is empty.
  auto district = await<Province>([](auto done) { MZAddressService::getBlockInfoWithId("330106", "330100", std::move(done)); });
  ASSERT_TRUE(district) << district.error();
  EXPECT_EQ(district->cities.at(0).blocks.at(0).name, "西湖区");
  auto tree = await<AreaModel>([](auto done) { MZAddressService::getAllAddressInfoFromCache(false, std::move(done)); });
  ASSERT_TRUE(tree) << tree.error();
  EXPECT_EQ(tree->provinces.size(), 2u);
  // Page 1 of each state: 2, 1, 10 and 1 trades, 14 in all.
  for (const auto& [status, count] : std::vector<std::pair<std::string, std::size_t>>{
           {"doing", 2}, {"refund", 1}, {"success", 10}, {"failed", 1}}) {
    auto trades = await<std::vector<MZTradeRecordModel>>(
        [&](auto done) { MZTradeService::getTradeListWithState(status, 1, std::move(done)); });
    ASSERT_TRUE(trades) << trades.error();
    EXPECT_EQ(trades->size(), count) << status;
  }
  auto detail = await<MZTradeDetailModel>([](auto done) { MZTradeService::getTradeDetailWithTradeId("T20260003", std::move(done)); });
  ASSERT_TRUE(detail) << detail.error();
  EXPECT_EQ(detail->trade_detail.size(), 1u);
}

// A trade's page is one the local platform serves: on its web host, whose port changes every run,
// never a port of the loopback nothing listens on.
TEST_F(LocalPlatformTest, EveryTradesPageIsServedByTheWebHost) {
  signIn();
  choose(11);
  // Read at run time, as the port is not known in advance.
  const std::string web = env("MZ_MOBILE_WEB_URL");
  std::size_t pages = 0;
  for (const char* status : {"doing", "refund", "success", "failed"}) {
    auto trades = await<std::vector<MZTradeRecordModel>>(
        [&](auto done) { MZTradeService::getTradeListWithState(status, 1, std::move(done)); });
    ASSERT_TRUE(trades) << trades.error();
    for (const auto& trade : *trades) {
      // Without a number there is no detail to ask for.
      if (!trade.trade_no) continue;
      auto detail = await<MZTradeDetailModel>(
          [&](auto done) { MZTradeService::getTradeDetailWithTradeId(*trade.trade_no, std::move(done)); });
      ASSERT_TRUE(detail) << detail.error();
      // Not every trade has to name a page; the count at the end makes sure that enough of them
      // do.
      if (!detail->detail_url) continue;
      ++pages;
      const std::string& url = *detail->detail_url;
      // The slash is part of the comparison, because a host ending in port 80 would otherwise also
      // match one on port 8080.
      ASSERT_EQ(url.rfind(web + "/", 0), 0u) << url << " is not on the web host " << web;
      // Cuts off the host without its slash, so the path that is requested still starts with one.
      auto served = client("MZ_MOBILE_WEB_URL").Get(url.substr(web.size()));
      ASSERT_TRUE(served) << url;
      EXPECT_EQ(served->status, 200) << url;
    }
  }
  // Without a minimum the test would pass even if no detail carried an address.
  EXPECT_GE(pages, 10u);
}

// A failed withdrawal's text links to a page the local platform serves (the card to mend), in the
// list and in the detail alike: never to a port of the loopback nothing listens on.
TEST_F(LocalPlatformTest, AFailedWithdrawalsLinkIsServedByTheWebHost) {
  signIn();
  choose(11);
  const std::string web = env("MZ_MOBILE_WEB_URL");
  // A page of 20 is meant to take in the whole sample list, as the failed withdrawal need not be
  // among the first ten.
  auto page = await<Back::Page<MZWithdrawInfoModel>>([](auto done) { Back::getWithdrawRecordsWithPage(1, 20, std::move(done)); });
  ASSERT_TRUE(page) << page.error();
  std::size_t links = 0;
  for (const auto& listed : page->records) {
    auto detail = await<MZWithdrawInfoModel>(
        [&](auto done) { Gate::getWithDrawDetailWithWaterNo(*listed.water_no, std::move(done)); });
    ASSERT_TRUE(detail) << detail.error();
    // Both texts are checked because they arrive in separate replies, and one could carry a good
    // link while the other does not. Most withdrawals did not fail and have no text.
    for (const auto& text : {listed.failed_info, detail->failed_info}) {
      if (!text) continue;
      // Starting the next search one character further on finds later links without matching the
      // same one again.
      for (auto at = text->find("href="); at != std::string::npos; at = text->find("href=", at + 1)) {
        ++links;
        // "href=" has five characters, so the quote stands at at + 5 and the address starts at at
        // + 6. Taking the quote from the text handles both kinds. For href='/a' at 0 the closing
        // quote is at 8, and the length is 8 - 0 - 6 = 2.
        const char quote = (*text)[at + 5];
        const auto end = text->find(quote, at + 6);
        // A missing closing quote would make the length below meaningless.
        ASSERT_NE(end, std::string::npos) << *text;
        const std::string url = text->substr(at + 6, end - at - 6);
        ASSERT_EQ(url.rfind(web + "/", 0), 0u) << url << " is not on the web host " << web;
        auto served = client("MZ_MOBILE_WEB_URL").Get(url.substr(web.size()));
        ASSERT_TRUE(served) << url;
        EXPECT_EQ(served->status, 200) << url;
      }
    }
  }
  // One failed withdrawal with one link gives two, one from the list and one from the detail.
  EXPECT_GE(links, 2u) << "the sample's failed withdrawal, listed and in detail";
}

}  // namespace lptest
