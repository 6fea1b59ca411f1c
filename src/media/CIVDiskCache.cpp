#include "media/CIVDiskCache.h"

#include <mutex>

#include "media/BoundedFolder.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"

namespace {

std::mutex gMutex;

// Every file of the cache's folder is an entry.
BoundedFolder& folder() {
  static BoundedFolder* made = [] {
    auto* created = new BoundedFolder([] { return CIVDiskCache::path(); }, [](const std::string&) { return true; },
                                      CIVDiskCache::kDefaultMaximumBytes);
    platform::registerResetHook([created] {
      std::lock_guard lock(gMutex);
      created->forgetAll();
      created->setMaximum(CIVDiskCache::kDefaultMaximumBytes);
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

// The folder, the single file of earlier versions removed when the folder is first read.
BoundedFolder& loadedFolder() {
  BoundedFolder& kept = folder();
  if (!kept.loaded()) {
    std::error_code ec;
    std::filesystem::remove(oldSingleFile(), ec);
  }
  return kept;
}

}  // namespace

std::filesystem::path CIVDiskCache::path() { return platform::AppPaths::caches() / "CIVCache"; }

std::optional<std::string> CIVDiskCache::dataForKey(const std::string& key) {
  std::lock_guard lock(gMutex);
  BoundedFolder& kept = loadedFolder();
  const std::string name = entryName(key);
  if (!kept.contains(name)) return std::nullopt;
  auto bytes = platform::readFile(path() / name);
  const std::string header = entryHeader(key);
  if (!bytes || !bytes->starts_with(header)) {
    // Unreadable or damaged: gone for good, so the picture is fetched and stored again.
    kept.remove(name);
    return std::nullopt;
  }
  kept.used(name);
  return bytes->substr(header.size());
}

void CIVDiskCache::addData(const std::string& key, const std::string& data) {
  std::lock_guard lock(gMutex);
  BoundedFolder& kept = loadedFolder();
  const std::string name = entryName(key);
  if (kept.contains(name)) return;
  const std::string entry = entryHeader(key) + data;
  if (entry.size() > kept.maximum()) return;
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
  kept.added(name, entry.size());
}

void CIVDiskCache::clean() {
  std::lock_guard lock(gMutex);
  std::error_code ignored;
  std::filesystem::remove_all(path(), ignored);
  std::filesystem::remove(oldSingleFile(), ignored);
  folder().forgetAll();
}

std::uint64_t CIVDiskCache::size() {
  std::lock_guard lock(gMutex);
  return loadedFolder().total();
}

void CIVDiskCache::setMaximumBytes(std::uint64_t bytes) {
  std::lock_guard lock(gMutex);
  folder().setMaximum(bytes > 0 ? bytes : kDefaultMaximumBytes);
}
