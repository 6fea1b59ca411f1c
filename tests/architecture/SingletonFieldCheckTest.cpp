/*
 * Proves the singleton field check on planted text and then applies it to the project's own
 * headers. The tree test first writes a header and a source file to a temporary folder, to show
 * that the check finds a field and reads headers alone, and then expects the real folders to give
 * none. The table test feeds small class texts straight to fieldsIn, without any files, and
 * compares the names it returns in order.
 */
#include "tests/architecture/SingletonFieldCheck.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using mztest::SingletonFieldCheck;

std::string listed(const std::vector<SingletonFieldCheck::Field>& fields) {
  std::string out;
  for (const auto& f : fields) out += "  " + f.where + " " + f.owner + "::" + f.name + "\n";
  return out;
}

TEST(SingletonFields, NoSingletonOfTheTreeHasAPublicField) {
  // A check that reads nothing passes too: it must find a field planted in a tree of headers.
  const std::filesystem::path planted = std::filesystem::path(testing::TempDir()) / "singleton-tree";
  std::filesystem::create_directories(planted / "src/x");
  std::ofstream(planted / "src/x/Bag.h") << "class Bag {\n public:\n  static Bag& sharedInstance();\n  bool sent = false;\n};\n";
  // Holds a public field of a singleton as well, one that would be reported if it stood in a
  // header. The count of one below thus shows that .cpp files are left out.
  std::ofstream(planted / "src/x/Bag.cpp") << "struct Kept {\n  static Kept& sharedInstance();\n  int count;\n};\n";
  const auto found = SingletonFieldCheck::check(planted, {"src"});
  // Removed before the first assertion, because a failing ASSERT returns at once and would leave
  // the folder behind.
  std::filesystem::remove_all(planted);
  ASSERT_EQ(found.size(), 1u) << "the header's field, and nothing from a source file";
  // `sent` stands on the fourth line of Bag.h, after the class head, the label and the accessor.
  EXPECT_EQ(found[0].where, "src/x/Bag.h:4");

  // A folder absent from the tree is skipped by the check, so naming all three is fine even where
  // one is missing.
  const auto singletons = SingletonFieldCheck::check(MZ_SOURCE_DIR, {"src", "platform", "local-platform"});
  EXPECT_TRUE(singletons.empty()) << "public fields of singletons (keep the state private with its owner, and let others "
                                     "ask or tell it through methods, or follow it through an event):\n"
                                  << listed(singletons);
}

// Each case is a small header and the fields it should name, as "Class::member".
TEST(SingletonFields, FindsThePublicFieldsOfSingletonsOnly) {
  struct Case {
    const char* name;
    std::string header;
    // In the order of declaration, since the vectors are compared whole; empty when nothing may be
    // reported.
    std::vector<std::string> found;
  };
  // The texts carry traps for a reader without a parser: a semicolon inside a string, braces in a
  // default argument, a lambda whose head looks like a function, nested template lists, a
  // commented-out field. In the Outer case `id` belongs to Row, which has no accessor, and
  // `hidden` is protected, so `last` and `seen` remain.
  const std::vector<Case> cases = {
      {"a planted field", "class Bag {\n public:\n  static Bag& sharedInstance();\n  bool sent = false;\n};\n", {"Bag::sent"}},
      {"a shared pointer singleton's field",
       "class Hub : public Base, public std::enable_shared_from_this<Hub> {\n public:\n"
       "  static std::shared_ptr<Hub> shared();\n  std::vector<std::map<int, long>> rows{};\n};\n",
       {"Hub::rows"}},
      {"the share instance form and a lambda field",
       "class Sheet {\n public:\n  static Sheet& shareInstance();\n  std::function<void(int)> done = [](int) { return; };\n};\n",
       {"Sheet::done"}},
      {"a struct is public at first", "struct Kept {\n  static Kept& sharedInstance();\n  int count;\n};\n", {"Kept::count"}},
      {"private, static, const, functions and signals are no fields",
       "class Owner {\n public:\n  static Owner& sharedInstance();\n  static constexpr int kMost = 3;\n"
       "  static int made;\n  const std::string name = \"x;y\";\n  const Model& model;\n"
       "  bool sent() const { return sent_; }\n  void tell(int times = {});\n  Owner() : sent_(false) {}\n"
       "  platform::Signal<std::vector<int>> changed;\n  platform::Observable<bool>& flag() { return flag_; }\n"
       "  using Rows = std::vector<int>;\n  enum class Kind { A, B };\n  struct Entry { int public_; };\n"
       "  // bool commented = false;\n"
       " private:\n  bool sent_ = false;\n  platform::Observable<bool> flag_{false};\n};\n",
       {}},
      {"a class without a shared accessor is no singleton",
       "class Model {\n public:\n  static Model make();\n  std::string title;\n};\n", {}},
      {"a nested class's field is its own",
       "class Outer {\n public:\n  static Outer& shared();\n  struct Row {\n    int id = 0;\n  };\n"
       " protected:\n  int hidden = 0;\n public:\n  Row* last = nullptr;\n  int seen[4];\n};\n",
       {"Outer::last", "Outer::seen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> found;
    for (const auto& f : SingletonFieldCheck::fieldsIn(c.header, "src/x/X.h")) found.push_back(f.owner + "::" + f.name);
    EXPECT_EQ(found, c.found);
  }
  const auto planted = SingletonFieldCheck::fieldsIn(cases[0].header, "src/x/X.h");
  ASSERT_EQ(planted.size(), 1u);
  EXPECT_EQ(planted[0].where, "src/x/X.h:4") << "the line of the field";
}

}  // namespace
