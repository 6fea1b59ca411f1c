/*
 * Turns raw user-level replies and a typed customer id into checked values, keeping no state
 * between calls. MZUserLevelService hands the two reply readers to its calls and runs the id
 * reader before it sends anything.
 */
#include "customers/MZUserLevelReplies.h"

#include <charconv>

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace MZUserLevelReplies {

platform::Result<std::optional<std::vector<MZTeamRuleModel>>> levelsFromReply(const nlohmann::json& reply) {
  const auto& cards = PLServiceReply::at(reply, {"response", "membercards"});
  if (!cards.is_array()) return std::optional<std::vector<MZTeamRuleModel>>();
  auto levels = platform::fromJsonArray<MZTeamRuleModel>(cards);
  if (!levels) return platform::Error(levels.error()).addContext("user levels");
  return std::optional(std::move(levels).value());
}

platform::Result<Added> addedFromReply(const nlohmann::json& reply) {
  Added added;
  // A missing id alone is no error, so callers tell success by the flag.
  added.membercard_id = PLServiceError::integerValue(PLServiceReply::at(reply, {"response", "membercard_id"})).value_or(0);
  added.success = PLServiceReply::isSuccess(reply);
  return added;
}

std::optional<std::int64_t> customerIdFromText(const std::string& text) {
  std::int64_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id);
  // "12a" stops early and a value beyond 64 bits sets the error; "-5" passes.
  if (text.empty() || error != std::errc() || stop != end || id == 0) return std::nullopt;
  return id;
}

}  // namespace MZUserLevelReplies
