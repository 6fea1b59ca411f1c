#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// The card of a card message; its JSON text is the message's content.
struct MZContentInMessageModel {
  std::optional<std::string> link;
  std::optional<std::string> cover;
  std::optional<std::string> title;
  std::optional<std::string> desc;

  static const platform::JsonModel<MZContentInMessageModel>& jsonModel() {
    using M = MZContentInMessageModel;
    static const auto model = platform::JsonModel<M>("MZContentInMessageModel")
                                  .optional("link", &M::link)
                                  .optional("cover", &M::cover)
                                  .optional("title", &M::title)
                                  .optional("desc", &M::desc);
    return model;
  }

  static platform::Result<MZContentInMessageModel> fromJsonText(const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
      return platform::Error(platform::kJsonMappingDomain, platform::kJsonNotAnObject,
                             "MZContentInMessageModel: the text is not JSON");
    }
    return platform::fromJson<MZContentInMessageModel>(parsed);
  }
  std::string toJsonText() const { return platform::toJson(*this).dump(); }
};
