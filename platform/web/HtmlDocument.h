#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One element as the page gives it: its tag (lower case) and attributes in document order.
struct HtmlElement {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string attribute(std::string_view name) const;  // "" when absent
};

struct HtmlLink {
  std::string href;  // as written in the page
  std::string text;  // the link's visible text
};

// A loaded page read with an HTML parser (gumbo, which accepts any bytes the way browsers do):
// its title, its visible text and its links, for the program's text display and the page object.
class HtmlDocument {
 public:
  static HtmlDocument parse(std::string_view html);

  const std::string& title() const { return title_; }
  // Text outside head, script, style and template, with runs of white space made one blank and
  // a line break after each block.
  const std::string& text() const { return text_; }
  const std::vector<HtmlLink>& links() const { return links_; }
  // Elements with the tag, in document order ("*" for all).
  std::vector<HtmlElement> elementsByTagName(std::string_view tag) const;

 private:
  std::string title_;
  std::string text_;
  std::vector<HtmlLink> links_;
  std::vector<HtmlElement> elements_;
};

}  // namespace platform
