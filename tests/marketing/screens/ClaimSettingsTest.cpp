/*
 * Checks how tag chips are placed in lines, how the claim settings follow the voucher's state, and
 * how tags are chosen. The layout tests pass in text widths and compare whole frames. The screen
 * tests share one voucher, made anew for each test: a test shapes it before open(), or changes it
 * later and redraws the table. The chooser tests build on the same fixture and edit the voucher's
 * tag list, which the claim settings show as chips.
 */
#include <gtest/gtest.h>

#include "customers/screens/MZCreateTagController.h"
#include "marketing/MZVoucherOptionManager.h"
#include "marketing/screens/MZMarketTagController.h"
#include "marketing/screens/MZMarketTagLayout.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "marketing/screens/MZVoucherGetSettingController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"

namespace markettest {
namespace {

using platform::IndexPath;
namespace ui = mztest::ui;

// --- the chips' layout

std::vector<platform::Rect> place(MZMarketTagLayout& layout, const std::vector<double>& textWidths, double S, double V) {
  // The delegate supplies the text size of a chip and is set before the layout is prepared. It
  // holds its own copy of the widths, because the layout keeps it after this function returns.
  layout.delegate = [textWidths](long i) { return platform::Size{textWidths.at(static_cast<std::size_t>(i)), 20}; };
  layout.prepareLayout(static_cast<long>(textWidths.size()));
  return layout.layoutAttributesForElements(S, V);
}

// A text of 40 makes a chip 40 + 30 = 70 wide. Chips start at 15 with 5 between them, so the next
// ones stand at 15 + 70 + 5 = 90 and at 165. One line gives a height of 5 + 30 = 35.
TEST(MarketTagLayout, ChipsWrapWhenTheyWouldPassTheViewsWidth) {
  MZMarketTagLayout layout;
  std::vector<double> told;
  auto stop = layout.layoutHeight.subscribe([&](const double& h) { told.push_back(h); });
  auto frames = place(layout, {40, 40, 40}, 320, 320);
  EXPECT_EQ(frames, (std::vector<platform::Rect>{{15, 5, 70, 30}, {90, 5, 70, 30}, {165, 5, 70, 30}}));
  EXPECT_EQ(layout.collectionViewContentSize(320).height, 35);

  frames = place(layout, {40, 40, 40, 40, 40}, 320, 320);
  // The fourth chip ends at 240 + 70 = 310 and still fits in 320. The fifth would begin at 315, so
  // it opens a second line at y = 5 + 35 = 40 and the height doubles to 70.
  EXPECT_EQ(frames[3], platform::Rect(240, 5, 70, 30));
  EXPECT_EQ(frames[4], platform::Rect(15, 40, 70, 30));  // 70 + 315 + 5 > 320
  EXPECT_EQ(layout.collectionViewContentSize(320).height, 70);
  // Gives the height down to the line that holds the chip: index 2 is on the first line, index 4
  // on the second. An index past the five chips gives 0.
  EXPECT_EQ(layout.contentHeightWithIndexPath(2), 35);
  EXPECT_EQ(layout.contentHeightWithIndexPath(4), 70);
  EXPECT_EQ(layout.contentHeightWithIndexPath(9), 0);
  EXPECT_EQ(told, (std::vector<double>{0, 35, 70}));

  // No chips: nothing placed, nobody told, the content one line high.
  place(layout, {}, 320, 320);
  // The observed height keeps the 70 of the run before, while the content size falls back to 35.
  // After an empty layout the two therefore differ.
  EXPECT_EQ(told.size(), 3u);
  EXPECT_EQ(layout.layoutHeight.value(), 70);
  EXPECT_EQ(layout.collectionViewContentSize(320).height, 35);
  // The callback writes to a local vector by reference, so it is detached before that vector goes
  // away.
  stop();
}

// A text of 400 would need a chip of 430. On the first line it is cut to 320 − 65 = 255, and a
// chip that wraps from there keeps 255. The third chip wraps from the second line and gets 320 −
// 20 = 300.
TEST(MarketTagLayout, LongChipsAreCutToTheCapOfTheLineTheyCameFrom) {
  const struct {
    std::vector<double> widths;
    std::vector<platform::Rect> frames;
  } cases[] = {
      // First line: at most S − 65.
      {{400}, {{15, 5, 255, 30}}},
      // Wrapping from the first line keeps the first line's cap; below it the cap is S − 20.
      {{40, 400}, {{15, 5, 70, 30}, {15, 40, 255, 30}}},
      {{40, 400, 400}, {{15, 5, 70, 30}, {15, 40, 255, 30}, {15, 75, 300, 30}}},
  };
  for (const auto& c : cases) {
    MZMarketTagLayout layout;
    EXPECT_EQ(place(layout, c.widths, 320, 320), c.frames);
  }
}

// --- the claim settings

class ClaimSettings : public MarketingScreensTest {
 protected:
  // The voucher exists before open(), so a test can set its fields first and the screen starts
  // from them.
  void SetUp() override {
    MarketingScreensTest::SetUp();
    voucher = std::make_shared<MZVoucherModel>();
  }
  // A test that needs a different first reply registers a once() stub ahead of this one, which
  // then answers the later requests.
  void stubOptions(json reply = optionLists()) { http->on("POST", gateway(kOptions)).json(std::move(reply)); }
  void open() {
    auto made = platform::ScreenRegistry::shared().instantiate("Market", "voucherGet");
    ASSERT_TRUE(made);
    screen = std::dynamic_pointer_cast<MZVoucherGetSettingController>(*made);
    screen->setVoucherModel(voucher);
    push(screen);
  }
  std::shared_ptr<platform::TableViewCell> cell(long section, long row) {
    return screen->tableView->cellForRow(IndexPath::forRow(row, section));
  }
  std::string value(long section, long row) { return MZVoucherFormCells::valueOf(*cell(section, row))->text(); }
  // Returns what the tap itself reported, after the screen has settled. It is also true for rows
  // that open nothing, so tests check top() or the alert as well.
  bool tapRow(long section, long row) {
    const bool done = ui::selectRow(*screen->tableView, IndexPath::forRow(row, section));
    settle();
    return done;
  }
  std::shared_ptr<MZVoucherModel> voucher;
  std::shared_ptr<MZVoucherGetSettingController> screen;
};

TEST_F(ClaimSettings, TheOrderAmountRowFollowsTheFaceValueAndTheMinimum) {
  stubOptions();
  // A missing face value outranks the minimum: 50.00 alone still reads "未设置", and so does a random
  // value with one bound. A new model limits the order amount by default, so a value without a
  // minimum is unset too, and clearing the flag gives "不限制金额".
  const struct {
    const char* name;
    std::function<void(MZVoucherModel&)> set;
    const char* shown;
  } cases[] = {
      {"no face value", [](MZVoucherModel& v) { v.orderPrice = "50.00"; }, "未设置"},
      {"random, lowest only", [](MZVoucherModel& v) { v.isRandomValue = true; v.minValue = "3"; }, "未设置"},
      {"minimum", [](MZVoucherModel& v) { v.value = "10"; v.orderPrice = "50.00"; }, "满50.00元可用"},
      {"minimum without amount", [](MZVoucherModel& v) { v.value = "10"; }, "未设置"},
      {"no minimum", [](MZVoucherModel& v) { v.value = "10"; v.isLimitOrderPrice = false; }, "不限制金额"},
  };
  open();
  // One screen serves all the cases. The model is overwritten in place because the screen holds
  // the same object, and the reload redraws the row from it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    *voucher = MZVoucherModel();
    c.set(*voucher);
    screen->tableView->reloadData();
    EXPECT_EQ(value(0, 0), c.shown);
  }
}

TEST_F(ClaimSettings, TheOrderAmountNeedsTheFaceValueFirst) {
  stubOptions();
  // A range with its lower bound alone is no face value yet, so the tap raises the alert and stays
  // on this screen.
  voucher->isRandomValue = true;
  voucher->minValue = "3";
  open();
  ASSERT_TRUE(tapRow(0, 0));
  EXPECT_EQ(alertMessage(), "请先设置面值");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_EQ(top(), screen);

  // The second bound completes the range 3 to 8, and the same tap now opens the order amount
  // screen.
  voucher->maxValue = "8";
  ASSERT_TRUE(tapRow(0, 0));
  EXPECT_EQ(top()->title(), "订单金额");
}

TEST_F(ClaimSettings, TheMemberLevelIsChosenFromTheOptionsUnlessTheCardIsOn) {
  http->on("POST", gateway(kOptions)).once().json(optionLists());
  stubOptions();
  open();
  ASSERT_TRUE(tapRow(1, 0));
  auto levels = std::dynamic_pointer_cast<MZVoucherUserLevelController>(top());
  ASSERT_TRUE(levels);
  EXPECT_EQ(levels->title(), "会员领取等级");
  ASSERT_EQ(levels->userLevelArray.size(), 2u);
  // A new voucher starts with the first level ticked.
  EXPECT_EQ(levels->tableView->cellForRow(IndexPath::forRow(0, 0))->accessoryType(), platform::CellAccessory::Checkmark);
  // Choosing a level closes the list by itself and writes both the name and its number, here 2.
  ASSERT_TRUE(ui::selectRow(*levels->tableView, IndexPath::forRow(1, 0)));
  settle();
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(voucher->userLevel, "金卡会员");
  EXPECT_EQ(voucher->level, 2);
  EXPECT_EQ(value(1, 0), "金卡会员");

  EXPECT_EQ(cell(1, 1)->reuseIdentifier(), "textCell");

  // The card screen resets the level when the card goes on. To match, the level row here loses its
  // arrow and no longer opens the list.
  voucher->isWXCardOn = true;
  screen->tableView->reloadData();
  EXPECT_EQ(cell(1, 0)->reuseIdentifier(), "textCellNoIndicator");
  EXPECT_EQ(cell(1, 1)->reuseIdentifier(), "textCellNoIndicator") << "the quota row loses its arrow with the card on";
  EXPECT_EQ(MZVoucherFormCells::valueOf(*cell(1, 1))->textColor(), platform::Color::rgb255(80, 80, 80)) << "but stays open to change";
  ASSERT_TRUE(tapRow(1, 0));
  EXPECT_EQ(top(), screen);
}

TEST_F(ClaimSettings, TheQuotaPickerOpensOnceTheOptionsAreKnown) {
  // The first reply fails, so the screen opens without knowing the quotas. The first tap fetches
  // them from the second stub, and the next tap can open the picker.
  http->on("POST", gateway(kOptions)).once().json({{"error_response", {{"code", 500}, {"msg", "忙"}}}});
  stubOptions();
  voucher->limitedNum = 7;  // no quota carries it: the text stays
  voucher->limitedText = "7张";
  open();
  EXPECT_EQ(value(1, 1), "7张");
  ASSERT_TRUE(tapRow(1, 1));  // nothing known yet: fetch only
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_EQ(value(1, 1), "7张");

  ASSERT_TRUE(tapRow(1, 1));
  auto sheet = std::dynamic_pointer_cast<platform::AlertController>(screen->presentedViewController());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(screen->limitedPicker);
  // The wheel, the screen's width less 16 wide, lies inside the sheet's box.
  const auto wheel = screen->limitedPicker->convertRectToWindow(screen->limitedPicker->bounds());
  // Wheel and box are both converted to window coordinates, because their own bounds are measured
  // in different views and cannot be compared.
  const auto box = sheet->alertBox()->convertRectToWindow(sheet->alertBox()->bounds());
  EXPECT_GE(wheel.minX(), box.minX());
  EXPECT_LE(wheel.maxX(), box.maxX());
  EXPECT_EQ(screen->limitedPicker->tag(), 10109);
  EXPECT_EQ(screen->limitedPicker->numberOfRows(0), 3);
  // Rows count from 0, so row 2 is the last of the three quotas. It reaches the voucher when "确定"
  // is tapped, which changes 7 to 2.
  ASSERT_TRUE(screen->limitedPicker->spinToRow(2, 0));
  EXPECT_EQ(voucher->limitedNum, 7);  // the wheel alone changes nothing
  ASSERT_TRUE(sheet->tapButton("确定"));
  settle();
  EXPECT_EQ(voucher->limitedNum, 2);
  EXPECT_EQ(value(1, 1), "2张");
}

TEST_F(ClaimSettings, AnExistingVoucherChangesOnlyItsTagsAndSharing) {
  stubOptions();
  voucher->groupId = 9;
  // With a face value set, the order amount row cannot be stopped by the alert for a missing one.
  // That it opens nothing is due to the voucher already existing.
  voucher->value = "10";
  voucher->limitedNum = 1;
  open();
  EXPECT_EQ(value(1, 1), "1张");  // the options name the quota
  // These are the order amount, the member level and the quota, in that order. They must open
  // neither a new screen nor a sheet.
  for (auto [section, row] : {std::pair{0L, 0L}, {1L, 0L}, {1L, 1L}}) {
    EXPECT_EQ(cell(section, row)->reuseIdentifier(), "textCellNoIndicator");
    ASSERT_TRUE(tapRow(section, row));
    EXPECT_EQ(top(), screen);
    EXPECT_FALSE(screen->presentedViewController());
  }
  // Sharing starts switched on, so one tap turns it off, and this is still allowed for an existing
  // voucher.
  auto toggle = MZVoucherFormCells::switchOf(*cell(3, 0));
  ASSERT_TRUE(ui::tap(*toggle));
  EXPECT_FALSE(voucher->canShare);

  // Once the voucher has expired, the two settings that were still open, sharing and tags, are
  // locked as well.
  voucher->isExpired = true;  // invalid: nothing changes
  screen->tableView->reloadData();
  EXPECT_FALSE(MZVoucherFormCells::switchOf(*cell(3, 0))->isEnabled());
  ASSERT_TRUE(tapRow(2, 0));
  EXPECT_EQ(top(), screen);
}

TEST_F(ClaimSettings, ChosenTagsShowAsChipsBelowTheRow) {
  http->on("POST", gateway(kOptions)).once().json(optionLists());
  stubOptions();
  open();
  EXPECT_EQ(screen->numberOfRows(*screen->tableView, 2), 1);
  EXPECT_EQ(value(2, 0), "未设置");
  EXPECT_TRUE(screen->viewForFooter(*screen->tableView, 2));

  voucher->tagsArray = {{"老客户", "11"}, {"新客", "12"}};
  // The tags are put into the model by hand, and calling viewWillAppear() makes the screen take
  // them up as it would on return from the chooser.
  screen->viewWillAppear(false);
  // With tags chosen, a second row for the chips appears and the footer goes. When the list is
  // empty it is the other way round.
  EXPECT_EQ(screen->numberOfRows(*screen->tableView, 2), 2);
  EXPECT_EQ(value(2, 0), "已设置");
  EXPECT_FALSE(screen->viewForFooter(*screen->tableView, 2));
  // The view model holds the names alone, in the order of tagsArray, and the chips follow it.
  EXPECT_EQ(screen->viewModel->userTags, (std::vector<std::string>{"老客户", "新客"}));
  ASSERT_EQ(screen->collection->cells().size(), 2u);
  auto chip = std::dynamic_pointer_cast<MarkdetTagCollectionViewCell>(screen->collection->cells()[0]);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->tagLb->text(), "老客户");
  EXPECT_EQ(*screen->heightForRow(*screen->tableView, IndexPath::forRow(1, 2)), 45);  // observed: 35 + 10
  EXPECT_TRUE(cell(2, 1)->contentView()->viewWithTag(MZVoucherGetSettingController::kTagAreaMark));

