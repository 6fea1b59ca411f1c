#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "platform/foundation/Result.h"

namespace platform {

// An exclusive lock (flock) on a file, made mode 0600 when missing, held while the object lives or
// until the process ends, however it ends: how one running process keeps a second one off what it
// owns (a home folder, a store, an env file).
class FileLock {
 public:
  // `busy` is the error's message when another holder has the lock; other failures say what failed.
  static Result<FileLock> acquire(const std::filesystem::path& file, const std::string& domain, const std::string& busy);

  FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

  // Hands the open descriptor (and so the lock) over to the caller.
  int release() { return std::exchange(fd_, -1); }

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
