// The chat text view: the displayed text built from a message (codes, addresses, anchors and the
// range shifts), measuring on the fixed metrics (16-point font: CJK 16, Latin 8, punctuation 5,
// ascent 16, descent 4, a picture 18), touches on links and the long-press menu.
#include <gtest/gtest.h>

#include "chat/screens/CTEmoticons.h"
#include "chat/screens/CTView.h"
#include "platform/ui/Application.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "tests/chat/ChatTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using nlohmann::json;

// Takes one UTF-16 unit in the displayed text, so a picture moves later positions by one, however
// long its code was.
constexpr char16_t P = CTDisplayedText::kPlaceholder;

CTDisplayedText build(const std::string& text) { return CTDisplayedText::build(text, {}); }

// Lists the picture numbers in text order. A unit whose picture is 0 is an ordinary character and
// is passed over.
std::vector<int> pictures(const CTDisplayedText& d) {
  std::vector<int> out;
  for (const auto& u : d.units) {
    if (u.picture) out.push_back(u.picture);
  }
  return out;
}

// Because no code begins another, a code found at some position in a message is the only one that
// can match there, and the order of the table does not matter.
TEST(ChatEmoticonsTest, TheTableHas315DistinctCodesNoneAPrefixOfAnother) {
  const auto& codes = CTEmoticons::codes();
  // 105 pictures with three codes each: one in brackets and two that start with a slash.
  ASSERT_EQ(codes.size(), 315u);
  ASSERT_EQ(CTEmoticons::table().size(), 105u);
  for (const auto& a : codes) {
    for (const auto& b : codes) {
      if (a != b) {
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the one code begins with the other.
        EXPECT_NE(b.rfind(a, 0), 0u) << a << " is a prefix of " << b;
      }
    }
  }
  struct Case {
    const char* code;
    std::optional<int> number;
  };
  for (const auto& c : std::vector<Case>{{"[微笑]", 1}, {"/::)", 1}, {"/微笑", 1}, {"[愉快]", 22}, {"/:,@-D", 22}, {"/可爱", 22},
                                         {"/愉快", std::nullopt}, {"/大兵", 30}, {"/折磨", 36}, {"/示爱", 66}, {"/挥手", 100},
                                         {"/街舞", 102}, {"[NO]", 89}, {"/:no", 89}, {"[no]", std::nullopt}, {"/:NO", std::nullopt},
                                         {"/::'(", 10}, {"/:&>", 105}, {"[OK]", 90}}) {
    // The three codes of a picture need not share a name: 22 is "[愉快]" but "/可爱", and "/愉快" is no
    // code. Case counts too: "[NO]" is 89 while "[no]" is nothing.
    EXPECT_EQ(CTEmoticons::numberOfCode(c.code), c.number) << c.code;
  }
  EXPECT_EQ(CTEmoticons::imageName(105), "105.png");
}

