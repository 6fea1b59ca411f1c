// The marketing calls over libcurl to the local platform: the tool list maps into the tab's model,
// the vouchers list by state and page, and a created voucher can be changed and invalidated for the
// rest of the run. A damaged marketing file is refused.
#include "marketing/screens/MZMarketCollectionService.h"
#include "marketing/MZFullCutService.h"
#include "marketing/MZUmpOptionService.h"
#include "marketing/MZVoucherService.h"
#include "platform/foundation/Files.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {

namespace {

// The service takes the size before the page, the reverse of this helper: listed(0, 2, 3) asks for
// page 2 with 3 vouchers to a page.
platform::Result<MZVoucherPage> listed(unsigned state, std::int64_t page = 1, std::int64_t size = 20) {
  return await<MZVoucherPage>(
      [&](auto done) { MZVoucherService::getVouchersByState(state, size, page, std::move(done)); });
}

// Keeps the order of the page, so comparing the result checks the sorting as well as the contents.
std::vector<std::int32_t> ids(const MZVoucherPage& page) {
  std::vector<std::int32_t> out;
  for (const auto& v : page.vouchers) out.push_back(v.groupId);
  return out;
}

}  // namespace

TEST_F(LocalPlatformTest, MarketingToolsAndVoucherOptionsMap) {
  signIn();
  choose(11);
  auto tools = await<MZMarketCollectionModel>(
      [](auto done) { MZMarketCollectionService::getMarketCollectionModelWithBlock(std::move(done)); });
  ASSERT_TRUE(tools) << tools.error();
  // Stops the test on a wrong count, because entries 0 and 6 are read by index right after.
  ASSERT_EQ(tools->marketingtools.size(), 8u);
  EXPECT_EQ(tools->marketingtools[0].getToolType(), std::string(kMarketActionGoToNativePROMOCARD));
  EXPECT_EQ(tools->marketingtools[6].getToolType(), std::string(kMarketActionGoToWebViewWEB));
  auto options = await<std::shared_ptr<MZVoucherOptionModel>>(
      [](auto done) { MZUmpOptionService::getOptionWithBlock(std::move(done)); });
  ASSERT_TRUE(options && *options) << (options ? "no lists" : options.error().describe());
  EXPECT_EQ((*options)->quotas.at(1).value, "1");
}

TEST_F(LocalPlatformTest, VouchersListByStateAndChange) {
  signIn();
  choose(11);
  struct Case {
    unsigned state;
    std::vector<std::int32_t> ids;
  };
  // State 0 covers states 1 and 2 together: 301 from the first and 302 to 304 from the second.
  // Voucher 305 is found only under state 3.
  for (const auto& c : std::vector<Case>{{0, {301, 302, 303, 304}}, {1, {301}}, {2, {302, 303, 304}}, {3, {305}}}) {
    SCOPED_TRACE(c.state);
    auto page = listed(c.state);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(ids(*page), c.ids);
    // A page can arrive as a success and still carry a mapping error, so a good result alone does
    // not prove that the records mapped.
    EXPECT_FALSE(page->mappingError);
  }
  // State 0 holds four vouchers. At three to a page, 301 to 303 fill page 1 and 304 is left for
  // page 2.
  auto second = listed(0, 2, 3);
  ASSERT_TRUE(second);
  EXPECT_EQ(ids(*second), std::vector<std::int32_t>{304});

  auto voucher = std::make_shared<MZVoucherModel>();
  voucher->name = "本地新券";
  voucher->value = "6.00";
  voucher->quantity = "40";
  // A start that lies ahead of the clock is what lists the new voucher under state 1.
  voucher->startDate = "2030-01-01 00:00";
  voucher->expireDate = "2030-02-01 00:00";
  auto created = await<bool>([&](auto done) { MZVoucherService::createVoucher(voucher, "", "7", std::move(done)); });
  ASSERT_TRUE(created && *created);
  auto unstarted = listed(1);
  ASSERT_TRUE(unstarted);
  // The new voucher is listed ahead of 301. This must hold before going on, since the front entry
  // is the one changed and invalidated below.
  ASSERT_EQ(unstarted->vouchers.front().name, "本地新券");
  // Works on a copy of the listed voucher, because creating answers only true or false: the
  // groupId that the update and the invalidation need is known from the list alone.
  auto made = std::make_shared<MZVoucherModel>(unstarted->vouchers.front());
  EXPECT_EQ(made->tagsArray.size(), 1u);
  made->name = "改过的券";
  auto updated = await<bool>([&](auto done) { MZVoucherService::updateVoucher(made, "", "", std::move(done)); });
  ASSERT_TRUE(updated && *updated);
  auto invalidated = await<bool>([&](auto done) { MZVoucherService::invalidateVoucher(made->groupId, std::move(done)); });
  ASSERT_TRUE(invalidated && *invalidated);
  // Finding the voucher here under its new name proves both steps at once: the update was kept,
  // and the invalidation moved it from state 1 to the front of state 3, ahead of 305.
  auto finished = listed(3);
  ASSERT_TRUE(finished);
  ASSERT_EQ(finished->vouchers.front().name, "改过的券");
  EXPECT_TRUE(finished->vouchers.front().isInvalid());

  // No voucher has this id, and the platform answers with an error, not with a successful false.
  auto missing = await<bool>([&](auto done) { MZVoucherService::invalidateVoucher(99999, std::move(done)); });
  EXPECT_FALSE(missing);
}

