#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The chat's emoticons: pictures "1.png" to "105.png", each reached by three codes: "[name]",
// an ASCII form such as "/::)", and "/name" (six pictures take another name there). Codes are
// case-sensitive and none is a prefix of another.
namespace CTEmoticons {

struct Emoticon {
  int number;
  const char* name;
  const char* ascii;
  const char* slashName;
};

inline constexpr int kCount = 105;

const std::vector<Emoticon>& table();
// Every code (315), longest first.
const std::vector<std::string>& codes();
// The picture number of a code; nothing for a text that is no code.
std::optional<int> numberOfCode(std::string_view code);
// The picture file name of a number: "1.png".
std::string imageName(int number);

}  // namespace CTEmoticons
