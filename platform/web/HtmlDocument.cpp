#include "platform/web/HtmlDocument.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <memory>

#include <gumbo.h>

namespace platform {

namespace {

struct OutputDeleter {
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

std::string tagName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  // Unknown tags keep their spelling in the source; gumbo names them only through the original text.
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data ? piece.data : "", piece.data ? piece.length : 0);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

bool isBlock(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_BR: case GUMBO_TAG_LI: case GUMBO_TAG_TR:
    case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
    case GUMBO_TAG_H6: case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_TABLE: case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE: case GUMBO_TAG_FORM: case GUMBO_TAG_HR:
      return true;
    default:
      return false;
  }
}

bool isHidden(GumboTag tag) {
  return tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE ||
         tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_TITLE;
}

// Appends text with white space folded: one blank between words, none at a line's start.
void appendFolded(std::string& out, std::string_view text) {
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
    } else {
      out += c;
    }
  }
}

void endLine(std::string& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && out.back() != '\n') out += '\n';
}

// Browsers stop nesting elements at a fixed depth; deeper content is read no further, which also
// keeps a hostile page from exhausting the stack.
constexpr int kMaximumDepth = 512;

std::string foldedText(const GumboNode* node, int depth = 0) {
  std::string out;
  if (depth > kMaximumDepth) return out;
  if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
    appendFolded(out, node->v.text.text);
  } else if (node->type == GUMBO_NODE_ELEMENT) {
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      std::string part = foldedText(static_cast<const GumboNode*>(children.data[i]), depth + 1);
      appendFolded(out, part);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// ---- the nesting bound
//
// gumbo's time grows with the square of the depth of open elements (every tag searches them) and
// this version has no depth limit of its own, so the page is measured first by a small model of
// how the tree builder opens and closes elements, and read only up to the tag that would nest past
// kMaximumNesting. The model errs towards deeper than gumbo: it closes an element only where gumbo
// certainly does, counts a formatting element closed implicitly as still open (gumbo may reopen
// it), and reads inside raw-text elements only where gumbo surely treats them so. gumbo's own
// implied elements (tbody, tr and the like) at most double the depth.

constexpr std::size_t kMaximumNesting = HtmlDocument::kMaximumNesting;
// Reopening formatting elements makes new elements without tags in the page: bounded as well.
constexpr std::size_t kMaximumReopened = 100000;

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoid(std::string_view n) {
  return oneOf(n, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input",
                   "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

bool isFormatting(std::string_view n) {
  return oneOf(n, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

bool isSpecial(std::string_view n) {
  return oneOf(n, {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote",
                   "body", "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl",
                   "dt", "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2",
                   "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen",
                   "li", "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript",
                   "object", "ol", "p", "param", "plaintext", "pre", "script", "search", "section", "select", "source",
                   "style", "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title",
                   "tr", "track", "ul", "wbr", "xmp", "svg", "math"});
}

bool isScopeBoundary(std::string_view n) {
  return oneOf(n, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "svg", "math"});
}

bool closesParagraph(std::string_view n) {
  return oneOf(n, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                   "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p",
                   "search", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form",
                   "hr", "xmp", "plaintext", "dd", "dt", "li", "table"});
}

bool isRawText(std::string_view n) {
  return oneOf(n, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

class NestingModel {
 public:
  // Whether the start tag fits within the bound (then it is taken into the model).
  bool start(const std::string& name, std::string_view attributes) {
    if (name == "html" || name == "head" || name == "body") return true;  // gumbo makes these once
    if (closesParagraph(name)) closeWithin("p", kButtonScope);
    if (name == "li") closeListItem({"li"});
    if (name == "dd" || name == "dt") closeListItem({"dd", "dt"});
    if (oneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"}) && !stack_.empty() &&
        oneOf(stack_.back().name, {"h1", "h2", "h3", "h4", "h5", "h6"})) {
      pop(1);
    }
    if ((name == "option" || name == "optgroup") && !stack_.empty() && stack_.back().name == "option") pop(1);
    if (name == "a" || name == "nobr" || name == "button" || name == "select") end(name);
    // Cells, rows and sections close what they stand beside within the table.
    if (name == "td" || name == "th") {
      closeInTable({"td", "th"});
    } else if (name == "tr") {
      closeInTable({"tr"}) || closeInTable({"td", "th"});
    } else if (name == "tbody" || name == "thead" || name == "tfoot") {
      closeInTable({"tbody", "thead", "tfoot"}) || closeInTable({"tr"}) || closeInTable({"td", "th"});
    }
    if ((!isSpecial(name) || isVoid(name)) && !text()) return false;
    if (isVoid(name)) return true;
    if (stack_.size() + pendingTotal_ + 1 > kMaximumNesting) return false;
    Entry entry{name, name + '\x01' + std::string(attributes), 0};
    if (isFormatting(name)) forgetFourthAlike(entry.key);
    if (isSpecial(name)) entry.flags |= kSpecial;
    if (isScopeBoundary(name)) entry.flags |= kBoundary;
    if (isFormatting(name)) entry.flags |= kFormatting;
    if (oneOf(name, {"applet", "caption", "marquee", "object", "td", "th", "template"})) entry.flags |= kMarker;
    if (oneOf(name, {"html", "table", "template"})) entry.flags |= kTableBoundary;
    if (entry.flags & kFormatting) ++alike_[entry.key];
    if (entry.flags & kMarker) pending_.emplace_back();
    push(std::move(entry));
    return true;
  }

  void end(const std::string& name) {
    if (isFormatting(name)) {
      // Closed for certain only when nothing special was opened inside it.
      for (std::size_t i = isOpen(name) ? stack_.size() : 0; i-- > 0;) {
        if (stack_[i].name == name) {
          pop(stack_.size() - i - 1);  // what it holds may be reopened; the element itself is done
          if (stack_.back().flags & kFormatting) forget(stack_.back().key);
          drop();
          return;
        }
        if (stack_[i].flags & kSpecial) return;
      }
      for (std::size_t i = pending_.size(); i-- > 0 && !pending_[i].empty();) {
        if (std::string_view(pending_[i]).substr(0, pending_[i].find('\x01')) == name) {
          forget(pending_[i]);
          pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
          --pendingTotal_;
          break;
        }
      }
      return;
    }
    if (name == "p") return (void)closeWithin("p", kButtonScope);
    if (name == "li") return (void)closeWithin("li", kListScope);
    if (oneOf(name, {"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup"})) {
      return (void)closeInTable({name});
    }
    if (!isOpen(name)) return;
    const bool special = isSpecial(name);
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].name == name) return pop(stack_.size() - i);
      if ((stack_[i].flags & kBoundary) || (!special && (stack_[i].flags & kSpecial))) return;
    }
  }

  // Text, and most start tags, reopen the formatting elements closed implicitly since the last
  // marker; false once the page has reopened more than kMaximumReopened of them.
  bool text() {
    while (!pending_.empty() && !pending_.back().empty()) {
      // Reopened in their order: the earliest pending first, so walk to the run's start.
      std::size_t first = pending_.size();
      while (first > 0 && !pending_[first - 1].empty()) --first;
      for (std::size_t i = first; i < pending_.size(); ++i) {
        const std::string& key = pending_[i];
        push({key.substr(0, key.find('\x01')), key, kFormatting});
      }
      const std::size_t count = pending_.size() - first;
      pending_.resize(first);
      pendingTotal_ -= count;
      reopened_ += count;
    }
    return reopened_ <= kMaximumReopened;
  }

  bool inForeignOrSelect() const { return foreignOrSelect_ > 0; }

 private:
  enum : unsigned { kSpecial = 1, kBoundary = 2, kFormatting = 4, kMarker = 8, kTableBoundary = 16 };
  struct Entry {
    std::string name;
    std::string key;  // name and attribute text: formatting elements alike are reopened as one
    unsigned flags;   // kFormatting only while gumbo would still reopen it
  };

  // gumbo keeps at most three formatting elements alike (tag and attributes) since the last
  // marker; a fourth makes it forget the earliest.
  void forgetFourthAlike(const std::string& key) {
    if (auto it = alike_.find(key); it == alike_.end() || it->second < 3) return;  // no need to look
    std::size_t alike = 0;
    for (std::size_t i = pending_.size(); i-- > 0 && !pending_[i].empty();) alike += pending_[i] == key;
    std::size_t lowest = stack_.size();
    for (std::size_t i = stack_.size(); i-- > 0 && !(stack_[i].flags & kMarker);) {
      if ((stack_[i].flags & kFormatting) && stack_[i].key == key) {
        ++alike;
        lowest = i;
      }
    }
    if (alike < 3) return;
    for (std::size_t i = pending_.size(); i-- > 0 && !pending_[i].empty();) {
      if (pending_[i] == key) {
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        --pendingTotal_;
        forget(key);
        return;
      }
    }
    if (lowest < stack_.size()) {
      stack_[lowest].flags &= ~kFormatting;
      forget(key);
    }
  }
  static constexpr std::string_view kButtonScope = "button";
  static constexpr std::string_view kListScope = "list";

  // Pops the nearest `name` in scope (the default scope, with "button" or the lists for `extra`).
  bool closeWithin(std::string_view name, std::string_view extra) {
    if (!isOpen(name)) return false;
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].name == name) {
        pop(stack_.size() - i);
        return true;
      }
      if (stack_[i].flags & kBoundary) return false;
      if (extra == kButtonScope && stack_[i].name == "button") return false;
      if (extra == kListScope && (stack_[i].name == "ol" || stack_[i].name == "ul")) return false;
    }
    return false;
  }
  // Pops the nearest of `names` within the table; false when there is none.
  bool closeInTable(std::initializer_list<std::string_view> names) {
    if (!anyOpen(names)) return false;
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (oneOf(stack_[i].name, names)) {
        pop(stack_.size() - i);
        return true;
      }
      if (stack_[i].flags & kTableBoundary) return false;
    }
    return false;
  }
  // A new list item closes the open one unless something special other than address, div or p
  // stands between.
  void closeListItem(std::initializer_list<std::string_view> alike) {
    if (!anyOpen(alike)) return;
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (oneOf(stack_[i].name, alike)) return pop(stack_.size() - i);
      if ((stack_[i].flags & kSpecial) && !oneOf(stack_[i].name, {"address", "div", "p"})) return;
    }
  }
  // Formatting elements closed implicitly stay pending (gumbo may reopen them) until their own end
  // tag, or until the cell or object they were opened in ends (gumbo forgets them there).
  void pop(std::size_t count) {
    for (; count > 0; --count) {
      const Entry& top = stack_.back();
      if (top.flags & kFormatting) {
        pending_.push_back(top.key);
        ++pendingTotal_;
      } else if (top.flags & kMarker) {
        while (!pending_.empty() && !pending_.back().empty()) {
          forget(pending_.back());
          pending_.pop_back();
          --pendingTotal_;
        }
        if (!pending_.empty()) pending_.pop_back();
      }
      drop();
    }
  }
  void push(Entry entry) {
    if (entry.name == "svg" || entry.name == "math" || entry.name == "select") ++foreignOrSelect_;
    ++open_[entry.name];
    stack_.push_back(std::move(entry));
  }
  // Off the stack (to pending, or gone: the caller says which through forget).
  void drop() {
    const std::string& name = stack_.back().name;
    if (name == "svg" || name == "math" || name == "select") --foreignOrSelect_;
    if (auto it = open_.find(name); it != open_.end() && --it->second == 0) open_.erase(it);
    stack_.pop_back();
  }
  bool isOpen(std::string_view name) const { return open_.find(name) != open_.end(); }
  bool anyOpen(std::initializer_list<std::string_view> names) const {
    return std::any_of(names.begin(), names.end(), [this](std::string_view n) { return isOpen(n); });
  }
  void forget(const std::string& key) {
    if (auto it = alike_.find(key); it != alike_.end() && --it->second == 0) alike_.erase(it);
  }

  std::vector<Entry> stack_;
  std::vector<std::string> pending_;  // names, and "" where a marker element was opened
  std::size_t pendingTotal_ = 0;
  std::size_t foreignOrSelect_ = 0;
  std::size_t reopened_ = 0;
  // Counts that spare the searches above when what they look for is not there.
  std::map<std::string, std::size_t, std::less<>> open_;
  std::map<std::string, std::size_t, std::less<>> alike_;  // formatting elements gumbo still lists
};

}  // namespace

