/*
 * Checks how HTML text becomes a title, visible text, links and elements, and how far nesting is
 * followed before a page is cut. Markup goes to parse or fragmentTree and the result is compared.
 * For deep pages, readableLength gives the length of the prefix that may be read; gumbo is also
 * run on that prefix directly and its tree measured, so the bound is checked apart from parse.
 * Long pages of ordinary markup are the counterpart: there the readable length must equal the
 * page's size.
 */
#include <gtest/gtest.h>

#include <gumbo.h>

#include <algorithm>

#include "platform/web/HtmlDocument.h"

TEST(HtmlDocumentTest, ReadsTitleVisibleTextLinksAndElements) {
  auto page = platform::HtmlDocument::parse(
      "<html><head><title> Order  detail </title><link rel=icon href='/logo.png'>"
      "<script>var hidden = 1;</script><style>p{}</style></head>"
      "<body><h1>Order 42</h1><p>Paid   by <b>card</b></p><a href='/next?p=2'>Next  page</a>"
      "<ul><li>one<li>two</ul><a>no address</a></body></html>");
  EXPECT_EQ(page.title(), "Order detail");
  // Title, script and style contents stay out of the text, runs of spaces shrink to one, and
  // blocks and list items get a line of their own. The bold word stays on its paragraph's line.
  EXPECT_EQ(page.text(), "Order 42\nPaid by card\nNext page\none\ntwo\nno address");
  // An anchor without an address is text but no link, and the head's link element does not count
  // here either.
  ASSERT_EQ(page.links().size(), 1u);
  EXPECT_EQ(page.links()[0].href, "/next?p=2");
  EXPECT_EQ(page.links()[0].text, "Next page");
  auto links = page.elementsByTagName("LINK");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].attribute("href"), "/logo.png");
  EXPECT_EQ(links[0].attribute("rel"), "icon");
}

TEST(HtmlDocumentTest, DamagedAndHostilePagesAreReadWithoutHarm) {
  EXPECT_EQ(platform::HtmlDocument::parse("").title(), "");
  auto broken = platform::HtmlDocument::parse("<title>a<b</title><p>x\xff\xfe<div><<<");
  EXPECT_EQ(broken.title(), "a<b");
  EXPECT_FALSE(broken.text().empty());
  std::string deep;
  // 1500 levels lie past the nesting bound, so the text at the bottom is expected to be lost, not
  // moved up to a shallower element.
  for (int i = 0; i < 1500; ++i) deep += "<div>";
  deep += "bottom";
  auto nested = platform::HtmlDocument::parse(deep);  // no stack exhaustion
  EXPECT_EQ(nested.text().find("bottom"), std::string::npos);
}

namespace {

TEST(HtmlFragmentTree, ReadsContentAsABodyWouldHoldIt) {
  const auto tree = platform::HtmlDocument::fragmentTree("<style>p{}</style><P CLASS=a>x &amp; y<!--c--><br></p>tail");
  EXPECT_EQ(tree.dump(), R"([{"attrs":[],"children":[{"text":"p{}"}],"tag":"style"},)"
                         R"({"attrs":[["class","a"]],"children":[{"text":"x & y"},{"comment":"c"},)"
                         R"({"attrs":[],"children":[],"tag":"br"}],"tag":"p"},{"text":"tail"}])");
  EXPECT_EQ(platform::HtmlDocument::fragmentTree("").dump(), "[]");
  // Nesting far beyond what browsers keep is cut off rather than exhausting the stack.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<span>";
  const auto cut = platform::HtmlDocument::fragmentTree(deep + "x");
  int depth = 0;
  // Follows first children down; a text node has no children key, which ends the walk as an empty
  // element does. 1000 spans were written, so a depth under 600 shows the cut.
  for (const nlohmann::json* node = &cut[0]; node->contains("children") && !(*node)["children"].empty();
       node = &(*node)["children"][0]) {
    ++depth;
  }
  EXPECT_LT(depth, 600);
}

}  // namespace

namespace {

std::string repeated(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The deepest element gumbo builds from the text, walked without recursion.
std::size_t gumboDepth(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  std::size_t deepest = 0;
  std::vector<std::pair<const GumboNode*, std::size_t>> todo{{output->document, 0}};
  while (!todo.empty()) {
    // Copied out before pop_back, since a reference into the vector would dangle after it.
    auto [node, depth] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, depth);
    // The node's type tells which union member is in use; text and comments have no child vector,
    // so it must be checked before reading one.
    const GumboVector* children = node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children
                                  : node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE
                                      ? &node->v.element.children
                                      : nullptr;
    if (!children) continue;
    for (unsigned i = 0; i < children->length; ++i) todo.emplace_back(static_cast<const GumboNode*>(children->data[i]), depth + 1);
  }
  // The nodes belong to output, so it is released after the walk, with the same options because
  // they carry the deallocator.
  gumbo_destroy_output(&options, output);
  return deepest;
}

}  // namespace

