/*
 * Drives the local cache of goods lists and groups through its public calls and checks what a
 * later read gives back. Goods go in through the set...Products calls and groups through
 * CoreDataManagerTag; the read helpers ask for them again, let the pending work settle and unpack
 * the answer. Cached rows belong to a shop, so the tests move between shops with chooseShop, and
 * the shop chosen when a call is made decides which rows it touches. Saves are not awaited one by
 * one, so a read asked after them must already show their effect. Two tests also count stored rows
 * directly, which catches leftovers that a read would hide.
 */
#include <gtest/gtest.h>

#include "goods/lists/CoreDataManagerTag.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/Product.h"
#include "service/CoreDataManager.h"
#include "service/MZCacheQueue.h"
#include "tests/goods/lists/GoodsListsTestSupport.h"
#include "tests/support/SessionSupport.h"

namespace {

using goodstest::fixture;
using goodstest::GoodsTest;

// Apart from name and type, every field is derived from the id, so a test can call group(id, ...)
// again to learn the value that an untouched field must still have.
MZTagModel group(std::int64_t id, std::string name, std::int32_t type = 0) {
  MZTagModel tag;
  tag.id = id;
  tag.name = std::move(name);
  // The remainder keeps the day between 1 and 9, so the fixed leading zero fits: id 12 gives 12 %
  // 9 + 1 = 4, hence "2026-01-04".
  tag.created = "2026-01-0" + std::to_string(id % 9 + 1);
  tag.tag_url = "https://shop.example/t/" + std::to_string(id);
  tag.share_url = "https://shop.example/st/" + std::to_string(id);
  // The remainder is taken before the cast, so even id 3000000000 fits the 32-bit count (it gives
  // 0).
  tag.item_num = static_cast<std::int32_t>(id % 50);
  tag.type = type;
  return tag;
}

// Starts from the first fixture item so that the fields the mapper insists on are filled, then
// replaces the ones the tests look at. item_tags is set even without an argument, to an empty list
// rather than to nothing.
MZProductModel item(std::int32_t id, std::vector<MZTagModel> tags = {}) {
  auto model = platform::fromJson<MZProductModel>(fixture("goods-page.json")["response"]["items"][0]).value();
  model.num_iid = id;
  model.title = "goods " + std::to_string(id);
  model.item_tags = std::move(tags);
  // Ticked on purpose: a read that gives false then proves that the tick does not come back from
  // the cache.
  model.checked = true;
  return model;
}

class GoodsCacheTest : public GoodsTest {
 protected:
  MZProductDataManager& goods() { return MZProductDataManager::sharedInstance(); }

  std::vector<MZProductModel> read(MZProductDataManager::Banner banner) {
    // Two layers to tell apart: an empty optional means the completion never ran, an empty Result
    // means it ran with an error.
    std::optional<platform::Result<std::vector<MZProductModel>>> got;
    CoreDataManagerShop::readShopsWithLimit(20, banner, {[&](auto r) { got = std::move(r); }, "read goods"});
    // The completion writes into the local variable by reference, so it has to run before this
    // method returns.
    mztest::settle();
    EXPECT_TRUE(got && *got) << (got && !*got ? got->error().describe() : "no answer");
    // A failed read also returns an empty list; the expectation above is what keeps it from
    // passing for an empty cache in tests that expect no items.
    return got && *got ? **got : std::vector<MZProductModel>{};
  }
  static std::vector<std::int32_t> ids(const std::vector<MZProductModel>& items) {
    std::vector<std::int32_t> out;
    for (const auto& i : items) out.push_back(i.num_iid);
    return out;
  }

