// The tag editor's chip views: the flow maths and input limits on the fixed metrics, the chip
// looks, the marked match of a filter row, and the three child screens driven as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "customers/screens/MZCustomerTagsViewController.h"
#include "customers/screens/MZTagLayout.h"
#include "customers/screens/TagCollectionViewCell.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/ScreenText.h"
#include "tests/customers/screens/TagScreensTestSupport.h"

namespace tagstest {
namespace {

namespace ui = mztest::ui;
using Flow = MZCustomerTagsFlowLayout;
using Selected = MZCustomerSelectedTagsViewController;
using Cell = MZCustomerFilterTagTableViewCell;

// Two chips of 143 fill a line: the second starts at 13 + 143 + 8 = 164 and ends at 307, which is
// 320 - 13. One of 144 would end at 308, so it goes to the next line at 13 + 25 + 8 = 46. The
// height is the last line's bottom plus 13, so 51 for one line and 84 for two. A chip is cut to
// 320 - 26 = 294 at most.
TEST(CustomerTagChips, ChipsFlowInLinesOnTheFixedMetrics) {
  struct Case {
    const char* name;
    std::vector<float> widths;
    bool header;
    std::vector<platform::Rect> frames;
    double height;
  };
  // 320 wide: chips from x 13, 8 apart, lines 25 high and 8 apart; a line ends 13 from the right.
  const std::vector<Case> cases = {
      {"none", {}, false, {}, 13},
      {"none under the header", {}, true, {}, 13},
      {"one line", {100, 100}, false, {{13, 13, 100, 25}, {121, 13, 100, 25}}, 51},
      {"exactly to the edge", {143, 143}, false, {{13, 13, 143, 25}, {164, 13, 143, 25}}, 51},
      {"one point over wraps", {143, 144}, false, {{13, 13, 143, 25}, {13, 46, 144, 25}}, 84},
      {"too wide for a line is cut", {400, 50}, false, {{13, 13, 294, 25}, {13, 46, 50, 25}}, 84},
      {"under the header", {60}, true, {{13, 51, 60, 25}}, 89},
      {"three of 100", {100, 100, 100}, false, {{13, 13, 100, 25}, {121, 13, 100, 25}, {13, 46, 100, 25}}, 84},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = Flow::place(c.widths, 320, c.header);
    EXPECT_EQ(lines.frames, c.frames);
    EXPECT_EQ(lines.height, c.height);
  }
  // The header is 38 high, so the first line below it starts at 38 + 13 = 51. Without chips the
  // header adds nothing to the height, as the second case shows.
  EXPECT_EQ(Flow::headerFrame(320), platform::Rect(0, 0, 320, 38));
  // Lines of one wide chip each: four lines are exactly the 150-point clamp, a fifth goes past it.
  EXPECT_EQ(Flow::place({300, 300, 300, 300}, 320, false).height, 150);
  // Each further line adds 25 + 8 = 33. Four lines take 13 + 100 + 24 + 13 = 150 and five take
  // 183.
  EXPECT_EQ(Flow::place({300, 300, 300, 300, 300}, 320, false).height, 183);
}

struct FixedWidths : WaterFlowLayoutDelegate {
  std::vector<double> widths;
  // An index past the list gives width 0 instead of reading beyond its end. The height of 20 plays
  // no part in the frames, whose chips are 40 high.
  platform::Size sizeForItemAtIndex(std::size_t index) override { return {index < widths.size() ? widths[index] : 0, 20}; }
};

// Item 0 is a full-width row and item 1 a chip of fixed size; widths count from item 2, each with
// 30 added, so 50 gives 80. The first such chip starts at 10 + 114 + 10 = 134. After one of 130
// the next would start at 274 and end at 404, past 320, so it goes to x 15 one line, or 45 points,
// lower.
TEST(CustomerTagChips, TheSecondChipLayoutPlacesARowAFixedChipThenLinesOfChips) {
  struct Case {
    const char* name;
    std::vector<double> widths;  // asked for items 0, 1, 2, ... (the first two are not asked)
    std::vector<platform::Rect> frames;
    double contentHeight;
  };
  // Screen and view 320 wide.
  const std::vector<Case> cases = {
      {"nothing", {}, {}, 89},
      {"the row and the fixed chip", {0, 0}, {{0, 0, 320, 44}, {10, 54, 114, 40}}, 89},
      {"a chip after the fixed one", {0, 0, 50}, {{0, 0, 320, 44}, {10, 54, 114, 40}, {134, 49, 80, 40}}, 89},
      {"a chip that does not fit starts a line at 15",
       {0, 0, 100, 100},
       {{0, 0, 320, 44}, {10, 54, 114, 40}, {134, 49, 130, 40}, {15, 94, 130, 40}},
       134},
      {"wide chips are capped: 255 on the first line, 300 later",
       {0, 0, 400, 400},
       {{0, 0, 320, 44}, {10, 54, 114, 40}, {15, 94, 255, 40}, {15, 139, 300, 40}},
       179},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto widths = std::make_shared<FixedWidths>();
    widths->widths = c.widths;
    MZTagLayout layout;
    // The local pointer keeps the delegate alive for the whole case, whatever kind of hold the
    // layout has on it.
    layout.delegate = widths;
    EXPECT_EQ(layout.prepareLayout(c.widths.size(), 320, 320), c.frames);
    // The height is the bottom of the last line: 49 + 40 = 89, then 45 more for each further line.
    // It is 89 even when there are no items.
    EXPECT_EQ(layout.contentSize(), platform::Size(320, c.contentHeight));
    if (c.frames.size() > 2) {
      // For a measured chip this is the bottom of its line, 40 below its top. Item 0 gives 0.
      EXPECT_EQ(layout.contentHeightWithIndexPath(c.frames.size() - 1), c.frames.back().y() + 40);
    }
    EXPECT_EQ(layout.contentHeightWithIndexPath(0), 0);
  }
}

TEST(CustomerTagChips, TheCheckMarkCellTakesItsLookWhenItEntersAView) {
  auto cell = std::make_shared<TagCollectionViewCell>();
  platform::View holder;
  holder.addSubview(cell);
  // Nothing but addSubview happens between building the cell and these checks, so entering a view
  // must be enough to set the look.
  EXPECT_EQ(cell->bgView->layer().borderWidth(), 0.5);
  EXPECT_EQ(cell->bgView->layer().cornerRadius(), 4);
  EXPECT_EQ(cell->bgView->backgroundColor(), platform::Color::whiteColor());
  EXPECT_EQ(cell->tagLb->backgroundColor(), platform::Color::clear());
}

TEST(CustomerTagChips, LooksByTypeAndSelection) {
  const auto red = platform::Color::rgb255(255, 80, 80);
  struct Case {
    unsigned type;
    bool selected;
    platform::Color border, text, background;
  };
  // The types use red in opposite ways: type 0 fills with red when selected, while type 1 goes
  // from grey to red words on white, the look of an unselected type 0.
  const std::vector<Case> cases = {
      {0, false, red, red, platform::Color::whiteColor()},
      {0, true, red, platform::Color::whiteColor(), red},
      {1, false, platform::Color::rgb255(204, 204, 204), platform::Color::rgb255(102, 102, 102), platform::Color::rgb255(243, 244, 245)},
      {1, true, red, red, platform::Color::whiteColor()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.selected ? " selected" : ""));
    // The look follows whichever comes last, the type or the selection.
    for (const bool typeFirst : {true, false}) {
      // A new chip for each order, so that no colour from the other order can hide a setter that
      // fails to redraw.
      auto chip = std::make_shared<MZCustomerTagButtonCell>(platform::Rect(0, 0, 60, 25));
      EXPECT_EQ(chip->tagButtonType, 0u);
      if (typeFirst) chip->setTagButtonType(c.type);
      chip->setSelected(c.selected);
      if (!typeFirst) chip->setTagButtonType(c.type);
      chip->setText("老客户");
      EXPECT_EQ(chip->tagLbl->text(), "老客户");
      EXPECT_EQ(chip->tagLbl->layer().borderColor(), c.border);
      EXPECT_EQ(chip->tagLbl->textColor(), c.text);
      EXPECT_EQ(chip->tagLbl->backgroundColor(), c.background);
      // Half of the 25-point height, which makes the ends round.
      EXPECT_EQ(chip->tagLbl->layer().cornerRadius(), 12.5);
      EXPECT_EQ(chip->tagLbl->layer().borderWidth(), 0.5);
    }
  }
  auto other = std::make_shared<MZCustomerTagButtonCell>(platform::Rect(0, 0, 60, 25));
  other->setSelected(true);
  // The chip was filled red as a selected type 0. Neither the change to type 7 nor the
  // un-selecting after it has colours to apply, so the red stays.
  other->setTagButtonType(7);
  other->setSelected(false);
  EXPECT_EQ(other->tagLbl->backgroundColor(), red) << "another type keeps the colours it had";
}

TEST(CustomerTagChips, InputIsCutToThirtyUnitsAndToTheLineOnCharacterBoundaries) {
  // The emoji is a surrogate pair. After 29 letters it would reach 31 units, and keeping one half
  // to make 30 would leave a broken character, so it goes whole.
  const std::string smile = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    const char* name;
    std::string typed;
    double viewWidth;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"short stays", "abc", 320, "abc"},
      {"thirty one letters lose one", std::string(31, 'a'), 1000, std::string(30, 'a')},
      {"an emoji across the limit goes whole", std::string(29, 'a') + smile, 1000, std::string(29, 'a')},
      // 14 points a character; below 320 − 46 = 274 leaves 19 of them.
      {"wide text is cut below the line", std::string(), 320, std::string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.typed.empty()) continue;
    EXPECT_EQ(Selected::limitedInput(c.typed, c.viewWidth), c.kept);
  }
  std::string chinese, nineteen;
  for (int i = 0; i < 25; ++i) chinese += "茶";
  for (int i = 0; i < 19; ++i) nineteen += "茶";
  // 25 characters are within the thirty units, so it is the width that cuts here: 19 take 266
  // points, below 274, and 20 would take 280.
  EXPECT_EQ(Selected::limitedInput(chinese, 320), nineteen);
  // Three characters of 14 points, plus 10 points at each end.
  EXPECT_EQ(Selected::chipWidth("老客户"), 42 + 20);
  // An empty field is measured by its placeholder of four characters, 4 times 14 = 56, so it does
  // not shrink to its 20 points of padding.
  EXPECT_EQ(Selected::inputWidth(""), 56 + 20) << "the placeholder's width";
}

