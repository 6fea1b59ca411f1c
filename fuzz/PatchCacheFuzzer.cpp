// Stored patch entries against arbitrary bytes: reading the Base64 text and decrypting it must never
// crash, and whatever decrypts must be UTF-8 text that encrypts back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/PLACryptUtil.h"
#include "web/PLURLCoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto cipher = PLACryptUtil::base64Decode(text);
  if (cipher && PLACryptUtil::base64Decode(PLACryptUtil::base64Encode(*cipher)) != cipher) std::abort();
  for (const auto& bytes : {cipher.value_or(std::string()), text}) {
    auto plain = PLACryptUtil::AES256Decrypt(bytes, "com.novra.mzv");
    if (!plain) continue;
    if (!PLURLCoder::isValidUTF8(*plain)) std::abort();
    if (PLACryptUtil::AES256Encrypt(*plain, "com.novra.mzv") != bytes) std::abort();
  }
  return 0;
}
