#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mztest {

// Reads headers and finds the public data members of singletons, which other files could write:
// shared state has one owner, and others ask it or follow it through methods and events. A
// singleton is a class declaring a static, parameterless `shared…()` or `share…Instance()`; a
// field is a member declaration at the class's own level that is not static, not const, not a
// reference to const, not a function, and not a signal (`Signal<…>`, `Observable<…>`: the events
// others follow). Comments and string literals are ignored.
class SingletonFieldCheck {
 public:
  struct Field {
    std::string where;  // "src/a/X.h:12"
    std::string owner;  // the class
    std::string name;   // the member
  };

  // The public fields of the singletons of one header's text.
  static std::vector<Field> fieldsIn(const std::string& text, const std::string& path);
  // The same for every header (.h) under `tops` of `root`, paths relative to the root.
  static std::vector<Field> check(const std::filesystem::path& root, const std::vector<std::string>& tops);
};

}  // namespace mztest
