#pragma once

#include <optional>
#include <string>

// Short texts (the tokens) in generic-password keychain items named by an identifier and a
// service. The group is accepted for the callers' sake and takes part in no item.
class OrsinoKeyChainManager {
 public:
  // Nothing when no item matches or the keychain fails.
  static std::optional<std::string> getValueWithIdentifier(const std::string& identifier, const std::string& group,
                                                           const std::string& service);
  // Creates or updates the item; true only when the text was stored.
  static bool setValue(const std::string& value, const std::string& identifier, const std::string& group,
                       const std::string& service);
  // True when an item was deleted.
  static bool removeValueWithIdentifier(const std::string& identifier, const std::string& service);
  // True when an existing item was updated; false when there is none.
  static bool updateValue(const std::string& value, const std::string& identifier, const std::string& service);

  // The default item used by the convenience operations.
  static void setIdentify(const std::string& identifier, const std::string& group, const std::string& service);
  static std::optional<std::string> getValueFromKeyChain();
  static bool setValueToKeyChain(const std::string& value);
  static bool removeValueFromKeyChain();
  static bool updateValueInKeyChain(const std::string& value);
};
