/*
 * Maps outlet JSON to models and strips empty picture addresses. fromDictionary first runs the
 * mapping described by jsonModel, then passes both picture lists through the appending setters,
 * which do the filtering.
 */
#include "outlets/MZDoorShopModel.h"

namespace {

// Keeps the order and any duplicates; just the empty texts are skipped.
void appendNonEmpty(std::vector<std::string>& list, const std::vector<std::string>& addresses) {
  for (const auto& address : addresses) {
    if (!address.empty()) list.push_back(address);
  }
}

}  // namespace

void MZDoorShopModel::setImage(const std::vector<std::string>& addresses) { appendNonEmpty(image, addresses); }

void MZDoorShopModel::setImage_thumb(const std::vector<std::string>& addresses) {
  appendNonEmpty(image_thumb, addresses);
}

const platform::JsonModel<MZDoorShopModel>& MZDoorShopModel::jsonModel() {
  using M = MZDoorShopModel;
  // Built on the first call and shared by later ones, so the returned reference stays valid after
  // the function ends.
  static const auto model = platform::JsonModel<M>("MZDoorShopModel")
                                .optional("store_id", &M::store_id)
                                .optional("id", &M::id)
                                .required("name", &M::name)
                                .required("phone1", &M::phone1)
                                .required("phone2", &M::phone2)
                                .required("area", &M::area)
                                .required("county_id", &M::county_id)
                                .required("city", &M::city)
                                .required("province", &M::province)
                                .required("address", &M::address)
                                .required("image", &M::image)
                                .optional("image_thumb", &M::image_thumb)
                                .required("business_hours", &M::business_hours)
                                .required("business_hours_advanced", &M::business_hours_advanced)
                                .required("is_store", &M::is_store)
                                .required("is_self_fetch", &M::is_self_fetch)
                                .required("description", &M::describe)
                                .required("lng", &M::lng)
                                .required("lat", &M::lat);
  return model;
}

platform::Result<MZDoorShopModel> MZDoorShopModel::fromDictionary(const nlohmann::json& dictionary) {
  auto mapped = platform::fromJson<MZDoorShopModel>(dictionary);
  // A failed mapping is passed on with its error, before any picture is touched.
  if (!mapped) return mapped;
  MZDoorShopModel shop = std::move(*mapped);
  // The lists are emptied before the setters run, because those append. For the addresses "a" and
  // "" the result is "a"; without emptying, it would be "a", "", "a".
  auto images = std::exchange(shop.image, {});
  auto thumbs = std::exchange(shop.image_thumb, {});
  shop.setImage(images);
  shop.setImage_thumb(thumbs);
  return shop;
}
