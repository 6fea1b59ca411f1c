#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The shared disk cache of the async image views: Library/Caches/CIVCache, one file per picture
// (named by the SHA-1 of its key, holding the key and the picture's JPEG), so a lookup reads one
// small file whatever the cache holds. The whole stays under a size bound: past it the pictures
// used longest ago are removed. A key once stored is not overwritten. Reads and writes of all
// views are serialised; a missing or damaged entry reads as absent; a failed write is logged.
class CIVDiskCache {
 public:
  static constexpr std::uint64_t kDefaultMaximumBytes = 50ull << 20;

  // The cache's folder.
  static std::filesystem::path path();
  static std::optional<std::string> dataForKey(const std::string& key);
  static void addData(const std::string& key, const std::string& data);
  // Removes every entry (and the single file of earlier versions).
  static void clean();
  // Bytes the entries take on disk.
  static std::uint64_t size();
  // The bound, lowered by tests; 0 restores the default. Applies from the next store on.
  static void setMaximumBytes(std::uint64_t bytes);
};
