#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/TextRun.h"

// Money is kept as whole cents: a single-precision float cannot hold balances past about 170,000
// yuan to the cent, so every amount is read into cents once and printed from them.
namespace MZMoney {

// "123.45" from 12345; a negative amount keeps its sign.
std::string yuanText(std::int64_t cents);
// Cents from a yuan text of digits with at most one point and two decimals ("100", "0.5",
// "200000.01", "￥12.30" after its sign); none for anything else.
std::optional<std::int64_t> centsFromYuanText(std::string text);
// Cents from a server's cents value: a number (rounded to the nearest cent) or numeric text.
std::optional<std::int64_t> centsFromJson(const nlohmann::json& value);
// Cents from a server's yuan value: numeric text or a number, rounded to the nearest cent.
std::optional<std::int64_t> centsFromYuanJson(const nlohmann::json& value);
// Whether a typed amount may stand: digits with at most one point and at most two decimals.
bool isTypedAmount(const std::string& text);
// "￥" and an amount as received, the sign in the 13-point system font and the figure in the
// label's own: the revenue figures of the chart and of the hub.
platform::AttributedText signedAmount(const std::string& amount);

}  // namespace MZMoney
