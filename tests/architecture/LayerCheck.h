#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mztest {

// Reads which folder uses which (every quoted #include, every library's dependencies) and finds
// the uses that run against the build order: a folder may use only folders listed before it in
// MZ_FOLDERS, so that each layer builds and is tested on the ones below it alone.
class LayerCheck {
 public:
  struct Use {
    std::string from;   // the using folder
    std::string to;     // the used folder
    std::string where;  // "src/a/X.cpp:3 includes b/Y.h", "src/a/CMakeLists.txt: a depends on b"
  };

  // The folders of the top-level CMakeLists.txt's MZ_FOLDERS, in order; empty when it has none.
  static std::vector<std::string> folderOrder(const std::string& cmakeLists);

  explicit LayerCheck(std::filesystem::path root);

  // The listed folder that holds `path` (relative to the root), the deepest one; empty when none.
  std::string folderOf(const std::string& path) const;
  // Every include of a file in the tree, by the files of `tops` (folders relative to the root).
  // An include is looked up beside the file, then under src/, then at the root, as the compiler
  // does; one found nowhere in the tree is a system or generated header and is no use of a folder.
  std::vector<Use> includeUses(const std::vector<std::string>& tops) const;
  // Every dependency a listed folder's CMakeLists.txt files give a library of another listed folder.
  std::vector<Use> dependencyUses() const;
  // The source files of `tops` that lie in no listed folder, whose layer is therefore unknown.
  std::vector<std::string> unlistedSources(const std::vector<std::string>& tops) const;

  // One line per use of a later folder, and one per cycle of folders, each naming its uses.
  std::vector<std::string> faults(const std::vector<Use>& uses) const;
  // The whole check of src/, platform/ and local-platform/ and of the folders' libraries.
  std::vector<std::string> check() const;

  const std::vector<std::string>& folders() const { return folders_; }

 private:
  std::filesystem::path root_;
  std::vector<std::string> folders_;
};

}  // namespace mztest
