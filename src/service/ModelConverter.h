#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// Lists of models to lists of plain dictionaries (each model's fields under their JSON keys), with
// chosen keys left out, so that they can be written as store rows.
struct ModelConverter {
  using Keys = std::optional<std::vector<std::string>>;

  // One dictionary per model, in order. Models may be held by value or by shared pointer; a null
  // pointer has no dictionary. Keys that a dictionary lacks are ignored.
  template <class T>
  static std::vector<nlohmann::json> toDicArrayWithoutKeys(const std::vector<T>& models, const Keys& keys) {
    std::vector<nlohmann::json> out;
    out.reserve(models.size());
    for (const auto& m : models) {
      const auto* model = pointer(m);
      if (!model) continue;
      auto dictionary = platform::toJson(*model);
      if (keys) {
        for (const auto& key : *keys) dictionary.erase(key);
      }
      out.push_back(std::move(dictionary));
    }
    return out;
  }

  // Sections of models to sections of dictionaries, one list per section, empty sections included.
  template <class T>
  static std::vector<std::vector<nlohmann::json>> toDicArrayWithSection(const std::vector<std::vector<T>>& sections,
                                                                        const Keys& keys) {
    std::vector<std::vector<nlohmann::json>> out;
    out.reserve(sections.size());
    for (const auto& section : sections) out.push_back(toDicArrayWithoutKeys(section, keys));
    return out;
  }

 private:
  template <class M>
  static const M* pointer(const M& m) {
    return &m;
  }
  template <class M>
  static const M* pointer(const std::shared_ptr<M>& m) {
    return m.get();
  }
};
