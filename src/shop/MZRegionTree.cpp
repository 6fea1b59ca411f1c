/*
 * Builds region trees from two JSON shapes, writes and reads their stored form, and joins three
 * records into one province chain. The two builders skip entries they cannot use and return what
 * is left, while the archive reader stops at the first damaged part with an error that names its
 * place. Both builders complete a city with its blocks before they copy it into allCities and move
 * it into its province. The flat lists therefore hold separate copies, and a later change to a
 * node in one place does not show in the other.
 */
#include "shop/MZRegionTree.h"

#include <map>

#include "service/PLServiceError.h"

namespace {

constexpr const char* kArchiveDomain = "mz.regions.archive";

// Passing the id through an integer gives it one spelling, whether the record holds it as a number
// or in another form that integerValue accepts.
std::optional<std::string> idText(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  auto found = record.find(key);
  if (found == record.end()) return std::nullopt;
  auto value = PLServiceError::integerValue(*found);
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

// An absent id stays absent instead of turning into 0, which fromServer uses as the parent of the
// top level.
std::optional<std::int64_t> idNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return PLServiceError::integerValue(nlohmann::json(*text));
}

// Fills only the Area part of the new node; its own list of cities or blocks starts empty.
template <class Node>
Node nodeFrom(const Area& area) {
  Node node;
  static_cast<Area&>(node) = area;
  return node;
}

// ---- stored form ----

nlohmann::json areaJson(const Area& area) {
  // Absent fields are not written at all, and readArea takes a missing key as absent, so an Area
  // comes back equal to the one stored.
  nlohmann::json out = nlohmann::json::object();
  if (area.name) out["name"] = *area.name;
  if (area.self_id) out["self_id"] = *area.self_id;
  if (area.parent_id) out["parent_id"] = *area.parent_id;
  return out;
}

nlohmann::json blockJson(const Block& block) { return areaJson(block); }

nlohmann::json cityJson(const City& city) {
  auto out = areaJson(city);
  out["blocks"] = nlohmann::json::array();
  for (const auto& b : city.blocks) out["blocks"].push_back(blockJson(b));
  return out;
}

nlohmann::json provinceJson(const Province& province) {
  auto out = areaJson(province);
  out["cities"] = nlohmann::json::array();
  for (const auto& c : province.cities) out["cities"].push_back(cityJson(c));
  return out;
}

// The place grows by one step per level, so a message can read: region archive: the
// root.provinces[0].cities[2] has no "blocks".
platform::Error damaged(const std::string& where, const std::string& what) {
  return platform::Error(kArchiveDomain, 1, "region archive: " + where + " " + what);
}

platform::Result<Area> readArea(const nlohmann::json& in, const std::string& where) {
  if (!in.is_object()) return damaged(where, "is not an object");
  Area area;
  // Each key is paired with the member it fills, so the three fields share one set of checks. A
  // missing key and a null both leave the field empty; any other value that is not a text is an
  // error.
  for (auto [key, field] : {std::pair{"name", &Area::name}, {"self_id", &Area::self_id}, {"parent_id", &Area::parent_id}}) {
    auto found = in.find(key);
    if (found == in.end() || found->is_null()) continue;
    if (!found->is_string()) return damaged(where, std::string("has a \"") + key + "\" that is not a text");
    area.*field = found->get<std::string>();
  }
  return area;
}

// Reads the list under the key and gives each entry's path to the reader for its messages. Unlike
// the texts of an Area, the list must be present, even if it is empty, and one bad entry fails the
// whole list.
template <class Node, class Reader>
platform::Result<std::vector<Node>> readList(const nlohmann::json& in, const char* key, const std::string& where,
                                             Reader read) {
  auto found = in.find(key);
  if (found == in.end()) return damaged(where, std::string("has no \"") + key + "\"");
  if (!found->is_array()) return damaged(where, std::string("has a \"") + key + "\" that is not a list");
  std::vector<Node> out;
  out.reserve(found->size());
  for (std::size_t i = 0; i < found->size(); ++i) {
    auto node = read((*found)[i], where + "." + key + "[" + std::to_string(i) + "]");
    if (!node) return std::move(node).error();
    out.push_back(std::move(node).value());
  }
  return out;
}

platform::Result<Block> readBlock(const nlohmann::json& in, const std::string& where) {
  MZ_TRY(auto area, readArea(in, where));
  return nodeFrom<Block>(area);
}

platform::Result<City> readCity(const nlohmann::json& in, const std::string& where) {
  MZ_TRY(auto area, readArea(in, where));
  auto city = nodeFrom<City>(area);
  MZ_TRY(city.blocks, readList<Block>(in, "blocks", where, readBlock));
  return city;
}

platform::Result<Province> readProvince(const nlohmann::json& in, const std::string& where) {
  MZ_TRY(auto area, readArea(in, where));
  auto province = nodeFrom<Province>(area);
  MZ_TRY(province.cities, readList<City>(in, "cities", where, readCity));
  return province;
}

// Gives "(a, b)" for two nodes and "()" for an empty list.
template <class List>
std::string listDescription(const List& list) {
  std::string out = "(";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i].description();
  return out + ")";
}

