// A reply's body in each coding the transport decodes itself, against arbitrary bytes: the first
// byte picks the Content-Encoding, the rest is the body. Whatever decodes stays within the bound, and
// a gzip body that zlib reads whole decodes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/foundation/Gzip.h"
#include "platform/net/ContentDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kCodings[] = {"gzip", "deflate", "x-gzip, identity", "gzip, gzip", "br", ""};
  const std::string_view coding = kCodings[data[0] % std::size(kCodings)];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr std::int64_t kBound = 1 << 20;
  auto decoded = platform::decodeContent(coding, body, kBound);
  if (decoded && static_cast<std::int64_t>(decoded->size()) > kBound) std::abort();
  if (coding == "gzip") {
    auto byZlib = platform::gzipDecompress(body, kBound);
    if (byZlib && (!decoded || *decoded != *byZlib)) std::abort();
  }
  return 0;
}
