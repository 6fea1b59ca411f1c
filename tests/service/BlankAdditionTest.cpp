/*
 * Pins what counts as a blank string: empty text, spaces, tabs and the ideographic space do, while
 * a line feed, alone or among spaces, does not.
 */
#include <gtest/gtest.h>

#include "service/BlankAddition.h"

namespace {

TEST(BlankAddition, EmptyOrSpacesAndTabsOnly) {
  struct Case {
    const char* text;
    bool blank;
  };
  std::vector<Case> cases = {
      {"", true},    {"   ", true},   {"\t", true}, {" \t ", true},   {"\xE3\x80\x80", true},  // ideographic space
      {"\n", false}, {" \n ", false}, {"a", false}, {"  a  ", false}, {"中", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BlankAddition::isBlankString(c.text), c.blank);
  }
}

}  // namespace