TEST(ChatDisplayedTextTest, EmoticonCodesBecomeOnePlaceholderEach) {
  struct Case {
    std::string text;
    std::u16string shown;
    std::vector<int> pictures;
  };
  // An unknown name in brackets stays as typed, and a code ends where the table's entry ends, so
  // the semicolon after "/:&>" remains text. The emoji is two UTF-16 units and must not upset the
  // code after it.
  const std::vector<Case> cases = {
      {"你好[微笑]", std::u16string(u"你好") + P, {1}},
      {"你好/::)", std::u16string(u"你好") + P, {1}},
      {"你好/微笑", std::u16string(u"你好") + P, {1}},
      {"/:&>;", std::u16string(1, P) + u";", {105}},
      {"[不存在]", u"[不存在]", {}},
      {"/::)a", std::u16string(1, P) + u"a", {1}},
      {"[no][NO]", std::u16string(u"[no]") + P, {89}},
      {"[微笑][微笑]/:rose", std::u16string(3, P), {1, 1, 64}},
      {"😀/::D", std::u16string(u"😀") + P, {14}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = build(c.text);
    EXPECT_EQ(d.text, c.shown);
    EXPECT_EQ(pictures(d), c.pictures);
    EXPECT_EQ(d.rangeArr.size(), c.pictures.size());
  }
  // The letter and the picture form separate runs, and only the picture's run carries a
  // placeholder and an image name.
  const auto runs = build("a/::)").attributed();
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_TRUE(runs[1].placeholder);
  EXPECT_EQ(*runs[1].placeholder, (platform::RunPlaceholder{18, 1, 0}));
  EXPECT_EQ(runs[1].attributes.at("imageName"), "1.png");
}

// Ranges are start and length in the displayed text, not in the message. Tags are removed and
// codes shrink to one unit, so a range found earlier has to be shifted to match.
TEST(ChatDisplayedTextTest, AddressesAndAnchorsBecomeLinksAtTheirDisplayedPlaces) {
  struct Case {
    const char* name;
    std::string text;
    std::u16string shown;
    std::vector<CTRange> urls;
    CTRange html;
    std::string htmlUrl;
  };
  const std::vector<Case> cases = {
      {"an address", "看 http://a.com/x?y", u"看 http://a.com/x?y", {{2, 16}}, {}, ""},
      {"without a scheme no link", "看 www.a.com", u"看 www.a.com", {}, {}, ""},
      {"an address repeated twice, then a third time",
       "http://a.com x http://a.com y http://a.com",
       u"http://a.com x http://a.com y http://a.com",
       {{0, 12}, {15, 12}, {15, 12}},
       {},
       ""},
      {"the repeat found in any case", "http://a.com HTTP://A.COM", u"http://a.com HTTP://A.COM", {{0, 12}}, {}, ""},
      {"an ip address with a port", "http://10.0.0.1:8080/p", u"http://10.0.0.1:8080/p", {{0, 22}}, {}, ""},
      {"an anchor", "看<a href=\"http://x.com/p\">这里</a>", u"看这里", {}, {1, 2}, "http://x.com/p"},
      {"two anchors", "<a href=\"http://x.com\">一</a>和<a href=\"http://y.com\">二</a>", u"一和二", {}, {0, 1}, "http://x.com"},
      {"an anchor without an href", "<a class=x>点</a>", u"点", {}, {0, 1}, ""},
      {"an emoticon before an address", "/::)http://a.com", std::u16string(1, P) + u"http://a.com", {{1, 12}}, {}, ""},
      {"emoticons before the anchor", "[微笑][微笑]<a href=\"h.com\">去</a>", std::u16string(2, P) + u"去", {}, {2, 1}, "h.com"},
      {"a code inside an address", "http://a.com/::)", u"http://a.com" + std::u16string(1, P), {{0, 13}}, {}, ""},
      {"a code inside the anchor's text", "<a href=\"h.com\">去/::)了</a>", u"去" + std::u16string(1, P) + u"了", {}, {0, 3}, "h.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = build(c.text);
    EXPECT_EQ(d.text, c.shown);
    EXPECT_EQ(d.urlRangeArr, c.urls);
    EXPECT_EQ(d.htmlRange, c.html);
    EXPECT_EQ(d.htmlUrl, c.htmlUrl);
    // Compares the link mark on each character with the ranges, so the two ways of telling a link
    // cannot drift apart. Pictures are left out of the comparison.
    for (std::size_t i = 0; i < d.text.size(); ++i) {
      bool inLink = d.htmlRange.contains(static_cast<long>(i));
      for (const auto& r : d.urlRangeArr) inLink = inLink || r.contains(static_cast<long>(i));
      if (d.units[i].picture == 0) {
        EXPECT_EQ(d.units[i].link, inLink) << "unit " << i;
      }
    }
  }
}

TEST(ChatDisplayedTextTest, DamagedTextsBuildWithoutLosingTheirLength) {
  // Bytes that are not UTF-8, an anchor never closed, tags in the wrong order, a scheme without a
  // host, a zero byte and a code cut short. The length 7 is given because the string would
  // otherwise end at the zero byte.
  for (const std::string& text : {std::string("\xff\xfe[微笑]"), std::string("<a href=\"x\">"), std::string("</a><a >"),
                                  std::string("http://"), std::string("a\0b/::)", 7), std::string("/::")}) {
    const auto d = build(text);
    // Units and text are read by the same index, so they must be equally long whatever the input
    // was.
    EXPECT_EQ(d.units.size(), d.text.size());
    for (const auto& r : d.urlRangeArr) EXPECT_LE(r.end(), d.text.size());
    EXPECT_LE(d.htmlRange.end(), d.text.size());
  }
}

// Puts text views in a plain superview and collects the addresses they open, so a test can tell a
// link that opened from one that did not.
class ChatTextViewTest : public chattest::ChatTest {
 protected:
  // The frame's height of 0 lets the text decide the height. The jump block records addresses in
  // place of opening them. A test that wants the application to open them clears the block.
  std::shared_ptr<CTView> view(const std::string& text, platform::Rect frame = {10, 20, 300, 0}) {
    auto v = std::make_shared<CTView>(frame);
    superview->addSubview(v);
    v->setOriginString(text);
    v->urlJumpBlock = [this](const std::string& url) { opened.push_back(url); };
    return v;
  }
  std::shared_ptr<platform::View> superview = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 480));
  std::vector<std::string> opened;
};

