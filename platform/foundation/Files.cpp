/*
 * Reads whole files, and replaces them by writing a temporary sibling and renaming it over the
 * target. The writer first makes the missing parent folders, then writes, flushes if asked, closes
 * and renames, in that order. A failure after the temporary file is created removes it and leaves
 * the target untouched. The flush goes through a process-wide atomic function pointer.
 */
#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace platform {
namespace {
Error fileError(const std::string& what, const std::filesystem::path& path, int err) {
  return Error(kFileErrorDomain, err, what + " " + path.string() + ": " + std::strerror(err));
}
std::atomic<SyncFunction>& syncFunction() {
  static std::atomic<SyncFunction> f{&::fsync};
  return f;
}
}  // namespace

SyncFunction setSyncFunction(SyncFunction sync) { return syncFunction().exchange(sync ? sync : &::fsync); }

Result<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fileError("cannot open", path, errno ? errno : ENOENT);
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return fileError("cannot read", path, EIO);
  return out.str();
}

Result<void> createDirectories(const std::filesystem::path& path) {
  // Each missing level is made for the user alone: the folders hold chat messages and tokens.
  std::filesystem::path level;
  for (const auto& part : path) {
    level /= part;
    // For "a/b" this tries "a", then "a/b". EEXIST also comes back for a plain file, hence the
    // directory check after the loop.
    if (::mkdir(level.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int err = errno;
    return Error(kFileErrorDomain, err, "cannot create folder " + level.string() + ": " + std::strerror(err));
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) {
    return Error(kFileErrorDomain, ENOTDIR, "cannot create folder " + path.string() + ": " + std::strerror(ENOTDIR));
  }
  return {};
}

Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 std::filesystem::perms mode, Durability durability) {
  if (path.has_parent_path()) MZ_TRY_VOID(createDirectories(path.parent_path()));
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  // The random suffix keeps concurrent writers of one target apart, and O_EXCL below fails rather
  // than reuse an existing name.
  const auto tmp = path.string() + ".tmp-" + std::to_string(rng());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return fileError("cannot create", tmp, errno);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fileError("cannot write", tmp, err);
    }
    // A write may take fewer bytes than asked: of 100 with 60 taken, the loop goes on with the
    // last 40.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The descriptor is closed whatever the flush answered.
  int err = 0;
  if (durability == Durability::Flush && syncFunction().load()(fd) != 0) err = errno;
  // Close can report a write error too, but an earlier flush error is the one kept.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return fileError("cannot flush", tmp, err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fileError("cannot replace", path, err);
  }
  return {};
}

}  // namespace platform
