/*
 * Exercises the two colour pickers of the marketing screens: one that has its ten colours at once
 * and one whose colours come from the gateway. A test builds a sheet through the fixture, sets the
 * marked colour and the finish block before showing it, and then advances the clock by 0.25 s for
 * the panel to slide. Swatches are buttons in hostView with tags from 1, and the mark is a further
 * view there with a tag of its own. A sheet counts as closed once its view has no superview.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "marketing/MZVoucherOptionManager.h"
#include "marketing/screens/MZMarketColorSheets.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"

namespace markettest {
namespace {

namespace ui = mztest::ui;

class ColourSheets : public MarketingScreensTest {
 protected:
  template <class Sheet>
  std::shared_ptr<Sheet> make(const char* identifier) {
    auto made = platform::ScreenRegistry::shared().instantiate("Market", identifier);
    EXPECT_TRUE(made);
    return std::dynamic_pointer_cast<Sheet>(*made);
  }
  template <class Sheet>
  void show(const std::shared_ptr<Sheet>& sheet) {
    sheet->view()->setFrame(platform::Screen::main().bounds());
    sheet->showInWindow();
  }
  // Keeps buttons and so leaves out the mark, which shares hostView but is no button. The tags
  // come in the order of the subviews, so a comparison with a whole vector checks the order of the
  // swatches as well as their number.
  static std::vector<long> swatchTags(const std::shared_ptr<MZMarketColorSheetBase>& sheet) {
    std::vector<long> tags;
    for (const auto& v : sheet->hostView->subviews())
      if (std::dynamic_pointer_cast<platform::Button>(v)) tags.push_back(v->tag());
    return tags;
  }
  static std::shared_ptr<platform::Button> swatch(const std::shared_ptr<MZMarketColorSheetBase>& sheet, long tag) {
    return std::dynamic_pointer_cast<platform::Button>(sheet->hostView->viewWithTag(tag));
  }
  static bool onScreen(const std::shared_ptr<MZMarketColorSheetBase>& sheet) { return sheet->view()->superview() != nullptr; }
};

TEST_F(ColourSheets, TheFontSheetHandsOverTheTappedColourAndCloses) {
  auto sheet = make<MZMarketFontSheet>("fontSheet");
  std::vector<std::string> chosen;
  sheet->selectedColor = "#3C78DA";  // differs from "#3c78da" in case only: no mark
  sheet->finishBlock = [&](const std::string& hex) { chosen.push_back(hex); };
  show(sheet);
  EXPECT_EQ(swatchTags(sheet), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_FALSE(sheet->hostView->viewWithTag(MZMarketColorSheetBase::kMarkTag));
  ui::advance(0.25);
  const auto panel = sheet->sheetView->frame();
  EXPECT_EQ(panel.maxY(), sheet->view()->bounds().height());

  ASSERT_TRUE(ui::tap(*swatch(sheet, 2)));
  // The colour is reported during the tap, ahead of the closing slide; the sheet is still on
  // screen here and leaves it 0.25 s later.
  EXPECT_EQ(chosen, std::vector<std::string>{"#222222"});
  auto mark = sheet->hostView->viewWithTag(MZMarketColorSheetBase::kMarkTag);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->frame(), swatch(sheet, 2)->frame());
  EXPECT_TRUE(onScreen(sheet));
  ui::advance(0.25);
  EXPECT_FALSE(onScreen(sheet));
}

TEST_F(ColourSheets, SwatchesSitInFiveColumnsSpreadOverTheWidth) {
  // W 320: columns 44 apart plus (320 − 220) / 6 between; H 88 + 3 × 10 spreads two rows evenly.
  const struct {
    // Positions count from 0 while tags count from 1. Position 4 is the last column: x = 176 +
    // 83.33 = 259.33, so its 44 end at 303.33 and leave 16.67 on the right, as on the left.
    // Position 5 wraps to the second row, and position 10 opens a third at y 118.
    std::size_t position;
    double x, y;
  } cases[] = {{0, 100.0 / 6, 10}, {4, 4 * 44 + 5 * 100.0 / 6, 10}, {5, 100.0 / 6, 44 + 20}, {10, 100.0 / 6, 88 + 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const auto origin = MZMarketColorSheetBase::swatchOrigin(c.position, 320, 118);
    EXPECT_DOUBLE_EQ(origin.x, c.x);
    EXPECT_DOUBLE_EQ(origin.y, c.y);
  }
}

TEST_F(ColourSheets, AnyTapAwayFromASwatchClosesTheSheetWithoutAChoice) {
  int calls = 0;
  const std::pair<const char*, std::function<bool(MZMarketFontSheet&)>> ways[] = {
      {"the swatch area between the rows", [](MZMarketFontSheet& s) { return ui::tapView(*s.hostView); }},
      {"the cancel button", [](MZMarketFontSheet& s) { return ui::tap(*s.cancelButton); }},
  };
  for (const auto& [where, tapAway] : ways) {
    SCOPED_TRACE(where);
    // A new sheet for each opening, as the screens that open one make it.
    auto sheet = make<MZMarketFontSheet>("fontSheet");
    sheet->finishBlock = [&](const std::string&) { ++calls; };
    show(sheet);
    ui::advance(0.25);  // the panel slides in before a finger meets it
    ASSERT_TRUE(tapAway(*sheet));
    ui::advance(0.25);
    EXPECT_FALSE(onScreen(sheet));
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(ColourSheets, TheCardColourSheetShowsTheOptionColoursOnceTheyArrive) {
  http->on("POST", gateway(kOptions)).hold().json(optionLists(11));
  auto sheet = make<MZMarketWXColorSheet>("colorSheet");
  sheet->selectedColor = "#2c9f67";
  std::vector<mzMemberOptionItem> chosen;
  sheet->finishBlock = [&](const mzMemberOptionItem& item) { chosen.push_back(item); };
  show(sheet);
  EXPECT_TRUE(swatchTags(sheet).empty());
  EXPECT_EQ(sheet->panelHeight(), 239);  // the scene's own height until a list is known

  http->releaseHeld();
  settle();
  EXPECT_EQ(sheet->panelHeight(), 301);  // 5, 5 and 1
  EXPECT_EQ(sheet->sheetView->frame().height(), 301);
  EXPECT_EQ(swatchTags(sheet).size(), 11u);
  auto mark = sheet->hostView->viewWithTag(MZMarketColorSheetBase::kMarkTag);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->frame(), swatch(sheet, 2)->frame());

  // The last of 11 swatches stands alone in the third row. Its item carries the hex in text and
  // the code in value.
  ASSERT_TRUE(ui::tap(*swatch(sheet, 11)));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].text, "#cf3e36");
  EXPECT_EQ(chosen[0].value, "Color020");
  ui::advance(0.25);
  EXPECT_FALSE(onScreen(sheet));
}

TEST_F(ColourSheets, PanelHeightFollowsTheRowsOfColours) {
  // 115 for the empty panel and 62 for each begun row of five: 11 colours need three rows, so 115
  // + 3 × 62 = 301.
  const std::pair<std::size_t, double> cases[] = {{0, 115}, {1, 177}, {5, 177}, {10, 239}, {11, 301}};
  for (const auto& [count, height] : cases) EXPECT_EQ(MZMarketWXColorSheet::panelHeightFor(count), height) << count;
}

TEST_F(ColourSheets, AFailedRefreshKeepsTheColoursHeld) {
  auto options = std::make_shared<MZVoucherOptionModel>();
  options->colors = {{"#63b359", "Color010"}, {"#2c9f67", "Color020"}};
  // Put into the shared manager before the sheet is shown; the error reply must not clear it.
  MZVoucherOptionManager::sharedInstance().setOptionModel(options);
  http->on("POST", gateway(kOptions)).json({{"error_response", {{"code", 500}, {"msg", "忙"}}}});
  auto sheet = make<MZMarketWXColorSheet>("colorSheet");
  show(sheet);
  settle();
  EXPECT_EQ(swatchTags(sheet), (std::vector<long>{1, 2}));
  EXPECT_EQ(sheet->panelHeight(), 177);
}

TEST_F(ColourSheets, InMemberCardModeTheSheetStaysAndSaves) {
  auto sheet = make<MZMarketWXColorSheet>("colorSheet");
  sheet->useAsMemberCard = true;
  // Pairs are written code first here, while the option items above are written hex first; the
  // finish block still reports the code as value.
  sheet->setColorArray({{"Color010", "#63b359"}, {"Color020", "#2c9f67"}});
  std::vector<std::string> chosen;
  int saves = 0;
  sheet->finishBlock = [&](const mzMemberOptionItem& item) { chosen.push_back(item.value); };
  // The sum tells both the number of calls and their flag: 1 is a single call with true, and a
  // call with false would add 100.
  sheet->saveBlock = [&](bool flag) { saves += flag ? 1 : 100; };
  sheet->selectedColor = "#63b359";
  auto host = std::make_shared<platform::View>(platform::Screen::main().bounds());
  root->view()->addSubview(host);
  sheet->view()->setFrame(platform::Screen::main().bounds());
  host->addSubview(sheet->view());
  EXPECT_EQ(sheet->cancelButton->currentTitle(), "保存");
  EXPECT_FALSE(sheet->dismissTap);
  ASSERT_TRUE(ui::tap(*swatch(sheet, 2)));
  ASSERT_TRUE(ui::tap(*swatch(sheet, 2)));  // the marked swatch still reports
  ASSERT_TRUE(ui::tap(*sheet->cancelButton));
  // A second is four times the closing slide, so a sheet that was going to leave would be gone by
  // now.
  ui::advance(1);
  EXPECT_EQ(chosen, (std::vector<std::string>{"Color020", "Color020"}));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(sheet->view()->superview(), host);
  // Swatch 1 was marked at the start and swatch 2 was tapped twice; the mark has to move, not add
  // up.
  int marks = 0;
  for (const auto& v : sheet->hostView->subviews()) marks += v->tag() == MZMarketColorSheetBase::kMarkTag;
  EXPECT_EQ(marks, 1);
}

}  // namespace
}  // namespace markettest