std::string areaDescription(const char* kind, const Area& area) {
  return std::string("<") + kind + " " + area.self_id.value_or("-") + ">--Name:" + area.name.value_or("(null)");
}

}  // namespace

// A name that is not a text is left empty, and the record still counts as a region through its
// ids.
Area Area::fromRecord(const nlohmann::json& record) {
  Area area;
  if (record.is_object()) {
    if (auto name = record.find("name"); name != record.end() && name->is_string()) area.name = name->get<std::string>();
  }
  area.self_id = idText(record, "id");
  area.parent_id = idText(record, "parent_id");
  return area;
}

std::string Block::description() const { return areaDescription("Block", *this); }
std::string City::description() const { return areaDescription("City", *this) + " blocks:" + listDescription(blocks); }
std::string Province::description() const {
  return areaDescription("Province", *this) + " cities:" + listDescription(cities);
}
std::string AreaModel::description() const { return listDescription(provinces); }

// Groups the records by parent, then walks down exactly three levels from parent 0. With the ids
// 110000 under 0, 110100 under 110000 and 110101 under 110100, the result is one province with one
// city with one block; a record under 110101 would not be reached.
AreaModel AreaModel::fromServer(const nlohmann::json& regions) {
  AreaModel tree;
  if (!regions.is_array()) return tree;
  // Children by parent id, in list order: one pass instead of a filter of the whole list per node,
  // and a parent listed after its children still finds them.
  std::map<std::int64_t, std::vector<Area>> children;
  for (const auto& record : regions) {
    Area area = Area::fromRecord(record);
    if (auto parent = idNumber(area.parent_id)) children[*parent].push_back(std::move(area));
  }
  // The static empty list lets every path return a reference. The references into the map hold
  // because nothing is added to it while the nested loops run.
  const auto childrenOf = [&children](const Area& area) -> const std::vector<Area>& {
    static const std::vector<Area> none;
    const auto id = idNumber(area.self_id);
    if (!id) return none;
    auto found = children.find(*id);
    return found == children.end() ? none : found->second;
  };
  // When no record has parent 0, the index operator makes an empty list and the tree stays empty.
  for (const Area& p : children[0]) {
    auto province = nodeFrom<Province>(p);
    for (const Area& c : childrenOf(p)) {
      auto city = nodeFrom<City>(c);
      for (const Area& b : childrenOf(c)) city.blocks.push_back(nodeFrom<Block>(b));
      // The flat lists take their copies first, because the move into the province leaves the city
      // without its contents.
      tree.allBlocks.insert(tree.allBlocks.end(), city.blocks.begin(), city.blocks.end());
      tree.allCities.push_back(city);
      province.cities.push_back(std::move(city));
    }
    tree.provinces.push_back(std::move(province));
  }
  return tree;
}

