// The JPEG and PNG decoders against arbitrary bytes (pictures from chat, the album, the server).
// Seeds in fuzz/seeds/fuzz_images: small pictures and headers of ones too wide or too tall.
#include <cstdint>
#include <string>

#include "platform/graphics/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)platform::ImageCodec::decode(bytes);
  (void)platform::ImageCodec::decodeJPEG(bytes);
  (void)platform::ImageCodec::decodePNG(bytes);
  return 0;
}
