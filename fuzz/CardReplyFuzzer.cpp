// The member-card replies against arbitrary bytes: no reader may crash, a mapped card copies
// through its JSON form to the same form, and a fan search answers only objects.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "cards/MZMemberCardReplies.h"
#include "fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded()) return 0;
  if (auto cards = MZMemberCardReplies::cards(body)) {
    for (const auto& card : *cards) {
      auto copy = card->copy();
      if (!copy || platform::toJson(*copy) != platform::toJson(*card)) std::abort();
    }
  }
  // No card is read with fewer than no holders.
  if (auto card = MZMemberCardReplies::card(body); card && card->member_amount < 0) std::abort();
  (void)MZMemberCardReplies::detail(body);
  (void)MZMemberCardReplies::buyLogs(body);
  (void)MZMemberCardReplies::refundLogs(body);
  (void)MZMemberCardReplies::stores(body);
  (void)MZMemberCardReplies::options(body);
  (void)MZMemberCardReplies::fansInfo(body);
  if (auto users = MZMemberCardReplies::users(body)) {
    for (const auto& user : *users) {
      if (!user.is_object()) std::abort();
    }
  }
  return 0;
}