AreaModel AreaModel::fromAreaInfo(const nlohmann::json& info) {
  AreaModel tree;
  if (!info.is_object()) return tree;
  // The single key of an entry is its name; its value holds the next level.
  const auto named = [](const nlohmann::json& entry) -> std::optional<std::pair<std::string, const nlohmann::json*>> {
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    return std::pair{entry.begin().key(), &entry.begin().value()};
  };
  // Counting through the keys puts "10" after "2", where the object's own order by text would put
  // it before. The keys have to run from "0" without a gap: with only "0" and "2" the size is 2,
  // and "2" is not read.
  for (std::size_t p = 0; p < info.size(); ++p) {
    auto entry = info.find(std::to_string(p));
    if (entry == info.end()) continue;
    auto provinceEntry = named(*entry);
    if (!provinceEntry) continue;
    Province province;
    province.name = provinceEntry->first;
    const nlohmann::json& cities = *provinceEntry->second;
    // A province whose value is not an object is kept, with no cities; likewise a city whose value
    // is not an array is kept without blocks.
    for (std::size_t c = 0; cities.is_object() && c < cities.size(); ++c) {
      auto cityValue = cities.find(std::to_string(c));
      if (cityValue == cities.end()) continue;
      auto cityEntry = named(*cityValue);
      if (!cityEntry) continue;
      City city;
      city.name = cityEntry->first;
      if (cityEntry->second->is_array()) {
        for (const auto& blockName : *cityEntry->second) {
          if (!blockName.is_string()) continue;
          Block block;
          block.name = blockName.get<std::string>();
          city.blocks.push_back(std::move(block));
        }
      }
      tree.allBlocks.insert(tree.allBlocks.end(), city.blocks.begin(), city.blocks.end());
      tree.allCities.push_back(city);
      province.cities.push_back(std::move(city));
    }
    tree.provinces.push_back(std::move(province));
  }
  return tree;
}

// Cities and blocks are written twice, inside the provinces and in the flat lists, so that reading
// needs no walk of the tree to fill allCities and allBlocks.
nlohmann::json AreaModel::archive() const {
  nlohmann::json out = {{"provinces", nlohmann::json::array()},
                        {"allBlocks", nlohmann::json::array()},
                        {"allCities", nlohmann::json::array()}};
  for (const auto& p : provinces) out["provinces"].push_back(provinceJson(p));
  for (const auto& b : allBlocks) out["allBlocks"].push_back(blockJson(b));
  for (const auto& c : allCities) out["allCities"].push_back(cityJson(c));
  return out;
}

// The three lists are read independently, the flat ones as stored and not derived from the
// provinces. Whoever writes an archive by hand has to keep them in step.
platform::Result<AreaModel> AreaModel::fromArchive(const nlohmann::json& archive) {
  if (!archive.is_object()) return damaged("the root", "is not an object");
  AreaModel tree;
  MZ_TRY(tree.provinces, readList<Province>(archive, "provinces", "the root", readProvince));
  MZ_TRY(tree.allBlocks, readList<Block>(archive, "allBlocks", "the root", readBlock));
  MZ_TRY(tree.allCities, readList<City>(archive, "allCities", "the root", readCity));
  return tree;
}

// Tells the records apart by id alone: the one that is neither the block nor the city is taken as
// the province. If blockId and cityId are the same number, the block test wins, no city is found
// and the result is none.
std::optional<Province> districtChain(const nlohmann::json& regions, const std::string& blockId, const std::string& cityId) {
  if (!regions.is_array() || regions.size() != 3) return std::nullopt;
  const auto block = PLServiceError::integerValue(blockId);
  const auto city = PLServiceError::integerValue(cityId);
  std::optional<Province> province;
  std::optional<City> foundCity;
  std::optional<Block> foundBlock;
  for (const auto& record : regions) {
    const Area area = Area::fromRecord(record);
    const auto id = idNumber(area.self_id);
    // The id is tested first because two empty optionals compare equal: a record without an id
    // would otherwise match a blockId that is not a number.
    if (id && id == block) {
      foundBlock = nodeFrom<Block>(area);
    } else if (id && id == city) {
      foundCity = nodeFrom<City>(area);
    } else {
      province = nodeFrom<Province>(area);
    }
  }
  if (!province || !foundCity || !foundBlock) return std::nullopt;
  // The chain holds exactly one city with one block, which is why callers can read the front of
  // each list.
  foundCity->blocks = {*foundBlock};
  province->cities = {*foundCity};
  return province;
}
