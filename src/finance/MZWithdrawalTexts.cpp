/*
 * Turns withdrawal codes, failure reasons, region codes and page addresses into the short values
 * that screens show or look up. The functions keep no state, and input that yields nothing gives
 * an empty string or nullopt.
 */
#include "finance/MZWithdrawalTexts.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/foundation/UrlEncoding.h"
#include "service/PLServiceError.h"

namespace {

// Characters of a UTF-8 text (its code points).
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts characters.
    // "提现" has six bytes and counts as 2.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string MZWithdrawalTexts::stateText(std::optional<std::int64_t> state) {
  if (!state) return {};
  switch (*state) {
    case 1:
    case 2:
    case 3:
      return "提现中";
    case 4:
      return "提现成功";
    case 5:
      return "提现失败";
    default:
      return {};
  }
}

std::string MZWithdrawalTexts::strippedFailureReason(const std::string& reason) {
  std::size_t head = std::string::npos;
  // npos is the largest size_t, so min() settles on the earliest tag found and ignores those that
  // are absent.
  for (std::string_view tag : {"</br>", "<br>", "<a"}) head = std::min(head, reason.find(tag));
  if (head == std::string::npos) return reason;
  // The tail after the last closing tag (no closing tag: the whole text). The tags are ASCII, so
  // byte positions cut between characters; the rule compares lengths in characters, as a reason
  // mixes Chinese and Latin text.
  std::size_t tail = reason.size();
  for (std::string_view tag : {"<br", "</a>", "<a/>", "</br>", "</a >"}) {
    const auto at = reason.rfind(tag);
    // The shortest tail belongs to the closing tag that ends last in the text.
    if (at != std::string::npos) tail = std::min(tail, reason.size() - at - tag.size());
  }
  const std::string_view text(reason);
  const std::size_t p = characters(text.substr(0, head));
  const std::size_t m = characters(text.substr(reason.size() - tail));
  const std::size_t total = characters(text);
  std::string result = reason.substr(0, head);
  // The middle exists only when the head and the tail do not overlap.
  if (m > p && total >= p + m && total - p - m >= 6) result += reason.substr(reason.size() - tail);
  return trimmed(result);
}

std::optional<MZWithdrawalTexts::RegionIds> MZWithdrawalTexts::regionIds(const nlohmann::json& code) {
  if (code.is_null()) return std::nullopt;
  if (code.is_string()) {
    const auto& text = code.get_ref<const std::string&>();
    if (text.empty() || text == "None" || text == "0") return std::nullopt;
  }
  const auto value = PLServiceError::integerValue(code);
  if (!value || *value == 0) return std::nullopt;
  const auto c = static_cast<std::int32_t>(*value);
  // Division runs first and drops the lower digits: 440305 gives province 440000, city 440300 and
  // district 440305.
  return RegionIds{c / 10000 * 10000, c / 100 * 100, c};
}

std::string MZWithdrawalTexts::lastFour(const std::string& number) {
  return number.size() <= 4 ? number : number.substr(number.size() - 4);
}

std::optional<std::string> MZWithdrawalTexts::orderNumberFromURL(const std::string& url) {
  const auto query = url.find('?');
  if (query == std::string::npos) return std::nullopt;
  std::string text = url.substr(query + 1);
  // The fragment is cut off before parsing, or it would stick to the last value:
  // "p?order_number=A1#top" leaves "order_number=A1".
  if (const auto fragment = text.find('#'); fragment != std::string::npos) text.resize(fragment);
  const auto pairs = platform::parseFormText(text);
  const auto found = pairs.find("order_number");
  if (found == pairs.end() || found->second.empty()) return std::nullopt;
  return found->second;
}
