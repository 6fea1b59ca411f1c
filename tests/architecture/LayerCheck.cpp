/*
 * Holds a source tree to the folder order that MZ_FOLDERS gives in the top-level CMakeLists.txt: a
 * folder may use the ones listed before it, not the ones after. The constructor reads that order
 * once, and every later step maps paths to folders through it. Uses are gathered from two sources,
 * quoted includes and CMake library dependencies, and then judged together for wrong direction and
 * for cycles. Sources outside the listed folders are reported separately, since the other steps
 * pass over them. The build files are read as text, so CMake variables and conditions are not
 * evaluated.
 */
#include "tests/architecture/LayerCheck.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

namespace mztest {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, so a missing top-level CMakeLists.txt ends up
// as an empty folder order, which check() reports.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// CMake's comments run from an unquoted '#' to the end of the line; the files read here quote no '#'.
std::string withoutComments(const std::string& cmake) {
  std::string out;
  std::istringstream lines(cmake);
  for (std::string line; std::getline(lines, line);) out += line.substr(0, line.find('#')) + "\n";
  return out;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The arguments of every call of `command` in `cmake` (comments removed), as words.
std::vector<std::vector<std::string>> calls(const std::string& cmake, const std::string& command) {
  std::vector<std::vector<std::string>> out;
  // The word boundary keeps "set" from matching inside "unset(" or "my_set(", as an underscore
  // counts as a word character.
  const std::regex opening("\\b" + command + "\\s*\\(");
  for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), opening); it != std::sregex_iterator(); ++it) {
    const std::size_t from = static_cast<std::size_t>(it->position() + it->length());
    // Walks to the parenthesis that closes the call, counting nested ones; in "set(A (b) c)" the
    // one after b only brings the depth from 2 back to 1. An unclosed call runs to the end of the
    // text.
    std::size_t at = from;
    for (int depth = 1; at < cmake.size(); ++at) {
      if (cmake[at] == '(') ++depth;
      if (cmake[at] == ')' && --depth == 0) break;
    }
    out.push_back(words(cmake.substr(from, at - from)));
  }
  return out;
}

bool isSource(const fs::path& file) {
  const auto extension = file.extension().string();
  return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".cc";
}

// Forward slashes on every platform, so the result can be compared with the entries of MZ_FOLDERS.
std::string inTree(const fs::path& file, const fs::path& root) {
  return file.lexically_relative(root).generic_string();
}

}  // namespace

// The first set(MZ_FOLDERS ...) wins, and its words after the variable name are the folders,
// lowest layer first. Empty when there is no such call.
std::vector<std::string> LayerCheck::folderOrder(const std::string& cmakeLists) {
  for (auto& arguments : calls(withoutComments(cmakeLists), "set")) {
    if (arguments.empty() || arguments.front() != "MZ_FOLDERS") continue;
    arguments.erase(arguments.begin());
    return arguments;
  }
  return {};
}

// folders_ is computed from root_, so root_ must stay declared before folders_ in the class:
// members are initialised in declaration order.
LayerCheck::LayerCheck(fs::path root)
    : root_(std::move(root)), folders_(folderOrder(readText(root_ / "CMakeLists.txt"))) {}

// The longest listed folder that holds the path, or empty for none. With "src/goods" and
// "src/goods/lists" both listed, "src/goods/lists/a.h" belongs to the second; the slash test keeps
// "src/goodsold/a.h" out of the first.
std::string LayerCheck::folderOf(const std::string& path) const {
  std::string best;
  for (const auto& folder : folders_) {
    const bool inside = path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
    if (inside && folder.size() > best.size()) best = folder;
  }
  return best;
}

