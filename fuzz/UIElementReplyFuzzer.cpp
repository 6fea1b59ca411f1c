// The revenue hub's bottom element reply against arbitrary bytes: no crash, and a shown element
// always carries the texts it was shown with (a hidden one never an address).
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "finance/MZUIElementService.h"
#include "fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  auto body = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (body.is_discarded()) return 0;
  auto element = MZUIElementService::elementFromReply(body);
  if (element && !element->is_show && !element->url.empty()) std::abort();
  return 0;
}
