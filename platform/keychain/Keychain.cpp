/*
 * Keeps a list of items in memory and mirrors it to a JSON file whose values are sealed with a key
 * from a second file. Finding, adding, updating and removing take the mutex, load the file on
 * first use and work on the list; the Locked helpers expect that mutex to be held already, since
 * it is not recursive. A change is made on a copy, written out, and only then becomes the list, so
 * a failed write leaves memory as it was. Loading can itself write, when it finds plain values.
 */
#include "platform/keychain/Keychain.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"

namespace platform {

namespace {

// 1: values in plain hex ("value"); 2: values sealed ("sealed", hex). Version 1 is still read, once.
constexpr int kFormatVersion = 2;

// These strings go into the file and into the data each value is sealed with, so changing one
// makes existing files that hold that class load as damaged.
const char* className(KeychainItemClass c) {
  switch (c) {
    case KeychainItemClass::GenericPassword:
      return "genp";
    case KeychainItemClass::InternetPassword:
      return "inet";
    case KeychainItemClass::Certificate:
      return "cert";
    case KeychainItemClass::Key:
      return "keys";
    case KeychainItemClass::Identity:
      return "idnt";
  }
  return "genp";
}

// Searches with className itself, so the two directions cannot disagree; a new class has to join
// this list too, or files holding it are rejected on load.
std::optional<KeychainItemClass> classNamed(const std::string& name) {
  for (auto c : {KeychainItemClass::GenericPassword, KeychainItemClass::InternetPassword,
                 KeychainItemClass::Certificate, KeychainItemClass::Key, KeychainItemClass::Identity}) {
    if (name == className(c)) return c;
  }
  return std::nullopt;
}

// Two digits make one byte, so "4a" gives 4 * 16 + 10 = 74. An odd length or a character that is
// no hex digit gives nothing rather than a shortened value, while an empty text gives an empty
// value.
std::optional<std::string> fromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

bool equalText(const std::string& a, const std::string& b, bool caseInsensitive) {
  if (!caseInsensitive) return a == b;
  // The sizes are compared first because std::equal reads as many bytes of b as a has. The bytes
  // go in as unsigned char, since std::tolower is undefined for most negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

nlohmann::json attributesOf(KeychainItemClass itemClass, const std::string& account, const std::string& service,
                            const std::string& description) {
  return {{"class", className(itemClass)}, {"account", account}, {"service", service}, {"description", description}};
}

// A sealed value is bound to its item's attributes as the file holds them (texts that are not UTF-8
// are written with replacement characters), so it cannot be moved to another item.
std::string associatedData(const nlohmann::json& attributes) {
  // Sealing starts from the caller's texts, opening from the texts read back from the file.
  // Replacing bad bytes makes both come out the same, and the json object sorts its keys, so the
  // order they were set in does not matter.
  return attributes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Error damaged(const std::string& why) {
  return Error(kKeychainErrorDomain, kKeychainIOError, "keychain file is damaged: " + why);
}

// An item as read from the file: its value is plain (the earlier format) or still sealed.
struct StoredItem {
  KeychainItem item;
  std::optional<std::string> sealed;
  std::string associated;
};

// Items are written as text attributes plus the value in hex, so any bytes survive the JSON file.
Result<std::vector<StoredItem>> parseItems(const std::string& bytes) {
  auto parsed = parseJsonText(bytes);
  auto document = parsed ? std::move(*parsed) : nlohmann::json(nlohmann::json::value_t::discarded);
  if (document.is_discarded() || !document.is_object()) return damaged("not a JSON object");
  auto list = document.find("items");
  if (list == document.end() || !list->is_array()) return damaged("no item list");
  std::vector<StoredItem> items;
  for (const auto& entry : *list) {
    // One bad entry rejects the whole list, so that a later rewrite cannot silently drop an item.
    if (!entry.is_object()) return damaged("an item is not an object");
    auto text = [&](const char* key) -> std::optional<std::string> {
      auto it = entry.find(key);
      if (it == entry.end() || !it->is_string()) return std::nullopt;
      return it->get<std::string>();
    };
    auto cls = text("class");
    auto account = text("account");
    auto service = text("service");
    auto description = text("description");
    auto sealedHex = text("sealed");
    // The format is told for each entry by its keys, not by the version number: a sealed text
    // wins, and if its hex is bad there is no fallback to a plain value.
    auto valueHex = sealedHex ? std::nullopt : text("value");
    std::optional<KeychainItemClass> itemClass = cls ? classNamed(*cls) : std::nullopt;
    std::optional<std::string> bytesOfValue = sealedHex ? fromHex(*sealedHex) : valueHex ? fromHex(*valueHex) : std::nullopt;
    if (!itemClass || !account || !service || !description || !bytesOfValue) return damaged("an item lacks an attribute");
    StoredItem stored{{*itemClass, *account, *service, *description, std::string()}, std::nullopt, std::string()};
    if (sealedHex) {
      stored.sealed = std::move(*bytesOfValue);
      // From the item just filled rather than the optionals it was filled from: an optimising
      // compiler could not see that those were checked and warned of a read before setting.
      const auto& item = stored.item;
      stored.associated = associatedData(attributesOf(item.itemClass, item.account, item.service, item.description));
    } else {
      stored.item.value = std::move(*bytesOfValue);
    }
    items.push_back(std::move(stored));
  }
  return items;
}

}  // namespace

// The holder is allocated once and never freed, and its reset hook is registered along with it. A
// change of the default file destroys the old instance, so a returned reference must not be kept
// across a change of the home folder.
Keychain& Keychain::shared() {
  static std::unique_ptr<Keychain>* instance = [] {
    auto* holder = new std::unique_ptr<Keychain>();
    registerResetHook([] { Keychain::resetShared(); });
    return holder;
  }();
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // The home folder may change between tests; the file follows it.
  if (!*instance || (*instance)->file() != defaultFile()) *instance = std::make_unique<Keychain>(defaultFile());
  return **instance;
}

// The key is forgotten with the items, because the files read next may use another key. shared()
// lets go of its own mutex before the instance's mutex is taken here.
void Keychain::resetShared() {
  Keychain& keychain = shared();
  std::lock_guard lock(keychain.mutex_);
  keychain.loaded_ = false;
  keychain.items_.clear();
  keychain.key_.reset();
}

std::filesystem::path Keychain::defaultFile() { return AppPaths::library() / "Keychains" / "keychain.json"; }

// keyFile_ is derived from the member file_, as the parameter has been moved from by then; this
// relies on file_ being declared before keyFile_.
Keychain::Keychain(std::filesystem::path file) : file_(std::move(file)), keyFile_(keyFileFor(file_)) {}

std::filesystem::path Keychain::keyFileFor(const std::filesystem::path& file) {
  return file.parent_path() / (file.stem().string() + ".key");
}

// The suffix is added to the full name, giving "keychain.json.damaged"; an earlier file of that
// name is replaced. A failure is logged and the caller goes on.
void Keychain::setAsideLocked(const std::filesystem::path& file) const {
  std::filesystem::path aside = file;
  aside += ".damaged";
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) logError("keychain: cannot set " + file.filename().string() + " aside: " + ec.message());
}

std::optional<std::string> Keychain::readKeyLocked() const {
  if (key_) return key_;
  std::error_code ec;
  if (!std::filesystem::exists(keyFile_, ec)) {
    logError("keychain: the key file " + keyFile_.string() + " is missing");
    return std::nullopt;
  }
  auto bytes = readFile(keyFile_);
  if (!bytes) {
    logError("keychain: the key file cannot be read: " + bytes.error().describe());
    return std::nullopt;
  }
  if (bytes->size() != kAeadKeySize) {
    logError("keychain: the key file is damaged (" + std::to_string(bytes->size()) + " bytes); it is kept as .damaged");
    setAsideLocked(keyFile_);
    return std::nullopt;
  }
  key_ = std::move(*bytes);
  return key_;
}

Result<std::string> Keychain::keyForWritingLocked() const {
  std::error_code ec;
  if (std::filesystem::exists(keyFile_, ec)) {
    if (auto key = readKeyLocked()) return *key;
    // A damaged key was set aside; one that cannot be read is never replaced behind its owner's back.
    if (std::filesystem::exists(keyFile_, ec)) {
      return Error(kKeychainErrorDomain, kKeychainIOError, "keychain key file cannot be read");
    }
  }
  // The first write, or one after the key was lost (what it sealed was set aside): a new key.
  auto key = randomBytes(kAeadKeySize);
  if (!key) return Error(kKeychainErrorDomain, kKeychainIOError, "keychain: no random bytes for a key");
  // The key reaches the disk before key_ is set and before anything is sealed with it, so values
  // are not sealed with a key that was not saved.
  if (auto written = writeFileAtomically(keyFile_, *key); !written) {
    Error error(kKeychainErrorDomain, kKeychainIOError, "keychain key file cannot be written");
    error.addContext(written.error().describe());
    return error;
  }
  key_ = std::move(*key);
  return *key_;
}

void Keychain::loadLocked() const {
  if (loaded_) return;
  // Set before reading, so a failed load is not tried again on each call: the list stays empty
  // until an item is added or resetShared() runs.
  loaded_ = true;
  items_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  auto bytes = readFile(file_);
  Result<std::vector<StoredItem>> parsed = bytes ? parseItems(*bytes) : Result<std::vector<StoredItem>>(bytes.error());
  bool plain = false;
  std::vector<KeychainItem> items;
  if (parsed) {
    std::optional<std::string> key;
    for (auto& stored : *parsed) {
      if (!stored.sealed) {
        plain = true;
        items.push_back(std::move(stored.item));
        continue;
      }
      // The key is fetched at the first sealed value and reused for the rest, so a file with plain
      // values alone can be read without a key file.
      if (!key && !(key = readKeyLocked())) {
        parsed = Error(kKeychainErrorDomain, kKeychainIOError, "the secrets cannot be read without their key");
        break;
      }
      // The associated text must equal the one used for sealing, so a changed attribute fails here
      // just as a wrong key does, and the whole file is set aside.
      auto value = openAead(*key, *stored.sealed, stored.associated);
      if (!value) {
        parsed = damaged("a value does not open with the key");
        break;
      }
      stored.item.value = std::move(*value);
      items.push_back(std::move(stored.item));
    }
  }
  if (!parsed) {
    logError("keychain: " + parsed.error().describe() + "; starting empty, the file is kept as .damaged");
    setAsideLocked(file_);
    return;
  }
  items_ = std::move(items);
  if (!plain) return;
  // A file of the earlier format: its values are sealed now.
  if (auto rewritten = persistLocked(items_); !rewritten) {
    logWarning("keychain: the plain file could not be rewritten sealed: " + rewritten.error().describe());
  }
}

Result<void> Keychain::persistLocked(const std::vector<KeychainItem>& items) const {
  if (auto made = createDirectories(file_.parent_path()); !made) return made;
  std::error_code ec;
  std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all, ec);
  MZ_TRY(auto key, keyForWritingLocked());
  nlohmann::json list = nlohmann::json::array();
  for (const auto& item : items) {
    auto entry = attributesOf(item.itemClass, item.account, item.service, item.description);
    // Taken before "sealed" joins the entry, because loading rebuilds this text from the four
    // attributes alone.
    auto sealed = sealAead(key, item.value, associatedData(entry));
    if (!sealed) return Error(kKeychainErrorDomain, kKeychainIOError, "keychain: a value cannot be sealed");
    entry["sealed"] = toHex(*sealed);
    list.push_back(std::move(entry));
  }
  nlohmann::json document = {{"version", kFormatVersion}, {"items", list}};
  // Attribute texts come from callers and may hold any bytes; keep the file writable whatever they are.
  auto written = writeFileAtomically(file_, document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!written) {
    Error error(kKeychainErrorDomain, kKeychainIOError, "keychain file cannot be written");
    error.context = written.error().context;
    error.addContext(written.error().describe());
    return error;
  }
  return success();
}

// The class has to match in every case, so no query spans classes. An account set to an empty text
// matches just items with an empty account, unlike an unset one.
bool Keychain::matches(const KeychainItem& item, const KeychainQuery& query) {
  if (item.itemClass != query.itemClass) return false;
  if (query.account && !equalText(item.account, *query.account, query.caseInsensitive)) return false;
  if (query.service && !equalText(item.service, *query.service, query.caseInsensitive)) return false;
  if (query.description && !equalText(item.description, *query.description, query.caseInsensitive)) return false;
  return true;
}

Result<KeychainItem> Keychain::find(const KeychainQuery& query) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  for (const auto& item : items_) {
    if (matches(item, query)) return item;
  }
  return Error(kKeychainErrorDomain, kKeychainItemNotFound, "The specified item could not be found in the keychain.");
}

