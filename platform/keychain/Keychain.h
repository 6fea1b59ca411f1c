#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace platform {

inline constexpr const char* kKeychainErrorDomain = "platform.keychain";
// Status codes as the phone's keychain numbers them, so callers can tell the outcomes apart.
enum KeychainStatus : std::int64_t {
  kKeychainDuplicateItem = -25299,
  kKeychainItemNotFound = -25300,
  kKeychainParameterError = -50,
  kKeychainIOError = -36,
};

enum class KeychainItemClass { GenericPassword, InternetPassword, Certificate, Key, Identity };

// One item: the attributes the application names items by, and the secret bytes.
struct KeychainItem {
  KeychainItemClass itemClass = KeychainItemClass::GenericPassword;
  std::string account;
  std::string service;
  std::string description;
  std::string value;  // raw bytes
};

// Which items an operation is about. Unset attributes match anything.
struct KeychainQuery {
  KeychainItemClass itemClass = KeychainItemClass::GenericPassword;
  std::optional<std::string> account;
  std::optional<std::string> service;
  std::optional<std::string> description;
  bool caseInsensitive = false;
};

// The application's keychain: every item in one file of mode 0600 below the home folder, rewritten
// atomically on each change. The values are sealed (AES-256-GCM, bound to their item's attributes)
// with a key kept in a file of its own (mode 0600, made on first write), so the keychain file alone
// gives no secret away. A file of the earlier format, with plain values, is read once and rewritten
// sealed. A damaged file, or sealed values whose key is missing, damaged or another one, is set
// aside (".damaged", bytes kept) and the keychain starts empty, so the program comes up signed out
// instead of failing.
class Keychain {
 public:
  static Keychain& shared();
  // Forgets what was loaded; the next access reads the file again (a program restart).
  static void resetShared();
  static std::filesystem::path defaultFile();

  // The key lies beside the file: "keychain.key" for "keychain.json".
  explicit Keychain(std::filesystem::path file);
  static std::filesystem::path keyFileFor(const std::filesystem::path& file);
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  // The first matching item, in the order items were added.
  Result<KeychainItem> find(const KeychainQuery& query) const;
  // Refuses an item whose class, account and service are already taken.
  Result<void> add(KeychainItem item);
  // Replaces the attributes and value of the first matching item.
  Result<void> update(const KeychainQuery& query, const KeychainItem& replacement);
  // Removes every matching item; not-found when there was none.
  Result<std::size_t> remove(const KeychainQuery& query);
  // Removes every item of every class.
  Result<void> removeAll();

  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& keyFile() const { return keyFile_; }

 private:
  void loadLocked() const;
  // The key the file's values are sealed with; nothing (logged) when its file is missing or damaged.
  std::optional<std::string> readKeyLocked() const;
  // The key for a write: the one read, else a new one written to the key file.
  Result<std::string> keyForWritingLocked() const;
  void setAsideLocked(const std::filesystem::path& file) const;
  Result<void> persistLocked(const std::vector<KeychainItem>& items) const;
  static bool matches(const KeychainItem& item, const KeychainQuery& query);

  std::filesystem::path file_;
  std::filesystem::path keyFile_;
  mutable std::mutex mutex_;
  mutable std::optional<std::string> key_;
  mutable bool loaded_ = false;
  mutable std::vector<KeychainItem> items_;
};

}  // namespace platform
