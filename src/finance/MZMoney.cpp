/*
 * Turns yuan and cents between text, JSON values and whole int64 cents. Typed text is parsed digit
 * by digit, so no floating point touches it; server numbers and looser numeric text go through
 * long double and one shared rounding step that refuses what it cannot hold. Failure is an empty
 * optional, never zero.
 */
#include "finance/MZMoney.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A thousandth of the int64 range, so a value that passes the check is far from overflowing in
// llround.
constexpr std::int64_t kMaxCents = std::numeric_limits<std::int64_t>::max() / 1000;

std::optional<std::int64_t> roundedCents(long double cents) {
  // NaN and infinity must be stopped here, since llround has no defined result for them.
  if (!std::isfinite(cents) || std::fabs(cents) > static_cast<long double>(kMaxCents)) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(cents));
}

std::optional<std::int64_t> centsFromDecimalText(const std::string& text, std::int64_t scale) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long double value = std::strtold(text.c_str(), &end);
  // The whole text has to be consumed: "12abc" stops at "a" and gives none.
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  return roundedCents(value * scale);
}

}  // namespace

std::string MZMoney::yuanText(std::int64_t cents) {
  const bool negative = cents < 0;
  // Negating in unsigned arithmetic also works for the lowest int64, whose positive value int64
  // cannot hold.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string fraction = std::to_string(magnitude % 100);
  // -1205 leaves a remainder of 5, padded to "05", giving "-12.05".
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

bool MZMoney::isTypedAmount(const std::string& text) {
  bool point = false;
  std::size_t decimals = 0;
  for (char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point && ++decimals > 2) return false;
    } else {
      return false;
    }
  }
  // Empty text and a lone "." pass, as states of typing; centsFromYuanText refuses both itself.
  return true;
}

std::optional<std::int64_t> MZMoney::centsFromYuanText(std::string text) {
  static const std::string kYuanSign = "￥";
  if (auto sign = text.find(kYuanSign); sign != std::string::npos) text = text.substr(sign + kYuanSign.size());
  if (text.empty() || text == "." || !isTypedAmount(text)) return std::nullopt;
  const auto point = text.find('.');
  const std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  while (fraction.size() < 2) fraction += '0';
  // Fifteen digits times 100 stay well inside int64, and stoll cannot throw.
  if (whole.size() > 15) return std::nullopt;
  const std::int64_t yuan = whole.empty() ? 0 : std::stoll(whole);
  return yuan * 100 + std::stoll(fraction);
}

std::optional<std::int64_t> MZMoney::centsFromJson(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number()) return roundedCents(value.get<double>());
  if (value.is_string()) return centsFromDecimalText(value.get<std::string>(), 1);
  return std::nullopt;
}

std::optional<std::int64_t> MZMoney::centsFromYuanJson(const nlohmann::json& value) {
  if (value.is_number_integer()) return roundedCents(static_cast<long double>(value.get<std::int64_t>()) * 100);
  if (value.is_number()) return roundedCents(static_cast<long double>(value.get<double>()) * 100);
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (auto exact = centsFromYuanText(text)) return exact;
    // Text the strict parser refuses gets a second reading: "-3.5" becomes -350.
    return centsFromDecimalText(text, 100);
  }
  return std::nullopt;
}

platform::AttributedText MZMoney::signedAmount(const std::string& amount) {
  return {platform::TextRun{"￥", platform::Font::system(13), std::nullopt}, platform::TextRun{amount, std::nullopt, std::nullopt}};
}
