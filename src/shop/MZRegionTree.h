#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The region tree: provinces, their cities, the cities' districts. Ids are decimal texts.
struct Area {
  std::optional<std::string> name;
  std::optional<std::string> self_id;
  std::optional<std::string> parent_id;
  // From one platform region record ({"id", "parent_id", "name"}).
  static Area fromRecord(const nlohmann::json& record);
};
struct Block : Area {};
struct City : Area {
  std::vector<Block> blocks;
};
struct Province : Area {
  std::vector<City> cities;
};

struct AreaModel {
  std::vector<Province> provinces;
  // From the platform's flat list of region records, in list order; records whose parent is not
  // reached are left out. Anything but a list gives no provinces.
  static AreaModel fromServer(const nlohmann::json& regions);
  bool empty() const { return provinces.empty(); }
};

// A district with its city and province from exactly three region records (any order); none when
// the records do not hold all three.
std::optional<Province> districtChain(const nlohmann::json& regions, const std::string& blockId, const std::string& cityId);

// An address by its names.
struct AddressModel {
  std::optional<std::string> province;
  std::optional<std::string> city;
  std::optional<std::string> block;
};