Result<void> Keychain::add(KeychainItem item) {
  std::lock_guard lock(mutex_);
  loadLocked();
  for (const auto& existing : items_) {
    // The description does not count towards identity, and the comparison is exact: "Bob" and
    // "bob" can both be stored, and a case-insensitive query then finds the one added first.
    if (existing.itemClass == item.itemClass && existing.account == item.account && existing.service == item.service) {
      return Error(kKeychainErrorDomain, kKeychainDuplicateItem, "The specified item already exists in the keychain.");
    }
  }
  auto next = items_;
  next.push_back(std::move(item));
  if (auto written = persistLocked(next); !written) return written;
  items_ = std::move(next);
  return success();
}

Result<void> Keychain::update(const KeychainQuery& query, const KeychainItem& replacement) {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto found =
      std::find_if(items_.begin(), items_.end(), [&](const KeychainItem& item) { return matches(item, query); });
  if (found == items_.end()) {
    return Error(kKeychainErrorDomain, kKeychainItemNotFound, "The specified item could not be found in the keychain.");
  }
  const auto index = static_cast<std::size_t>(found - items_.begin());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& other = items_[i];
    // The item being replaced is skipped, so a replacement may keep its own names; a collision
    // with another item is refused, which keeps class, account and service unique together.
    if (i != index && other.itemClass == replacement.itemClass && other.account == replacement.account &&
        other.service == replacement.service) {
      return Error(kKeychainErrorDomain, kKeychainDuplicateItem, "The specified item already exists in the keychain.");
    }
  }
  auto next = items_;
  next[index] = replacement;
  if (auto written = persistLocked(next); !written) return written;
  items_ = std::move(next);
  return success();
}

Result<std::size_t> Keychain::remove(const KeychainQuery& query) {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto next = items_;
  const auto removed = std::erase_if(next, [&](const KeychainItem& item) { return matches(item, query); });
  if (removed == 0) {
    return Error(kKeychainErrorDomain, kKeychainItemNotFound, "The specified item could not be found in the keychain.");
  }
  if (auto written = persistLocked(next); !written) return written.error();
  items_ = std::move(next);
  return static_cast<std::size_t>(removed);
}

// Unlike remove, this succeeds on an empty keychain too, and it still writes the file, with an
// empty list. The key file stays, or is made if there was none.
Result<void> Keychain::removeAll() {
  std::lock_guard lock(mutex_);
  loadLocked();
  if (auto written = persistLocked({}); !written) return written;
  items_.clear();
  return success();
}

}  // namespace platform
