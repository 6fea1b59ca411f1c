#include "platform/foundation/AppPaths.h"

#include <cstdlib>
#include <mutex>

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
  if (const char* env = std::getenv("MZ_HOME"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "merchant-client";
  if (const char* user = std::getenv("HOME"); user && *user) return std::filesystem::path(user) / ".local/share/merchant-client";
  return std::filesystem::temp_directory_path() / "merchant-client";
}
}  // namespace

std::filesystem::path AppPaths::home() {
  std::lock_guard lock(homeMutex());
  if (homeSlot().empty()) homeSlot() = defaultHome();
  return homeSlot();
}

void AppPaths::setHome(std::filesystem::path home) {
  std::lock_guard lock(homeMutex());
  homeSlot() = std::move(home);
}

}  // namespace platform
