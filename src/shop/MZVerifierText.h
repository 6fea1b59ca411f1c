#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Small text helpers of the certification form.
namespace verifiertext {

// Without blanks at either end: spaces, tabs, the no-break and the ideographic space.
inline std::string trimmedOfBlanks(const std::string& text) {
  auto blankAt = [&](std::size_t at, bool front) -> std::size_t {
    for (const std::string_view blank : {std::string_view(" "), std::string_view("\t"), std::string_view("\u00a0"),
                                         std::string_view("\u3000")}) {
      if (front ? text.compare(at, blank.size(), blank) == 0
                : at >= blank.size() && text.compare(at - blank.size(), blank.size(), blank) == 0)
        return blank.size();
    }
    return 0;
  };
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    const auto n = blankAt(begin, true);
    if (!n) break;
    begin += n;
  }
  while (end > begin) {
    const auto n = blankAt(end, false);
    if (!n) break;
    end -= n;
  }
  return text.substr(begin, end - begin);
}

// Characters, not bytes: a number typed in full-width digits counts as many as in plain ones.
inline std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

inline std::string replacingPlaceholder(std::string format, const std::string& value) {
  if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
  return format;
}

}  // namespace verifiertext
