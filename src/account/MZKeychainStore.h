#pragma once

#include <optional>
#include <string>

// Texts kept in the keychain under one namespace, one item per key.
class MZKeychainStore {
 public:
  explicit MZKeychainStore(std::string space) : space_(std::move(space)) {}
  const std::string& space() const { return space_; }
  std::optional<std::string> stringForKey(const std::string& key) const;
  bool setString(const std::string& value, const std::string& key) const;
  bool removeKey(const std::string& key) const;

 private:
  std::string space_;
};
