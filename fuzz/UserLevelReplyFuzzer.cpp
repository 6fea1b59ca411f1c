// The user-level replies and the customer id a level is set for, against arbitrary bytes: no
// reader may crash, every mapped level turns back into JSON, and an id is read only from a text
// that is wholly a number, and is never 0.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "customers/MZUserLevelReplies.h"
#include "fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto id = MZUserLevelReplies::customerIdFromText(text)) {
    if (*id == 0) std::abort();
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (!(c >= '0' && c <= '9') && !(c == '-' && i == 0)) std::abort();
    }
  }
  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded()) return 0;
  if (auto levels = MZUserLevelReplies::levelsFromReply(body); levels && *levels) {
    for (const auto& level : **levels) (void)MZTeamRuleModel::jsonModel().toJson(level).dump();
  }
  (void)MZUserLevelReplies::addedFromReply(body);
  return 0;
}