TEST_F(ChatTextViewTest, TheViewTakesTheSizeItsTextNeeds) {
  struct Case {
    const char* name;
    std::string text;
    platform::Rect given;
    platform::Size size;
    double realHeight;
  };
  // Heights come to 20 a line plus 1. Sixty letters of 8 points fit 12 to a line in 100, so five
  // lines give 101. Twenty CJK characters fit 6 to a line, so four lines give 81. A wrapped text
  // keeps the full width of 100, though its lines fill just 96.
  const std::vector<Case> cases = {
      {"one short line shrinks", "你好", {10, 20, 200, 0}, {32, 21}, 21},
      {"a picture counts 18", "你好/::)", {10, 20, 200, 0}, {50, 21}, 21},
      {"a long text wraps in the width", std::string(60, 'a'), {0, 0, 100, 0}, {100, 101}, 101},
      {"CJK fills each line", "一二三四五六七八九十一二三四五六七八九十", {0, 0, 100, 0}, {100, 81}, 81},
      {"never lower than given", "你好", {0, 0, 200, 30}, {32, 30}, 21},
      {"empty: one point wide", "", {5, 6, 200, 30}, {1, 30}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = view(c.text, c.given);
    EXPECT_EQ(v->frame().origin, c.given.origin);
    EXPECT_EQ(v->frame().size, c.size);
    // The height of the text alone: 21 where the frame stays at the given 30, and 0 for an empty
    // text.
    EXPECT_EQ(v->realHeight, c.realHeight);
  }
}

TEST_F(ChatTextViewTest, TouchesMapToCharactersAndTapsOpenTheLinkUnderThem) {
  // A picture (0-18), then "http://a.com" from x 18, 8 points a letter: "h" 18-26, "t" 26-34 ...
  auto v = view("/::)http://a.com 好");
  // The picture takes index 0, so the address begins at 1.
  ASSERT_EQ(v->urlRangeArr(), (std::vector<CTRange>{{1, 12}}));
  struct Case {
    platform::Point at;
    long index;
  };
  // The nearest caret, less one: past a character's middle the touch is on it.
  for (const auto& c : std::vector<Case>{{{5, 10}, -1}, {{10, 10}, 0}, {{23, 10}, 1}, {{31, 10}, 2}, {{31, 21}, 2}, {{31, 21.5}, -1}}) {
    // At x 5 the nearest caret is the one before the picture, so the index is -1. At 23, past the
    // first letter's middle at 22, the caret is 2 and the index 1. The text is 21 high, so a touch
    // at 21.5 is below it and gives -1.
    EXPECT_EQ(v->characterIndexAt(c.at), c.index) << c.at.x << "," << c.at.y;
  }
  v->touchBegan({31, 10});
  // The touch is on index 2, yet the whole link is marked, not the one letter.
  EXPECT_EQ(v->changingRange, (CTRange{1, 12}));
  const auto runs = v->content.attributed(v->changingRange, v->touchColor);
  // Run 0 is the picture and run 1 the address.
  EXPECT_EQ(runs[1].color, platform::Color::redColor()) << "the touched link in the touch colour";
  v->touchEnded();
  EXPECT_TRUE(v->changingRange.empty());
  EXPECT_EQ(opened, (std::vector<std::string>{"http://a.com"}));

  v->touchBegan({10, 10});
  v->touchEnded();
  EXPECT_EQ(opened.size(), 1u) << "the picture is no link";
}

TEST_F(ChatTextViewTest, AnchorsOpenTheirHrefAndMovesOrCancelsOpenNothing) {
  auto v = view("看<a href=\"www.x.com\">这里</a>");
  // The characters are 16 points wide, so the anchor's two cover 16 to 48 and both 40 and 44 lie
  // on it, while 10 is on the character before.
  v->touchBegan({40, 10});
  EXPECT_EQ(v->changingRange, (CTRange{1, 2}));
  v->touchMoved({44, 10});
  EXPECT_EQ(v->changingRange, (CTRange{1, 2})) << "still on the link";
  v->touchEnded();
  EXPECT_EQ(opened, (std::vector<std::string>{"http://www.x.com"})) << "an href without a scheme opens over http";

  v->touchBegan({40, 10});
  // Leaving the link gives the touch up, so lifting the finger afterwards opens nothing. The
  // cancelled touch below must end the same way, even though an end still follows it.
  v->touchMoved({10, 10});
  EXPECT_TRUE(v->changingRange.empty());
  v->touchEnded();
  v->touchBegan({40, 10});
  v->touchesCancelled();
  v->touchEnded();
  EXPECT_EQ(opened.size(), 1u);

  auto browser = view("http://b.com");
  // Without a block the address goes to the application. Its list of opened addresses is shared,
  // so the last entry is checked and not the count.
  browser->urlJumpBlock = nullptr;
  browser->touchBegan({20, 10});
  browser->touchEnded();
  ASSERT_FALSE(platform::Application::shared().openedURLs().empty());
  EXPECT_EQ(platform::Application::shared().openedURLs().back(), "http://b.com");
}

TEST_F(ChatTextViewTest, TheLongPressMenuCopiesOrAddsTheOriginalTextAndHasNoReportItem) {
  // The menu shows over a text on a screen, where a finger meets its items.
  auto page = std::make_shared<platform::ViewController>();
  mztest::ui::showInWindow(page);
  page->view()->addSubview(superview);
  auto v = view("链接 http://a.com /::)");
  // The two CJK characters take the first 32 points, so 60 falls within the address and the touch
  // has a link to open.
  v->touchBegan({60, 10});
  ASSERT_FALSE(v->changingRange.empty());
  v->longPressBegan();
  // The finger still lifts after a long press. That end must not count as a tap, or the link would
  // open behind the menu.
  v->touchEnded();
  EXPECT_TRUE(opened.empty()) << "a long press on a link opens nothing";
  auto& menu = platform::MenuController::shared();
  ASSERT_TRUE(menu.isMenuVisible());
  std::vector<std::string> titles;
  for (const auto& item : menu.menuItems()) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"拷贝", "添加到快捷回复"}));
  EXPECT_EQ(menu.targetRect(), v->frame());
  EXPECT_TRUE(v->isFirstResponder() || !v->window());

  ASSERT_TRUE(mztest::ui::tapButton("拷贝"));
  EXPECT_FALSE(menu.isMenuVisible());

  // The gestures reach the view once it is in a superview: a press and hold shows the menu, a tap
  // on a link opens it.
  std::shared_ptr<platform::GestureRecognizer> press, tap;
  // The recognizers are told apart by type, so the test does not depend on the order in which the
  // view adds them.
  for (const auto& g : v->gestureRecognizers()) {
    if (std::dynamic_pointer_cast<platform::LongPressGestureRecognizer>(g)) press = g;
    if (std::dynamic_pointer_cast<platform::TapGestureRecognizer>(g)) tap = g;
  }
  ASSERT_TRUE(press && tap);
  // Hidden first, so that finding the menu visible afterwards can only be the press's doing.
  menu.setMenuVisible(false);
  ASSERT_TRUE(press->perform({20, 10}));
  EXPECT_TRUE(menu.isMenuVisible());
  ASSERT_TRUE(tap->perform({60, 10}));
  EXPECT_EQ(opened, (std::vector<std::string>{"http://a.com"}));
  opened.clear();
  EXPECT_EQ(platform::Pasteboard::general().string(), "链接 http://a.com /::)") << "codes, not pictures";

  // Each reply serves once, so the first choice of the menu item succeeds and the second is
  // refused.
  http->on("POST", "/mobile/api/quick_reply").once().json({{"code", 0}, {"msg", ""}, {"data", {{{"id", 9}, {"content", "x"}}}}});
  http->on("POST", "/mobile/api/quick_reply").once().json({{"code", 50001}, {"msg", "快捷回复太多了"}});
  v->longPressBegan();
  ASSERT_TRUE(mztest::ui::tapButton("添加到快捷回复"));
  // The first answer is let in before the menu is opened again, which keeps the two toasts in the
  // order checked below.
  mztest::settle();
  v->longPressBegan();
  ASSERT_TRUE(mztest::ui::tapButton("添加到快捷回复"));
  mztest::settle();
  // Success shows a fixed text of the program's own, and a refusal shows the text the server sent.
  EXPECT_EQ(toasts, (std::vector<std::string>{"添加快捷回复成功", "快捷回复太多了"}));
  EXPECT_EQ(http->requests().at(0).parameters().at("content"), "链接 http://a.com /::)");
}

}  // namespace
