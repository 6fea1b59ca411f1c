/*
 * Maps the goods groups of a shop to store rows and back, and tells whether a row still matches a
 * given group. record() is the shared column table; convertMZTagModel reads a model through it and
 * then reduces the type to 0 or 1.
 */
#include "goods/lists/ProductTag.h"

#include "goods/lists/Product.h"

// "team_id" and "index" are tied to no model member, so whoever inserts a row has to supply both.
const platform::StoreRecord<MZTagModel>& ProductTag::record() {
  using M = MZTagModel;
  using T = platform::AttributeType;
  static const auto record = platform::StoreRecord<M>(kEntityName)
                                 .attribute("nId", &M::id)
                                 .attribute("team_id", T::Integer64)
                                 .attribute("name", &M::name)
                                 .attribute("created", &M::created)
                                 .attribute("tag_url", &M::tag_url)
                                 .attribute("share_url", &M::share_url)
                                 .attribute("item_num", &M::item_num)
                                 .attribute("type", &M::type)
                                 .attribute("prompt", &M::prompt)
                                 .attribute("index", T::Integer32)
                                 .index({"team_id", "index"});
  return record;
}

platform::Result<MZTagModel> ProductTag::convertMZTagModel(const platform::ManagedObject& row) {
  MZ_TRY(auto tag, record().fromRow(row));
  tag.type = cachedTagType(tag.type);
  return tag;
}

// The share links are dereferenced only after both are known to be present. Comparing the
// optionals directly would call two absent links equal.
bool ProductTag::isSameAsTag(const MZTagModel& stored, const MZTagModel& tag) {
  return stored.id == tag.id && stored.created == tag.created && stored.item_num == tag.item_num &&
         stored.name == tag.name && stored.type == tag.type && stored.tag_url == tag.tag_url && stored.share_url &&
         tag.share_url && *stored.share_url == *tag.share_url;
}
