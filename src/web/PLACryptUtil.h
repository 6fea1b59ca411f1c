#pragma once

#include <optional>
#include <string>
#include <string_view>

// Hashes, the keyed hash and the cipher of the patch loader, on OpenSSL.
namespace PLACryptUtil {

// Lower-case hexadecimal digests of the text's bytes.
std::string md5(std::string_view text);
std::string sha1(std::string_view text);
// HMAC-SHA1 keyed with `key`, in padded Base64 with "/" as "_" and "+" as "-".
std::string hmacSha1WithKey(std::string_view text, std::string_view key);

// AES-256-CBC with a zero initialisation vector and PKCS#7 padding; the key is the key text's
// bytes (at most 32) padded with zero bytes. Nothing when the cipher fails (a damaged input).
std::optional<std::string> AES256EncryptWithKey(std::string_view data, std::string_view key);
std::optional<std::string> AES256DecryptWithKey(std::string_view data, std::string_view key);
// The same with the key md5(keyText) (its 32 hexadecimal characters are the key bytes); decrypting
// answers text only when the bytes are valid UTF-8.
std::optional<std::string> AES256Encrypt(const std::optional<std::string>& text, std::string_view keyText);
std::optional<std::string> AES256Decrypt(const std::optional<std::string>& data, std::string_view keyText);

// HMAC-SHA256 keyed with `key`: the 32 digest bytes.
std::string hmacSha256(std::string_view text, std::string_view key);

// A patch script as the cache keeps it: the Base64 text of its cipher (AES256Encrypt with the key
// text) and the hexadecimal HMAC-SHA256, under a key of this installation, of the cipher bound to
// the entry it is stored under (`label`), so an entry written by anyone without that key, or moved
// to another name or version, never opens.
struct StoredPatch {
  std::string cipherText;
  std::string mac;
  bool operator==(const StoredPatch&) const = default;
};
// Nothing when the cipher fails or the MAC key is empty.
std::optional<StoredPatch> storePatch(std::string_view script, std::string_view keyText, std::string_view macKey,
                                      std::string_view label);
// The script of a stored entry; nothing for an empty MAC key, a MAC that does not match (checked
// before anything is decrypted), text that is not Base64, or a cipher that does not open to UTF-8.
std::optional<std::string> openStoredPatch(const StoredPatch& stored, std::string_view keyText, std::string_view macKey,
                                           std::string_view label);

std::string base64Encode(std::string_view bytes);
// Nothing for text that is not padded Base64.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace PLACryptUtil