TEST_F(LocalPlatformTest, FullCutActivitiesListByStateAndAreSavedAndDeleted) {
  signIn();
  choose(11);
  // Uses EXPECT because ASSERT returns without a value and can't stand in a lambda that returns
  // one. A failed call gives an empty list, so the caller's comparison fails too.
  auto listedIds = [](int state) {
    auto page = await<MZFullCutService::Activities>(
        [&](auto done) { MZFullCutService::refreshFullCutModelListWithUseStatus(state, std::move(done)); });
    EXPECT_TRUE(page) << (page ? "" : page.error().describe());
    std::vector<std::int64_t> out;
    if (page)
      for (const auto& a : *page) out.push_back(a.activity_id);
    return out;
  };
  // The numbers differ from those of vouchers: here 0 lists the activities not yet started and 1
  // the ongoing ones, while for vouchers 1 means not yet started.
  EXPECT_EQ(listedIds(0), std::vector<std::int64_t>{501});
  EXPECT_EQ(listedIds(1), std::vector<std::int64_t>{502});
  EXPECT_EQ(listedIds(2), std::vector<std::int64_t>{503});

  auto ongoing = await<MZFullCutModel>([](auto done) { MZFullCutService::loadFullCutWithActivityId(502, std::move(done)); });
  ASSERT_TRUE(ongoing) << ongoing.error();
  EXPECT_EQ(ongoing->promoteForm, "多级优惠");
  ASSERT_EQ(ongoing->promote_list.size(), 2u);
  EXPECT_EQ(ongoing->promote_list[0].giftName, "紫砂小杯");
  auto gifts = await<MZFullCutService::Gifts>([](auto done) { MZFullCutService::loadGiftProductListWithBlock(std::move(done)); });
  ASSERT_TRUE(gifts);
  EXPECT_EQ(gifts->size(), 2u);

  // A new activity on chosen goods with a voucher and a gift reads back with their names.
  auto fresh = std::make_shared<MZFullCutModel>();
  fresh->title = "端午满减";
  fresh->beginTime = "2030-06-01 10:00";
  fresh->endTime = "2030-06-10 10:00";
  // The entry is written without being added first: a new model already starts with one step in
  // promote_list.
  fresh->promote_list[0].payMoney = 99;
  fresh->promote_list[0].cutPay = 9.5;
  // Only the id of the voucher is set. The name checked after reading back must therefore come
  // from the platform, unlike giftName, which is sent along.
  fresh->promote_list[0].giveTicketID = 301;
  fresh->promote_list[0].giftID = 7002;
  fresh->promote_list[0].giftName = "竹制茶则";
  // The goods listed next belong to an activity that does not cover all products, so the flag and
  // product_list are set together.
  fresh->isAllProduct = false;
  fresh->product_list = {MZProductModel{}};
  fresh->product_list[0].num_iid = 302;
  auto saved = await<void>([&](auto done) { MZFullCutService::createFullCutWithFullCutModel(fresh, std::move(done)); });
  ASSERT_TRUE(saved) << saved.error();
  // The new activity comes before 501, so unstarted[0] is its id, used for loading it here and for
  // deleting it at the end.
  const auto unstarted = listedIds(0);
  ASSERT_EQ(unstarted.size(), 2u);
  auto back = await<MZFullCutModel>(
      [&](auto done) { MZFullCutService::loadFullCutWithActivityId(unstarted[0], std::move(done)); });
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->title, "端午满减");
  EXPECT_FALSE(back->isAllProduct);
  EXPECT_EQ(back->promote_list.at(0).cutPay, 9.5);
  EXPECT_EQ(back->promote_list.at(0).giftName, "竹制茶则");
  EXPECT_FALSE(back->promote_list.at(0).giveTicketName.empty());
  EXPECT_EQ(back->product_list.at(0).num_iid, 302);

  // The goods pages mark the goods another activity holds, never those of the activity asking.
  auto joinOf = [](std::int64_t activity, std::int32_t goods) {
    auto page = await<MZProductResponse>(
        [&](auto done) { MZFullCutService::getProductsByTag(std::nullopt, activity, 1, 20, std::move(done)); });
    EXPECT_TRUE(page && page->joins);
    if (!page || !page->joins) return -1;
    for (const auto& join : *page->joins)
      if (join.num_iid == goods) return join.is_join_reward;
    return -1;
  };
  // Product 303 is held by activity 501: asked for activity 0 it is marked 2, asked for 501 itself
  // it is marked 0.
  EXPECT_EQ(joinOf(0, 303), 2);
  EXPECT_EQ(joinOf(501, 303), 0);
  // Has to run before the deletion below, as 302 is held only through the activity saved above.
  EXPECT_EQ(joinOf(501, 302), 2);  // held by the new activity

  auto deleted = await<bool>([&](auto done) { MZFullCutService::deleteFullCutWithActivityId(unstarted[0], std::move(done)); });
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(*deleted);
  EXPECT_EQ(listedIds(0), std::vector<std::int64_t>{501});
  // Deleting an activity a second time fails as a call, whereas a market word already gone gives a
  // successful false.
  auto gone = await<bool>([&](auto done) { MZFullCutService::deleteFullCutWithActivityId(unstarted[0], std::move(done)); });
  EXPECT_FALSE(gone);
}

