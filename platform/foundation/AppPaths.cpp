/*
 * Works out the home folder when it is first asked for, keeps it in one mutex-guarded slot that
 * setHome can replace, and locks that folder for the running program. InstanceLock::acquire takes
 * the home as it stands, creates it and then locks a file inside it, so a setHome meant to decide
 * which folder is locked has to come first.
 */
#include "platform/foundation/AppPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Files.h"

namespace platform {
namespace {
std::mutex& homeMutex() {
  static std::mutex m;
  return m;
}
std::filesystem::path& homeSlot() {
  static std::filesystem::path home;
  return home;
}
std::filesystem::path defaultHome() {
  // A variable that is set but empty counts as unset. MZ_HOME is taken whole, while
  // XDG_DATA_HOME=/data with the folder name "app" gives /data/app.
  if (const char* env = std::getenv("MZ_HOME"); env && *env) return env;
  const std::string folder = Bundle::main().homeFolderName;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / folder;
  if (const char* user = std::getenv("HOME"); user && *user) return std::filesystem::path(user) / ".local/share" / folder;
  return std::filesystem::temp_directory_path() / folder;
}
}  // namespace

std::filesystem::path AppPaths::home() {
  std::lock_guard lock(homeMutex());
  // Empty means not chosen yet, so setHome with an empty path makes the next call work out the
  // default again.
  if (homeSlot().empty()) homeSlot() = defaultHome();
  return homeSlot();
}

void AppPaths::setHome(std::filesystem::path home) {
  std::lock_guard lock(homeMutex());
  homeSlot() = std::move(home);
}

Result<InstanceLock> InstanceLock::acquire() {
  const auto home = AppPaths::home();
  MZ_TRY_VOID(createDirectories(home));
  auto lock = FileLock::acquire(home / ".lock", kErrorDomain,
                                "another instance of the program is running with the home folder " + home.string() +
                                    "; quit it first, or give this one another home folder (MZ_HOME)");
  if (!lock) return lock.error();
  return InstanceLock(lock->release());
}

InstanceLock::~InstanceLock() {
  // A moved-from lock holds -1 and closes nothing.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
