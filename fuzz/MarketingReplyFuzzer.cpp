// The marketing replies against arbitrary bytes: no reader may crash; a voucher that maps keeps its
// derived fields consistent, holds no count and no amount below 0, and survives a write and a read; the option and tool lists round-trip;
// a full-cut activity that maps writes one tier text field group per tier.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/QuietLog.h"
#include "fuzz/RoundTrip.h"
#include "marketing/MZFullCutModel.h"
#include "marketing/MZVoucherModel.h"
#include "marketing/MZVoucherOptionModel.h"
#include "marketing/screens/MZMarketCollectionModel.h"

namespace {

void voucher(const nlohmann::json& object) {
  auto mapped = MZVoucherModel::fromDictionary(object);
  if (!mapped) return;
  if (mapped->isRandomValue && mapped->minValue != mapped->value) std::abort();
  if ((mapped->limitedNum == 0) != (mapped->limitedText == MZVoucherModel::kNoLimit)) std::abort();
  if (mapped->level == 0 && mapped->userLevel != MZVoucherModel::kAllLevels) std::abort();
  for (auto count : {mapped->stock, mapped->fetchUserNum, mapped->fetchNum, mapped->useNum, mapped->limitedNum})
    if (count < 0) std::abort();
  for (const auto* amount : {&mapped->value, &mapped->maxValue, &mapped->orderPrice, &mapped->quantity}) {
    char* end = nullptr;
    const double number = std::strtod(amount->c_str(), &end);
    if (!amount->empty() && end == amount->c_str() + amount->size() && number < 0) std::abort();
  }
  if (!mapped->isEqualToVoucher(MZVoucherModel(*mapped))) std::abort();
  auto again = MZVoucherModel::fromDictionary(mapped->toDictionary());
  if (!again || !again->isEqualToVoucher(*mapped)) std::abort();
}

void fullCut(const nlohmann::json& object) {
  auto mapped = MZFullCutModel::fromDictionary(object);
  if (!mapped) return;
  const std::string rules = mapped->preferenceRulesText();
  std::size_t separators = 0;
  for (char c : rules) separators += c == ';';
  if (!mapped->promote_list.empty() && separators + 1 != mapped->promote_list.size()) std::abort();
  if (mapped->isAllProduct && !mapped->specifyItemIdsText().empty()) std::abort();
  MZFullCutModel copy = *mapped;
  if (copy.preferenceRulesText() != rules) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  auto body = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (body.is_discarded()) return 0;
  voucher(body);
  fullCut(body);
  if (body.is_array()) {
    for (const auto& element : body) {
      voucher(element);
      fullCut(element);
    }
  }
  roundTrip<MZVoucherOptionModel>(body);
  roundTrip<MZMarketCollectionModel>(body);
  return 0;
}
