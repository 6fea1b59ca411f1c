// The goods calls of the goods screens, over libcurl to the local platform: the sample goods map
// into the client's models in pages of 20 by state, a change shows in the next list, the platform
// refuses what it would refuse (naming the item or group), and the groups, categories, freight
// templates, purchase-right choices, short links and trading settings answer.
#include "customers/MZCustomerSettingService.h"
#include "customers/MZUserLevelService.h"
#include "goods/MZFreightService.h"
#include "goods/MZProductService.h"
#include "goods/lists/MZTagService.h"
#include "orders/MZTradeNotifyService.h"
#include "local-platform/GatewayMethods.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"
#include "web/share/MZUilityService.h"

namespace lptest {

namespace {

// One page of up to 20 goods in a state, narrowed to a group when a tag is given. It asks the
// platform anew on each call, so the tests use it after a change to see the effect.
platform::Result<MZProductResponse> byStatus(std::int64_t status, std::uint64_t page, std::optional<MZTagModel> tag = {}) {
  return await<MZProductResponse>(
      [&](auto done) { MZProductService::getProductsByStatus(status, tag, 0, page, 20, std::move(done)); });
}

// Keeps the list's order, so comparing with a literal list checks order, content and length at
// once.
std::vector<std::int32_t> ids(const std::vector<MZProductModel>& items) {
  std::vector<std::int32_t> out;
  for (const auto& item : items) out.push_back(item.num_iid);
  return out;
}

bool holds(const std::vector<MZProductModel>& items, std::int32_t id) {
  return std::find_if(items.begin(), items.end(), [id](const MZProductModel& m) { return m.num_iid == id; }) != items.end();
}

// Puts an item on the shelf (true) or takes it off (false). A refusal may arrive as an error or as
// a plain false, which is why callers that expect one test for both.
platform::Result<bool> listed(const std::string& id, bool onShelf) {
  return await<bool>([&](auto done) { MZProductService::putProduct(id, onShelf, std::move(done)); });
}

// Asks for the item again on each call, so a changed field read through it is what the platform
// stored, not what the test holds.
platform::Result<MZProductService::Item> item(const std::string& id) {
  return await<MZProductService::Item>([&](auto done) { MZProductService::getProductById(id, std::move(done)); });
}

// Items of a group whatever their state, unlike byStatus with a tag, which also filters by state.
platform::Result<MZGroupTotalModel> inGroup(std::int64_t tagId) {
  return await<MZGroupTotalModel>([&](auto done) { MZProductService::getProductsByTagId(tagId, 1, 20, std::move(done)); });
}

}  // namespace

// Reads the untouched sample goods of shop 11: the paging table first, then the search, then
// single items with special traits.
TEST_F(LocalPlatformTest, GoodsListsPageByStateGroupAndKeyword) {
  signIn();
  choose(11);
  struct Case {
    std::int64_t status;
    std::uint64_t page;
    std::optional<MZTagModel> tag;
    // Items on the page asked for, whereas total counts all pages of the same state and group.
    std::size_t count;
    std::int32_t total;
  };
  MZTagModel hot;
  // The id alone is enough to select the group.
  hot.id = 9002;
  // 24 goods on sale make pages of 20 and 4. Page 3 is past the end and gives an empty list with
  // the total still 24, not an error. With a group the total shrinks to that group's 3.
  const std::vector<Case> cases = {
      {MZProductService::kStatusOnSale, 1, {}, 20, 24},      {MZProductService::kStatusOnSale, 2, {}, 4, 24},
      {MZProductService::kStatusOnSale, 3, {}, 0, 24},       {MZProductService::kStatusSoldOut, 1, {}, 1, 1},
      {MZProductService::kStatusInWarehouse, 1, {}, 1, 1},   {MZProductService::kStatusOnSale, 1, hot, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " page " + std::to_string(c.page));
    auto page = byStatus(c.status, c.page, c.tag);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->items.size(), c.count);
    EXPECT_EQ(page->total_results, c.total);
  }
  EXPECT_EQ(ids(byStatus(MZProductService::kStatusSoldOut, 1)->items), std::vector<std::int32_t>{307});
  EXPECT_EQ(ids(byStatus(MZProductService::kStatusInWarehouse, 1)->items), std::vector<std::int32_t>{308});

  // The page size comes before the page number here, the reverse of byStatus and inGroup.
  auto found = await<MZProductResponse>(
      [](auto done) { MZProductService::getSearchProductsByPageSize(20, 1, "龙井", std::move(done)); });
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(ids(found->items), std::vector<std::int32_t>{301});

