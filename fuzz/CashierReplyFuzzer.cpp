// The cashier's replies against arbitrary bytes: no reader may crash, a code is never handed on
// without its text, and a model that builds writes JSON that builds the same model again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "finance/MZCashierModels.h"
#include "fuzz/QuietLog.h"
#include "fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  auto body = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (body.is_discarded()) return 0;
  roundTrip<MZCashierDiscountModel>(body);
  roundTrip<MZCashierNoticeModel>(body);
  (void)MZCashierReplies::discount(body);
  (void)MZCashierReplies::notice(body);
  if (auto code = MZCashierReplies::selfServiceCode(body); code && code->empty()) std::abort();
  if (auto code = MZCashierReplies::fixedCode(body); code && code->url.empty()) std::abort();
  return 0;
}
