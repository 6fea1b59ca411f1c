#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

// The region tree: provinces, their cities, the cities' districts. Ids are decimal texts. Nodes are
// values: a copy of a node or of a tree is a new one with the same names, ids and lists.
struct Area {
  std::optional<std::string> name;
  std::optional<std::string> self_id;
  std::optional<std::string> parent_id;
  // From one platform region record ({"id", "parent_id", "name"}); an id that is missing or not a
  // whole number is left empty, which matches no region.
  static Area fromRecord(const nlohmann::json& record);
  friend bool operator==(const Area&, const Area&) = default;
};
struct Block : Area {
  std::string description() const;
  friend bool operator==(const Block&, const Block&) = default;
};
struct City : Area {
  std::vector<Block> blocks;
  std::string description() const;
  friend bool operator==(const City&, const City&) = default;
};
struct Province : Area {
  std::vector<City> cities;
  std::string description() const;
  friend bool operator==(const Province&, const Province&) = default;
};

struct AreaModel {
  std::vector<Province> provinces;
  // Every city and every district of the tree, in the order the builder met them.
  std::vector<City> allCities;
  std::vector<Block> allBlocks;

  // From the platform's flat list of region records, in list order (a parent may come after its
  // children); records whose parent is not a province or city of the tree are left out. Anything
  // but a list gives no provinces.
  static AreaModel fromServer(const nlohmann::json& regions);
  // From the nested name form {"0": {province: {"0": {city: [district, ...]}, ...}}, ...}: names
  // only. Entries that do not have that shape are skipped.
  static AreaModel fromAreaInfo(const nlohmann::json& info);

  // The stored form of a tree (the bundled "areas" resource): an object with "provinces",
  // "allBlocks" and "allCities"; a node is {"name", "self_id", "parent_id"} (each optional text)
  // with "cities" for a province and "blocks" for a city.
  nlohmann::json archive() const;
  // Reads the stored form back; anything that does not have its shape is an error, never a part tree.
  static platform::Result<AreaModel> fromArchive(const nlohmann::json& archive);

  bool empty() const { return provinces.empty(); }
  std::string description() const;
  friend bool operator==(const AreaModel&, const AreaModel&) = default;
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
