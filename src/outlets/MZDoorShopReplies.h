#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "outlets/MZDoorShopModel.h"
#include "platform/foundation/Result.h"

// A page of outlets: the models, and the "list" array as the server sent it (the list screen
// keeps that array as its cache).
struct MZDoorShopListReply {
  std::vector<std::shared_ptr<MZDoorShopModel>> models;
  nlohmann::json list = nlohmann::json::array();
};

// The readers of the outlet replies, after the reply check.
namespace MZDoorShopReplies {
// "response" -> "list": every item must map; a reply without the list is -100004.
platform::Result<MZDoorShopListReply> list(const nlohmann::json& reply);
platform::Result<std::shared_ptr<MZDoorShopModel>> shop(const nlohmann::json& reply);
}  // namespace MZDoorShopReplies
