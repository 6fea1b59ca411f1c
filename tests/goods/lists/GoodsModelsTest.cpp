/*
 * Maps the fixture replies into goods and group models and checks which fields a reply must have,
 * which may be missing, and what the models' helpers derive from them. Each mapping test parses
 * its own copy of a fixture, so a key changed or erased in one case cannot affect another. Where a
 * test runs through a table of cases, SCOPED_TRACE names the row that failed.
 */
#include <gtest/gtest.h>

#include "goods/lists/MZProductModel.h"
#include "goods/lists/MZTagModel.h"
#include "tests/goods/lists/GoodsListsTestSupport.h"

namespace {

using goodstest::fixture;
using nlohmann::json;

json firstItem() { return fixture("goods-page.json")["response"]["items"][0]; }

TEST(GoodsListModels, APageMapsEveryFieldOfTheList) {
  auto page = platform::fromJson<MZProductResponse>(fixture("goods-page.json")["response"]);
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->total_results, 41);
  // Stops the test before the two items are indexed below. The first has the optional parts
  // filled, the second lacks several of them.
  ASSERT_EQ(page->items.size(), 2u);
  const auto& full = page->items[0];
  EXPECT_EQ(full.num_iid, 301);
  EXPECT_EQ(full.price, "19.90");
  EXPECT_EQ(full.delivery_template_name, "江浙沪包邮");
  EXPECT_EQ(full.ump_level_text, (std::vector<std::string>{"银卡", "金卡"}));
  ASSERT_TRUE(full.item_tags);
  EXPECT_EQ(full.item_tags->at(0).id, 4);
  EXPECT_EQ(full.item_imgs->at(1).url, "https://img.example/301b.jpg");
  EXPECT_EQ(full.pictureUrls(), (std::vector<std::string>{"https://img.example/301.jpg", "https://img.example/301b.jpg"}));
  EXPECT_FALSE(full.checked);
  EXPECT_FALSE(full.usedInMarket);
  const auto& bare = page->items[1];
  EXPECT_FALSE(bare.share_url);
  EXPECT_FALSE(bare.item_tags);
  EXPECT_FALSE(bare.item_imgs);
  EXPECT_EQ(bare.item_type, MZProductModel::kDistributionItemType);
  EXPECT_TRUE(bare.is_lock && bare.is_supplier_item);
}

