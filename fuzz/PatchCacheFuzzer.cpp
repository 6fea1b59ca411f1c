// Stored patch entries against arbitrary bytes: reading the Base64 text and decrypting it must never
// crash, and whatever decrypts must be UTF-8 text that encrypts back to the same bytes. As an entry
// with its MAC (the text before the first line end is the MAC): checking it must never crash, and
// whatever passes must be what storing its script gives, up to how its Base64 is spelled.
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
  const auto split = text.find('\n');
  const PLACryptUtil::StoredPatch entry{split == std::string::npos ? text : text.substr(split + 1),
                                        split == std::string::npos ? std::string() : text.substr(0, split)};
  static const std::string macKey(32, 'm');
  if (auto script = PLACryptUtil::openStoredPatch(entry, "com.novra.mzv", macKey, "xsmpch/cache351")) {
    // Base64 with stray bits after its last byte reads as the same bytes: storing again writes the
    // same MAC over the same bytes, in their one canonical text.
    const auto again = PLACryptUtil::storePatch(*script, "com.novra.mzv", macKey, "xsmpch/cache351");
    if (!again || again->mac != entry.mac ||
        PLACryptUtil::base64Decode(again->cipherText) != PLACryptUtil::base64Decode(entry.cipherText))
      std::abort();
  }
  return 0;
}
