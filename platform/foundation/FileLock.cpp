/*
 * Takes a non-blocking exclusive flock and ties it to a descriptor, whose closing in the
 * destructor lets the lock go.
 */
#include "platform/foundation/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

Result<FileLock> FileLock::acquire(const std::filesystem::path& file, const std::string& domain, const std::string& busy) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Error(domain, errno, "cannot open " + file.string() + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may overwrite errno.
    const int err = errno;
    ::close(fd);
    // EWOULDBLOCK means another open descriptor holds the lock.
    if (err == EWOULDBLOCK) return Error(domain, err, busy);
    return Error(domain, err, "cannot lock " + file.string() + ": " + std::strerror(err));
  }
  return FileLock(fd);
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