  // The chip row opens the tag chooser too.
  ASSERT_TRUE(tapRow(2, 1));
  EXPECT_EQ(top()->title(), "标签管理");
}

// --- the tag chooser

class TagChooser : public ClaimSettings {
 protected:
  // Pushes the chooser directly with the fixture's voucher, without going through the claim
  // settings.
  std::shared_ptr<MZMarketTagController> openChooser() {
    auto made = platform::ScreenRegistry::shared().instantiate("Market", "marketTag");
    auto chooser = std::dynamic_pointer_cast<MZMarketTagController>(*made);
    chooser->setVoucherModel(voucher);
    push(chooser);
    return chooser;
  }
  // Names the image shown in a row's tick mark, or gives an empty string if there is none, so a
  // test can tell chosen rows from the others.
  static std::string mark(const std::shared_ptr<MZMarketTagController>& chooser, long row) {
    auto image = std::dynamic_pointer_cast<platform::ImageView>(
        chooser->tableView->cellForRow(IndexPath::forRow(row, 0))->contentView()->viewWithTag(101));
    return image && image->shownImage() ? image->shownImage()->name() : "";
  }
};

TEST_F(TagChooser, ATapAddsOrRemovesTheTagAndAChosenAgainTagComesLast) {
  // One tag value arrives as a number and the other as text. Both end up as strings, so 11 is
  // stored as "11" and "12" matches the tag already chosen.
  stubOptions(optionLists(3, {{{"text", "老客户"}, {"value", 11}}, {{"text", "新客"}, {"value", "12"}}}));
  voucher->tagsArray = {{"新客", "12"}};
  auto chooser = openChooser();
  ASSERT_EQ(chooser->dataSourceArray.size(), 2u);
  EXPECT_EQ(chooser->title(), "标签管理");
  EXPECT_EQ(mark(chooser, 0), "list_edit_unselect");
  EXPECT_EQ(mark(chooser, 1), "list_edit_selected");

  // Starting from 12, the tap on row 0 gives 12, 11. The first tap on row 1 removes 12 and leaves
  // 11, and the second adds it again at the end: 11, 12.
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, IndexPath::forRow(0, 0)));
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, IndexPath::forRow(1, 0)));
  EXPECT_EQ(voucher->tagsArray, (std::vector<MZVoucherTagModel>{{"老客户", "11"}}));
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, IndexPath::forRow(1, 0)));
  EXPECT_EQ(voucher->tagsArray, (std::vector<MZVoucherTagModel>{{"老客户", "11"}, {"新客", "12"}}));
  EXPECT_EQ(mark(chooser, 1), "list_edit_selected");
}

