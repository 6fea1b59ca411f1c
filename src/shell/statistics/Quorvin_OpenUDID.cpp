/*
 * Settles on one device identifier and keeps it for the run. valueWithError answers from the run
 * copy if there is one; otherwise it reads the defaults record, counts votes over the pasteboard
 * slots, chooses an identifier, and then updates the keychain, a free slot and the defaults in
 * that order before filling the run copy. setOptOut edits the defaults record and empties the run
 * copy, so the next call goes through the stores again. The mutex guards the run copy alone.
 */
#include "shell/statistics/Quorvin_OpenUDID.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"
#include "platform/ui/NamedPasteboard.h"

namespace {

struct RunCopy {
  std::mutex mutex;
  std::optional<std::string> value;
};

// Allocated once and not deleted, so the pointer held by the reset hook stays valid until the
// process ends. The hook empties the value, which makes the next call read the stores again.
RunCopy& runCopy() {
  static RunCopy* copy = [] {
    auto* created = new RunCopy;
    platform::registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->value.reset();
    });
    return created;
  }();
  return *copy;
}

std::optional<std::string> runValue() {
  auto& copy = runCopy();
  std::lock_guard lock(copy.mutex);
  return copy.value;
}

void setRunValue(std::optional<std::string> value) {
  auto& copy = runCopy();
  std::lock_guard lock(copy.mutex);
  copy.value = std::move(value);
}

std::string uuidText() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<unsigned> byte(0, 255);
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(byte(random));
  // Marks a version 4 UUID in the high half of the byte: 0xAB becomes 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  // Sets the top two bits to the standard variant, binary 10: 0xFF becomes 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  // 32 digits, 4 hyphens and the terminating zero.
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

double nowSeconds() { return platform::toUnixSeconds(platform::RunLoop::main().now()); }

// A value that is not a number is shown as the epoch, 1970-01-01 00:00:00. gmtime_r gives UTC,
// which the fixed +0000 relies on.
std::string dateText(const nlohmann::json& seconds) {
  const auto t = static_cast<std::time_t>(seconds.is_number() ? seconds.get<double>() : 0);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return text;
}

std::string textOf(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void report(std::optional<platform::Error>* error, std::int64_t code, std::string description) {
  if (error) *error = platform::Error(Quorvin_OpenUDID::kErrorDomain, code, std::move(description));
}

// Matches on service and account only. getUDIDFromKeyChain narrows it with a description, while
// update and removal use it as it is.
platform::KeychainQuery itemQuery() {
  platform::KeychainQuery query;
  query.service = Quorvin_OpenUDID::kKeychainName;
  query.account = "";
  return query;
}

}  // namespace

std::string Quorvin_OpenUDID::value() { return valueWithError(nullptr); }

std::string Quorvin_OpenUDID::_generateFreshOpenUDID() {
  static thread_local std::mt19937 random{std::random_device{}()};
  char suffix[9];
  // The generator yields 32-bit values, so eight digits and the terminator fill the buffer
  // exactly. With the 32 digits of the MD5 the identifier has 40.
  std::snprintf(suffix, sizeof suffix, "%08lx", static_cast<unsigned long>(random()));
  return platform::md5Hex(uuidText()) + suffix;
}

// No data, unreadable data and data that is not an object all give an empty object, so a slot
// holding them counts as free in the scan.
nlohmann::json Quorvin_OpenUDID::_getDictFromPasteboard(const platform::NamedPasteboard& pasteboard) {
  auto data = pasteboard.dataForType(kPasteboardType);
  if (!data) return nlohmann::json::object();
  auto record = nlohmann::json::parse(*data, nullptr, false);
  return record.is_object() ? record : nlohmann::json::object();
}

void Quorvin_OpenUDID::_setDict(const nlohmann::json& record, platform::NamedPasteboard& pasteboard) {
  pasteboard.setData(record.dump(), kPasteboardType);
}