TEST(CustomerTagChips, AFilterRowMarksTheFirstMatchIgnoringCase) {
  const auto accent = platform::Color::rgb255(255, 80, 80);
  using Runs = platform::AttributedText;
  struct Case {
    const char* name;
    std::string tag, search;
    Runs runs;
  };
  // The marked run keeps the tag's own spelling: searching "LONG" marks "Long". A match at the
  // start leaves no empty run before it. Case is ignored but accents are not, so "cafe" does not
  // match "Café".
  const std::vector<Case> cases = {
      {"no search text", "Longjing", "", {{"Longjing"}}},
      {"other case at the start", "Longjing", "LONG", {{"Long", std::nullopt, accent}, {"jing"}}},
      {"the first of two", "茶叶茶", "茶", {{"茶", std::nullopt, accent}, {"叶茶"}}},
      {"in the middle", "老客户们", "客户", {{"老"}, {"客户", std::nullopt, accent}, {"们"}}},
      {"only without accents stays unmarked", "Café", "cafe", {{"Café"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cell::markedName(c.tag, c.search), c.runs);
  }
}

class CustomerTagChipsScreen : public TagScreenTest {
 protected:
  // Opens the editor on the shop's tags and the ones the customer already carries. Both replies
  // are scripted before the push, because the editor loads them as it appears.
  std::shared_ptr<MZCustomerTagsViewController> open(json shop, json carried) {
    http->on("GET", "/gw/oauthentry/mzv.crm.tags/1.0.0/get").once().json({{"response", {{"tags", std::move(shop)}}}});
    http->on("GET", "/gw/oauthentry/mzv.crm.tags.user/1.0.0/get").once().json({{"response", {{"tags", std::move(carried)}}}});
    editor = MZCustomerTagsViewController::initWithCustomerName("陈小姐", 5, 0, nullptr);
    push(editor);
    settle();
    return editor;
  }
  // Ids count up from firstId in list order. A customer's tag has to be given the id it has in the
  // shop's list, so a test passes firstId when its list starts further down.
  static json tags(const std::vector<std::string>& names, int firstId = 1) {
    json out = json::array();
    for (const auto& n : names) out.push_back({{"id", firstId++}, {"name", n}});
    return out;
  }
  // Gives null when no chip has this name. Most callers dereference the result at once, so the
  // name must be among the shop's tags.
  std::shared_ptr<MZCustomerTagButtonCell> shopChip(const std::string& name) const {
    for (const auto& c : editor->allTagsVC->chips())
      if (c->text() == name) return c;
    return nullptr;
  }
  std::vector<std::string> chosen() const {
    std::vector<std::string> out;
    for (const auto& c : editor->selectedTagsVC->chips()) {
      // Runs at each call, so a test that compares the chosen names also checks that the chips
      // have the type of the upper view.
      EXPECT_EQ(c->tagButtonType, MZCustomerTagButtonCell::kSelectedTagsChip);
      out.push_back(c->text());
    }
    return out;
  }
  std::shared_ptr<MZCustomerTagsViewController> editor;
};

TEST_F(CustomerTagChipsScreen, TheChosenChipsGrowUpToTheClampAndTheShopTagsMoveWithThem) {
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) names.push_back("常买的茶叶" + std::to_string(i));
  open(tags(names), json::array());
  // The height the two views share: whatever the chosen chips take is missing from the shop's tags
  // below.
  const double full = editor->view()->bounds().height();
  auto selected = editor->selectedTagsVC->view();
  EXPECT_EQ(selected->frame().height(), 51) << "the input item alone";
  EXPECT_EQ(editor->allTagsVC->view()->frame().y(), 51);
  ASSERT_TRUE(shopChip(names[0]));
  // Measured inside the shop's own view, 38 of header + 13; it equals the 51 above by its numbers,
  // not because the two are linked.
  EXPECT_EQ(shopChip(names[0])->frame().y(), 51) << "the first line lies under the header";

  double previous = 51;
  for (const auto& name : names) {
    ASSERT_TRUE(ui::tapView(*shopChip(name)));
    const double content = editor->selectedTagsVC->layout.contentHeight();
    const double h = selected->frame().height();
    // The view is as high as its chips until they pass 150, then stays there while the content
    // goes on growing.
    EXPECT_EQ(h, std::min(content, 150.0));
    EXPECT_GE(h, previous);
    previous = h;
    const auto below = editor->allTagsVC->view()->frame();
    EXPECT_EQ(below.y(), h);
    // The shop's view has to start where the chosen chips end and fill the rest, with no gap or
    // overlap after any tap.
    EXPECT_EQ(below.height(), full - h) << name;
  }
  EXPECT_EQ(selected->frame().height(), 150);
  EXPECT_GT(editor->selectedTagsVC->layout.contentHeight(), 150) << "the rest scrolls inside the view";
  // The filter view is not in the hierarchy at this point, so its stored frame is compared. It
  // must already be right when typing brings the view in.
  EXPECT_EQ(editor->filterTagsVC->frame, editor->allTagsVC->frame) << "the filter view moves along, off screen";
}

TEST_F(CustomerTagChipsScreen, DeleteInTheEmptyInputMarksTheLastChipThenRemovesIt) {
  open(tags({"龙井", "老客户", "白茶"}), tags({"龙井", "老客户"}));
  auto& input = *editor->selectedTagsVC->inputTextField;
  ASSERT_TRUE(input.becomeFirstResponder());
  // With no text to delete, the key acts on the chips. The first press just marks the last one and
  // changes no data, so the customer's tags are touched by the second press alone.
  input.deleteBackward();
  ASSERT_EQ(chosen(), (std::vector<std::string>{"龙井", "老客户"}));
  EXPECT_TRUE(editor->selectedTagsVC->chips()[1]->isSelected()) << "marked first";
  EXPECT_FALSE(editor->dataSourceService->isChanged());
  input.deleteBackward();
  EXPECT_EQ(chosen(), (std::vector<std::string>{"龙井"}));
  // The marked chip is gone, so no mark may be left pointing at its place.
  EXPECT_FALSE(editor->selectedTagsVC->selectedIndexPath);
  EXPECT_FALSE(shopChip("老客户")->isSelected()) << "the shop's chip follows";
  EXPECT_TRUE(input.isFirstResponder());
  EXPECT_TRUE(editor->dataSourceService->isChanged());
}

TEST_F(CustomerTagChipsScreen, AChipIsMarkedByATapAndItsMenuDeletesIt) {
  open(tags({"龙井", "老客户"}), tags({"龙井", "老客户"}));
  auto first = editor->selectedTagsVC->chips()[0];
  ASSERT_TRUE(ui::tapView(*first));
  auto& menu = platform::MenuController::shared();
  ASSERT_EQ(menu.menuItems().size(), 1u);
  EXPECT_EQ(menu.menuItems()[0].title, "删除");
  EXPECT_TRUE(first->isSelected());
  ASSERT_TRUE(ui::tapView(*first));
  // Read from the line again, so the check is on the chip that is there now, whatever the tap did
  // to the earlier object.
  EXPECT_FALSE(editor->selectedTagsVC->chips()[0]->isSelected()) << "a second tap un-marks";
  EXPECT_FALSE(menu.isMenuVisible()) << "and closes the menu";
  ASSERT_TRUE(ui::tapView(*editor->selectedTagsVC->chips()[0]));
  ASSERT_TRUE(menu.isMenuVisible());
  // Starting to edit is another way to end the mark, beside the second tap; the menu belongs to
  // the mark and goes with it.
  ASSERT_TRUE(editor->selectedTagsVC->inputTextField->becomeFirstResponder());
  EXPECT_FALSE(editor->selectedTagsVC->chips()[0]->isSelected()) << "editing the input un-marks";
  EXPECT_FALSE(menu.isMenuVisible()) << "and closes the menu";
  ASSERT_TRUE(ui::tapView(*editor->selectedTagsVC->chips()[0]));
  ASSERT_TRUE(ui::tapButton("删除"));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_EQ(chosen(), (std::vector<std::string>{"老客户"}));
  EXPECT_FALSE(shopChip("龙井")->isSelected());
  // The menu controller is shared by the whole process, so it is cleared to keep its items out of
  // later tests.
  menu.reset();
}

// The mark belongs to the tag it was put on, not to a place in the line: when the shop's chips
// take a chosen tag away or add one, the marked chip stays the one drawn marked, the one a tap
// un-marks, and its "删除" removes that tag; or the mark is gone with it. The touch on the shop's
// chip closes the menu, as any touch outside it does.
TEST_F(CustomerTagChipsScreen, TheMarkStaysWithItsTagWhenTheShopChipsChangeTheLine) {
  const auto red = platform::Color::rgb255(255, 80, 80);
  // Drawn marked: white words on red.
  auto drawnMarked = [&] {
    std::vector<std::string> out;
    for (const auto& c : editor->selectedTagsVC->chips())
      if (c->tagLbl->backgroundColor() == red && c->tagLbl->textColor() == platform::Color::whiteColor()) out.push_back(c->text());
    return out;
  };
  auto& menu = platform::MenuController::shared();
  struct Case {
    const char* name;
    std::vector<std::string> shopTapsBefore;  // chosen in the shop's chips before the mark
    std::string marked;
    std::string shopTapAfter;  // a shop chip tapped while the mark shows
    std::vector<std::string> marksAfter;
    std::vector<std::string> afterDelete;  // the chosen chips once "删除" is pressed, if it still shows
  };
  // In the second case the line is 龙井, 老顾客, 批发客户 with the mark at index 2. Taking 老顾客 away moves
  // the marked tag to index 1; a mark kept as a number would now point past the end. Deleting then
  // leaves 龙井 alone.
  const std::vector<Case> cases = {
      {"the marked tag taken away", {"老顾客", "批发客户"}, "老顾客", "老顾客", {}, {}},
      {"a tag before the mark taken away", {"老顾客", "批发客户"}, "批发客户", "老顾客", {"批发客户"}, {"龙井"}},
      {"a tag added after the mark", {"老顾客"}, "老顾客", "同城", {"老顾客"}, {"龙井", "同城"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(tags({"龙井", "老顾客", "批发客户", "同城"}), tags({"龙井"}));
    for (const auto& name : c.shopTapsBefore) ASSERT_TRUE(ui::tapView(*shopChip(name)));
    const auto names = chosen();
    // Finds the chip's place by its tag. A row must name a tag that is chosen by now, or the index
    // would lie past the last chip.
    const auto at = std::find(names.begin(), names.end(), c.marked) - names.begin();
    ASSERT_TRUE(ui::tapView(*editor->selectedTagsVC->chips()[at]));
    ASSERT_EQ(drawnMarked(), std::vector<std::string>{c.marked});
    ASSERT_TRUE(ui::tapView(*shopChip(c.shopTapAfter)));
    EXPECT_EQ(drawnMarked(), c.marksAfter);
    EXPECT_FALSE(menu.isMenuVisible()) << "the touch on the shop's chip closes the menu";
    if (c.marksAfter.empty()) {
      // These names fit the one row that loses its mark. Another row with empty marksAfter would
      // need the same chips left over.
      EXPECT_EQ(chosen(), (std::vector<std::string>{"龙井", "批发客户"}));
    } else {
      const auto now = chosen();
      // The place is looked up again after the shop's tap, since the marked tag may have moved.
      const auto marked = editor->selectedTagsVC->chips()[std::find(now.begin(), now.end(), c.marksAfter[0]) - now.begin()];
      ASSERT_TRUE(ui::tapView(*marked));
      EXPECT_TRUE(drawnMarked().empty()) << "a tap on the marked chip un-marks it, wherever the line moved it";
      // The tap before took the mark off, so this one puts it back and opens the menu again, this
      // time over the chip in its new place.
      ASSERT_TRUE(ui::tapView(*marked));
      ASSERT_TRUE(menu.isMenuVisible());
      EXPECT_EQ(menu.targetView(), marked) << "the menu shows over the marked chip";
      ASSERT_TRUE(ui::tapButton("删除"));
      EXPECT_EQ(chosen(), c.afterDelete);
    }
    menu.reset();
  }
}

// The input and the filter rows keep their words 10 points from the ends, as the chips do: the
// typed name stays inside its rounded outline, and a matching name does not touch the screen's edge.
TEST_F(CustomerTagChipsScreen, TheInputAndTheMatchesDrawTheirWordsTenPointsIn) {
  // The columns, in points, where the view draws in this colour: first and last.
  auto inkColumns = [](const platform::View& view, platform::Color ink) {
    // At scale 1 a pixel is a point, so the columns compare directly with the layout's numbers.
    const auto image = view.renderImage(1);
    std::optional<int> first, last;
    for (int x = 0; x < image->pixelWidth(); ++x)
      for (int y = 0; y < image->pixelHeight(); ++y)
        if (image->pixel(x, y) == ink) {
          if (!first) first = x;
          last = x;
          break;
        }
    // Without any ink both ends are -1, which fails the check on the first column; a view that
    // drew nothing cannot pass.
    return std::make_pair(first.value_or(-1), last.value_or(-1));
  };
  open(tags({"老顾客", "批发客户"}), json::array());
  auto& input = *editor->selectedTagsVC->inputTextField;
  input.setTextColor(platform::Color::black());
  ASSERT_TRUE(input.becomeFirstResponder());
  ASSERT_TRUE(ui::type(input, "客户"));
  settle();
  // The field's text was set to black above, so the black columns are those of the typed words.
  const auto field = inkColumns(input, platform::Color::black());
  const double width = input.bounds().width();
  EXPECT_GE(field.first, 10) << "the typed name starts 10 points in";
  EXPECT_LE(field.second, width - 10) << "and ends 10 points before the outline's end";

  auto& table = *editor->filterTagsVC->tableView;
  // 老顾客 contains 客 but not 客户, so a single row is left.
  ASSERT_EQ(rowTexts(table), (std::vector<std::string>{"批发客户"}));
  auto cell = table.cellForRow(platform::IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  const auto row = inkColumns(*cell, platform::Color::rgb255(255, 80, 80));
  // Red is used for the match alone, so the first red column lies after the 10 points and two
  // characters of 14, at 38 or later.
  EXPECT_GE(row.first, 10 + 2 * 14) << "the marked 客户 follows 批发, which starts 10 points in";
}

TEST_F(CustomerTagChipsScreen, TheBlankAfterTheChipsLiesBesideTheFieldAndATapThereEndsTheInput) {
  // Two short chips leave the field in the middle of the line: the blank must not lie under it.
  open(tags({"龙井", "白茶"}), tags({"龙井", "白茶"}));
  auto selected = editor->selectedTagsVC;
  std::shared_ptr<platform::View> blank;
  // Walks the view tree for the view with this accessibility label. It is a std::function because
  // the lambda has to call itself by name.
  std::function<void(const std::shared_ptr<platform::View>&)> find = [&](const std::shared_ptr<platform::View>& v) {
    if (platform::accessibility::label(*v) == "完成输入") blank = v;
    for (const auto& s : v->subviews()) find(s);
  };
  find(selected->view());
  ASSERT_TRUE(blank);
  // Both frames are taken in window coordinates, since rectangles from different parents could not
  // be compared otherwise.
  const auto field = selected->inputTextField->convertRectToWindow(selected->inputTextField->bounds());
  const auto area = blank->convertRectToWindow(blank->bounds());
  EXPECT_FALSE(area.intersects(field)) << "beside the field, not under it";
  auto window = ui::keyWindow();
  ASSERT_TRUE(window);
  // Being clear of the field is not enough: another view on top would catch the touch, so the
  // window itself is asked what lies there.
  EXPECT_EQ(window->hitTest({area.midX(), area.midY()}), blank) << "a finger at its middle reaches it";
  ASSERT_TRUE(selected->inputTextField->becomeFirstResponder());
  ASSERT_TRUE(ui::tapView(*blank));
  EXPECT_FALSE(selected->inputTextField->isFirstResponder()) << "the tap ends the input";
}

TEST_F(CustomerTagChipsScreen, TypingSwapsInTheMatchesAndAPickBringsTheShopTagsBack) {
  // The customer's tag starts at id 2, the id 老客户 has in the shop's list, so both sides speak of
  // the same tag.
  open(tags({"Longjing", "老客户", "long leaf"}), tags({"老客户"}, 2));
  // The shop's tags read under their heading, after the customer's own and the input.
  const auto printed = platform::screen::ScreenText::capture().text();
  const auto heading = printed.find("所有标签");
  ASSERT_NE(heading, std::string::npos) << printed;
  // The input is found by its placeholder. A missing text gives npos, the largest value, so this
  // check fails as well when the placeholder is not on screen.
  EXPECT_LT(printed.find("输入标签"), heading);
  EXPECT_LT(heading, printed.find("Longjing"));
  auto& input = *editor->selectedTagsVC->inputTextField;
  ASSERT_TRUE(input.becomeFirstResponder());
  ASSERT_TRUE(ui::type(input, "LO"));
  settle();
  // The two lists take turns: the matches enter the hierarchy and the shop's tags leave it, so
  // they are not stacked over each other.
  EXPECT_TRUE(editor->filterTagsVC->view()->superview());
  EXPECT_FALSE(editor->allTagsVC->view()->superview());
  auto& table = *editor->filterTagsVC->tableView;
  ASSERT_EQ(rowTexts(table), (std::vector<std::string>{"Longjing", "long leaf"}));
  auto cell = std::dynamic_pointer_cast<Cell>(table.dataSource()->cellForRow(table, platform::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(cell);
  // The label has to show what markedName gives for this row and the typed text; the runs
  // themselves are checked in the test of that function.
  EXPECT_EQ(cell->filterTagLbl->attributedText(), Cell::markedName("long leaf", "LO"));

  // Picking a row does three things at once: it adds the tag after the chosen ones, empties the
  // input, and with that brings the shop's tags back, where the picked tag now shows as selected.
  ASSERT_TRUE(ui::selectRow(table, platform::IndexPath::forRow(1, 0)));
  settle();
  EXPECT_EQ(chosen(), (std::vector<std::string>{"老客户", "long leaf"}));
  EXPECT_EQ(input.text(), "");
  EXPECT_TRUE(editor->allTagsVC->view()->superview());
  EXPECT_FALSE(editor->filterTagsVC->view()->superview());
  EXPECT_TRUE(shopChip("long leaf")->isSelected());
}

}  // namespace
}  // namespace tagstest
