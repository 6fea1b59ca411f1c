#pragma once

#include <filesystem>

namespace platform {

// The application's folders, all below one home folder (the phone's sandbox). The home comes from
// MZ_HOME, else ~/.local/share/merchant-client; tests point it at a temporary folder.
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

}  // namespace platform
