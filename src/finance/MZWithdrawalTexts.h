#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The texts the withdrawal list, its detail and the accounts share.
namespace MZWithdrawalTexts {

// 1, 2, 3 "提现中"; 4 "提现成功"; 5 "提现失败"; anything else no text.
std::string stateText(std::optional<std::int64_t> state);
// A failure reason without its trailing link markup: cut at the first "<br>", "</br>" or "<a",
// keeping a tail after the last closing tag when it is longer than the head and at least six
// characters lie between (every length in characters); blanks and tabs trimmed. A reason without such a tag is kept as it is.
std::string strippedFailureReason(const std::string& reason);
// The region ids a district code implies (integer division, 32 bits as the server counts).
struct RegionIds {
  std::int32_t province = 0;
  std::int32_t city = 0;
  std::int32_t district = 0;
};
// None for null, absent, "None", "", "0" and anything that is not a code.
std::optional<RegionIds> regionIds(const nlohmann::json& code);
// The order number a trade's page address names in its `order_number` query value; none when
// absent or empty.
std::optional<std::string> orderNumberFromURL(const std::string& url);
// The last four characters of a card number (the whole number when it has four or fewer).
std::string lastFour(const std::string& number);

}  // namespace MZWithdrawalTexts