// Each case changes one key of the first item and leaves the second alone, so a failure shows that
// a single bad item costs the whole page. A broken group inside item_tags does the same, whereas a
// picture without url still maps.
TEST(GoodsListModels, OneBrokenItemFailsThePageWithTheMapperError) {
  struct Case {
    const char* name;
    const char* key;
    json value;  // null: the key is removed
    bool maps;
  };
  const std::vector<Case> cases = {
      {"no title", "title", nullptr, false},
      {"no is_lock", "is_lock", nullptr, false},
      {"num_iid not a number", "num_iid", "abc", false},
      {"item_tags not a list", "item_tags", "4", false},
      {"a group without item_num", "item_tags", json::array({{{"id", 1}, {"name", "g"}, {"created", ""}, {"tag_url", ""}, {"type", 0}}}), false},
      {"no share_url", "share_url", nullptr, true},
      {"no item_tags", "item_tags", nullptr, true},
      {"no item_imgs", "item_imgs", nullptr, true},
      {"a picture without url", "item_imgs", json::array({{{"url", "https://img.example/a.jpg"}}, json::object()}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = fixture("goods-page.json")["response"];
    auto& item = reply["items"][0];
    if (c.value.is_null()) {
      // The key is erased, not set to null, so these cases cover an absent field and say nothing
      // about an explicit null.
      item.erase(c.key);
    } else {
      item[c.key] = c.value;
    }
    auto page = platform::fromJson<MZProductResponse>(reply);
    EXPECT_EQ(static_cast<bool>(page), c.maps);
    if (!page) {
      EXPECT_EQ(page.error().domain, platform::kJsonMappingDomain);
    }
  }
  auto noJoins = fixture("goods-page.json")["response"];
  // The joins are optional for the page as a whole: without them it maps and page->joins is empty.
  noJoins.erase("joins");
  auto page = platform::fromJson<MZProductResponse>(noJoins);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->joins);
}

TEST(GoodsListModels, APictureWithoutAnAddressIsKeptOutOfTheSharedAddresses) {
  auto reply = fixture("goods-page.json")["response"];
  reply["items"][0]["item_imgs"] = json::array({{{"url", "a.jpg"}}, {{"width", 10}}, {{"url", "b.jpg"}}});
  auto page = platform::fromJson<MZProductResponse>(reply);
  ASSERT_TRUE(page) << page.error();
  // The picture without url stays in item_imgs and is skipped only by pictureUrls(), so positions
  // in the two lists differ: b.jpg is at index 2 here and at index 1 there.
  EXPECT_EQ(page->items[0].item_imgs->size(), 3u);
  EXPECT_EQ(page->items[0].pictureUrls(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST(GoodsListModels, FullCutMarkTakesTheFirstMatchingJoinAndLeavesOthersAlone) {
  auto page = platform::fromJson<MZProductResponse>(fixture("goods-page.json")["response"]);
  ASSERT_TRUE(page);
  // Set beforehand so that an item without a join shows whether markFullCut leaves the mark alone
  // or resets it.
  page->items[1].usedInMarket = 7;
  markFullCut(page->items, *page->joins);
  EXPECT_EQ(page->items[0].usedInMarket, 1);  // the first entry for 301, not the later 0
  EXPECT_EQ(page->items[1].usedInMarket, 7);  // no entry: kept as it was
}

// Since == looks at the id alone, comparing two items or lists of items does not reveal a changed
// title or price.
TEST(GoodsListModels, ItemsAreEqualByIdOnly) {
  auto a = platform::fromJson<MZProductModel>(firstItem());
  ASSERT_TRUE(a);
  auto b = *a;
  b.title = "另一个标题";
  b.price = "1.00";
  EXPECT_EQ(*a, b);
  b.num_iid = 302;
  EXPECT_NE(*a, b);
}

TEST(GoodsGroupModel, HiddenInListHintOnlyForTheSystemGroup) {
  struct Case {
    const char* name;
    std::int32_t type;
    bool set;
  };
  for (const auto& c : std::vector<Case>{{"列表中隐藏", 3, true}, {"列表中隐藏", 0, false}, {"最新", 2, false}}) {
    SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
    MZTagModel tag;
    tag.name = c.name;
    tag.type = c.type;
    // An earlier hint makes the refused cases visible: the call must return false and leave this
    // text in place, while the accepted one overwrites it.
    tag.prompt = "old";
    EXPECT_EQ(tag.setPromptForSysHiddenTag(), c.set);
    EXPECT_EQ(*tag.prompt, c.set ? MZTagModel::kHiddenInListPrompt : "old");
  }
}

TEST(GoodsGroupModel, SameTagIgnoresCountAndLinkButNotTheHint) {
  auto page = platform::fromJson<MZTagsResponse>(fixture("tags-page.json")["response"]);
  ASSERT_TRUE(page) << page.error();
  // Larger than a signed 32-bit integer can hold (2147483647), so group ids need the 64-bit field.
  EXPECT_EQ(page->tags[2].id, 3000000000);
  EXPECT_FALSE(page->tags[1].share_url);
  EXPECT_FALSE(page->tags[1].prompt);
  const MZTagModel base = page->tags[0];
  struct Case {
    const char* name;
    std::function<void(MZTagModel&)> change;
    bool same;
  };
  const std::vector<Case> cases = {
      {"count", [](MZTagModel& t) { t.item_num = 99; }, true},
      {"share link", [](MZTagModel& t) { t.share_url.reset(); }, true},
      {"name", [](MZTagModel& t) { t.name = "x"; }, false},
      {"type", [](MZTagModel& t) { t.type = 0; }, false},
      {"one has a hint", [](MZTagModel& t) { t.prompt = ""; }, false},
      {"id", [](MZTagModel& t) { t.id = 5; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy per case, so that only the one changed field can decide the result.
    MZTagModel other = base;
    c.change(other);
    EXPECT_EQ(base.isSameTag(&other), c.same);
  }
  // A null pointer is allowed and simply counts as a different group.
  EXPECT_FALSE(base.isSameTag(nullptr));
  EXPECT_TRUE(base.isEqualToID(4));
}

}  // namespace