  // The kinds of goods the screens treat apart are there, with absolute picture addresses.
  auto tea = item("301");
  ASSERT_TRUE(tea) << tea.error();
  EXPECT_EQ((*tea)->skus.size(), 2u);
  EXPECT_EQ((*tea)->images->size(), 6u);
  EXPECT_EQ((*tea)->tags->size(), 2u);
  // The picture address must already start with the static-file host, so that a screen can load it
  // without adding a base.
  EXPECT_EQ((*tea)->images->front()->photoUrl->rfind(env("MZ_STATIC_FILE_URL"), 0), 0u);
  auto twoProperties = item("303");
  ASSERT_TRUE(twoProperties);
  // Item 303 must arrive marked as one whose SKU properties may not be changed.
  EXPECT_FALSE((*twoProperties)->allowUpdateSKUProperties);
  auto rights = item("302");
  ASSERT_TRUE(rights);
  EXPECT_EQ((*rights)->purchase_right, 1);
  // The levels allowed to buy come as names in a fixed order, so the comparison depends on the
  // order too.
  EXPECT_EQ((*rights)->ump_level_text, (std::vector<std::string>{"银卡会员", "金卡会员"}));
  EXPECT_TRUE((*item("305"))->is_supplier_item);
  EXPECT_EQ((*item("306"))->item_type, ProductModel::kDistributionItemType);
}

// The platform started with a generated sample of goods (`--goods-sample`).
class GoodsSampleTest : public LocalPlatformTest {
 protected:
  // The goods are added to the data before the platform takes it over by move, and the platform is
  // put in place before the base SetUp runs, so that the base works with this one. After the move
  // the local data must not be used again.
  void SetUp() override {
    auto data = sampleData();
    localplatform::addGoodsSample(data, kSample);
    local = std::make_unique<localplatform::LocalPlatform>(std::move(data));
    LocalPlatformTest::SetUp();
  }
  // Far above the page size of 20 that byStatus asks for, so a list cut to that size could not
  // pass.
  static constexpr std::size_t kSample = 250;
};

// Every list comes whole on its page 1, whatever page size is asked, and the client reads the
// generated goods as it reads the shop's own.
TEST_F(GoodsSampleTest, AGeneratedSampleComesWholeOnPageOneOfEveryList) {
  signIn();
  choose(11);
  auto onSale = byStatus(MZProductService::kStatusOnSale, 1);
  ASSERT_TRUE(onSale) << onSale.error();
  // The 24 goods of the sample shop plus 250 generated ones, 274 on one page although 20 were
  // asked for.
  EXPECT_EQ(onSale->items.size(), 24 + kSample);
  EXPECT_EQ(onSale->total_results, static_cast<std::int32_t>(24 + kSample));
  // Generated ids run on from 1000000; the first and the last, 1000249, show that neither end is
  // cut off.
  EXPECT_TRUE(holds(onSale->items, 1000000));
  EXPECT_TRUE(holds(onSale->items, 1000000 + kSample - 1));
  // Page 2 has to be empty, or a client that pages on would list goods twice.
  EXPECT_EQ(byStatus(MZProductService::kStatusOnSale, 2)->items.size(), 0u);
  // The generated goods are all on sale, so the sold-out list is the same as without them.
  EXPECT_EQ(ids(byStatus(MZProductService::kStatusSoldOut, 1)->items), std::vector<std::int32_t>{307});
}