std::string Quorvin_OpenUDID::valueWithError(std::optional<platform::Error>* error) {
  if (auto cached = runValue()) {
    // A cached answer reports code 0, whatever code the reconciling call gave.
    report(error, 0, "OpenUDID in cache from first call");
    return *cached;
  }
  auto& defaults = platform::UserDefaults::standard();
  std::string appUID = defaults.string(kAppUIDKey);
  if (appUID.empty()) appUID = uuidText();

  nlohmann::json localRecord = defaults.object(kDefaultsKey);
  std::string localUDID, mySlot;
  nlohmann::json optOutDate;
  if (localRecord.is_object()) {
    localUDID = textOf(localRecord, kUDIDKey);
    mySlot = textOf(localRecord, kSlotKey);
    if (auto it = localRecord.find(kOptOutTSKey); it != localRecord.end()) optOutDate = *it;
  } else {
    // Null marks a missing record, which is what decides below whether a new one is created.
    localRecord = nullptr;
  }
  bool optedOut = !optOutDate.is_null();

  // Votes per identifier, with the first slot each was seen in to break ties the same way each run.
  std::map<std::string, std::pair<int, int>> votes;
  std::string freeSlot;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::string name = kSlotPrefix + std::to_string(slot);
    auto pasteboard = platform::NamedPasteboard::withName(name, false);
    if (!pasteboard) {
      // The lowest slot that is missing or holds no identifier is remembered as the one to claim.
      if (freeSlot.empty()) freeSlot = name;
      continue;
    }
    const auto record = _getDictFromPasteboard(*pasteboard);
    if (const std::string udid = textOf(record, kUDIDKey); !udid.empty()) {
      // An identifier seen before keeps its first slot number; only its count goes up.
      auto [it, added] = votes.try_emplace(udid, 0, slot);
      ++it->second.first;
    } else if (freeSlot.empty()) {
      freeSlot = name;
    }
    if (textOf(record, kAppUIDKey) == appUID) {
      mySlot = name;
      if (optedOut) {
        auto it = record.find(kOptOutTSKey);
        optOutDate = it != record.end() ? *it : nlohmann::json();
        optedOut = !optOutDate.is_null();
      }
    }
  }
  std::string mostReliable;
  std::pair<int, int> best{0, 0};
  for (const auto& [udid, count] : votes) {
    // Most votes win, and a tie goes to the lower first slot. If A has 2 votes from slot 5 and B
    // has 2 from slot 3, A replaces the starting zero and B then replaces A, since 3 < 5.
    if (count.first > best.first || (count.first == best.first && count.second < best.second)) {
      best = count;
      mostReliable = udid;
    }
  }

  std::string udid;
  bool compromised = false;
  bool saveLocal = false;
  if (localUDID.empty()) {
    // Without a local identifier the sources are tried in turn: the slots' majority, the keychain,
    // and a fresh one only when both have nothing.
    udid = mostReliable;
    if (udid.empty()) udid = getUDIDFromKeyChain().value_or("");
    if (udid.empty()) udid = _generateFreshOpenUDID();
    if (localRecord.is_null()) {
      localRecord = {{kUDIDKey, udid}, {kAppUIDKey, appUID}, {kCreatedTSKey, nowSeconds()}};
      if (optedOut) localRecord[kOptOutTSKey] = optOutDate;
      saveLocal = true;
    }
  } else {
    udid = localUDID;
    // The local identifier is kept even when the majority differs; the difference only changes the
    // reported code to 2.
    compromised = !mostReliable.empty() && mostReliable != udid;
  }

  const std::string keychainCopy = getUDIDFromKeyChain().value_or("");
  if (keychainCopy != udid) {
    settUDIDToKeyChain(udid);
    // An empty keychain is just being filled for the first time, so only a different copy counts
    // as a discrepancy.
    if (!keychainCopy.empty()) compromised = true;
  }

  // Claims a slot when this application has none, or when its recorded slot is itself the free one
  // and needs refilling. An application recorded in another slot takes no second one.
  if (!freeSlot.empty() && (mySlot.empty() || mySlot == freeSlot)) {
    if (auto pasteboard = platform::NamedPasteboard::withName(freeSlot, true)) {
      pasteboard->setPersistent(true);
      if (localRecord.is_object()) {
        // Set before the record is written out, so the pasteboard and the defaults both name the
        // slot.
        localRecord[kSlotKey] = freeSlot;
        if (!udid.empty()) _setDict(localRecord, *pasteboard);
        saveLocal = true;
      }
    }
  }
  if (localRecord.is_object() && saveLocal) defaults.set(kDefaultsKey, localRecord);

  std::string result;
  // The stores have been reconciled by now even for an opted-out application; only the returned
  // text changes, and code 1 takes precedence over a discrepancy.
  if (optedOut) {
    result = kOptedOutValue;
    report(error, 1,
           "Application with unique id " + appUID + " is opted-out from OpenUDID as of " + dateText(optOutDate));
  } else {
    result = udid;
    if (compromised) {
      report(error, 2,
             "Found a discrepancy between stored OpenUDID (reliable) and redundant copies; one of the apps on the "
             "device is most likely corrupting the OpenUDID protocol");
    } else {
      report(error, 0, "OpenUDID succesfully retrieved");
    }
  }
  setRunValue(result);
  return result;
}

void Quorvin_OpenUDID::setOptOut(bool optOut) {
  // Makes sure the defaults have been reconciled first, so the date is added to a full record and
  // not to an empty one.
  value();
  auto& defaults = platform::UserDefaults::standard();
  nlohmann::json record = defaults.object(kDefaultsKey);
  if (!record.is_object()) record = nlohmann::json::object();
  if (optOut) {
    record[kOptOutTSKey] = nowSeconds();
  } else {
    record.erase(kOptOutTSKey);
  }
  defaults.set(kDefaultsKey, record);
  // The run copy holds the answer from before the change and would otherwise be returned for the
  // rest of the run.
  setRunValue(std::nullopt);
}

std::optional<std::string> Quorvin_OpenUDID::getUDIDFromKeyChain() {
  platform::KeychainQuery query = itemQuery();
  query.description = kKeychainName;
  query.caseInsensitive = true;
  auto item = platform::Keychain::shared().find(query);
  if (!item) return std::nullopt;
  return item->value;
}

bool Quorvin_OpenUDID::settUDIDToKeyChain(const std::string& udid) {
  // An item that is already there is updated in place; only a missing one is added.
  if (getUDIDFromKeyChain()) return updateUDIDInKeyChain(udid);
  platform::KeychainItem item;
  item.description = kKeychainName;
  item.service = kKeychainName;
  item.account = "";
  item.value = udid;
  return platform::Keychain::shared().add(std::move(item)).ok();
}

bool Quorvin_OpenUDID::updateUDIDInKeyChain(const std::string& udid) {
  auto& keychain = platform::Keychain::shared();
  auto found = keychain.find(itemQuery());
  if (!found) return false;
  // Starts from the stored item so that fields not set here keep their values.
  platform::KeychainItem replacement = *found;
  replacement.description = kKeychainName;
  replacement.service = kKeychainName;
  replacement.value = udid;
  return keychain.update(itemQuery(), replacement).ok();
}

bool Quorvin_OpenUDID::removeUDIDFromKeyChain() { return platform::Keychain::shared().remove(itemQuery()).ok(); }
