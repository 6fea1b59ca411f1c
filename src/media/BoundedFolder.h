#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

// Files of one folder kept under a size bound: past it, the files used longest ago are removed.
// What the folder holds is known without reading the files: each one's size and last use (a
// counter, seeded from the files' times when the folder is first looked at); a use also sets the
// file's time, which carries it over to the next run. Files the folder does not count (`counts`
// answers false for their names) are never looked at nor removed. Not thread-safe: its owner
// serialises the calls.
class BoundedFolder {
 public:
  using Counts = std::function<bool(const std::string& name)>;

  // `folder` is asked each time the folder is first read (the home folder may change between runs
  // of the tests).
  BoundedFolder(std::function<std::filesystem::path()> folder, Counts counts, std::uint64_t maximum);

  std::filesystem::path folder() const { return folder_(); }
  bool contains(const std::string& name);
  // A file just written, or written again: its size and a use; then the files used longest ago go
  // until the folder fits its bound.
  void added(const std::string& name, std::uint64_t bytes);
  // The same with the size the file has on disk.
  void added(const std::string& name);
  // A file read: it becomes the last used.
  void used(const std::string& name);
  // Removes the file and forgets it.
  void remove(const std::string& name);
  // Bytes the counted files take.
  std::uint64_t total();
  std::uint64_t maximum() const { return maximum_; }
  // Applies from the next file added on.
  void setMaximum(std::uint64_t bytes) { maximum_ = bytes; }
  // Whether the folder was read since it was made or last forgotten.
  bool loaded() const { return loaded_; }
  // Forgets what was read: the folder is read again at the next call.
  void forgetAll();

 private:
  void load();
  void evict();

  std::function<std::filesystem::path()> folder_;
  Counts counts_;
  std::uint64_t maximum_;
  bool loaded_ = false;
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> entries_;  // name -> {bytes, last use}
  std::uint64_t total_ = 0;
  std::uint64_t tick_ = 0;
};