std::size_t HtmlDocument::readableLength(std::string_view html) {
  NestingModel model;
  std::size_t i = 0;
  const std::size_t n = html.size();
  while (i < n) {
    const std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos || lt + 1 >= n) break;
    if (lt > i && !model.text()) return lt;
    i = lt + 1;
    if (html.compare(i, 3, "!--") == 0) {
      // Also "<!-->" and "<!--->", which end at once.
      const std::size_t close = html.find("-->", i + 1);
      const std::size_t bang = html.find("--!>", i + 3);
      i = std::min(close == std::string_view::npos ? n : close + 3, bang == std::string_view::npos ? n : bang + 4);
      continue;
    }
    const bool closing = html[i] == '/';
    if (closing) ++i;
    if (i >= n) break;
    if (!isAsciiAlpha(html[i])) {
      if (closing || html[i] == '!' || html[i] == '?') {  // a bogus comment up to ">"
        const std::size_t gt = html.find('>', i);
        i = gt == std::string_view::npos ? n : gt + 1;
      }
      continue;
    }
    std::size_t end = i;
    while (end < n && !isTagSpace(html[end]) && html[end] != '/' && html[end] != '>') ++end;
    const std::string name = lowered(html.substr(i, end - i));
    // Attributes: quoted values may hold ">".
    i = end;
    const std::size_t attributesStart = end;
    while (i < n && html[i] != '>') {
      if (html[i] == '=') {
        ++i;
        while (i < n && isTagSpace(html[i])) ++i;
        if (i < n && (html[i] == '"' || html[i] == '\'')) {
          const std::size_t quote = html.find(html[i], i + 1);
          i = quote == std::string_view::npos ? n : quote + 1;
          continue;
        }
      }
      ++i;
    }
    if (i < n) ++i;  // past ">"
    if (closing) {
      model.end(name);
      continue;
    }
    const bool rawText = (isRawText(name) || name == "plaintext") && !model.inForeignOrSelect();
    std::string_view attributes = html.substr(attributesStart, (i - 1) - std::min(i - 1, attributesStart));
    while (!attributes.empty() && (isTagSpace(attributes.front()) || attributes.front() == '/')) attributes.remove_prefix(1);
    while (!attributes.empty() && (isTagSpace(attributes.back()) || attributes.back() == '/')) attributes.remove_suffix(1);
    if (!model.start(name, attributes)) return lt;
    if (!rawText) continue;
    if (name == "plaintext") break;
    // Raw text ends at the first "</name" followed by a blank, "/" or ">".
    for (;;) {
      const std::size_t close = html.find("</", i);
      if (close == std::string_view::npos) return n;
      i = close + 2;
      if (n - i >= name.size() && lowered(html.substr(i, name.size())) == name &&
          (i + name.size() == n || isTagSpace(html[i + name.size()]) || html[i + name.size()] == '/' ||
           html[i + name.size()] == '>')) {
        i -= 2;
        break;
      }
    }
  }
  return n;
}

