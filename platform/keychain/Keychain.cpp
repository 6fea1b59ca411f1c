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

constexpr int kFormatVersion = 1;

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

std::optional<KeychainItemClass> classNamed(const std::string& name) {
  for (auto c : {KeychainItemClass::GenericPassword, KeychainItemClass::InternetPassword,
                 KeychainItemClass::Certificate, KeychainItemClass::Key, KeychainItemClass::Identity}) {
    if (name == className(c)) return c;
  }
  return std::nullopt;
}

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
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Items are written as text attributes plus the value in hex, so any bytes survive the JSON file.
Result<std::vector<KeychainItem>> parseItems(const std::string& bytes) {
  auto parsed = parseJsonText(bytes);
  auto document = parsed ? std::move(*parsed) : nlohmann::json(nlohmann::json::value_t::discarded);
  auto damaged = [](const std::string& why) {
    return Error(kKeychainErrorDomain, kKeychainIOError, "keychain file is damaged: " + why);
  };
  if (document.is_discarded() || !document.is_object()) return damaged("not a JSON object");
  auto list = document.find("items");
  if (list == document.end() || !list->is_array()) return damaged("no item list");
  std::vector<KeychainItem> items;
  for (const auto& entry : *list) {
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
    auto valueHex = text("value");
    std::optional<KeychainItemClass> itemClass = cls ? classNamed(*cls) : std::nullopt;
    std::optional<std::string> value = valueHex ? fromHex(*valueHex) : std::nullopt;
    if (!itemClass || !account || !service || !description || !value) return damaged("an item lacks an attribute");
    items.push_back({*itemClass, *account, *service, *description, *value});
  }
  return items;
}

}  // namespace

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

void Keychain::resetShared() {
  Keychain& keychain = shared();
  std::lock_guard lock(keychain.mutex_);
  keychain.loaded_ = false;
  keychain.items_.clear();
}

std::filesystem::path Keychain::defaultFile() { return AppPaths::library() / "Keychains" / "keychain.json"; }

Keychain::Keychain(std::filesystem::path file) : file_(std::move(file)) {}

void Keychain::loadLocked() const {
  if (loaded_) return;
  loaded_ = true;
  items_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  auto bytes = readFile(file_);
  Result<std::vector<KeychainItem>> parsed =
      bytes ? parseItems(*bytes) : Result<std::vector<KeychainItem>>(bytes.error());
  if (parsed) {
    items_ = std::move(parsed).value();
    return;
  }
  logError("keychain: " + parsed.error().describe() + "; starting empty, the file is kept as .damaged");
  std::filesystem::path aside = file_;
  aside += ".damaged";
  std::filesystem::rename(file_, aside, ec);
  if (ec) logError("keychain: cannot set the damaged file aside: " + ec.message());
}

Result<void> Keychain::persistLocked(const std::vector<KeychainItem>& items) const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& item : items) {
    list.push_back({{"class", className(item.itemClass)},
                    {"account", item.account},
                    {"service", item.service},
                    {"description", item.description},
                    {"value", toHex(item.value)}});
  }
  nlohmann::json document = {{"version", kFormatVersion}, {"items", list}};
  if (auto made = createDirectories(file_.parent_path()); !made) return made;
  std::error_code ec;
  std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all, ec);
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

Result<void> Keychain::removeAll() {
  std::lock_guard lock(mutex_);
  loadLocked();
  if (auto written = persistLocked({}); !written) return written;
  items_.clear();
  return success();
}

}  // namespace platform
