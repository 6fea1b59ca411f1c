#include "platform/web/HtmlDocument.h"

#include <algorithm>
#include <cctype>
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

struct Walker {
  std::string title;
  bool haveTitle = false;
  std::string text;
  std::vector<HtmlLink> links;
  std::vector<HtmlElement> elements;
  std::vector<std::string> scripts;

  void walk(const GumboNode* node, bool visible, int depth = 0) {
    if (depth > kMaximumDepth) return;
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA) {
      if (visible) appendFolded(text, node->v.text.text);
      return;
    }
    if (node->type == GUMBO_NODE_WHITESPACE) {
      if (visible) appendFolded(text, " ");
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
        if (std::string href = record.attribute("href"); !href.empty()) links.push_back({href, foldedText(node)});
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
  std::unique_ptr<GumboOutput, OutputDeleter> output(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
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
  GumboOptions options = kGumboDefaultOptions;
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
