/*
 * Computes digests, keyed hashes, AES and Base64 over raw bytes held in strings, and combines them
 * to seal and open cached patch scripts. Sealing encrypts the script, then authenticates the
 * cipher bytes together with a label; opening checks that MAC before it decrypts. The functions
 * share no state, and expected failures come back as an empty optional.
 */
#include "web/PLACryptUtil.h"

#include <memory>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/foundation/Crypto.h"
#include "web/PLURLCoder.h"

namespace PLACryptUtil {

namespace {

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Serves both directions: encrypt selects the mode, and a key shorter than 32 bytes leaves zeros
// at the end of keyBytes. When decrypting, the final step also checks the padding, so a truncated
// input, and usually a wrong key, ends in nullopt.
std::optional<std::string> aes256(std::string_view data, std::string_view key, bool encrypt) {
  unsigned char keyBytes[32] = {};
  for (std::size_t i = 0; i < key.size() && i < sizeof keyBytes; ++i) keyBytes[i] = static_cast<unsigned char>(key[i]);
  const unsigned char iv[16] = {};
  std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, iv, encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // Padding adds 1 to 16 bytes, so 32 bytes of data encrypt to 48, which this size just holds.
  std::string out(data.size() + 16, '\0');
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                       reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

// What the MAC of a stored patch covers: its entry and its cipher, each length-prefixed so that no
// two different pairs give the same bytes.
std::string macInput(std::string_view label, std::string_view cipher) {
  // A label "a/b" with a 16-byte cipher gives "3:a/b16:" followed by the 16 bytes.
  std::string out = std::to_string(label.size()) + ":";
  out += label;
  out += std::to_string(cipher.size()) + ":";
  out += cipher;
  return out;
}

}  // namespace

std::string md5(std::string_view text) { return platform::md5Hex(text); }
std::string sha1(std::string_view text) { return platform::sha1Hex(text); }

// The 20 digest bytes become 28 characters, the last one "=", which is kept.
std::string hmacSha1WithKey(std::string_view text, std::string_view key) {
  std::string encoded = base64Encode(platform::hmacSha1(key, text));
  for (char& c : encoded) {
    if (c == '/') c = '_';
  }
  for (char& c : encoded) {
    if (c == '+') c = '-';
  }
  return encoded;
}

std::optional<std::string> AES256EncryptWithKey(std::string_view data, std::string_view key) {
  return aes256(data, key, true);
}

std::optional<std::string> AES256DecryptWithKey(std::string_view data, std::string_view key) {
  return aes256(data, key, false);
}

std::optional<std::string> AES256Encrypt(const std::optional<std::string>& text, std::string_view keyText) {
  if (!text) return std::nullopt;
  return AES256EncryptWithKey(*text, md5(keyText));
}

std::optional<std::string> AES256Decrypt(const std::optional<std::string>& data, std::string_view keyText) {
  if (!data) return std::nullopt;
  auto plain = AES256DecryptWithKey(*data, md5(keyText));
  // A wrong key can pass the padding check by chance; the UTF-8 test catches most of such garbage.
  if (!plain || !PLURLCoder::isValidUTF8(*plain)) return std::nullopt;
  return plain;
}

std::string hmacSha256(std::string_view text, std::string_view key) {
  unsigned char out[EVP_MAX_MD_SIZE];
  std::size_t length = 0;
  // An empty view may carry a null pointer, so an empty key is passed as a valid address with
  // length zero.
  static const unsigned char kNoKey = 0;
  const auto* keyBytes = key.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key.data());
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, keyBytes, key.size(),
                 reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, sizeof out, &length)) {
    // Only a broken OpenSSL (no memory, no provider) fails here.
    throw std::runtime_error("OpenSSL HMAC-SHA256 failed");
  }
  return std::string(reinterpret_cast<char*>(out), length);
}

std::optional<StoredPatch> storePatch(std::string_view script, std::string_view keyText, std::string_view macKey,
                                      std::string_view label) {
  if (macKey.empty()) return std::nullopt;
  auto cipher = AES256Encrypt(std::string(script), keyText);
  if (!cipher) return std::nullopt;
  // The MAC covers the raw cipher bytes, not their Base64 text, so openStoredPatch has to decode
  // before it can check.
  return StoredPatch{base64Encode(*cipher), platform::toHex(hmacSha256(macInput(label, *cipher), macKey))};
}

std::optional<std::string> openStoredPatch(const StoredPatch& stored, std::string_view keyText, std::string_view macKey,
                                           std::string_view label) {
  if (macKey.empty()) return std::nullopt;
  auto cipher = base64Decode(stored.cipherText);
  if (!cipher) return std::nullopt;
  const std::string expected = platform::toHex(hmacSha256(macInput(label, *cipher), macKey));
  // Sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both sides;
  // its time does not depend on where they differ.
  if (stored.mac.size() != expected.size() || CRYPTO_memcmp(stored.mac.data(), expected.data(), expected.size()) != 0) {
    return std::nullopt;
  }
  return AES256Decrypt(*cipher, keyText);
}

std::string base64Encode(std::string_view bytes) {
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // writes: 5 bytes need 8 + 1. The resize below drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(3 * (text.size() / 4) + 1, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "TQ==" reports 3, and taking off the two "="
  // leaves the single byte "M".
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<std::size_t>(length) - padding);
  return out;
}

}  // namespace PLACryptUtil
