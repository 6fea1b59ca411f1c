#include "account/MZKeychainStore.h"

#include "account/OrsinoKeyChainManager.h"

// The namespace is the item's service; the key names the item within it.
std::optional<std::string> MZKeychainStore::stringForKey(const std::string& key) const {
  return OrsinoKeyChainManager::getValueWithIdentifier(key, space_, space_);
}

bool MZKeychainStore::setString(const std::string& value, const std::string& key) const {
  return OrsinoKeyChainManager::setValue(value, key, space_, space_);
}

bool MZKeychainStore::removeKey(const std::string& key) const {
  return OrsinoKeyChainManager::removeValueWithIdentifier(key, space_);
}
