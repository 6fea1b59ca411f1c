// Push payload text as the application reads it: refused unless a JSON object within the depth
// bound, then checked and described for the log as every push is.
#include <cstdint>
#include <string_view>

#include "QuietLog.h"
#include "shell/delegate/MZPushPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto payload = MZPushPayload::read(text);
  if (!payload) return 0;
  if (!MZPushPayload::acceptable(*payload)) __builtin_trap();  // read() and acceptable() must agree
  const auto described = MZPushPayload::describe(*payload);
  if (described.size() > MZPushPayload::kDescriptionLimit + 64) __builtin_trap();
  return 0;
}