  std::vector<MZTagModel> tags() {
    std::optional<platform::Result<std::vector<MZTagModel>>> got;
    CoreDataManagerTag::readProductTagFromCacheWithBlock({[&](auto r) { got = std::move(r); }, "read groups"});
    mztest::settle();
    EXPECT_TRUE(got && *got);
    return got && *got ? **got : std::vector<MZTagModel>{};
  }
  static std::vector<std::int64_t> tagIds(const std::vector<MZTagModel>& list) {
    std::vector<std::int64_t> out;
    for (const auto& t : list) out.push_back(t.id);
    return out;
  }
};

TEST_F(GoodsCacheTest, AFirstPageComesBackHighestIdFirstWithItsGroupsAndUnticked) {
  std::vector<MZProductModel> page;
  // The ids are deliberately out of order, and only item 12 gets a group of a system type (2).
  for (std::int32_t id : {5, 40, 12, 33}) page.push_back(item(id, {group(id, "g", id == 12 ? 2 : 0)}));
  page.push_back(item(7));
  goods().setOnSaleProducts(page);
  auto back = read(MZProductDataManager::kOnSale);
  EXPECT_EQ(ids(back), (std::vector<std::int32_t>{40, 33, 12, 7, 5}));
  for (const auto& i : back) {
    EXPECT_EQ(i.checked, false);
    // This is the fixture item's own link, which item() leaves alone whatever id it assigns.
    EXPECT_EQ(i.share_url, "https://shop.example/s/301");
    ASSERT_TRUE(i.item_tags);
    EXPECT_FALSE(i.delivery_template_name);  // not cached
    EXPECT_FALSE(i.item_imgs);
  }
  // back[3] is item 7, saved without groups: its list comes back present but empty, not missing.
  EXPECT_TRUE(back[3].item_tags->empty());
  EXPECT_EQ(back[2].item_tags->at(0).type, 1);  // a system type reads back as 1
  EXPECT_EQ(back[2].item_tags->at(0).share_url, "https://shop.example/st/12");

  // A longer page (the server may answer more than a page) keeps only what a read can show: the
  // 20 highest ids, whatever their order in the page.
  std::vector<MZProductModel> many;
  // 7 and 25 share no factor, so k * 7 % 25 hits each of 0 to 24 once: the ids run 1, 8, 15, 22, 4
  // and so on, covering 1 to 25 in mixed order.
  for (std::int32_t k = 0; k < 25; ++k) many.push_back(item(k * 7 % 25 + 1));
  goods().setOnSaleProducts(many);
  std::vector<std::int32_t> highest;
  for (std::int32_t id = 25; id > 5; --id) highest.push_back(id);
  EXPECT_EQ(ids(read(MZProductDataManager::kOnSale)), highest);
  std::size_t stored = 0;
  auto context = CoreDataManager::sharedInstance()->backgroundManagedObjectContext();
  // The fetch names no shop and no list, so it would also count rows left over from the first
  // page; 20 means that those were replaced and the five lowest ids were not stored.
  context->performAndWait([&] { stored = MZCacheQueue::fetchRows(*context, {Product::kEntityName, {}, {}, {}})->size(); });
  EXPECT_EQ(stored, 20u);
}

TEST_F(GoodsCacheTest, ListsAndShopsAreSeparateAndAnEmptyPageEmptiesOnlyItsList) {
  goods().setOnSaleProducts({item(1)});
  goods().setSoldoutProducts({item(2)});
  goods().setWriteoffProducts({item(3)});
  goods().setFullcutProducts({item(4)});
  // The test has not waited for the four saves above, so this also checks that a save stays with
  // the shop chosen when it was asked.
  chooseShop(8);
  goods().setSoldoutProducts({item(20), item(21)});
  EXPECT_TRUE(read(MZProductDataManager::kOnSale).empty());
  chooseShop(7);
  // Clears the sold-out list of shop 7 only; the last check finds items 20 and 21 of shop 8 still
  // there.
  goods().setSoldoutProducts({});
  mztest::settle();
  EXPECT_EQ(ids(read(MZProductDataManager::kOnSale)), std::vector<std::int32_t>{1});
  EXPECT_TRUE(read(MZProductDataManager::kSoldOut).empty());
  EXPECT_EQ(ids(read(MZProductDataManager::kWriteOff)), std::vector<std::int32_t>{3});
  EXPECT_EQ(ids(read(MZProductDataManager::kFullCut)), std::vector<std::int32_t>{4});
  chooseShop(8);
  EXPECT_EQ(ids(read(MZProductDataManager::kSoldOut)), (std::vector<std::int32_t>{21, 20}));
}

TEST_F(GoodsCacheTest, RemovingTakesOutOnlyTheNamedItemsOfTheList) {
  goods().setOnSaleProducts({item(1), item(2), item(3)});
  // Item 2 sits in two lists at once, so the removals below must go by list as well as by id.
  goods().setWriteoffProducts({item(2)});
  CoreDataManagerShop::deleteShopArray({item(9)}, MZProductDataManager::kOnSale);  // not cached: nothing changes
  CoreDataManagerShop::deleteShopArray({item(1), item(3)}, MZProductDataManager::kOnSale);
  EXPECT_EQ(ids(read(MZProductDataManager::kOnSale)), std::vector<std::int32_t>{2});
  EXPECT_EQ(ids(read(MZProductDataManager::kWriteOff)), std::vector<std::int32_t>{2});
}

TEST_F(GoodsCacheTest, SavesAskedOneAfterAnotherEndWithTheLastPageWhole) {
  for (std::int32_t round = 0; round < 12; ++round) {
    std::vector<MZProductModel> page;
    for (std::int32_t k = 0; k < 6; ++k) page.push_back(item(round * 10 + k, {group(k + 1, "g")}));
    goods().setOnSaleProducts(page);
  }
  // The last round is 11, so its ids are 110 to 115, read back highest first.
  EXPECT_EQ(ids(read(MZProductDataManager::kOnSale)), (std::vector<std::int32_t>{115, 114, 113, 112, 111, 110}));
  // The groups of replaced items go with them.
  std::size_t tagRows = 0;
  auto context = CoreDataManager::sharedInstance()->backgroundManagedObjectContext();
  context->performAndWait([&] { tagRows = MZCacheQueue::fetchRows(*context, {ProductItemTag::kEntityName, {}, {}, {}})->size(); });
  // Each of the six remaining items has one group; rows left behind by all 12 rounds would make
  // 72.
  EXPECT_EQ(tagRows, 6u);

  for (std::int64_t round = 0; round < 12; ++round) {
    std::vector<MZTagModel> list;
    for (std::int64_t k = 0; k < 5; ++k) list.push_back(group(round * 10 + k, "g"));
    CoreDataManagerTag::updateTagsArray(list);
  }
  // Unlike goods, groups come back in the order of the list they were given in, not by descending
  // id.
  EXPECT_EQ(tagIds(tags()), (std::vector<std::int64_t>{110, 111, 112, 113, 114}));
}

TEST_F(GoodsCacheTest, WithoutAShopNothingIsKeptOrRead) {
  // A null entry in the stored session leaves no shop chosen. The read must then still answer,
  // with an empty list and not an error.
  mztest::storeSession({{"prf_ti", nullptr}});
  goods().setOnSaleProducts({item(1)});
  EXPECT_TRUE(read(MZProductDataManager::kOnSale).empty());
  // Choosing a shop afterwards shows that the earlier save was dropped, not held back for the next
  // shop.
  chooseShop(7);
  EXPECT_TRUE(read(MZProductDataManager::kOnSale).empty());
}

TEST_F(GoodsCacheTest, GroupMergesMakeTheShopListExactlyTheGivenOne) {
  const auto a = group(1, "A"), b = group(2, "B"), c = group(3, "C", 2);
  CoreDataManagerTag::updateTagsArray({a, b, c});
  EXPECT_EQ(tagIds(tags()), (std::vector<std::int64_t>{3, 1, 2}));  // system groups first
  CoreDataManagerTag::updateTagsArray({c, a});
  // Group 2 is missing from the new list, so the merge removes it.
  EXPECT_EQ(tagIds(tags()), (std::vector<std::int64_t>{3, 1}));
  auto renamed = a;
  renamed.name = "A2";
  // The system group is given last and must still be read first. The id 3000000000 is beyond a
  // signed 32-bit integer, so a narrowed id would show here.
  CoreDataManagerTag::updateTagsArray({renamed, group(3000000000, "big"), c});
  const auto back = tags();
  EXPECT_EQ(tagIds(back), (std::vector<std::int64_t>{3, 1, 3000000000}));
  EXPECT_EQ(back[0].type, 1);
  EXPECT_EQ(back[1].name, "A2");

  chooseShop(8);
  CoreDataManagerTag::updateTagsArray({group(9, "other shop")});
  // An empty list is a valid merge: it clears shop 8, while shop 7 keeps its three groups.
  CoreDataManagerTag::updateTagsArray({});
  EXPECT_TRUE(tags().empty());
  chooseShop(7);
  EXPECT_EQ(tags().size(), 3u);
}

TEST_F(GoodsCacheTest, RenameDeleteAndCountTouchOnlyTheirFieldAndShop) {
  CoreDataManagerTag::updateTagsArray({group(1, "A"), group(2, "B")});
  chooseShop(8);
  // Shop 8 holds a group with the same id 1, so a rename that matched by id alone would reach it
  // too.
  CoreDataManagerTag::updateTagsArray({group(1, "A of 8")});
  chooseShop(7);
  auto renamed = group(1, "A new");
  renamed.item_num = 40;
  renamed.tag_url = "changed";
  // Only the name may be taken over; the changed count of 40 and the changed link are there to be
  // ignored.
  CoreDataManagerTag::updateTag(renamed);
  CoreDataManagerTag::deleteTag(group(77, "not cached"));
  auto counted = group(2, "B");
  counted.item_num = 31;
  CoreDataManagerTag::updateTagNum({counted, group(78, "not cached")});
  auto back = tags();
  // Ids 77 and 78 are not cached, and neither the delete nor the count update may add a row for
  // them.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "A new");
  EXPECT_EQ(back[0].item_num, group(1, "A").item_num);
  EXPECT_EQ(back[0].tag_url, group(1, "A").tag_url);
  EXPECT_EQ(back[1].item_num, 31);
  CoreDataManagerTag::deleteTag(group(2, "B"));
  EXPECT_EQ(tagIds(tags()), std::vector<std::int64_t>{1});
  chooseShop(8);
  EXPECT_EQ(tags().at(0).name, "A of 8");
}

TEST_F(GoodsCacheTest, ANewCustomGroupGoesAfterTheSystemGroupsAndEveryRowKeepsItsOwnPlace) {
  CoreDataManagerTag::updateTagsArray({group(1, "S1", 2), group(2, "S2", 3), group(10, "C1"), group(11, "C2")});
  CoreDataManagerTag::insertCustomTag(group(20, "new"));
  EXPECT_EQ(tagIds(tags()), (std::vector<std::int64_t>{1, 2, 20, 10, 11}));
  // The order survives a later merge of the custom groups, which reads the stored places.
  CoreDataManagerTag::updateTagSettingsArray({group(2, "S2", 3), group(11, "C2"), group(20, "new")});
  // The settings list names neither 1 nor 10: system group 1 stays all the same, custom group 10
  // goes, and 11 and 20 take the order of the list.
  EXPECT_EQ(tagIds(tags()), (std::vector<std::int64_t>{1, 2, 11, 20}));
  // Only system groups cached: the new group is kept all the same.
  chooseShop(8);
  CoreDataManagerTag::updateTagsArray({group(1, "S1", 2)});
  CoreDataManagerTag::insertCustomTag(group(30, "first custom"));
  CoreDataManagerTag::insertCustomTag(group(31, "second custom"));
  // Each new custom group goes in front of the earlier custom ones, so 31 comes before 30, both
  // after system group 1.
  EXPECT_EQ(tagIds(tags()), (std::vector<std::int64_t>{1, 31, 30}));
}

}  // namespace
