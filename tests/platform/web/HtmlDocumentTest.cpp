#include <gtest/gtest.h>

#include "platform/web/HtmlDocument.h"

TEST(HtmlDocumentTest, ReadsTitleVisibleTextLinksAndElements) {
  auto page = platform::HtmlDocument::parse(
      "<html><head><title> Order  detail </title><link rel=icon href='/logo.png'>"
      "<script>var hidden = 1;</script><style>p{}</style></head>"
      "<body><h1>Order 42</h1><p>Paid   by <b>card</b></p><a href='/next?p=2'>Next  page</a>"
      "<ul><li>one<li>two</ul><a>no address</a></body></html>");
  EXPECT_EQ(page.title(), "Order detail");
  EXPECT_EQ(page.text(), "Order 42\nPaid by card\nNext page\none\ntwo\nno address");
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
  for (const nlohmann::json* node = &cut[0]; node->contains("children") && !(*node)["children"].empty();
       node = &(*node)["children"][0]) {
    ++depth;
  }
  EXPECT_LT(depth, 600);
}

}  // namespace
