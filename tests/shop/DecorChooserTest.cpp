// The solution and template chooser: the grid's shape in both modes, the skip and the preview in
// solution mode, the reload and the detail in template mode, and the way back to the shop list.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shop/MZShopListAccess.h"
#include "shop/MZTemplateDetailController.h"
#include "shop/TempletController.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

using nlohmann::json;

// A solution is identified by type_id and flagged with is_default. Templates use other keys for
// both, so the two builders cannot stand in for each other.
json solutionObject(std::int64_t id, const std::string& name, bool isDefault = false) {
  return {{"type_id", id}, {"name", name}, {"is_default", isDefault}, {"img_url", "http://img/s.png"}, {"example_url", "http://img/x.png"}};
}

// A template is identified by id and flagged with is_homepage when it is in use.
json templateObject(std::int64_t id, const std::string& name, bool inUse = false) {
  return {{"id", id},  {"type", 1},        {"name", name}, {"is_homepage", inUse}, {"img_url", "http://img/t.png"},
          {"example_url", "http://img/e.png"}, {"head_img_url", "http://img/h.png"}};
}

// The shop list the chooser returns to.
class ShopListStandIn : public platform::ViewController {
 public:
  ShopListStandIn() { setTitle("选择店铺"); }
  std::vector<json> switched;
};

// Places the chooser above a shop list and counts how often it confirms. Tests queue the replies
// first, then call open(), because the chooser loads as it appears.
class DecorChooserTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    TempletController::registerScreens();
    list = std::make_shared<ShopListStandIn>();
    MZShopListAccess::install(
        [](const platform::NavigationController& navigation) -> std::shared_ptr<platform::ViewController> {
          for (const auto& screen : navigation.viewControllers())
            if (std::dynamic_pointer_cast<ShopListStandIn>(screen)) return screen;
          return nullptr;
        },
        [](platform::ViewController&) {},
        [](platform::ViewController& shops, const json& info) { static_cast<ShopListStandIn&>(shops).switched.push_back(info); });
    nav->pushViewController(list, false);
    settle();
  }
  // Mode is decided by the confirm block alone: with one the chooser asks for solutions, without
  // one for templates. The block has to be set before the push, because appearing starts the load.
  // Each call puts an opener and a chooser on the stack, so a test that opens twice must first pop
  // back to the list.
  std::shared_ptr<TempletController> open(bool solutionMode) {
    auto made = platform::ScreenRegistry::shared().instantiate("Templet", "templet");
    auto chooser = std::dynamic_pointer_cast<TempletController>(*made);
    if (solutionMode) chooser->setConfirmBlock([this] { ++confirmed; });
    // An opener between the list and the chooser, as the creation form is.
    nav->pushViewController(std::make_shared<shoptest::StandIn>("opener"), false);
    nav->pushViewController(chooser, true);
    settle();
    return chooser;
  }
  std::shared_ptr<ShopListStandIn> list;
  int confirmed = 0;
};

