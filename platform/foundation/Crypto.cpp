/*
 * Wraps OpenSSL for digests, HMAC, random bytes and authenticated encryption, passing raw bytes in
 * strings. The digest and HMAC functions throw when OpenSSL fails, whereas randomBytes, sealAead
 * and openAead answer nothing, so callers of those must check the result. sealAead draws its nonce
 * from randomBytes and writes the layout that openAead takes apart, so the two must change
 * together.
 */
#include "platform/foundation/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace platform {
namespace {

std::string digest(const EVP_MD* type, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // EVP_Digest only fails when OpenSSL itself is broken (no memory, no provider).
  if (EVP_Digest(bytes.data(), bytes.size(), out, &length, type, nullptr) != 1) {
    throw std::runtime_error("OpenSSL digest failed");
  }
  // The length is passed explicitly because a digest may contain zero bytes, which would end a C
  // string early.
  return std::string(reinterpret_cast<char*>(out), length);
}

constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytesOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

}  // namespace

std::optional<std::string> randomBytes(std::size_t count) {
  std::string out(count, '\0');
  // A count of zero gives an empty string without asking the generator. Only a return of 1 is
  // success.
  if (count > 0 && RAND_bytes(bytesOf(out), static_cast<int>(count)) != 1) return std::nullopt;
  return out;
}

std::optional<std::string> sealAead(std::string_view key, std::string_view plain, std::string_view associated) {
  if (key.size() != kAeadKeySize) return std::nullopt;
  auto nonce = randomBytes(kNonceSize);
  if (!nonce) return std::nullopt;
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string out = *nonce;
  // GCM does not pad, so the ciphertext is as long as the plain text: 5 plain bytes give 12 + 5 +
  // 16 = 33, with the ciphertext at offset 12 and the tag at 17.
  out.resize(kNonceSize + plain.size() + kTagSize);
  int length = 0;
  int written = 0;
  // The order matters: the null output buffer marks the associated data, which must go in before
  // the plain text, and the tag can be read only after the final step.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), bytesOf(*nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytesOf(associated), static_cast<int>(associated.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), bytesOf(out) + kNonceSize, &written, bytesOf(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), bytesOf(out) + kNonceSize + written, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), bytesOf(out) + kNonceSize + plain.size()) != 1) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> openAead(std::string_view key, std::string_view sealed, std::string_view associated) {
  // Anything under 28 bytes cannot hold a nonce and a tag; refusing it here also keeps the
  // unsigned subtraction below from wrapping. Exactly 28 bytes is a sealed empty text.
  if (key.size() != kAeadKeySize || sealed.size() < kNonceSize + kTagSize) return std::nullopt;
  const auto cipher = sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize);
  std::string tag(sealed.substr(sealed.size() - kTagSize));
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string out(cipher.size(), '\0');
  int length = 0;
  int written = 0;
  // The cipher's default nonce length is 12, so only the first 12 bytes of the sealed text are
  // read as the nonce. The tag must be set before the final step, which is where it is compared;
  // until that succeeds, the decrypted bytes in the output are unverified and must not be
  // returned.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), bytesOf(sealed)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytesOf(associated), static_cast<int>(associated.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), bytesOf(out), &written, bytesOf(cipher), static_cast<int>(cipher.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), bytesOf(out) + written, &length) != 1) {
    return std::nullopt;
  }
  return out;
}

std::string md5(std::string_view bytes) { return digest(EVP_md5(), bytes); }
std::string sha1(std::string_view bytes) { return digest(EVP_sha1(), bytes); }

std::string hmacSha1(std::string_view key, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
            bytes.size(), out, &length)) {
    throw std::runtime_error("OpenSSL HMAC failed");
  }
  return std::string(reinterpret_cast<char*>(out), length);
}

std::string toHex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so that a byte of 0x80 or more still gives an index from 0 to 15: 0xAF becomes "af".
  for (unsigned char c : bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
  }
  return out;
}

}  // namespace platform