TEST(SampleDataFiles, DamagedMarketingFilesAreRefused) {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    // Starts from the real sample files, so that the marketing text put in for each case is the
    // only thing that changes.
    if (text) texts[name] = *text;
  }
  struct Case {
    const char* text;
    const char* expected;
  };
  // The parts are checked in turn, and each text is sound up to the fault it is meant to show. The
  // first two have an empty options object as well, yet the error expected is about tools, which
  // comes earlier.
  const std::vector<Case> cases = {
      {R"({"options": {}, "vouchers": {}})", "\"tools\" is not a list"},
      {R"({"tools": [{"tool_title": "t", "tool_type": 3}], "options": {}, "vouchers": {}})", "\"tool_type\""},
      {R"({"tools": [], "options": {"quotas": []}, "vouchers": {}})", "\"user_levels\" is missing"},
      {R"({"tools": [], "options": {"quotas": [], "user_levels": [], "range_types": [], "colors": [], "tags": []},
           "vouchers": {"11": [{"group_id": "x"}]}})",
       "without a whole-number group_id"},
      {R"({"tools": [], "options": {"quotas": [], "user_levels": [], "range_types": [], "colors": [], "tags": []},
           "vouchers": {}, "rewards": {"11": {}}})",
       "rewards of shop 11 are not a list"},
      {R"({"tools": [], "options": {"quotas": [], "user_levels": [], "range_types": [], "colors": [], "tags": []},
           "vouchers": {}, "presents": []})",
       "\"presents\" is not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    auto damaged = texts;
    damaged["marketing"] = c.text;
    auto loaded = localplatform::SampleData::fromTexts(damaged);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().message.find(c.expected), std::string::npos) << loaded.error().message;
    // The message must also begin with the file name, so whoever edits the sample data learns
    // which file to mend.
    EXPECT_EQ(loaded.error().message.rfind("marketing.json", 0), 0u) << loaded.error().message;
  }
}

}  // namespace lptest
