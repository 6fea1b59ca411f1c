#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace platform {

inline constexpr const char* kFileErrorDomain = "platform.file";

// Flush: the bytes reach the disk before the rename, so a crash leaves the old or the new file.
// NoFlush: cheaper, for files that may be lost safely (caches); a crash may leave an empty file.
enum class Durability { Flush, NoFlush };

// Whole-file reads and writes. A write goes to a temporary file in the same folder and is renamed
// over the target, so a reader sees the old or the new contents, never a mix.
Result<std::string> readFile(const std::filesystem::path& path);
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write,
                                 Durability durability = Durability::Flush);
// Missing levels are created 0700.
Result<void> createDirectories(const std::filesystem::path& path);

// The flush used by writeFileAtomically; tests put in one that fails as a full or broken disk
// does. Returns the previous one; null restores fsync.
using SyncFunction = int (*)(int fd);
SyncFunction setSyncFunction(SyncFunction sync);

}  // namespace platform