namespace {

GumboOptions readingOptions() {
  GumboOptions options = kGumboDefaultOptions;
  // gumbo keeps a copy of the open elements with every error, which made a small page of unclosed
  // elements take gigabytes; nothing here reads the errors.
  options.max_errors = 0;
  return options;
}

struct Walker {
  std::string title;
  bool haveTitle = false;
  std::string text;
  std::vector<HtmlLink> links;
  std::vector<HtmlElement> elements;
  std::vector<std::string> scripts;

  // The text under open links, folded once as the walk passes it: a link's text is its stretch of
  // it, so many or nested links cost no more than the text itself.
  std::string linkText;
  std::size_t openLinks = 0;
  static constexpr std::size_t kNoLink = static_cast<std::size_t>(-1);

  void walk(const GumboNode* node, bool visible, int depth = 0) {
    if (depth > kMaximumDepth) return;
    std::size_t link = kNoLink;
    std::size_t linkStart = 0;
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA || node->type == GUMBO_NODE_WHITESPACE) {
      if (visible) appendFolded(text, node->type == GUMBO_NODE_WHITESPACE ? " " : node->v.text.text);
      if (openLinks > 0) appendFolded(linkText, node->v.text.text);
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT) return;
    const GumboVector* children = nullptr;
    bool childVisible = visible;
    if (node->type == GUMBO_NODE_DOCUMENT) {
      children = &node->v.document.children;
    } else {
      const GumboElement& element = node->v.element;
      HtmlElement record;
      record.tag = tagName(element);
      for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        record.attributes.emplace_back(attribute->name, attribute->value);
      }
      if (element.tag == GUMBO_TAG_TITLE && !haveTitle) {
        title = foldedText(node);
        haveTitle = true;
      }
      if (element.tag == GUMBO_TAG_A) {
        if (std::string href = record.attribute("href"); !href.empty()) {
          link = links.size();
          links.push_back({std::move(href), {}});
          linkStart = linkText.size();
          ++openLinks;
        }
      }
      if (element.tag == GUMBO_TAG_SCRIPT && record.attribute("src").empty()) {
        std::string code;
        for (unsigned i = 0; i < element.children.length; ++i) {
          const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
          if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA) {
            code += child->v.text.text;
          }
        }
        scripts.push_back(std::move(code));
      }
      elements.push_back(std::move(record));
      if (isHidden(element.tag)) childVisible = false;
      if (childVisible && isBlock(element.tag)) endLine(text);
      children = &element.children;
    }
    for (unsigned i = 0; i < children->length; ++i) walk(static_cast<const GumboNode*>(children->data[i]), childVisible, depth + 1);
    if (node->type == GUMBO_NODE_ELEMENT && childVisible && isBlock(node->v.element.tag)) endLine(text);
    if (link != kNoLink) {
      std::string_view own = std::string_view(linkText).substr(linkStart);
      while (!own.empty() && own.front() == ' ') own.remove_prefix(1);
      while (!own.empty() && own.back() == ' ') own.remove_suffix(1);
      links[link].text = std::string(own);
      if (--openLinks == 0) linkText.clear();
    }
  }
};

}  // namespace

