#pragma once

#include <filesystem>
#include <string>

namespace platform {

// What the application bundle says about itself, and where its resources lie.
struct BundleInfo {
  std::string identifier = "com.novra.mzv";
  std::string executableName = "mzv";
  std::string shortVersion = "4.0.0";
  std::string bundleVersion = "400";
  std::string displayName = "mzv";
  std::filesystem::path resourceRoot;  // empty: the source tree's resources/ folder
};

class Bundle {
 public:
  static const BundleInfo& main();
  static void setMain(BundleInfo info);
  static std::filesystem::path resourcePath(const std::string& relative);
};

}  // namespace platform
