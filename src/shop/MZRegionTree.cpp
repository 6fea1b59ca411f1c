#include "shop/MZRegionTree.h"

#include <map>

#include "service/PLServiceError.h"

namespace {

std::optional<std::string> idText(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  auto found = record.find(key);
  if (found == record.end()) return std::nullopt;
  auto value = PLServiceError::integerValue(*found);
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

}  // namespace

Area Area::fromRecord(const nlohmann::json& record) {
  Area area;
  if (record.is_object()) {
    if (auto name = record.find("name"); name != record.end() && name->is_string()) area.name = name->get<std::string>();
  }
  area.self_id = idText(record, "id");
  area.parent_id = idText(record, "parent_id");
  return area;
}

AreaModel AreaModel::fromServer(const nlohmann::json& regions) {
  AreaModel tree;
  if (!regions.is_array()) return tree;
  // Children by parent id, in list order: one pass instead of a filter per node.
  std::map<std::string, std::vector<Area>> children;
  for (const auto& record : regions) {
    Area area = Area::fromRecord(record);
    if (area.self_id && area.parent_id) children[*area.parent_id].push_back(std::move(area));
  }
  for (const Area& p : children["0"]) {
    Province province;
    static_cast<Area&>(province) = p;
    for (const Area& c : children[*p.self_id]) {
      City city;
      static_cast<Area&>(city) = c;
      for (const Area& b : children[*c.self_id]) {
        Block block;
        static_cast<Area&>(block) = b;
        city.blocks.push_back(std::move(block));
      }
      province.cities.push_back(std::move(city));
    }
    tree.provinces.push_back(std::move(province));
  }
  return tree;
}

std::optional<Province> districtChain(const nlohmann::json& regions, const std::string& blockId, const std::string& cityId) {
  if (!regions.is_array() || regions.size() != 3) return std::nullopt;
  const auto block = PLServiceError::integerValue(blockId);
  const auto city = PLServiceError::integerValue(cityId);
  std::optional<Province> province;
  std::optional<City> foundCity;
  std::optional<Block> foundBlock;
  for (const auto& record : regions) {
    const Area area = Area::fromRecord(record);
    const auto id = area.self_id ? PLServiceError::integerValue(*area.self_id) : std::nullopt;
    if (id && id == block) {
      foundBlock.emplace();
      static_cast<Area&>(*foundBlock) = area;
    } else if (id && id == city) {
      foundCity.emplace();
      static_cast<Area&>(*foundCity) = area;
    } else {
      province.emplace();
      static_cast<Area&>(*province) = area;
    }
  }
  if (!province || !foundCity || !foundBlock) return std::nullopt;
  foundCity->blocks = {*foundBlock};
  province->cities = {*foundCity};
  return province;
}
