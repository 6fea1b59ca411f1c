/*
 * Stores, reads, replaces and deletes short texts as generic-password keychain items. The methods
 * that take names do the work; the ...KeyChain ones fetch the default names and forward to them.
 * Those names are shared by the whole process, guarded by a mutex, and have to be set with
 * setIdentify before the convenience methods can reach the intended item. Keychain failures come
 * back as false or an empty optional, never as an error object.
 */
#include "account/OrsinoKeyChainManager.h"

#include <mutex>
#include <tuple>

#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/keychain/Keychain.h"

namespace {

struct DefaultItem {
  std::mutex mutex;
  std::string identifier, group, service;
};

DefaultItem& defaultItem() {
  // Created once and never deleted, so the reset hook can use its mutex at any time. The hook
  // empties the names but keeps the object, so setIdentify is needed again after a reset.
  static DefaultItem* item = [] {
    auto* created = new DefaultItem;
    platform::registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->identifier.clear();
      created->group.clear();
      created->service.clear();
    });
    return created;
  }();
  return *item;
}

}  // namespace

// Looks the identifier up as both account and description, since setValue writes it into both.
std::optional<std::string> OrsinoKeyChainManager::getValueWithIdentifier(const std::string& identifier,
                                                                         const std::string&,
                                                                         const std::string& service) {
  platform::KeychainQuery query;
  query.account = identifier;
  query.description = identifier;
  query.service = service;
  query.caseInsensitive = true;
  auto item = platform::Keychain::shared().find(query);
  // No match and a failed lookup look the same to the caller.
  if (!item) return std::nullopt;
  return item->value;
}

bool OrsinoKeyChainManager::setValue(const std::string& value, const std::string& identifier, const std::string& group,
                                     const std::string& service) {
  // Looks first, then updates or adds, so storing under a name that exists replaces its text
  // instead of adding a second item.
  if (getValueWithIdentifier(identifier, group, service)) {
    // An update that failed (a full disk, say) must not be reported as stored.
    return updateValue(value, identifier, service);
  }
  auto added = platform::Keychain::shared().add(
      {platform::KeychainItemClass::GenericPassword, identifier, service, identifier, value});
  if (!added) platform::logWarning("keychain add failed: " + added.error().describe());
  return added.ok();
}

// Names the item by account and service; the description plays no part, unlike in the lookup
// above.
bool OrsinoKeyChainManager::removeValueWithIdentifier(const std::string& identifier, const std::string& service) {
  platform::KeychainQuery query;
  query.account = identifier;
  query.service = service;
  return platform::Keychain::shared().remove(query).ok();
}

bool OrsinoKeyChainManager::updateValue(const std::string& value, const std::string& identifier,
                                        const std::string& service) {
  platform::KeychainQuery query;
  query.account = identifier;
  query.service = service;
  query.caseInsensitive = true;
  auto& keychain = platform::Keychain::shared();
  auto found = keychain.find(query);
  // Never creates an item, so a caller who wants one created has to use setValue.
  if (!found) return false;
  // The found item is named by its stored attributes, whatever case the caller used.
  platform::KeychainQuery exact;
  exact.account = found->account;
  exact.service = found->service;
  // The query names the item as it is stored, while the new attributes use the caller's spelling.
  // With an item stored as "Token" and a call for "token", the search ignores case and finds it,
  // exact asks for "Token", and the attributes passed carry "token".
  auto updated =
      keychain.update(exact, {platform::KeychainItemClass::GenericPassword, identifier, service, identifier, value});
  if (!updated) platform::logWarning("keychain update failed: " + updated.error().describe());
  return updated.ok();
}

// The three names change under one lock, so no reader gets the identifier of one call with the
// service of another.
void OrsinoKeyChainManager::setIdentify(const std::string& identifier, const std::string& group,
                                        const std::string& service) {
  auto& item = defaultItem();
  std::lock_guard lock(item.mutex);
  item.identifier = identifier;
  item.group = group;
  item.service = service;
}

namespace {
// Returns copies, so the lock is released before the slower keychain work starts and a later
// setIdentify cannot change names already in use.
std::tuple<std::string, std::string, std::string> currentDefault() {
  auto& item = defaultItem();
  std::lock_guard lock(item.mutex);
  return {item.identifier, item.group, item.service};
}
}  // namespace

std::optional<std::string> OrsinoKeyChainManager::getValueFromKeyChain() {
  auto [identifier, group, service] = currentDefault();
  return getValueWithIdentifier(identifier, group, service);
}

bool OrsinoKeyChainManager::setValueToKeyChain(const std::string& value) {
  auto [identifier, group, service] = currentDefault();
  return setValue(value, identifier, group, service);
}

bool OrsinoKeyChainManager::removeValueFromKeyChain() {
  auto [identifier, group, service] = currentDefault();
  return removeValueWithIdentifier(identifier, service);
}

// Fails when the default item does not exist yet; setValueToKeyChain covers both cases.
bool OrsinoKeyChainManager::updateValueInKeyChain(const std::string& value) {
  auto [identifier, group, service] = currentDefault();
  return updateValue(value, identifier, service);
}
