#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "customers/MZTeamRuleModel.h"
#include "platform/foundation/Result.h"

// The readers of the user-level replies and of the customer id a level is set for; pure, so the
// fuzz target runs them without the service.
namespace MZUserLevelReplies {

// What adding a level answers: the new card's id and the reply's success flag.
struct Added {
  std::int64_t membercard_id = 0;
  bool success = false;
};

// `membercards` of `response`; a card without one of its three keys fails the whole list. A reply
// without a list of cards gives no list and no error.
platform::Result<std::optional<std::vector<MZTeamRuleModel>>> levelsFromReply(const nlohmann::json& reply);
// `membercard_id` of `response` (0 when missing) and the success test of the whole reply.
platform::Result<Added> addedFromReply(const nlohmann::json& reply);
// The whole text as a 64-bit integer other than 0; nothing for any other text.
std::optional<std::int64_t> customerIdFromText(const std::string& text);

}  // namespace MZUserLevelReplies
