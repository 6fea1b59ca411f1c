/*
 * Holds the real source tree, and then a set of small invented trees, to the build order that
 * LayerCheck reads from MZ_FOLDERS. The test on the real tree expects no fault and then looks for
 * two uses known to exist, so that a reader finding nothing cannot pass. The parameterized test
 * lays a case's files over kBaseTree, writes the result to disk, runs the whole check on it and
 * compares the fault lines with the expected texts one by one. Both the number and the order of
 * the faults therefore count.
 */
#include "tests/architecture/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using mztest::LayerCheck;

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += "  " + line + "\n";
  return out;
}

TEST(Layers, EveryFolderUsesOnlyFoldersBeforeItAndNoneFormACycle) {
  const LayerCheck check(MZ_SOURCE_DIR);
  const auto faults = check.check();
  EXPECT_TRUE(faults.empty()) << "uses against the order of MZ_FOLDERS (a folder uses only folders listed before it; "
                                 "move what two folders share below both, or reach a later screen through the "
                                 "screen registry or a start-up hook):\n"
                              << joined(faults);
  // A check that reads nothing passes too: it must see the tree's own uses.
  const auto uses = check.includeUses({"src"});
  // src/chat/screens lies inside src/chat, so this use is found only if a file is given to the
  // deepest listed folder that holds it. Were both ends put down to src/chat, the pair would
  // vanish.
  const auto chatScreensUseChat = std::any_of(uses.begin(), uses.end(), [](const LayerCheck::Use& use) {
    return use.from == "src/chat/screens" && use.to == "src/chat";
  });
  EXPECT_TRUE(chatScreensUseChat) << uses.size() << " includes read";
  const auto dependencies = check.dependencyUses();
  const auto appUsesShell = std::any_of(dependencies.begin(), dependencies.end(), [](const LayerCheck::Use& use) {
    return use.from == "src/app" && use.to == "src/shell";
  });
  EXPECT_TRUE(appUsesShell) << dependencies.size() << " dependencies read";
}

// A small tree of four folders; each case adds or replaces files and names the faults it expects
// (each expected text is part of one fault line, in order).
struct TreeCase {
  // Becomes the suffix of the gtest test name, so it must be unique among the cases and hold only
  // letters, digits or underscores.
  const char* name;
  // Path relative to the tree's root, then the file's full text. A path that kBaseTree also has
  // replaces the text there, and an empty map runs the base tree as it is.
  std::map<std::string, std::string> files;
  std::vector<std::string> faults;
};

// Must give no fault by itself, or the cases would count it among theirs. low and high depend on
// base, which is listed first, while Threads::Threads and PkgConfig::ZBAR belong to no folder. The
// comment inside set() and the line break after DEPS make the parser cope with both.
const std::map<std::string, std::string> kBaseTree = {
    {"CMakeLists.txt", "set(MZ_FOLDERS  # build order\n  platform/base\n  src/low\n  src/low/screens\n  src/high\n)\n"},
    {"platform/base/B.h", ""},
    {"src/low/L.h", ""},
    {"src/low/screens/S.h", ""},
    {"src/high/H.h", ""},
    {"platform/base/CMakeLists.txt", "mz_library(base DEPS Threads::Threads)\n"},
    {"src/low/CMakeLists.txt", "mz_library(low DEPS base PkgConfig::ZBAR)\n"},
    {"src/high/CMakeLists.txt", "mz_library(high DEPS\n  base)\n"},
};

// gtest finds this by argument-dependent lookup and prints the case's name in failures, where it
// would otherwise dump the struct.
void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

class LayerTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(LayerTree, FindsEachUseOfALaterFolderAndEachCycle) {
  const auto& param = GetParam();
  const auto root = mztest::TestEnvironment::home() / "tree";
  auto files = kBaseTree;
  for (const auto& [path, text] : param.files) files[path] = text;
  for (const auto& [path, text] : files) {
    // An ofstream creates no folders, so the parent must exist before the file is opened. The
    // stream is a temporary: it closes at the end of its statement, and the text is on disk before
    // LayerCheck reads it.
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  const auto faults = LayerCheck(root).check();
  // Must stop the test on a mismatch, because the loop below indexes param.faults by the number of
  // faults found.
  ASSERT_EQ(faults.size(), param.faults.size()) << joined(faults);
  for (std::size_t i = 0; i < faults.size(); ++i) {
    EXPECT_NE(faults[i].find(param.faults[i]), std::string::npos) << faults[i] << "\nshould name: " << param.faults[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerTree,
    ::testing::Values(
        TreeCase{"UsesDownwardOnly", {{"src/high/H.cpp", "#include \"H.h\"\n#include \"low/L.h\"\n#include <vector>\n"}}, {}},
        TreeCase{"IncludeOfALaterFolder",
                 {{"src/low/L.cpp", "#include \"L.h\"\n\n#include \"high/H.h\"\n"}},
                 {"src/low/L.cpp:3 includes high/H.h: src/low uses src/high, which comes after it"}},
        TreeCase{"ANestedFolderIsItsOwnLayer",
                 {{"src/low/L.cpp", "#include \"low/screens/S.h\"\n"}},
                 {"src/low/L.cpp:1 includes low/screens/S.h: src/low uses src/low/screens"}},
        TreeCase{"IncludesBesideTheFileAndFromTheRoot",
                 {{"src/low/screens/S.cpp", "#include \"../../high/H.h\"\n"},
                  {"src/low/L.cpp", "  #  include \"src/high/H.h\"\n"}},
                 {"src/low/L.cpp:1 includes src/high/H.h: src/low uses src/high",
                  "src/low/screens/S.cpp:1 includes ../../high/H.h: src/low/screens uses src/high"}},
        TreeCase{"HeadersOutsideTheTreeAndCommentsAreNoUse",
                 {{"src/low/L.cpp", "#include \"duktape.h\"\n// #include \"high/H.h\"\n"}},
                 {}},
        TreeCase{"ADependencyCycle",
                 {{"src/low/CMakeLists.txt", "mz_library(low DEPS base)\ntarget_link_libraries(low PUBLIC high)  # for H\n"},
                  {"src/high/CMakeLists.txt", "mz_library(high DEPS low)\n"}},
                 {"src/low/CMakeLists.txt: low depends on high: src/low uses src/high",
                  "cycle: src/low -> src/high -> src/low (src/low/CMakeLists.txt: low depends on high; "
                  "src/high/CMakeLists.txt: high depends on low)"}},
        TreeCase{"AnIncludeCycleThroughThreeFolders",
                 {{"src/low/L.cpp", "#include \"high/H.h\"\n"},
                  {"src/high/H.h", "#include \"low/screens/S.h\"\n"},
                  {"src/low/screens/S.h", "#include \"low/L.h\"\n"}},
                 {"src/low/L.cpp:1 includes high/H.h: src/low uses src/high",
                  "cycle: src/low -> src/high -> src/low/screens -> src/low (src/low/L.cpp:1 includes high/H.h; "
                  "src/high/H.h:1 includes low/screens/S.h; src/low/screens/S.h:1 includes low/L.h)"}},
        TreeCase{"ASourceInNoListedFolder",
                 {{"src/other/O.cpp", "#include \"low/L.h\"\n"}},
                 {"src/other/O.cpp lies in no folder of MZ_FOLDERS"}},
        TreeCase{"NoFolderOrder", {{"CMakeLists.txt", "project(x)\n"}}, {"lists no MZ_FOLDERS"}}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

}  // namespace
