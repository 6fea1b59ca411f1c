#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"

// One of the shop's physical outlets: a store, a pick-up point, or both. Every key is required in
// a reply except `store_id`, `id` and `image_thumb`; "description" fills `describe`. Fields a
// screen may leave unset are optional, so the requests can tell "not given" from "empty".
class MZDoorShopModel {
 public:
  std::optional<std::string> store_id;
  std::optional<std::string> id;
  std::string name;
  std::optional<std::string> phone1;
  std::optional<std::string> phone2;
  std::optional<std::string> area;
  std::optional<std::string> county_id;
  std::optional<std::string> city;
  std::optional<std::string> province;
  std::optional<std::string> address;
  std::vector<std::string> image;
  std::vector<std::string> image_thumb;
  std::optional<std::string> business_hours;
  // Objects of an entry's keys, or the JSON texts of such objects.
  std::optional<std::vector<nlohmann::json>> business_hours_advanced;
  bool is_store = false;
  bool is_self_fetch = false;
  std::optional<std::string> describe;
  std::optional<std::string> lng;
  std::optional<std::string> lat;

  // Both append the non-empty texts to the list held; they never replace it.
  void setImage(const std::vector<std::string>& addresses);
  void setImage_thumb(const std::vector<std::string>& addresses);

  static const platform::JsonModel<MZDoorShopModel>& jsonModel();
  // A reply item: mapped, with empty picture addresses dropped.
  static platform::Result<MZDoorShopModel> fromDictionary(const nlohmann::json& dictionary);
};