TEST(HtmlDocumentTest, PagesNestedPastTheBoundAreReadUpToIt) {
  // Each about 100 to 300 KB; read whole, every one took gumbo seconds and most of them gigabytes.
  struct Case {
    const char* name;
    std::string page;
  };
  const Case cases[] = {
      {"unclosed divs", repeated("<div>", 20000)},
      {"unclosed unknown elements", repeated("<x-a>", 20000)},
      {"end tags that close nothing", repeated("<div></span>", 20000)},
      {"formatting reopened in each paragraph", [] {
         std::string page;
         // The differing ids matter: the HTML rules keep at most three identical formatting
         // elements, but these count as different. Paragraph 3 reopens the b elements 0, 1 and 2
         // before its own, so depth grows with the page.
         for (int i = 0; i < 10000; ++i) page += "<p><b id=" + std::to_string(i) + ">x</p>";
         return page;
       }()},
      {"formatting around blocks", repeated("<b><div></b>", 20000)},
      {"links around blocks", repeated("<a href=x><div>", 20000)},
      {"tables in cells", repeated("<table><td>", 20000)},
      {"list items in lists", repeated("<li><ol></li>", 20000)},
      {"blocks in tables", repeated("<div><table></div>", 20000)},
      {"a title in a select", "<select><title></select>" + repeated("<div>", 20000)},
      {"a style in an svg", "<svg><style>" + repeated("<div>", 20000)},
  };
  // The parser adds elements the page omits: a table tag and a td tag become table, tbody, tr and
  // td, four levels from two tags. The doubling makes room for that, the 8 for a few more such as
  // html and body.
  const std::size_t bound = 2 * platform::HtmlDocument::kMaximumNesting + 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t readable = platform::HtmlDocument::readableLength(c.page);
    EXPECT_LT(readable, c.page.size());
    EXPECT_GT(readable, 0u);
    EXPECT_LE(gumboDepth(std::string_view(c.page).substr(0, readable)), bound);
    auto page = platform::HtmlDocument::parse(c.page);
    EXPECT_FALSE(page.elementsByTagName("*").empty());
  }
}

TEST(HtmlDocumentTest, LongPagesOfOrdinaryMarkupAreReadWhole) {
  struct Case {
    const char* name;
    std::string page;
    const char* tag;
    std::size_t count;
  };
  // Many start tags here have no end tag, but the HTML rules close them when the next p, li,
  // option or cell begins, so nesting stays shallow and nothing may be cut. Tags inside a script
  // or comment are plain characters, so just the p after them counts. A row piece holds two cells:
  // 10000 pieces give 20000 td.
  const Case cases[] = {
      {"closed blocks", repeated("<div>x</div>", 20000), "div", 20000},
      {"paragraphs left open", repeated("<p>x", 20000), "p", 20000},
      {"list items left open", "<ul>" + repeated("<li>x", 10000), "li", 10000},
      {"rows and cells left open", "<table>" + repeated("<tr><td>a<td>b", 10000), "td", 20000},
      {"tables left open in cells", repeated("<table><tr><td><font>x</table>", 10000), "font", 10000},
      {"links left open", repeated("<a href=/n>n", 10000), "a", 10000},
      {"formatting left open in each paragraph", repeated("<p><b>bold <i>both</p>", 10000), "p", 10000},
      {"options", "<select>" + repeated("<option>o", 10000) + "</select>", "option", 10000},
      {"markup inside a script", "<script>var s = '" + repeated("<div>", 10000) + "';</script><p>after", "p", 1},
      {"markup inside a comment", "<!--" + repeated("<div>", 10000) + "--><p>after", "p", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::HtmlDocument::readableLength(c.page), c.page.size());
    EXPECT_EQ(platform::HtmlDocument::parse(c.page).elementsByTagName(c.tag).size(), c.count);
  }
}

TEST(HtmlDocumentTest, EveryLinkKeepsItsOwnTextHoweverManyOrDeep) {
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "<a href=/" + std::to_string(i) + ">link <b>" + std::to_string(i) + "</b></a> ";
  page += "<a href=/deep>" + repeated("<span>", 300) + "bottom" + repeated("</span>", 300) + "</a>";
  page += "<a href=/spaced>  one<i> two </i>three  </a>";
  const auto document = platform::HtmlDocument::parse(page);
  // 100000 numbered links plus the deep and the spaced one, which come last, at 100000 and 100001.
  ASSERT_EQ(document.links().size(), 100002u);
  EXPECT_EQ(document.links()[0].text, "link 0");
  EXPECT_EQ(document.links()[99999].href, "/99999");
  EXPECT_EQ(document.links()[99999].text, "link 99999");
  EXPECT_EQ(document.links()[100000].text, "bottom");
  // Spaces at the link's ends go, while those inside the italic part still separate the words.
  EXPECT_EQ(document.links()[100001].text, "one two three");
}
