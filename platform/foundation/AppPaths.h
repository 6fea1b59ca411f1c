#pragma once

#include <filesystem>
#include <utility>

#include "platform/foundation/Result.h"

namespace platform {

// The application's folders, all below one home folder (the phone's sandbox). The home comes from
// MZ_HOME, else ~/.local/share/<the bundle's home folder name>; tests point it at a temporary folder.
class AppPaths {
 public:
  static std::filesystem::path home();
  static void setHome(std::filesystem::path home);

  static std::filesystem::path documents() { return home() / "Documents"; }
  static std::filesystem::path library() { return home() / "Library"; }
  static std::filesystem::path caches() { return library() / "Caches"; }
  static std::filesystem::path preferences() { return library() / "Preferences"; }
  static std::filesystem::path tmp() { return home() / "tmp"; }
};

// Held by the running program for its home folder ("<home>/.lock", flock): a second program on
// the same home folder is refused with a clear message and must not start, so it never touches
// the first one's files. Released when destroyed (or when the process ends, however it ends).
class InstanceLock {
 public:
  static constexpr const char* kErrorDomain = "platform.instance";
  static Result<InstanceLock> acquire();

  InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  InstanceLock& operator=(InstanceLock&&) = delete;
  InstanceLock(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
