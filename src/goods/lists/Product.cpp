/*
 * Maps goods items and their groups to rows of the local store and back. The two record() tables
 * pair column names with model members, and fromRow and toRow work through those pairs. insert
 * writes the item row first and then hangs one group row from it per tag; convertMZProductModel
 * goes the other way, reading the item and then the rows found under "taglist". A step that fails
 * ends either method with its error.
 */
#include "goods/lists/Product.h"

// Built on the first call and shared from then on, as a function-local static. "banner" and
// "team_id" are declared by type alone, tied to no model member, so insert has to add them to the
// values that toRow gives.
const platform::StoreRecord<MZProductModel>& Product::record() {
  using M = MZProductModel;
  using T = platform::AttributeType;
  static const auto record = platform::StoreRecord<M>(kEntityName)
                                 .attribute("num_iid", &M::num_iid)
                                 .attribute("banner", T::Integer32)
                                 .attribute("team_id", T::Integer64)
                                 .attribute("is_listing", &M::is_listing)
                                 .attribute("is_lock", &M::is_lock)
                                 .attribute("outer_id", &M::outer_id)
                                 .attribute("title", &M::title)
                                 .attribute("price", &M::price)
                                 .attribute("num", &M::num)
                                 .attribute("sold_num", &M::sold_num)
                                 .attribute("post_fee", &M::post_fee)
                                 .attribute("created", &M::created)
                                 .attribute("detail_url", &M::detail_url)
                                 .attribute("share_url", &M::share_url)
                                 .attribute("pic_thumb_url", &M::pic_thumb_url)
                                 .attribute("pic_url", &M::pic_url)
                                 .attribute("is_supplier_item", &M::is_supplier_item)
                                 .attribute("item_type", &M::item_type)
                                 .relationship({"taglist", ProductItemTag::kEntityName, true, "product",
                                                platform::DeleteRule::Cascade})
                                 .index({"team_id", "banner", "num_iid"});
  return record;
}

platform::Result<MZProductModel> Product::convertMZProductModel(platform::ManagedObjectContext& context,
                                                                const std::shared_ptr<platform::ManagedObject>& row) {
  MZ_TRY(auto item, record().fromRow(*row));
  MZ_TRY(auto tagRows, context.relatedObjects(row, "taglist"));
  std::vector<MZTagModel> tags;
  for (const auto& tagRow : tagRows) {
    MZ_TRY(auto tag, ProductItemTag::convertMZTagModel(*tagRow));
    tags.push_back(std::move(tag));
  }
  // Set even when no group rows were found, so an item read back has an empty list of groups
  // rather than an absent one.
  item.item_tags = std::move(tags);
  item.checked = false;
  return item;
}

platform::Result<void> Product::insert(platform::ManagedObjectContext& context, const MZProductModel& item,
                                       std::int64_t teamId, std::int32_t banner) {
  auto values = record().toRow(item);
  values["team_id"] = teamId;
  values["banner"] = std::int64_t{banner};
  MZ_TRY(auto row, context.insertNewObject(kEntityName, values));
  // An item without item_tags gets no group rows: value_or gives the loop an empty list.
  for (const auto& tag : item.item_tags.value_or(std::vector<MZTagModel>{})) {
    MZ_TRY(auto tagRow, context.insertNewObject(ProductItemTag::kEntityName, ProductItemTag::record().toRow(tag)));
    // The link needs the item row, which is why that row is inserted before the loop. "product"
    // and "taglist" name each other as opposite ends, so convertMZProductModel can find this row
    // from the item.
    MZ_TRY_VOID(tagRow->setRelated("product", row));
  }
  return platform::success();
}

const platform::StoreRecord<MZTagModel>& ProductItemTag::record() {
  using M = MZTagModel;
  static const auto record = platform::StoreRecord<M>(kEntityName)
                                 .attribute("name", &M::name)
                                 .attribute("created", &M::created)
                                 .attribute("tag_url", &M::tag_url)
                                 .attribute("share_url", &M::share_url)
                                 .attribute("nId", &M::id)
                                 .attribute("item_num", &M::item_num)
                                 .attribute("type", &M::type)
                                 .attribute("prompt", &M::prompt)
                                 .relationship({"product", Product::kEntityName, false, "taglist",
                                                platform::DeleteRule::Nullify});
  return record;
}

platform::Result<MZTagModel> ProductItemTag::convertMZTagModel(const platform::ManagedObject& row) {
  MZ_TRY(auto tag, record().fromRow(row));
  // The type is reduced after reading, not in the column itself: a stored 3 comes out as 1, a
  // stored 0 stays 0.
  tag.type = cachedTagType(tag.type);
  return tag;
}
