#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

namespace platform {

// A suite of user defaults: one JSON object kept in one file, rewritten atomically on each change.
// A damaged file is set aside (renamed with ".damaged") and the suite starts empty.
class UserDefaults {
 public:
  // The application's own suite, and the application-group suite shared with extensions.
  static UserDefaults& standard();
  static UserDefaults& suite(const std::string& name);
  // The group suite's name: the bundle identifier with every "com" replaced by "group".
  static std::string appGroupName();
  // Forgets every loaded suite; the next access reads the files again (a program restart).
  static void resetAll();

  explicit UserDefaults(std::filesystem::path file);

  nlohmann::json object(const std::string& key) const;  // null when absent
  // Runs `read` on the stored value (null when absent) without copying it; `read` must not call
  // back into this suite.
  void read(const std::string& key, const std::function<void(const nlohmann::json&)>& read) const;
  std::string string(const std::string& key) const;     // "" when absent or not text
  std::int64_t integer(const std::string& key) const;   // numbers, numeric text, bools; 0 otherwise
  double doubleValue(const std::string& key) const;
  bool boolValue(const std::string& key) const;
  bool contains(const std::string& key) const;
  nlohmann::json dictionaryRepresentation() const;

  // A null value removes the key, as setting nil does.
  void set(const std::string& key, nlohmann::json value);
  void remove(const std::string& key);
  void clear();
  // Writes now; changes are written at once anyway, so this only reports the last write's outcome.
  Result<void> synchronize();

  const std::filesystem::path& file() const { return file_; }

 private:
  void loadLocked() const;
  void persistLocked();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable nlohmann::json values_ = nlohmann::json::object();
  Result<void> lastWrite_;
};

}  // namespace platform