TEST_F(TagChooser, AFailedLoadSaysSoAndKeepsWhatWasHeld) {
  // Nothing was loaded before the error, so the list stays empty and the toast is the sign of the
  // failure.
  http->on("POST", gateway(kOptions)).json({{"error_response", {{"code", 500}, {"msg", "忙"}}}});
  auto chooser = openChooser();
  const auto shown = toasts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "服务器请求错误"), shown.end());
  EXPECT_TRUE(chooser->dataSourceArray.empty());
}

TEST_F(TagChooser, TheAddButtonOpensTheTagEditorWhichReloadsTheList) {
  // The first list is empty, so the new tag can only come from a second request.
  http->on("POST", gateway(kOptions)).once().json(optionLists(3, json::array()));
  stubOptions(optionLists(3, {{{"text", "新标签"}, {"value", 30}}}));
  std::shared_ptr<MZCreateTagController> editor;
  // Registers a maker under the names the chooser asks for and keeps the editor it makes, so the
  // test can reach its callbacks.
  platform::ScreenRegistry::shared().registerScreen("CustomerTag", "createTag", [&] {
    editor = std::make_shared<MZCreateTagController>();
    editor->setTitle("新建标签");
    return editor;
  });
  auto chooser = openChooser();
  EXPECT_TRUE(chooser->dataSourceArray.empty());
  ASSERT_TRUE(ui::tap(*chooser->navigationItem().rightBarButtonItem()));
  settle();
  ASSERT_TRUE(editor && top() == editor);
  // The editor gets no current tag, since the add button creates a new one.
  EXPECT_FALSE(editor->currTag);
  ASSERT_TRUE(editor->backReloadBlock && editor->deleteBlock);
  // Runs the callback by hand in place of saving a tag; the chooser then asks for its list again
  // and receives the second reply.
  editor->backReloadBlock();
  settle();
  ASSERT_EQ(chooser->dataSourceArray.size(), 1u);
  EXPECT_EQ(chooser->dataSourceArray[0].text, "新标签");
  // The maker refers to a local variable of this test, so it is removed from the shared registry
  // before the test ends.
  platform::ScreenRegistry::shared().unregisterStoryboard("CustomerTag");
}

}  // namespace
}  // namespace markettest