// Checks the layout helpers as plain static functions, without a screen or a network. The grid,
// the taps and the cover view all depend on these positions.
TEST(TempletGrid, SectionsItemsAndSizesFollowThePCFlag) {
  const double w = 320;
  struct Case {
    const char* name;
    bool pc;
    std::size_t records;
    std::vector<std::vector<std::string>> identifiers;  // per displayed section
  };
  // Each grid ends with a description row, even an empty one. With the PC flag, a section holding
  // a single cell comes first and the records get a label row above them: 2 records make 1 + 2 + 1
  // = 4 items.
  const std::vector<Case> cases = {
      {"three records", false, 3, {{"templetCell", "templetCell", "templetCell", "templetCellDesc"}}},
      {"PC created", true, 2, {{"templetCellPC"}, {"templetCellLabel", "templetCell", "templetCell", "templetCellDesc"}}},
      {"empty list", false, 0, {{"templetCellDesc"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(TempletController::sectionCount(c.pc), static_cast<long>(c.identifiers.size()));
    for (long s = 0; s < TempletController::sectionCount(c.pc); ++s) {
      // The displayed section is translated before the item helpers are asked, because the PC
      // section is displayed only when the flag is set.
      const long logical = TempletController::logicalSection(s, c.pc);
      std::vector<std::string> ids;
      for (long i = 0; i < TempletController::itemCount(logical, c.records, c.pc); ++i)
        ids.push_back(TempletController::identifierFor(logical, i, c.records, c.pc));
      EXPECT_EQ(ids, c.identifiers[static_cast<std::size_t>(s)]);
    }
  }
  // Sizes: the PC cell W by W/2, the label row 44 high, records W/2 by W/2 x 1.2, the description 40.
  EXPECT_EQ(TempletController::itemSize(w, 0, 0, 2, true), (platform::Size{320, 160}));
  EXPECT_EQ(TempletController::itemSize(w, 1, 0, 2, true), (platform::Size{320, 44}));
  EXPECT_EQ(TempletController::itemSize(w, 1, 1, 2, true), (platform::Size{160, 192}));
  // The label is item 0 and the two records are items 1 and 2, so item 3 is the description.
  EXPECT_EQ(TempletController::itemSize(w, 1, 3, 2, true), (platform::Size{320, 40}));
  // The label row shifts the records by one: with the PC flag item 1 is record 0, without it item
  // 0 is.
  EXPECT_EQ(TempletController::recordIndex(1, 1, 2, true), std::optional<std::size_t>(0));
  EXPECT_EQ(TempletController::recordIndex(1, 0, 2, false), std::optional<std::size_t>(0));
  EXPECT_EQ(TempletController::sectionInset(0).top, 15);
  EXPECT_EQ(TempletController::sectionInset(1).top, 0);
  EXPECT_EQ(TempletController::footerSize(w, 0).height, 20);
  EXPECT_EQ(TempletController::footerSize(w, 1).height, 40);
}

TEST(TempletCell, BadgesPicturesAndColumnsFollowTheRecord) {
  // The built-in picture is looked up by the record's name; a name without one gives nullopt.
  EXPECT_EQ(MZTempletCollectionCell::imageNameWith("鲜花速递"), std::optional<std::string>("template_flower"));
  EXPECT_EQ(MZTempletCollectionCell::imageNameWith("通用模板"), std::optional<std::string>("template_common"));
  EXPECT_EQ(MZTempletCollectionCell::imageNameWith("宠物用品"), std::nullopt);
  MZTempletCollectionCell cell;
  MZSolutionModel solution;
  solution.name = "通用模板";
  solution.is_default = true;
  cell.setViewBySolution(solution, false);
  EXPECT_FALSE(cell.recommand->isHidden());
  EXPECT_TRUE(cell.beUsingV->isHidden());
  EXPECT_TRUE(cell.imageView->image());
  // The second argument selects the margins of a column: false gives 15 and 20, true gives 20 and
  // 10.
  EXPECT_EQ(std::make_pair(cell.leadingConstraint, cell.trailingConstraint), std::make_pair(15.0, 20.0));
  MZTemplateModel inUse;
  inUse.name = "宠物用品";
  inUse.is_homepage = true;
  // The same cell is filled again, as a collection view does when it reuses cells. The
  // recommendation badge and the picture of the previous record must therefore be cleared, not
  // just left unset.
  cell.setViewByTemplate(inUse, true);
  EXPECT_EQ(cell.templetKinds->text(), "");
  EXPECT_FALSE(cell.beUsingV->isHidden());
  EXPECT_TRUE(cell.recommand->isHidden());
  EXPECT_FALSE(cell.imageView->image());
  EXPECT_EQ(std::make_pair(cell.leadingConstraint, cell.trailingConstraint), std::make_pair(20.0, 10.0));
}

TEST_F(DecorChooserTest, SolutionModeLoadsOnceSkipsWithTheFirstSolutionAndConfirms) {
  // The list reply has no limit, so a second load would also be answered and would show up in the
  // request count below.
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/get"))
      .json({{"response", {{"solutions", {solutionObject(7, "通用模板", true), solutionObject(8, "餐饮外卖")}}}}});
  // The first choice is answered without success, the later ones with it, so two attempts must
  // confirm exactly once.
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/choose")).json({{"response", {{"is_success", false}}}}).once();
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/choose")).json({{"response", {{"is_success", true}}}});
  auto chooser = open(true);
  ASSERT_EQ(chooser->solutions.size(), 2u);
  // Two solutions and the description row.
  EXPECT_EQ(chooser->collectionV->numberOfItems(0), 3);
  const double w = platform::Screen::main().bounds().width();
  // The button is 50 wide and centred, below the height of three record rows plus 65. At a width
  // of 320 that gives x = 135 and y = 160 x 1.2 x 3 + 65 = 641.
  EXPECT_EQ(chooser->skipButton->frame(), platform::Rect(w / 2 - 25, w / 2 * 1.2 * 3 + 15 + 50, 50, 25));
  // Reappearing does not ask again.
  nav->pushViewController(std::make_shared<shoptest::StandIn>("over"), false);
  nav->popViewController(false);
  settle();
  EXPECT_EQ(sent("mzv.shop.solution/1.0.0/get").size(), 1u);

  // "取消" sends nothing; a refused choice leaves the screen; the next one confirms.
  ASSERT_TRUE(mztest::ui::tap(*chooser->skipButton));
  ASSERT_EQ(mztest::ui::visibleAlert()->message, "默认开启通用模板");
  ASSERT_TRUE(mztest::ui::pressAlertButton("取消"));
  settle();
  EXPECT_TRUE(sent("mzv.shop.solution/1.0.0/choose").empty());
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(mztest::ui::tap(*chooser->skipButton));
    ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
    settle();
  }
  EXPECT_EQ(confirmed, 1);
  // The first solution in the list is the one sent, its id 7 as text, and the repeat sends the
  // same one.
  EXPECT_EQ(sent("mzv.shop.solution/1.0.0/choose").at(1).at("type_id"), "7");
  // Here a choice answered without success is not toasted; the screen just stays as it was.
  EXPECT_TRUE(toasts().empty());
}

TEST_F(DecorChooserTest, SkippingAnEmptyListIsRefusedWithTheServerErrorText) {
  // With no solutions there is no first one to choose. The skip alert still opens, and confirming
  // it must end in the toast without running the confirm block.
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/get")).json({{"response", {{"solutions", json::array()}}}});
  auto chooser = open(true);
  ASSERT_TRUE(mztest::ui::tap(*chooser->skipButton));
  ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
  settle();
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
}

TEST_F(DecorChooserTest, ThePreviewStartsTheSolutionAndTheBackButtonReturnsToTheShopList) {
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/get"))
      .json({{"response", {{"solutions", {solutionObject(7, "通用模板", true), solutionObject(8, "餐饮外卖")}}}}});
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/choose")).json(shoptest::gatewayError(50002, "方案不可用")).once();
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/choose")).json({{"response", {{"is_success", true}}}});
  auto chooser = open(true);
  // Item 1 of the only section is the second solution, so the preview and the request below must
  // carry id 8 and not the first solution's 7.
  ASSERT_TRUE(chooser->collectionV->tapItem({0, 1}));
  settle();
  auto preview = std::dynamic_pointer_cast<MZTempletPreviewController>(top());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->solution.type_id, 8);
  ASSERT_TRUE(mztest::ui::tap(*preview->startButton));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"方案不可用"});
  // A refused start has to give the button back, or the merchant could not try again from the
  // preview.
  EXPECT_TRUE(preview->startButton->isEnabled());
  EXPECT_EQ(confirmed, 0);
  ASSERT_TRUE(mztest::ui::tap(*preview->startButton));
  settle();
  // The block in this fixture only counts and does not navigate, so the preview is still on top
  // and the test pops it itself.
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(sent("mzv.shop.solution/1.0.0/choose").back().at("type_id"), "8");

  // The chooser's back button skips the opener.
  nav->popViewController(false);
  settle();
  // The stack is now list, opener, chooser. A plain pop would end on the opener, so the chooser
  // sets a left bar button of its own that goes to the list.
  ASSERT_TRUE(chooser->navigationItem().leftBarButtonItem());
  ASSERT_TRUE(mztest::ui::tap(*chooser->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(top(), list);
}

TEST_F(DecorChooserTest, TemplateModeReloadsOnEachAppearanceAndShowsThePCSection) {
  // A cur_type of -1 is what turns on the PC section; the last test in these pages uses 0 for a
  // grid without it.
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/get"))
      .json({{"response", {{"templates", {templateObject(1, "通用模板", true), templateObject(2, "鲜花速递")}}, {"cur_type", -1}}}});
  auto chooser = open(false);
  EXPECT_TRUE(chooser->headview->isHidden());
  // The heading is hidden in this mode, and the negative constraint pulls the grid up over the
  // space it would take.
  EXPECT_EQ(chooser->topConstraint, -79);
  EXPECT_TRUE(chooser->isPCCreated);
  ASSERT_EQ(chooser->collectionV->numberOfSections(), 2);
  // Label row, two templates and the description row.
  EXPECT_EQ(chooser->collectionV->numberOfItems(1), 4);
  // The PC cell and the label row do nothing; a template opens its detail with the PC flag.
  EXPECT_TRUE(chooser->collectionV->tapItem({0, 0}));
  EXPECT_TRUE(chooser->collectionV->tapItem({1, 0}));
  settle();
  EXPECT_EQ(top(), chooser);
  // Item 0 is the label, so item 2 is the second template, the one with id 2.
  ASSERT_TRUE(chooser->collectionV->tapItem({1, 2}));
  settle();
  auto detail = std::dynamic_pointer_cast<MZTemplateDetailController>(top());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->templateModel.tid, 2);
  EXPECT_TRUE(detail->is_PC);
  nav->popViewController(false);
  settle();
  // The stored list, then the network's: two answers per appearance, one request each time.
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/get").size(), 2u);
}

