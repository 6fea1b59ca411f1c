#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// A pasteboard found by name, that every application on the machine can read and write. A
// persistent one outlives the process: it is kept as a folder of its own below one folder, the
// home's "pasteboards" (MZ_PASTEBOARD_DIR names another, which programs given it share).
class NamedPasteboard {
 public:
  // Nothing when there is no such pasteboard and `create` is false.
  static std::shared_ptr<NamedPasteboard> withName(const std::string& name, bool create);
  static std::filesystem::path rootFolder();
  static void setRootFolder(std::filesystem::path folder);

  const std::string& name() const { return name_; }
  bool isPersistent() const;
  // Making it persistent writes what it holds; from then on every change is written at once.
  void setPersistent(bool persistent);

  std::optional<std::string> dataForType(const std::string& type) const;
  // Replaces the data of that type. False when a persistent pasteboard could not be written.
  bool setData(const std::string& data, const std::string& type);

  explicit NamedPasteboard(std::string name) : name_(std::move(name)) {}

 private:
  std::filesystem::path folder() const;
  bool writeLocked() const;

  std::string name_;
  mutable std::mutex mutex_;
  bool persistent_ = false;
  std::map<std::string, std::string> items_;
};

}  // namespace platform