std::string HtmlElement::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes) {
    if (key == name) return value;
  }
  return {};
}

HtmlDocument HtmlDocument::parse(std::string_view html) {
  html = html.substr(0, readableLength(html));
  const GumboOptions options = readingOptions();
  std::unique_ptr<GumboOutput, OutputDeleter> output(gumbo_parse_with_options(&options, html.data(), html.size()));
  HtmlDocument document;
  if (!output) return document;
  Walker walker;
  walker.walk(output->document, true);
  endLine(walker.text);
  while (!walker.text.empty() && walker.text.back() == '\n') walker.text.pop_back();
  document.title_ = std::move(walker.title);
  document.text_ = std::move(walker.text);
  document.links_ = std::move(walker.links);
  document.elements_ = std::move(walker.elements);
  document.scripts_ = std::move(walker.scripts);
  return document;
}

namespace {

nlohmann::json treeOf(const GumboNode* node, int depth) {
  switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
      return {{"text", node->v.text.text}};
    case GUMBO_NODE_COMMENT:
      return {{"comment", node->v.text.text}};
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      const GumboElement& element = node->v.element;
      nlohmann::json attrs = nlohmann::json::array();
      for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        attrs.push_back({attribute->name, attribute->value});
      }
      nlohmann::json children = nlohmann::json::array();
      if (depth < kMaximumDepth) {
        for (unsigned i = 0; i < element.children.length; ++i) {
          auto child = treeOf(static_cast<const GumboNode*>(element.children.data[i]), depth + 1);
          if (!child.is_null()) children.push_back(std::move(child));
        }
      }
      return {{"tag", tagName(element)}, {"attrs", std::move(attrs)}, {"children", std::move(children)}};
    }
    default:
      return nullptr;
  }
}

}  // namespace

nlohmann::json HtmlDocument::fragmentTree(std::string_view html) {
  html = html.substr(0, readableLength(html));
  GumboOptions options = readingOptions();
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  std::unique_ptr<GumboOutput, OutputDeleter> output(gumbo_parse_with_options(&options, html.data(), html.size()));
  nlohmann::json nodes = nlohmann::json::array();
  if (!output || output->root->type != GUMBO_NODE_ELEMENT) return nodes;
  const GumboVector& children = output->root->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    auto child = treeOf(static_cast<const GumboNode*>(children.data[i]), 1);
    if (!child.is_null()) nodes.push_back(std::move(child));
  }
  return nodes;
}

std::vector<HtmlElement> HtmlDocument::elementsByTagName(std::string_view tag) const {
  std::string wanted(tag);
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
  std::vector<HtmlElement> out;
  for (const auto& element : elements_) {
    if (wanted == "*" || element.tag == wanted) out.push_back(element);
  }
  return out;
}

}  // namespace platform