// The heading (solution mode) or the grid (template mode) starts where the navigation bar ends.
TEST_F(DecorChooserTest, TheHeadingAndTheGridStartBelowTheBar) {
  // Both replies are queued up front because the loop opens the chooser once in each mode.
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/get"))
      .json({{"response", {{"templates", {templateObject(1, "通用模板", true)}}, {"cur_type", -1}}}});
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/get"))
      .json({{"response", {{"solutions", {solutionObject(7, "通用模板", true)}}}}});
  for (const bool solutionMode : {true, false}) {
    SCOPED_TRACE(solutionMode ? "solutions" : "templates");
    auto chooser = open(solutionMode);
    const double bar = mztest::ui::windowBottom(*nav->navigationBar());
    if (solutionMode) {
      EXPECT_EQ(mztest::ui::windowTop(*chooser->headview), bar);
    }
    // The grid's own frame may begin behind the bar, so its top inset is added to get the place
    // where its content starts.
    const double gridTop = mztest::ui::windowTop(*chooser->collectionV) + chooser->collectionV->contentInset().top;
    EXPECT_EQ(gridTop, solutionMode ? mztest::ui::windowBottom(*chooser->headview) : bar);
    // The grid must also reach the bottom edge of the navigation view, so moving its top may not
    // simply shift the whole grid.
    EXPECT_EQ(mztest::ui::windowBottom(*chooser->collectionV), mztest::ui::windowBottom(*nav->view()));
    nav->popToViewController(list, false);
    settle();
  }
}

