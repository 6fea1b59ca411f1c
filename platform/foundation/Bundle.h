#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace platform {

// What the application bundle says about itself, and where its resources lie. The platform knows
// no application: the application sets its own identity at start-up.
struct BundleInfo {
  std::string identifier = "app";
  std::string executableName = "app";
  std::string shortVersion = "1.0";
  std::string bundleVersion = "1";
  std::string displayName = "app";
  // The default home's folder below the user's data folder.
  std::string homeFolderName = "app";
  // The application's words for the platform's own texts, by their English text.
  std::map<std::string, std::string> texts;
  std::filesystem::path resourceRoot;  // empty: the source tree's resources/ folder
};

class Bundle {
 public:
  static const BundleInfo& main();
  static void setMain(BundleInfo info);
  static std::filesystem::path resourcePath(const std::string& relative);
  // The application's word for a platform text; the English text itself when it gives none.
  static std::string localizedString(const std::string& english);
};

}  // namespace platform
