#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "cards/MZMemberCardModel.h"
#include "platform/foundation/Result.h"

// The member-card replies read into models: pure functions of the checked reply. A list or record
// that is missing or does not map is an error naming what was read.
namespace MZMemberCardReplies {

using Card = std::shared_ptr<MZMemberCardModel>;
using Cards = std::vector<Card>;

// A card; one given without a look has none.
platform::Result<MZMemberCardModel> card(const nlohmann::json& dictionary);
platform::Result<Cards> cards(const nlohmann::json& reply);
platform::Result<Card> detail(const nlohmann::json& reply);
platform::Result<MZCardRecords> buyLogs(const nlohmann::json& reply);
platform::Result<MZCardRecords> refundLogs(const nlohmann::json& reply);
platform::Result<std::vector<MZMemberCardDoorShopModel>> stores(const nlohmann::json& reply);
platform::Result<MZMemberOptionModel> options(const nlohmann::json& reply);
// The users of a fan search as they come; an element that is no object is left out.
platform::Result<std::vector<nlohmann::json>> users(const nlohmann::json& reply);
// A customer's base information; none when the reply holds no `fans_info`.
platform::Result<std::optional<MZCardFansInfo>> fansInfo(const nlohmann::json& reply);

}  // namespace MZMemberCardReplies
