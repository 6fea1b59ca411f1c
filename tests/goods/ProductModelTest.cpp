/*
 * Maps recorded replies to goods models and checks the values that come out, the defaults for
 * absent keys and what is refused. The path runs from JSON to the model, on to a copy or an
 * archived form, and back out as JSON or SKU records. A broken entry in a list of pictures, SKUs
 * or messages is skipped, whereas a purchase-right id of a wrong form fails the whole item.
 */
#include <gtest/gtest.h>

#include "goods/CommentModel.h"
#include "goods/MZCommentType.h"
#include "goods/MZProductService.h"
#include "goods/ProductModel.h"
#include "tests/goods/GoodsTestSupport.h"

namespace {

using goodstest::fixture;
using nlohmann::json;

// A failed mapping is recorded as a test failure and answered with an empty model, so that the
// caller's checks can go on without a null pointer.
std::shared_ptr<ProductModel> itemOf(const std::string& name) {
  auto item = ProductModel::fromJson(fixture(name)["response"]["item"]);
  EXPECT_TRUE(item) << name << ": " << item.error();
  return item ? *item : std::make_shared<ProductModel>();
}

TEST(ProductModelTest, AFullReplyMapsWithKeyMapAndHooksSkippingBrokenEntries) {
  auto item = itemOf("item-full.json");
  EXPECT_EQ(item->produce_id, "3021");
  EXPECT_EQ(item->createTime, "2026-03-01 10:00:00");
  EXPECT_EQ(item->count, "12");
  EXPECT_EQ(item->postFee, "5.00");
  EXPECT_EQ(item->price, "9.90");
  EXPECT_EQ(item->cid, 1001);
  EXPECT_FALSE(item->isVirtual);
  EXPECT_EQ(item->template_id, -1);  // 0 on the wire
  EXPECT_TRUE(item->join_level_discount);
  ASSERT_TRUE(item->tags);
  ASSERT_EQ(item->tags->size(), 2u);
  EXPECT_EQ((*item->tags)[1].id, 17);

  ASSERT_TRUE(item->images);
  ASSERT_EQ(item->images->size(), 2u);  // the text entry is skipped
  EXPECT_EQ((*item->images)[0]->photoId, "501");
  EXPECT_EQ((*item->images)[0]->photoUrl, "http://127.0.0.1/p/501.jpg");
  EXPECT_EQ((*item->images)[1]->photoThumbnailUrl, "http://127.0.0.1/p/502_t.jpg");
  EXPECT_EQ((*item->images)[1]->photoType, PhotoModel::kOnServer);

  ASSERT_EQ(item->skus.size(), 2u);  // the SKU with an object id is skipped
  EXPECT_EQ(item->skus[0]->sku_id, "90001");
  EXPECT_EQ(item->skus[0]->properties, "颜色:红");
  EXPECT_TRUE(item->allowUpdateSKUProperties);

  ASSERT_TRUE(item->messages);
  ASSERT_EQ(item->messages->size(), 2u);  // the field without a type is skipped
  EXPECT_EQ((*item->messages)[1]->multiple, "0");
  EXPECT_EQ((*item->messages)[1]->required, "1");
  EXPECT_EQ(item->getAllMessages(), "姓名,电话");
}

TEST(ProductModelTest, MissingKeysKeepTheDefaults) {
  auto item = itemOf("item-bare.json");
  EXPECT_EQ(item->template_id, ProductModel::kOrdinaryTemplate);
  EXPECT_EQ(item->template_title, "普通版");
  EXPECT_TRUE(item->join_level_discount);
  EXPECT_TRUE(item->allowUpdateSKUProperties);
  EXPECT_TRUE(item->skus.empty());
  // An absent list stays unset, which is not the same as an empty one: MZProductService refuses to
  // save an item whose messages are unset.
  EXPECT_FALSE(item->messages);
  EXPECT_FALSE(item->cid);
  EXPECT_EQ(item->desc, "");
  EXPECT_EQ(item->getAllMessages(), "");
  EXPECT_TRUE(item->getSKUJsonArray().empty());
}

TEST(ProductModelTest, ValuesOfTheWrongKindMapToNothing) {
  for (const char* name : {"item-skus-not-a-list.json", "item-wrong-kind.json"}) {
    SCOPED_TRACE(name);
    const auto reply = fixture(name)["response"]["item"];
    // The two entry points refuse in different ways: fromJson answers with an error,
    // produceWithDic with null.
    EXPECT_FALSE(ProductModel::fromJson(reply));
    EXPECT_EQ(ProductModel::produceWithDic(reply), nullptr);
  }
  EXPECT_EQ(ProductModel::produceWithDic(json()), nullptr);
  EXPECT_FALSE(ProductModel::fromJson(json::array()));
}

// Purchase-right ids come as numbers or decimal texts and go back as they came; anything else is
// not an id and the item does not map.
TEST(ProductModelTest, PurchaseRightIdsKeepTheirFormAndOthersFailTheItem) {
  struct Case {
    const char* name;
    json ids;
    bool maps;
  };
  const std::vector<Case> cases = {
      {"numbers and texts", json::array({3, "5"}), true},
      {"an object", json::array({3, {{"id", 5}}}), false},
      {"a word", json::array({"gold"}), false},
      {"a fraction", json::array({2.5}), false},
      {"beyond 64 bits", json::array({1e20}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both keys go through the same cases, each on a newly loaded reply, so that a bad value under
    // one is not left over for the other.
    for (const char* key : {"ump_level", "ump_tags"}) {
      auto reply = fixture("item-full.json")["response"]["item"];
      reply[key] = c.ids;
      auto item = ProductModel::fromJson(reply);
      ASSERT_EQ(static_cast<bool>(item), c.maps) << key;
      if (!item) continue;
      // The form must survive the round trip: [3, "5"] goes back as a number and a text, even
      // though MZRightIdValue reads the second as 5.
      EXPECT_EQ((*item)->toJson()[key], c.ids);
      const auto& ids = std::string(key) == "ump_level" ? (*item)->ump_level : (*item)->ump_tags;
      ASSERT_TRUE(ids);
      EXPECT_EQ(MZRightIdValue((*ids)[1]), 5);
    }
  }
}

TEST(ProductModelTest, ATwoPropertySkuLocksSpecificationsAndCopiesKeepTheLock) {
  auto item = itemOf("item-locked-skus.json");
  // The SKU at index 1 has two properties, and that locks the item although the one at index 2 has
  // none.
  EXPECT_FALSE(item->allowUpdateSKUProperties);
  EXPECT_EQ(item->template_id, -2);
  ASSERT_EQ(item->skus.size(), 3u);
  EXPECT_EQ(item->skus[1]->properties, "颜色:红;尺码:L");
  EXPECT_EQ(item->skus[2]->properties, "");
  EXPECT_TRUE(item->skus[2]->propertiesArray.empty());

  auto copy = item->copy();
  EXPECT_NE(copy, item);
  // The SKUs are copied too, so a change to one of the copy's leaves the original alone.
  EXPECT_NE(copy->skus[0], item->skus[0]);
  EXPECT_FALSE(copy->allowUpdateSKUProperties);
  EXPECT_EQ(copy->toJson(), item->toJson());

  // A copy keeps the flag of the copied model even when its SKUs would give another.
  item->allowUpdateSKUProperties = true;
  EXPECT_TRUE(item->copy()->allowUpdateSKUProperties);
  // Goes through text, as stored data would, so the flag must be part of the encoded data and not
  // be worked out again from the SKUs.
  auto unarchived = ProductModel::decode(json::parse(item->encode().dump()));
  ASSERT_TRUE(unarchived) << unarchived.error();
  EXPECT_TRUE((*unarchived)->allowUpdateSKUProperties);
  EXPECT_EQ((*unarchived)->skus[1]->propertiesArray.size(), 2u);
  EXPECT_FALSE(ProductModel::decode(json{{"other", 1}}));
}

TEST(ProductModelTest, SpecificationTextsGiveTheDisplayForm) {
  struct Case {
    const char* text;
    const char* properties;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"", "", 0},
      {"[]", "", 0},
      {"not json", "", 0},
      {R"([{"k":"颜色","v":"红"},{"k":"尺码","v":"L"}])", "颜色:红;尺码:L", 2},
      {R"([{"k":"颜色","v":"红"},7,{"k":{"x":1}}])", "颜色:红", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SKUModel sku;
    // Sets both the shown text and the array. In the last case the 7 and the entry whose k is an
    // object are skipped, leaving one property and "颜色:红"; text that does not parse leaves both
    // empty.
    sku.setProperties_name_json(c.text);
    EXPECT_EQ(sku.properties, c.properties);
    EXPECT_EQ(sku.propertiesArray.size(), c.count);
  }
}

TEST(ProductModelTest, OutgoingSkusUseTheSkuIdForDistributionGoods) {
  auto item = itemOf("item-locked-skus.json");
  auto records = item->getSKUJsonArray();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1], (json{{"sku_price", "22"},
                              {"sku_quantity", "5"},
                              {"sku_outer_id", "2"},
                              {"sku_property", {{"颜色", "红"}, {"尺码", "L"}}}}));
  EXPECT_EQ(records[2]["sku_property"], json::object());
  item->item_type = 0;
  // The same SKU gives "2", its id, before the change and "o2", its own outer id, for an item of
  // type 0.
  EXPECT_EQ(item->getSKUJsonArray()[1]["sku_outer_id"], "o2");
}

TEST(CommentTypeTest, SevenTypesByExactKey) {
  const auto& all = MZCommentType::getAllTypes();
  ASSERT_EQ(all.size(), 7u);
  // Equal addresses mean that the list is handed out by reference and not built anew for each
  // call.
  EXPECT_EQ(&all, &MZCommentType::getAllTypes());
  EXPECT_EQ(all[0].displayType, "文本格式");
  EXPECT_EQ(MZCommentType::indexOfType("image"), 6u);
  // Lookup is case sensitive; a miss gives kNotFound here and an empty result from getTypeByKey.
  EXPECT_EQ(MZCommentType::indexOfType("TEXT"), MZCommentType::kNotFound);
  EXPECT_FALSE(MZCommentType::getTypeByKey("TEXT"));
  EXPECT_FALSE(MZCommentType::getTypeByKey(""));
  EXPECT_EQ(MZCommentType::getTypeByKey("id_no")->displayType, "身份证号码");
}

TEST(CommentModelTest, AllFourKeysAreRequiredAndNumbersBecomeText) {
  // Lacks required, so nothing is mapped.
  EXPECT_FALSE(platform::fromJson<CommentModel>(json{{"name", "a"}, {"type", "text"}, {"multiple", "0"}}));
  auto comment = platform::fromJson<CommentModel>(json{{"name", 5}, {"type", "tel"}, {"multiple", 0}, {"required", 1}});
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->name, "5");
  EXPECT_EQ(comment->required, "1");
}

}  // namespace
