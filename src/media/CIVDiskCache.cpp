#include "media/CIVDiskCache.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"

namespace {

// What the cache holds, known without reading it: the entries' sizes and their last use (a
// counter, seeded from the files' times when the folder is first read).
struct Index {
  bool loaded = false;
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> entries;  // name -> {bytes, last use}
  std::uint64_t total = 0;
  std::uint64_t tick = 0;
  std::uint64_t maximum = CIVDiskCache::kDefaultMaximumBytes;
};

std::mutex gMutex;

Index& index() {
  static Index* made = [] {
    auto* created = new Index;
    platform::registerResetHook([created] {
      std::lock_guard lock(gMutex);
      *created = Index{};
    });
    return created;
  }();
  return *made;
}

// Earlier versions kept every picture in one file, read whole for each lookup.
std::filesystem::path oldSingleFile() { return platform::AppPaths::caches() / "CIVCache.txt"; }

std::string entryName(const std::string& key) { return platform::sha1Hex(key); }

// An entry is the key, a line feed, then the picture: a name shared by two keys never answers
// one with the other's picture.
std::string entryHeader(const std::string& key) { return key + "\n"; }

Index& loadedIndex() {
  Index& idx = index();
  if (idx.loaded) return idx;
  idx.loaded = true;
  std::error_code ec;
  std::filesystem::remove(oldSingleFile(), ec);
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> byAge;
  for (const auto& entry : std::filesystem::directory_iterator(CIVDiskCache::path(), ec)) {
    std::error_code entryError;
    if (!entry.is_regular_file(entryError)) continue;
    const auto bytes = entry.file_size(entryError);
    const auto when = entry.last_write_time(entryError);
    if (entryError) continue;
    const std::string name = entry.path().filename().string();
    idx.entries[name] = {bytes, 0};
    idx.total += bytes;
    byAge.emplace_back(when, name);
  }
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [when, name] : byAge) idx.entries[name].second = ++idx.tick;
  return idx;
}

void forget(Index& idx, std::string name) {
  auto it = idx.entries.find(name);
  if (it == idx.entries.end()) return;
  idx.total -= std::min(idx.total, it->second.first);
  idx.entries.erase(it);
  std::error_code ec;
  std::filesystem::remove(CIVDiskCache::path() / name, ec);
}

// Removes the entries used longest ago until the cache fits its bound.
void evict(Index& idx) {
  while (idx.total > idx.maximum && !idx.entries.empty()) {
    auto oldest = std::min_element(idx.entries.begin(), idx.entries.end(),
                                   [](const auto& a, const auto& b) { return a.second.second < b.second.second; });
    forget(idx, oldest->first);
  }
}

}  // namespace

std::filesystem::path CIVDiskCache::path() { return platform::AppPaths::caches() / "CIVCache"; }

std::optional<std::string> CIVDiskCache::dataForKey(const std::string& key) {
  std::lock_guard lock(gMutex);
  Index& idx = loadedIndex();
  const std::string name = entryName(key);
  auto it = idx.entries.find(name);
  if (it == idx.entries.end()) return std::nullopt;
  auto bytes = platform::readFile(path() / name);
  const std::string header = entryHeader(key);
  if (!bytes || !bytes->starts_with(header)) {
    // Unreadable or damaged: gone for good, so the picture is fetched and stored again.
    forget(idx, name);
    return std::nullopt;
  }
  it->second.second = ++idx.tick;
  // The file's time carries the use over to the next run.
  std::error_code ec;
  std::filesystem::last_write_time(path() / name, std::filesystem::file_time_type::clock::now(), ec);
  return bytes->substr(header.size());
}

void CIVDiskCache::addData(const std::string& key, const std::string& data) {
  std::lock_guard lock(gMutex);
  Index& idx = loadedIndex();
  const std::string name = entryName(key);
  if (idx.entries.contains(name)) return;
  const std::string entry = entryHeader(key) + data;
  if (entry.size() > idx.maximum) return;
  if (auto made = platform::createDirectories(path()); !made) {
    platform::logWarning("image cache not written: " + made.error().describe());
    return;
  }
  const auto file = path() / name;
  if (auto written = platform::writeFileAtomically(file, entry, std::filesystem::perms::owner_read |
                                                                    std::filesystem::perms::owner_write,
                                                   platform::Durability::NoFlush);
      !written) {
    platform::logWarning("image cache not written: " + written.error().describe());
    return;
  }
  idx.entries[name] = {entry.size(), ++idx.tick};
  idx.total += entry.size();
  evict(idx);
}

void CIVDiskCache::clean() {
  std::lock_guard lock(gMutex);
  Index& idx = index();
  std::error_code ignored;
  std::filesystem::remove_all(path(), ignored);
  std::filesystem::remove(oldSingleFile(), ignored);
  const auto maximum = idx.maximum;
  idx = Index{};
  idx.maximum = maximum;
}

std::uint64_t CIVDiskCache::size() {
  std::lock_guard lock(gMutex);
  return loadedIndex().total;
}

void CIVDiskCache::setMaximumBytes(std::uint64_t bytes) {
  std::lock_guard lock(gMutex);
  index().maximum = bytes > 0 ? bytes : kDefaultMaximumBytes;
}