std::vector<LayerCheck::Use> LayerCheck::includeUses(const std::vector<std::string>& tops) const {
  // Angle-bracket includes do not match. The backslash before the last quote keeps the raw string
  // from ending there, at the group's closing parenthesis.
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Use> uses;
  for (const auto& top : tops) {
    if (!fs::is_directory(root_ / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / top)) {
      if (!entry.is_regular_file() || !isSource(entry.path())) continue;
      const auto file = inTree(entry.path(), root_);
      const auto from = folderOf(file);
      if (from.empty()) continue;
      std::ifstream in(entry.path());
      std::size_t number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch found;
        if (!std::regex_search(line, found, include)) continue;
        const std::string name = found[1];
        // The first base where the file exists decides, beginning with the includer's own
        // directory. Normalising removes any "..", which would otherwise mislead the prefix match
        // in folderOf.
        for (const auto& base : {entry.path().parent_path(), root_ / "src", root_}) {
          const auto candidate = (base / name).lexically_normal();
          if (!fs::is_regular_file(candidate)) continue;
          const auto to = folderOf(inTree(candidate, root_));
          if (!to.empty() && to != from) uses.push_back({from, to, file + ":" + std::to_string(number) + " includes " + name});
          break;
        }
      }
    }
  }
  // Directory iteration has no fixed order; sorting makes the report, and the use chosen as a
  // cycle's witness, repeatable.
  std::sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.where < b.where; });
  return uses;
}

// Works in two passes, because a library may depend on one whose CMakeLists.txt is read later:
// first every target's folder is recorded, then the dependencies are resolved against that map.
std::vector<LayerCheck::Use> LayerCheck::dependencyUses() const {
  struct Library {
    std::string name;
    std::string folder;
    std::string file;
    std::vector<std::string> dependencies;
  };
  std::vector<Library> libraries;
  std::map<std::string, std::string> folderOfLibrary;
  // A listed folder nested in another is walked twice, so files already read are remembered and
  // their dependencies counted once.
  std::set<fs::path> read;
  for (const auto& folder : folders_) {
    if (!fs::is_directory(root_ / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / folder)) {
      if (!entry.is_regular_file() || entry.path().filename() != "CMakeLists.txt" || !read.insert(entry.path()).second) continue;
      const auto file = inTree(entry.path(), root_);
      const auto owner = folderOf(file);
      const auto cmake = withoutComments(readText(entry.path()));
      for (const char* command : {"mz_library", "add_library", "add_executable"}) {
        for (const auto& arguments : calls(cmake, command)) {
          if (arguments.empty()) continue;
          folderOfLibrary[arguments.front()] = owner;
          // The plain CMake commands only record who owns the target; what it links comes from
          // target_link_libraries below.
          if (std::string(command) != "mz_library") continue;
          const auto deps = std::find(arguments.begin(), arguments.end(), "DEPS");
          libraries.push_back({arguments.front(), owner, file, {deps == arguments.end() ? deps : deps + 1, arguments.end()}});
        }
      }
      for (const auto& arguments : calls(cmake, "target_link_libraries")) {
        if (arguments.empty()) continue;
        libraries.push_back({arguments.front(), owner, file, {arguments.begin() + 1, arguments.end()}});
      }
    }
  }
  std::vector<Use> uses;
  for (const auto& library : libraries) {
    for (const auto& dependency : library.dependencies) {
      const auto found = folderOfLibrary.find(dependency);
      // Words that name no target found here, such as PUBLIC, PRIVATE or a system library, drop
      // out at this point.
      if (found == folderOfLibrary.end() || found->second == library.folder) continue;
      uses.push_back({library.folder, found->second, library.file + ": " + library.name + " depends on " + dependency});
    }
  }
  return uses;
}

