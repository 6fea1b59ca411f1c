// The verification replies and the clean-up of a code against arbitrary bytes: no reader may
// crash, a page read always has an address, and a cleaned code holds no "-".
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "cards/MZVerifyPageModel.h"
#include "cards/MZVerityCardHttpHelper.h"
#include "fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (MZVerityCardHttpHelper::replaceInvalidCharWithCardNumber(text).find('-') != std::string::npos) std::abort();
  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded()) return 0;
  for (const auto& reply : {body, nlohmann::json{{"response", body}}}) {
    if (auto page = MZVerifyPageModel::fromReply(reply); page && page->verifypage_url.empty()) std::abort();
    (void)MZVerifyPageModel::usedFromReply(reply);
  }
  return 0;
}
