/*
 * Keeps a ledger of a folder's files, with size and order of use, and deletes from the front of
 * that order when the sum passes the bound. The ledger is filled by load() at the first call that
 * needs it, and `total_` is kept equal to the sum of the entries' sizes. Each addition or use
 * takes the next `tick_`, so a smaller tick means used longer ago.
 */
#include "media/BoundedFolder.h"

#include <algorithm>
#include <vector>

BoundedFolder::BoundedFolder(std::function<std::filesystem::path()> folder, Counts counts, std::uint64_t maximum)
    : folder_(std::move(folder)), counts_(std::move(counts)), maximum_(maximum) {}

void BoundedFolder::load() {
  if (loaded_) return;
  loaded_ = true;
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> byAge;
  // With the error code given, a folder that is missing or can't be opened yields no entries
  // instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder_(), ec)) {
    std::error_code entryError;
    if (!entry.is_regular_file(entryError)) continue;
    std::string name = entry.path().filename().string();
    if (!counts_(name)) continue;
    const auto bytes = entry.file_size(entryError);
    const auto when = entry.last_write_time(entryError);
    if (entryError) continue;
    entries_[name] = {bytes, 0};
    total_ += bytes;
    byAge.emplace_back(when, std::move(name));
  }
  std::sort(byAge.begin(), byAge.end());
  // Ticks are dealt from the oldest file up, so uses from now on rank above what was found on
  // disk.
  for (const auto& [when, name] : byAge) entries_[name].second = ++tick_;
}

bool BoundedFolder::contains(const std::string& name) {
  load();
  return entries_.contains(name);
}

void BoundedFolder::added(const std::string& name, std::uint64_t bytes) {
  load();
  auto& entry = entries_[name];
  // The old size goes out before the new one comes in: with a total of 100, a file going from 30
  // to 50 bytes gives 120. This also covers a new file that load() has just counted.
  total_ -= std::min(total_, entry.first);
  entry = {bytes, ++tick_};
  total_ += bytes;
  evict();
}

void BoundedFolder::added(const std::string& name) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(folder_() / name, ec);
  // A file whose size can't be read is dropped from the ledger.
  if (ec) return remove(name);
  added(name, bytes);
}

void BoundedFolder::used(const std::string& name) {
  load();
  auto it = entries_.find(name);
  if (it == entries_.end()) return;
  it->second.second = ++tick_;
  std::error_code ec;
  std::filesystem::last_write_time(folder_() / name, std::filesystem::file_time_type::clock::now(), ec);
}

void BoundedFolder::remove(const std::string& name) {
  load();
  // The file first: `name` may be the entry's own key.
  std::error_code ec;
  std::filesystem::remove(folder_() / name, ec);
  auto it = entries_.find(name);
  if (it == entries_.end()) return;
  total_ -= std::min(total_, it->second.first);
  // Forgotten even if the file couldn't be deleted, so evict() has one entry fewer each round and
  // ends.
  entries_.erase(it);
}

std::uint64_t BoundedFolder::total() {
  load();
  return total_;
}

void BoundedFolder::forgetAll() {
  loaded_ = false;
  entries_.clear();
  total_ = 0;
  tick_ = 0;
}

// With a bound of 100 and files of 60 and 30, adding 50 makes 140; the 60 goes and 80 remain. The
// file just added has the highest tick and goes last, but it does go if it alone exceeds the
// bound.
void BoundedFolder::evict() {
  while (total_ > maximum_ && !entries_.empty()) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.second < b.second.second; });
    remove(oldest->first);
  }
}
