#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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
  // gumbo's time grows with the square of the nesting, so a page is read only up to the tag that
  // would nest its elements deeper than this (as gumbo opens them; its implied elements, such as a
  // table's body and rows, come on top, at most doubling it).
  static constexpr std::size_t kMaximumNesting = 4096;

  static HtmlDocument parse(std::string_view html);
  // How much of `html` is read: all of it, or what stands before the tag that would pass the bound.
  static std::size_t readableLength(std::string_view html);

  const std::string& title() const { return title_; }
  // Text outside head, script, style and template, with runs of white space made one blank and
  // a line break after each block.
  const std::string& text() const { return text_; }
  const std::vector<HtmlLink>& links() const { return links_; }
  // Elements with the tag, in document order ("*" for all).
  std::vector<HtmlElement> elementsByTagName(std::string_view tag) const;
  // The texts of the page's inline scripts (those without src), in document order.
  const std::vector<std::string>& inlineScripts() const { return scripts_; }

  // `html` read as the content of a body element, as a tree of plain values: a text node is
  // {"text": ...}, a comment {"comment": ...}, an element {"tag": lower-case name, "attrs": [[name,
  // value], ...], "children": [...]}. Nesting deeper than browsers keep is cut off.
  static nlohmann::json fragmentTree(std::string_view html);

 private:
  std::string title_;
  std::string text_;
  std::vector<HtmlLink> links_;
  std::vector<HtmlElement> elements_;
  std::vector<std::string> scripts_;
};

}  // namespace platform
