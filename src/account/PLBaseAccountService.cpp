/*
 * Keeps the account library's shared settings behind one mutex and turns them into the names under
 * which tokens are read, written and deleted through OrsinoKeyChainManager. The getters and
 * setters of these settings pass through withValues, which locks, works on the single Library and
 * returns a copy. Token calls first collect the item name, group and service, then go to the
 * keychain with the lock released. The settings belong to the library and not to an instance, so a
 * change made through one derived service shows in the others.
 */
#include "account/PLBaseAccountService.h"

#include <mutex>

#include "account/OrsinoKeyChainManager.h"
#include "platform/foundation/Singletons.h"

namespace {

// These defaults are also what a reset restores. The client id, client secret and device id start
// empty, which PLLoginService takes as not set.
struct LibraryValues {
  std::string keychainId = "novra.token";
  std::string group = "com.novra.orsinoaccountmanager";
  std::string service = "com.novra.orsinoAccount";
  // Built-in placeholders; the program gives its own at start-up.
  std::string appId = "4d1c9e7a2b5f08c3e6a1";
  std::string appSecret = "9b7804b7eaecdd4d6f65d57a16d6f5d9";
  std::string clientId;
  std::string clientSecret;
  std::string deviceId;
};

// The mutex sits beside the values, not among them, so a reset can replace the values whole while
// holding it.
struct Library {
  std::mutex mutex;
  LibraryValues values;
};

Library& library() {
  static Library* lib = [] {
    auto* created = new Library;
    // The Library is built once, on first use, and is not deleted, so the pointer this hook keeps
    // stays good.
    platform::registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->values = LibraryValues{};
    });
    return created;
  }();
  return *lib;
}

// Runs f under the lock and returns its result by value: the plain auto return type drops
// references, so callers get no reference into the guarded values. The mutex is not recursive, so
// f must not call keychainId() or another function that comes back here.
template <class F>
auto withValues(F&& f) {
  auto& lib = library();
  std::lock_guard lock(lib.mutex);
  return f(lib.values);
}

// A lookup that yields no value becomes empty text, so callers test for a missing token with
// empty().
std::string tokenNamed(const std::string& identifier) {
  return OrsinoKeyChainManager::getValueWithIdentifier(identifier, PLBaseAccountService::keychainGroup(),
                                                       PLBaseAccountService::keychainService())
      .value_or(std::string());
}

}  // namespace

PLBaseAccountService& PLBaseAccountService::klass() {
  static PLBaseAccountService instance;
  return instance;
}

// Reads the keychain each time instead of caching, so a token stored by a refresh is picked up by
// the next call.
std::string PLBaseAccountService::token() const { return getAccessTokenFromKeychain(); }

// Items already stored under the former names are neither moved nor deleted, so call this before
// tokens are first read or written. For example, ("shop", "", "") makes the items "shop.access"
// and "shop.refresh" and leaves group and service as they were.
void PLBaseAccountService::setKeychainId(const std::string& keychainId, const std::string& group,
                                         const std::string& service) {
  withValues([&](LibraryValues& v) {
    if (!keychainId.empty()) v.keychainId = keychainId;
    if (!group.empty()) v.group = group;
    if (!service.empty()) v.service = service;
    return 0;
  });
}

std::string PLBaseAccountService::keychainId() {
  return withValues([](LibraryValues& v) { return v.keychainId; });
}
std::string PLBaseAccountService::accessItemIdentifier() { return keychainId() + ".access"; }
std::string PLBaseAccountService::refreshItemIdentifier() { return keychainId() + ".refresh"; }
std::string PLBaseAccountService::keychainGroup() {
  return withValues([](LibraryValues& v) { return v.group; });
}
std::string PLBaseAccountService::keychainService() {
  return withValues([](LibraryValues& v) { return v.service; });
}

std::string PLBaseAccountService::getTokenFromKeychain() { return getAccessTokenFromKeychain(); }
std::string PLBaseAccountService::getAccessTokenFromKeychain() { return tokenNamed(accessItemIdentifier()); }
bool PLBaseAccountService::setTokenToKeychain(const std::string& token) { return setAccessTokenToKeychain(token); }
// Writes with the same identifier, group and service that tokenNamed reads with; the two must stay
// in step or a stored token would not be found.
bool PLBaseAccountService::setAccessTokenToKeychain(const std::string& token) {
  return OrsinoKeyChainManager::setValue(token, accessItemIdentifier(), keychainGroup(), keychainService());
}
bool PLBaseAccountService::removeAccessTokenFromKeychain() {
  return OrsinoKeyChainManager::removeValueWithIdentifier(accessItemIdentifier(), keychainService());
}
std::string PLBaseAccountService::getRefreshTokenFromKeychain() { return tokenNamed(refreshItemIdentifier()); }
bool PLBaseAccountService::setRefreshTokenToKeychain(const std::string& token) {
  return OrsinoKeyChainManager::setValue(token, refreshItemIdentifier(), keychainGroup(), keychainService());
}
bool PLBaseAccountService::removeRefreshTokenFromKeychain() {
  return OrsinoKeyChainManager::removeValueWithIdentifier(refreshItemIdentifier(), keychainService());
}

std::string PLBaseAccountService::appId() {
  return withValues([](LibraryValues& v) { return v.appId; });
}
std::string PLBaseAccountService::appSecret() {
  return withValues([](LibraryValues& v) { return v.appSecret; });
}
void PLBaseAccountService::setAppIdValue(const std::string& appId) {
  withValues([&](LibraryValues& v) { return v.appId = appId; });
}
void PLBaseAccountService::setAppSecretValue(const std::string& appSecret) {
  withValues([&](LibraryValues& v) { return v.appSecret = appSecret; });
}
std::string PLBaseAccountService::clientId() {
  return withValues([](LibraryValues& v) { return v.clientId; });
}
std::string PLBaseAccountService::clientSecret() {
  return withValues([](LibraryValues& v) { return v.clientSecret; });
}
std::string PLBaseAccountService::deviceId() {
  return withValues([](LibraryValues& v) { return v.deviceId; });
}
// Id and secret change under one lock. Empty text is stored too, unlike in setKeychainId, so
// passing it clears a value.
void PLBaseAccountService::setClientValues(const std::string& clientId, const std::string& clientSecret) {
  withValues([&](LibraryValues& v) {
    v.clientId = clientId;
    v.clientSecret = clientSecret;
    return 0;
  });
}
void PLBaseAccountService::setDeviceIdValue(const std::string& deviceId) {
  withValues([&](LibraryValues& v) { return v.deviceId = deviceId; });
}
