#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "customers/MZDistributorModels.h"
#include "platform/foundation/Result.h"

// How MZDistributorService reads its replies.
namespace MZDistributorReplies {

// A `response` that is no object answers nothing; one that does not map is the error.
platform::Result<std::optional<MZDistributorInfoModel>> infoFromReply(const nlohmann::json& reply);
// A list that does not map answers nothing, without an error.
platform::Result<std::optional<MZDistributorLevelListModel>> levelsFromReply(const nlohmann::json& reply);
// `response.is_success`; no when it is missing or `response` is no object.
platform::Result<bool> updatedFromReply(const nlohmann::json& reply);

}  // namespace MZDistributorReplies
