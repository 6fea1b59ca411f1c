/*
 * Gives the JSON mapper a field table for one preference item in which each key is optional, so an
 * object that lacks some keys still maps and leaves those members empty.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonMapper.h"

// One chat preference item of an admin; the back end names the admin's row `id`.
struct MZPreferenceModel {
  std::optional<std::string> content;
  std::optional<std::string> name;
  std::optional<std::string> title;
  std::optional<std::int32_t> p_id;
  // Travels under the key `id`; the other members use their own names as keys.
  std::optional<std::int32_t> ap_id;
  std::optional<std::int32_t> admin_id;

  static const platform::JsonModel<MZPreferenceModel>& jsonModel() {
    using M = MZPreferenceModel;
    // Built on the first call and then shared by reference.
    static const auto model = platform::JsonModel<M>("MZPreferenceModel")
                                  .optional("content", &M::content)
                                  .optional("name", &M::name)
                                  .optional("title", &M::title)
                                  .optional("p_id", &M::p_id)
                                  .optional("id", &M::ap_id)
                                  .optional("admin_id", &M::admin_id);
    return model;
  }
};