// Follows one item through its life: added, edited, taken off the shelf and deleted, with the
// lists read again after each step.
TEST_F(LocalPlatformTest, AnAddedItemIsListedFirstAndItsChangesShowInTheNextList) {
  signIn();
  choose(11);
  // The item's own "num" of 5 and "price" of 1.00 disagree with its SKUs on purpose. The platform
  // has to derive both: a stock of 3 + 4 = 7 and the lowest price, 20.00.
  auto made = ProductModel::fromJson(nlohmann::json::parse(R"({
      "title": "冻顶乌龙", "cid": 10101, "delivery_template_id": 7002, "messages": [], "num": "5", "price": "1.00",
      "skus": [{"price": "25.00", "quantity": "3", "properties_name_json": "[{\"k\":\"规格\",\"v\":\"大罐\"}]"},
               {"price": "20.00", "quantity": "4", "properties_name_json": "[{\"k\":\"规格\",\"v\":\"小罐\"}]"}]})"));
  ASSERT_TRUE(made) << made.error();
  auto added = await<MZProductService::Saved>([&](auto done) { MZProductService::createProduct(*made, true, std::move(done)); });
  ASSERT_TRUE(added) << added.error();
  // Text here but a number in the lists, hence the conversions in the comparisons below.
  const std::string id = *added->item->produce_id;
  EXPECT_EQ(added->item->price, "20.00");  // the lowest SKU price
  EXPECT_EQ(added->item->delivery_template_name, "全国按件计费");

  auto first = byStatus(MZProductService::kStatusOnSale, 1);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(std::to_string(first->items.front().num_iid), id);
  // The sum of the SKU quantities, not the 5 that was sent.
  EXPECT_EQ(first->items.front().num, 7);
  EXPECT_EQ(first->total_results, 25);
  // The reply is the row the list shows, so the lists need not ask for it.
  ASSERT_TRUE(added->listed);
  // Compared as JSON, so any serialised field that differs between the reply and the list row
  // fails the test.
  EXPECT_EQ(platform::toJson(*added->listed), platform::toJson(first->items.front()));

  // Loads the item as the edit form would, changes it in place and sends the whole of it back.
  // Lowering the second SKU from 20.00 to 18.00 must lower the item's price too.
  auto editing = item(id);
  ASSERT_TRUE(editing) << editing.error();
  (*editing)->title = "冻顶乌龙 特级";
  (*editing)->skus.at(1)->price = "18.00";
  auto updated = await<MZProductService::Saved>([&](auto done) { MZProductService::updateProduct(*editing, std::move(done)); });
  ASSERT_TRUE(updated) << updated.error();
  ASSERT_TRUE(updated->listed);
  EXPECT_EQ(updated->listed->title, "冻顶乌龙 特级");
  EXPECT_EQ(updated->listed->price, "18.00");
  // These three ask the platform again, since the reply to the update could be right without the
  // change having been stored.
  EXPECT_EQ(*(*item(id))->title, "冻顶乌龙 特级");
  EXPECT_EQ((*item(id))->skus.at(1)->price, "18.00");
  EXPECT_EQ((*item(id))->price, "18.00");

  // Taking the item off the shelf moves it from the on-sale list to the warehouse list; both are
  // checked, so it can be neither lost nor listed twice.
  ASSERT_TRUE(listed(id, false));
  EXPECT_FALSE(holds(byStatus(MZProductService::kStatusOnSale, 1)->items, std::stoi(id)));
  EXPECT_TRUE(holds(byStatus(MZProductService::kStatusInWarehouse, 1)->items, std::stoi(id)));

  auto gone = await<bool>([&](auto done) { MZProductService::deleteProductById(id, std::move(done)); });
  ASSERT_TRUE(gone && *gone);
  auto missing = item(id);
  ASSERT_FALSE(missing);
  // The error for a deleted item names its id, so a reader can tell which item is gone.
  EXPECT_NE(missing.error().describe().find(id), std::string::npos) << missing.error();
}

