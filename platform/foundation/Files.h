#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace platform {

inline constexpr const char* kFileErrorDomain = "platform.file";

// Whole-file reads and writes. A write goes to a temporary file in the same folder, is flushed,
// and is renamed over the target, so a reader sees the old or the new contents, never a mix.
Result<std::string> readFile(const std::filesystem::path& path);
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write);
Result<void> createDirectories(const std::filesystem::path& path);

}  // namespace platform
