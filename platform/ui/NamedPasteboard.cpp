/*
 * Hands out one shared pasteboard object per name within the process and keeps the persistent ones
 * on disk. withName finds or loads a board through a registry guarded by its own mutex, while each
 * board guards its items with another. A board's methods may take the registry's mutex while
 * holding their own, through folder(), so code holding the registry's must not wait for a board's.
 */
#include "platform/ui/NamedPasteboard.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UrlEncoding.h"

namespace platform {

namespace {

constexpr const char* kItemsFile = "items.json";

struct Registry {
  std::mutex mutex;
  std::optional<std::filesystem::path> root;
  std::map<std::string, std::shared_ptr<NamedPasteboard>> boards;
};

// The registry is never destroyed, so it stays usable during static destruction. A reset forgets
// boards and root, and the next use works out the root afresh.
Registry& registry() {
  static Registry* r = [] {
    auto* created = new Registry;
    registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->boards.clear();
      created->root.reset();
    });
    return created;
  }();
  return *r;
}

// The machine's pasteboards lie in the home, as everything the program keeps does; a folder named
// by MZ_PASTEBOARD_DIR is shared by the programs given it.
std::filesystem::path defaultRoot() {
  if (const char* dir = std::getenv("MZ_PASTEBOARD_DIR"); dir && *dir) return dir;
  return AppPaths::home() / "pasteboards";
}

// The caller holds the registry's mutex. The default is worked out once and kept, so a later
// change of the environment has no effect until a reset.
std::filesystem::path rootLocked(Registry& r) {
  if (!r.root) r.root = defaultRoot();
  return *r.root;
}

// Reads a kept pasteboard; a damaged items file reads as an empty pasteboard.
std::map<std::string, std::string> readItems(const std::filesystem::path& folder) {
  std::map<std::string, std::string> items;
  auto text = readFile(folder / kItemsFile);
  if (!text) return items;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  // With exceptions off, a parse failure yields a discarded value, which is no object either, so
  // this one test covers broken JSON and JSON of another shape.
  if (!parsed.is_object()) {
    logWarning("pasteboard " + folder.string() + " is damaged; read as empty");
    return items;
  }
  for (const auto& [type, data] : parsed.items()) {
    // An entry that is no string, or does not decode, is left out alone; the others still load.
    if (!data.is_string()) continue;
    if (auto bytes = percentDecode(data.get<std::string>())) items[type] = *bytes;
  }
  return items;
}

}  // namespace

std::filesystem::path NamedPasteboard::rootFolder() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return rootLocked(r);
}

void NamedPasteboard::setRootFolder(std::filesystem::path folder) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.root = std::move(folder);
  // Boards loaded from the former root are forgotten, so the next withName reads from the new one.
  r.boards.clear();
}

// The lock spans lookup, loading and insertion, so two threads asking for one name get the same
// object.
std::shared_ptr<NamedPasteboard> NamedPasteboard::withName(const std::string& name, bool create) {
  if (name.empty()) return nullptr;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.boards.find(name); it != r.boards.end()) return it->second;
  auto board = std::make_shared<NamedPasteboard>(name);
  const auto folder = rootLocked(r) / percentEncode(name);
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) {
    // An existing folder is what marks a board as persistent. The board's mutex is not needed, as
    // no other thread can reach it yet.
    board->persistent_ = true;
    board->items_ = readItems(folder);
  } else if (!create) {
    return nullptr;
  }
  r.boards[name] = board;
  return board;
}

std::filesystem::path NamedPasteboard::folder() const { return rootFolder() / percentEncode(name_); }

bool NamedPasteboard::isPersistent() const {
  std::lock_guard lock(mutex_);
  return persistent_;
}

void NamedPasteboard::setPersistent(bool persistent) {
  std::lock_guard lock(mutex_);
  if (persistent_ == persistent) return;
  persistent_ = persistent;
  if (persistent) {
    writeLocked();
  } else {
    std::error_code ec;
    // Only the kept copy goes; the items stay in memory.
    std::filesystem::remove_all(folder(), ec);
  }
}

std::optional<std::string> NamedPasteboard::dataForType(const std::string& type) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(type);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

bool NamedPasteboard::setData(const std::string& data, const std::string& type) {
  std::lock_guard lock(mutex_);
  items_[type] = data;
  // Memory changes first, so after a false the new data is still readable here though not kept on
  // disk.
  return !persistent_ || writeLocked();
}

// The caller holds mutex_. Each call writes the whole map anew, and the warning carries the error
// of whichever step failed first.
bool NamedPasteboard::writeLocked() const {
  nlohmann::json items = nlohmann::json::object();
  // Escaped so that any bytes survive the JSON text.
  for (const auto& [type, data] : items_) items[type] = percentEncode(data);
  const auto dir = folder();
  auto written = createDirectories(dir);
  if (written) written = writeFileAtomically(dir / kItemsFile, items.dump());
  if (!written) logWarning("pasteboard " + name_ + " not kept: " + written.error().describe());
  return written.ok();
}

}  // namespace platform