std::vector<std::string> LayerCheck::unlistedSources(const std::vector<std::string>& tops) const {
  std::vector<std::string> out;
  for (const auto& top : tops) {
    if (!fs::is_directory(root_ / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / top)) {
      const auto file = inTree(entry.path(), root_);
      if (entry.is_regular_file() && isSource(entry.path()) && folderOf(file).empty()) out.push_back(file);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Gives one message for each use that points to a later folder, then one for each group of folders
// that use each other in a circle.
std::vector<std::string> LayerCheck::faults(const std::vector<Use>& uses) const {
  std::map<std::string, std::size_t> place;
  for (std::size_t i = 0; i < folders_.size(); ++i) place[folders_[i]] = i;
  std::vector<std::string> out;
  // The first use of each pair of folders stands for the pair in a cycle.
  std::map<std::string, std::map<std::string, std::string>> graph;
  for (const auto& use : uses) {
    if (!place.count(use.from) || !place.count(use.to) || use.from == use.to) continue;
    graph[use.from].emplace(use.to, use.where);
    // With MZ_FOLDERS "a b", a has place 0 and b place 1: a using b is a fault, b using a is not.
    if (place[use.to] > place[use.from]) {
      out.push_back(use.where + ": " + use.from + " uses " + use.to + ", which comes after it in MZ_FOLDERS");
    }
  }

  // Strongly connected folders (Tarjan); each group of more than one folder holds a cycle.
  std::map<std::string, std::size_t> index;
  // The lowest visiting number known to be reachable from a folder within its unfinished group; a
  // folder whose value stays its own number is the root of a group.
  std::map<std::string, std::size_t> low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::vector<std::string>> groups;
  // graph[folder] may add an empty entry while an outer call still iterates another one; this
  // holds because std::map insertions leave references and iterators valid.
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    const std::size_t order = index.size();
    index[folder] = order;
    low[folder] = order;
    stack.push_back(folder);
    onStack.insert(folder);
    for (const auto& [next, where] : graph[folder]) {
      if (!index.count(next)) {
        visit(next);
        low[folder] = std::min(low[folder], low[next]);
      } else if (onStack.count(next)) {
        // A folder already off the stack belongs to a finished group and must not lower this
        // value, or separate groups would merge.
        low[folder] = std::min(low[folder], index[next]);
      }
    }
    if (low[folder] != index[folder]) return;
    std::vector<std::string> group;
    std::string member;
    do {
      member = stack.back();
      stack.pop_back();
      onStack.erase(member);
      group.push_back(member);
    } while (member != folder);
    if (group.size() > 1) groups.push_back(group);
  };
  for (const auto& folder : folders_) {
    if (!index.count(folder)) visit(folder);
  }

  for (const auto& group : groups) {
    const std::set<std::string> members(group.begin(), group.end());
    const auto start = *std::min_element(group.begin(), group.end(), [&](const auto& a, const auto& b) { return place[a] < place[b]; });
    // The shortest way round from the group's first folder back to it, found breadth first.
    std::map<std::string, std::string> cameFrom;
    std::vector<std::string> queue{start};
    std::string last;
    for (std::size_t at = 0; at < queue.size() && last.empty(); ++at) {
      for (const auto& [next, where] : graph[queue[at]]) {
        if (!members.count(next)) continue;
        if (next == start) {
          last = queue[at];
          break;
        }
        // Only the first arrival is recorded and queued, which keeps the way back the shortest and
        // the search finite.
        if (cameFrom.emplace(next, queue[at]).second) queue.push_back(next);
      }
    }
    std::vector<std::string> path{start};
    // Steps back from the last folder, inserting each just after the start: for a -> b -> c -> a,
    // last is c, and the path grows from "a" to "a c" to "a b c" before the closing a is added.
    for (auto folder = last; folder != start; folder = cameFrom[folder]) path.insert(path.begin() + 1, folder);
    path.push_back(start);
    std::string line = "cycle: " + path.front();
    std::string witnesses;
    for (std::size_t i = 1; i < path.size(); ++i) {
      line += " -> " + path[i];
      witnesses += (i > 1 ? "; " : "") + graph[path[i - 1]][path[i]];
    }
    out.push_back(line + " (" + witnesses + ")");
  }
  return out;
}

// An empty result means no fault was found. Include uses go before dependency uses, so an include
// is the preferred witness in a cycle message.
std::vector<std::string> LayerCheck::check() const {
  // Without an order no path has a folder, and every source would be reported as unlisted; one
  // message replaces them.
  if (folders_.empty()) return {"the top-level CMakeLists.txt lists no MZ_FOLDERS"};
  const std::vector<std::string> tops{"src", "platform", "local-platform"};
  auto uses = includeUses(tops);
  const auto dependencies = dependencyUses();
  uses.insert(uses.end(), dependencies.begin(), dependencies.end());
  auto out = faults(uses);
  for (const auto& file : unlistedSources(tops)) out.push_back(file + " lies in no folder of MZ_FOLDERS");
  return out;
}

}  // namespace mztest
