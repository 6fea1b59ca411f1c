#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The one disk file of the async image views: Library/Caches/CIVCache.txt, a JSON object from the
// URL text to the picture's JPEG (base64). No size limit and no expiry; a key once stored is never
// overwritten. Reads and writes of all views are serialised, and every write replaces the whole
// file atomically. A missing or damaged file reads as empty; a failed write is logged.
class CIVDiskCache {
 public:
  static std::filesystem::path path();
  static std::optional<std::string> dataForKey(const std::string& key);
  static void addData(const std::string& key, const std::string& data);
  static void clean();
};
