#include "media/CIVDiskCache.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "media/Base64.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

namespace {

std::mutex gFileMutex;

nlohmann::json load() {
  auto bytes = platform::readFile(CIVDiskCache::path());
  if (!bytes) return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(*bytes, nullptr, false);
  return parsed.is_object() ? parsed : nlohmann::json::object();
}

}  // namespace

std::filesystem::path CIVDiskCache::path() { return platform::AppPaths::caches() / "CIVCache.txt"; }

std::optional<std::string> CIVDiskCache::dataForKey(const std::string& key) {
  std::lock_guard lock(gFileMutex);
  const auto all = load();
  auto it = all.find(key);
  if (it == all.end() || !it->is_string()) return std::nullopt;
  return decodeBase64(it->get<std::string>());
}

void CIVDiskCache::addData(const std::string& key, const std::string& data) {
  std::lock_guard lock(gFileMutex);
  auto all = load();
  if (all.contains(key)) return;
  all[key] = encodeBase64(data);
  (void)platform::createDirectories(path().parent_path());
  if (auto written = platform::writeFileAtomically(path(), all.dump()); !written) {
    platform::logWarning("image cache not written: " + written.error().describe());
  }
}

void CIVDiskCache::clean() {
  std::lock_guard lock(gFileMutex);
  std::error_code ignored;
  std::filesystem::remove(path(), ignored);
}