// Besides the refusal itself, each part matters for what stays as it was: a batch is refused as a
// whole, without its valid items being changed.
TEST_F(LocalPlatformTest, GoodsCallsTheRealPlatformWouldRefuseAreRefusedAndChangeNothing) {
  signIn();
  choose(11);
  // A supplier item stays listed, alone or in a batch; the batch's other item stays listed too.
  auto supplier = listed("305", false);
  ASSERT_FALSE(supplier);
  // The refusal names the item by its title, which is what a merchant sees, not by its id 305.
  EXPECT_NE(supplier.error().describe().find("宜兴紫砂壶"), std::string::npos) << supplier.error();
  // Item 301 could be taken off alone; only 305 cannot. That 301 is still on sale afterwards shows
  // that no half of the batch was carried out.
  auto batch = await<bool>([](auto done) { MZProductService::putProducts("301,305", false, std::move(done)); });
  // Either an error or a false answer counts as a refusal.
  EXPECT_FALSE(batch && *batch);
  EXPECT_TRUE(holds(byStatus(MZProductService::kStatusOnSale, 1)->items, 301));

  struct Case {
    const char* what;
    // Held as a function so that the request is made inside the loop, under the trace of its own
    // case.
    std::function<platform::Result<bool>()> call;
    // The id or name that the error must mention, so the user learns which entry was at fault.
    const char* named;
  };
  const std::vector<Case> cases = {
      {"unknown item", [] { return listed("999999", true); }, "999999"},
      {"unknown item in a batch delete",
       [] { return await<bool>([](auto done) { MZProductService::deleteProducts("301,888888", std::move(done)); }); },
       "888888"},
      {"unknown group", [] {
         return await<bool>([](auto done) { MZTagService::updateGoodsTagWithTags("77777", "301", std::move(done)); });
       }, "77777"},
      {"platform's own group", [] {
         return await<bool>([](auto done) { MZTagService::updateTagNameWithTagId(9004, "改名", std::move(done)); });
       }, "列表中隐藏"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = c.call();
    ASSERT_FALSE(answer && *answer);
    // Only an error carries text to search; an answer of false has none.
    if (!answer) {
      EXPECT_NE(answer.error().describe().find(c.named), std::string::npos) << answer.error();
    }
  }
  // Item 301 was in the batch delete with the unknown 888888, and must still exist.
  EXPECT_TRUE(item("301"));
}

// Takes one new group through its life. The counts depend on the order: two items put in, one
// taken out, then the group deleted.
TEST_F(LocalPlatformTest, GroupsAreMadeRenamedFilledEmptiedAndDeleted) {
  signIn();
  choose(11);
  auto made = await<MZTagModel>([](auto done) { MZTagService::addTagWithName(std::string("秋季上新"), std::move(done)); });
  ASSERT_TRUE(made) << made.error();
  const auto id = made->id;
  auto page = await<MZTagsResponse>([](auto done) { MZTagService::getTagsPageDataWithPageNum(1, true, std::move(done)); });
  ASSERT_TRUE(page) << page.error();
  // A new group comes first on the first page.
  EXPECT_EQ(page->tags.front().name, "秋季上新");

  auto twice = await<MZTagModel>([](auto done) { MZTagService::addTagWithName(std::string("热销"), std::move(done)); });
  EXPECT_FALSE(twice);
  // valueOr(false) turns an error into false, so a failed call and a negative answer both fail the
  // assertion.
  ASSERT_TRUE(await<bool>([&](auto done) { MZTagService::updateTagNameWithTagId(id, "秋季新品", std::move(done)); }).valueOr(false));
  ASSERT_TRUE(await<bool>([&](auto done) {
                MZTagService::updateGoodsTagWithTags(std::to_string(id), std::string("301,304"), std::move(done));
              }).valueOr(false));
  EXPECT_EQ(inGroup(id)->total_results, 2);
  // Two groups from the sample plus the new one: putting goods into a group adds to their groups
  // and does not replace them.
  EXPECT_EQ((*item("301"))->tags->size(), 3u);  // its other groups stay

  ASSERT_TRUE(await<bool>([&](auto done) {
                MZTagService::deleteTagGoodsWithTagId(id, std::string("304"), std::move(done));
              }).valueOr(false));
  // Removing 304 takes it out of this group only and leaves 301 in place.
  EXPECT_EQ(ids(inGroup(id)->items), std::vector<std::int32_t>{301});
  auto all = await<nlohmann::json>([](auto done) { MZTagService::getTagsWithCompletionBlock(std::move(done)); });
  ASSERT_TRUE(all);
  bool renamed = false;
  // Id, new name and count must match in the same entry. The count is 1 because one of the two
  // items was removed.
  for (const auto& tag : *all) renamed = renamed || (tag["id"] == id && tag["name"] == "秋季新品" && tag["item_num"] == 1);
  EXPECT_TRUE(renamed) << all->dump();

  ASSERT_TRUE(await<bool>([&](auto done) { MZTagService::deleteTagWithTagId(id, std::move(done)); }).valueOr(false));
  // Back from three groups to two: deleting a group also takes it off its items, while the items
  // themselves stay.
  EXPECT_EQ((*item("301"))->tags->size(), 2u);
}

// The shop's latest-goods group is a system group holding every item, which the group cards
// describe; goods put into it stay as they were.
TEST_F(LocalPlatformTest, TheLatestGoodsGroupHoldsEveryItem) {
  signIn();
  choose(11);
  auto all = await<nlohmann::json>([](auto done) { MZTagService::getTagsWithCompletionBlock(std::move(done)); });
  ASSERT_TRUE(all) << all.error();
  // Stays null when no group has the name, which the is_object check below turns into a readable
  // failure.
  nlohmann::json latest;
  for (const auto& tag : *all) {
    if (tag["name"] == "最新商品") latest = tag;
  }
  ASSERT_TRUE(latest.is_object()) << all->dump();
  EXPECT_NE(latest["type"], 0);
  EXPECT_FALSE(latest.value("desc", "").empty());
  // The whole shop whatever the state: 24 on sale, 1 sold out and 1 in the warehouse.
  EXPECT_EQ(latest["item_num"], 26);
  const std::int64_t id = latest["id"];
  MZTagModel group;
  group.id = id;
  // The state filter still applies inside the group, so 24 here against 26 for the group as a
  // whole.
  EXPECT_EQ(byStatus(MZProductService::kStatusOnSale, 1, group)->total_results, 24);
  EXPECT_EQ(inGroup(id)->total_results, 26);
  // The call succeeds but adds nothing: item 301 keeps its two groups, as membership of this one
  // is not stored with the item.
  ASSERT_TRUE(await<bool>([&](auto done) {
                MZTagService::updateGoodsTagWithTags(std::to_string(id), std::string("301"), std::move(done));
              }).valueOr(false));
  EXPECT_EQ((*item("301"))->tags->size(), 2u);
}

// Reads the choices the goods form offers, then follows a short link, and last changes a trading
// setting.
TEST_F(LocalPlatformTest, TheGoodsFormsChoicesShortLinksAndTradingSettingsAnswer) {
  signIn();
  choose(11);
  auto categories = await<MZProductService::Categories>(
      [](auto done) { MZProductService::getProductCategoriesWithBlock(std::move(done)); });
  ASSERT_TRUE(categories) << categories.error();
  EXPECT_EQ(categories->size(), 3u);
  auto freight = await<MZFreightService::Templates>(
      [](auto done) { MZFreightService::getFreightTemplatesWithCompletionBlock(std::move(done)); });
  ASSERT_TRUE(freight);
  EXPECT_EQ(freight->size(), 2u);
  auto levels = awaitList<MZUserLevelService::Levels>([](auto done) { MZUserLevelService::getTeamInfoWithPage(1, false, std::move(done)); });
  ASSERT_TRUE(levels) << levels.error();
  EXPECT_EQ(levels->size(), 3u);
  auto tags = await<MZCustomerSettingService::Tags>([](auto done) { MZCustomerSettingService::getTagRulesWithResult(std::move(done)); });
  ASSERT_TRUE(tags) << tags.error();
  EXPECT_EQ(tags->size(), 3u);

  const std::string page = env("MZ_MOBILE_WEB_URL") + "/v2/showcase/goods?num_iid=301";
  auto shortened = await<std::string>([&](auto done) { MZUilityService::urlToShortWithUrl(page, std::move(done)); });
  ASSERT_TRUE(shortened) << shortened.error();
  // Cuts the static-file host off the short link to get its path, which relies on short links
  // being served by that host.
  const std::string path = shortened->substr(env("MZ_STATIC_FILE_URL").size());
  auto served = client("MZ_STATIC_FILE_URL").Get(path);
  ASSERT_TRUE(served);
  // The short page has to carry the full original address, query included, or the link would lead
  // to the wrong item.
  EXPECT_NE(served->body.find("url=" + page), std::string::npos) << served->body;

  auto settings = await<MZTradeNotifyModel>([](auto done) { MZTradeNotifyService::getTradeSettingsWithResult(std::move(done)); });
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->auto_cancel_minutes, 60);
  // A copy of what was read, so that only the minutes differ from the stored settings.
  auto changed = *settings;
  changed.auto_cancel_minutes = 90;
  ASSERT_TRUE(await<bool>([&](auto done) {
                MZTradeNotifyService::updateTradeSettingWithUpdateSettingType(MZTradeNotifyModel::kAutoCancel, changed,
                                                                              std::move(done));
              }).valueOr(false));
  // Zero minutes must be refused. It is sent after the valid 90, so that the last read can tell
  // whether a refused value was stored.
  changed.auto_cancel_minutes = 0;
  EXPECT_FALSE(await<bool>([&](auto done) {
                 MZTradeNotifyService::updateTradeSettingWithUpdateSettingType(MZTradeNotifyModel::kAutoCancel, changed,
                                                                               std::move(done));
               }).valueOr(false));
  auto again = await<MZTradeNotifyModel>([](auto done) { MZTradeNotifyService::getTradeSettingsWithResult(std::move(done)); });
  ASSERT_TRUE(again);
  // 90 and neither 60 nor 0: the accepted change was kept and the refused one left no trace.
  EXPECT_EQ(again->auto_cancel_minutes, 90);
}

}  // namespace lptest
