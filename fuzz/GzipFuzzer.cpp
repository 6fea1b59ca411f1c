// gzip bodies against arbitrary bytes, with a small output cap so bombs are refused quickly.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/Gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto plain = platform::gzipDecompress(bytes, 1u << 20);
  if (plain && plain->size() > (1u << 20)) std::abort();
  if (plain) {
    auto again = platform::gzipDecompress(*platform::gzipCompress(*plain), 1u << 20);
    if (!again || *again != *plain) std::abort();
  }
  return 0;
}
