/*
 * Keeps named suites of JSON values, each made once, shared through a registry and stored in its
 * own file under the preferences directory. The first access to a suite reads its file through
 * loadLocked; later reads come from memory, and each change rewrites the whole file through
 * persistLocked before the call returns. Both expect the caller to hold mutex_, which is not
 * recursive. The registry has a separate mutex.
 */
#include "platform/foundation/UserDefaults.h"

#include <map>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace {

std::mutex& suitesMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::unique_ptr<UserDefaults>>& suites() {
  static std::map<std::string, std::unique_ptr<UserDefaults>> s;
  return s;
}

// Text is read by its leading number, so "12abc" gives 12; text without one, or with one out of
// range, makes stoll throw and gives 0. Decimals lose their fraction: 2.9 gives 2.
std::int64_t toInteger(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer() || v.is_number_unsigned()) return v.get<std::int64_t>();
  if (v.is_number_float()) return static_cast<std::int64_t>(v.get<double>());
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

}  // namespace

UserDefaults& UserDefaults::standard() { return suite(Bundle::main().identifier); }

UserDefaults& UserDefaults::suite(const std::string& name) {
  std::lock_guard lock(suitesMutex());
  auto& slot = suites()[name];
  if (!slot) slot = std::make_unique<UserDefaults>(AppPaths::preferences() / (name + ".json"));
  return *slot;
}

// Matches anywhere, not only whole parts: "com.example.comet" gives "group.example.groupet".
std::string UserDefaults::appGroupName() {
  std::string id = Bundle::main().identifier;
  std::string out;
  for (std::size_t i = 0; i < id.size();) {
    if (id.compare(i, 3, "com") == 0) {
      out += "group";
      i += 3;
    } else {
      out += id[i++];
    }
  }
  return out;
}

// Destroys the suites, so a reference obtained from suite() or standard() earlier must not be used
// after this call.
void UserDefaults::resetAll() {
  std::lock_guard lock(suitesMutex());
  suites().clear();
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

void UserDefaults::loadLocked() const {
  if (loaded_) return;
  // Set before the read, so a missing or damaged file is not tried again on the next access.
  loaded_ = true;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  auto bytes = readFile(file_);
  if (bytes) {
    // Depth-bounded: a value is copied and rewritten whole on every change.
    auto parsed = parseJsonText(*bytes);
    if (parsed && parsed->is_object()) {
      values_ = std::move(*parsed);
      return;
    }
  }
  // Keep the damaged bytes for inspection rather than overwriting them with the next write.
  auto aside = file_;
  aside += ".damaged";
  std::filesystem::rename(file_, aside, ec);
  logError("user defaults " + file_.string() + " is damaged; set aside as " + aside.string() + ", starting empty");
}

// A failed write is logged and kept in lastWrite_, while the new values stay in memory; the next
// change writes them all again.
void UserDefaults::persistLocked() {
  lastWrite_ = writeFileAtomically(file_, values_.dump(2));
  if (!lastWrite_) logError("user defaults not saved: " + lastWrite_.error().describe());
}

nlohmann::json UserDefaults::object(const std::string& key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto it = values_.find(key);
  return it == values_.end() ? nlohmann::json() : *it;
}

void UserDefaults::read(const std::string& key, const std::function<void(const nlohmann::json&)>& read) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto it = values_.find(key);
  static const nlohmann::json absent;
  // Passed by reference under the lock, so the callback must not keep it past the call.
  read(it == values_.end() ? absent : *it);
}

std::string UserDefaults::string(const std::string& key) const {
  auto v = object(key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

std::int64_t UserDefaults::integer(const std::string& key) const { return toInteger(object(key)); }

double UserDefaults::doubleValue(const std::string& key) const {
  auto v = object(key);
  if (v.is_number()) return v.get<double>();
  return static_cast<double>(toInteger(v));
}

bool UserDefaults::boolValue(const std::string& key) const {
  auto v = object(key);
  if (v.is_string()) {
    auto s = v.get<std::string>();
    // Other spellings, such as "on", read as false.
    return s == "1" || s == "true" || s == "YES" || s == "yes" || s == "Y" || s == "y" || s == "TRUE";
  }
  return toInteger(v) != 0;
}

bool UserDefaults::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  return values_.contains(key);
}

nlohmann::json UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  loadLocked();
  return values_;
}

void UserDefaults::set(const std::string& key, nlohmann::json value) {
  std::lock_guard lock(mutex_);
  // The write below replaces the whole file, so without loading first the other stored keys would
  // be lost.
  loadLocked();
  if (value.is_null()) {
    values_.erase(key);
  } else {
    values_[key] = std::move(value);
  }
  persistLocked();
}

void UserDefaults::remove(const std::string& key) { set(key, nullptr); }

void UserDefaults::clear() {
  std::lock_guard lock(mutex_);
  loadLocked();
  values_ = nlohmann::json::object();
  persistLocked();
}

Result<void> UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  // Without this, a suite not yet accessed would write an empty object over its file.
  loadLocked();
  persistLocked();
  return lastWrite_;
}

}  // namespace platform