TEST_F(DecorChooserTest, AFailedListKeepsTheGridAndToasts) {
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/get")).json(shoptest::gatewayError(50001, "店铺不存在"));
  auto chooser = open(false);
  // Without a list there is no PC section, and the one section left holds only the description
  // row.
  EXPECT_EQ(chooser->collectionV->numberOfSections(), 1);
  EXPECT_EQ(chooser->collectionV->numberOfItems(0), 1);
  EXPECT_EQ(toasts(), std::vector<std::string>{"店铺不存在"});
}

}  // namespace

namespace {

TEST_F(DecorChooserTest, OlderSystemsCoverTheSeamBetweenTheColumns) {
  // The version is set before the chooser opens, since the cover view is expected only on such an
  // older system.
  platform::Application::shared().setSystemVersion("7.1");
  const double w = platform::Screen::main().bounds().width();
  struct Case {
    const char* name;
    std::int64_t curType;
    double y;
  };
  // With the PC section the columns start below its cell (W/2), its top inset and footer (15 + 20)
  // and the label row (44): at a width of 320 that is 160 + 35 + 44 = 239. Without it they start
  // after the inset of 15 alone.
  for (const auto& c : {Case{"PC created", -1, w / 2 + 35 + 44}, Case{"templates only", 0, 15}}) {
    SCOPED_TRACE(c.name);
    http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/get"))
        .json({{"response", {{"templates", {templateObject(1, "通用模板")}}, {"cur_type", c.curType}}}})
        .once();
    auto chooser = open(false);
    ASSERT_TRUE(chooser->coverView);
    // The cover is 2 wide and centred on the seam: at a width of 320 it runs from 159 to 161. Its
    // height is that of three record rows, 192 x 3 = 576.
    EXPECT_EQ(chooser->coverView->frame(), platform::Rect(w / 2 - 1, c.y, 2, w / 2 * 1.2 * 3));
    // The last subview is drawn on top, so the cover has to be the last one or the cells would
    // hide it.
    EXPECT_EQ(chooser->collectionV->subviews().back(), chooser->coverView);
    nav->popToViewController(list, false);
    settle();
  }
}

}  // namespace
