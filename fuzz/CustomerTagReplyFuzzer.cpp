// The shop's tag and point-rule rows and the limit texts of their forms against arbitrary bytes:
// no reader may crash, every amount text comes out as plain two-decimal text that reads back as
// itself, and every row that maps writes out and maps back to the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "customers/MZCustomerIntegralModel.h"
#include "customers/MZCustomerTagModel.h"
#include "customers/MZLimitText.h"
#include "fuzz/QuietLog.h"

namespace {

bool plainAmount(const std::string& text) {
  std::size_t at = text[0] == '-' ? 1 : 0;
  const auto point = text.find('.');
  if (point == std::string::npos || point == at || text.size() - point != 3) return false;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (i != point && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

void amount(const std::string& text) {
  const auto two = MZLimitText::twoDecimalText(text);
  if (!plainAmount(two) || MZLimitText::twoDecimalText(two) != two) std::abort();
  (void)MZLimitText::isPositiveAmount(text);
  (void)MZLimitText::leadingInt(text);
}

template <class M>
void rows(const nlohmann::json& list) {
  auto mapped = platform::fromJsonArray<M>(list);
  if (!mapped) return;
  for (const auto& row : *mapped) {
    auto again = platform::fromJson<M>(platform::toJson(row));
    if (!again || M::jsonModel().valueString(*again) != M::jsonModel().valueString(row)) std::abort();
    amount(row.amount_limit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  amount(text);
  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return 0;
  const auto& response = body.contains("response") ? body["response"] : body;
  if (!response.is_object()) return 0;
  if (response.contains("tags")) rows<MZCustomerTagModel>(response["tags"]);
  if (response.contains("rules")) rows<MZCustomerIntegralModel>(response["rules"]);
  return 0;
}
