#pragma once

#include <string>
#include <string_view>

// Line feeds to HTML line breaks and back, for texts shown in or taken from web content.
struct MZTrans {
  static std::string transformStringToHTML(std::string_view text);
  static std::string transformHTMLToString(std::string_view text);
};
