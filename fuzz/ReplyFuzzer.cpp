// Gateway and chat back-end replies against arbitrary bytes: the decoder (content checks and the
// depth bound), the error envelope, and the reply cache's reader of stored bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/QuietLog.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/JsonReplyDecoder.h"
#include "service/PLServiceError.h"
#include "service/PLTorvaneCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  platform::HttpResponse response;
  response.statusCode = 200;
  response.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  auto decoded = platform::JsonReplyDecoder().decode(response, bytes);
  if (decoded) {
    // Whatever was accepted can be copied and printed without unbounded recursion.
    if (platform::jsonNestsDeeperThan(*decoded)) std::abort();
    nlohmann::json copy = *decoded;
    (void)copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)PLServiceError::errorWithResponse(copy);
  }

  PLTorvaneCache record(bytes, {}, platform::HttpRequest{});
  if (auto stored = record.cacheDictionary(); stored && !stored->is_object()) std::abort();
  return 0;
}
