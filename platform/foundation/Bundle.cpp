/*
 * Keeps the process's single BundleInfo and answers text and resource lookups from it. setMain
 * assigns into that same object, so a reference obtained earlier from main() shows the new values.
 */
#include "platform/foundation/Bundle.h"

#include <mutex>


#ifndef MZ_RESOURCE_DIR
#define MZ_RESOURCE_DIR "resources"
#endif

namespace platform {
namespace {
BundleInfo& slot() {
  static BundleInfo info;
  return info;
}
}  // namespace

const BundleInfo& Bundle::main() { return slot(); }

void Bundle::setMain(BundleInfo info) { slot() = std::move(info); }

std::string Bundle::localizedString(const std::string& english) {
  const auto& texts = slot().texts;
  const auto found = texts.find(english);
  return found == texts.end() ? english : found->second;
}

std::filesystem::path Bundle::resourcePath(const std::string& relative) {
  const auto& root = slot().resourceRoot;
  // With no root set, "a.png" resolves to MZ_RESOURCE_DIR/a.png.
  return (root.empty() ? std::filesystem::path(MZ_RESOURCE_DIR) : root) / relative;
}

}  // namespace platform
