/*
 * Checks the list of identity kinds and the screen that lets the user choose one. The first tests
 * work on the model alone: the bundled list, then parsing of damaged text. The chooser tests share
 * a fixture that creates the screen through the registry, pushes it on the navigation stack and
 * collects what its finish block reports. From there they read the marks off the table cells,
 * select a row, and expect one reported kind and a return to the root screen.
 */
#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "shop/MZIdentityViewController.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

// Reduces each kind to its nid and keeps the order, so one vector comparison checks content, count
// and sequence together.
std::vector<std::int32_t> nids(const std::vector<MZIdentityModel>& kinds) {
  std::vector<std::int32_t> out;
  for (const auto& k : kinds) out.push_back(k.nid);
  return out;
}

TEST(IdentityList, TheBundledListHoldsTheSevenKindsInOrder) {
  const auto kinds = MZIdentityModel::bundledList();
  EXPECT_EQ(nids(kinds), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
  for (const auto& k : kinds) {
    EXPECT_FALSE(k.name.empty());
    EXPECT_FALSE(k.detail.empty());
  }
}

TEST(IdentityList, DamagedTextGivesTheKindsThatMapAndNothingElse) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::int32_t> nids;
  };
  // The first four texts have no usable list and must give an empty result. In the last, nid 4
  // lacks a detail, "x" is not a number and 7 is not an object, so only 3 and 1 remain, in text
  // order rather than sorted.
  const std::vector<Case> cases = {
      {"not JSON", "{\"identity\": [", {}},
      {"a list at the root", "[{\"name\": \"a\", \"detail\": \"d\", \"nid\": 1}]", {}},
      {"no identity key", "{\"kinds\": []}", {}},
      {"identity not a list", "{\"identity\": {\"name\": \"a\"}}", {}},
      {"entries missing a field or of the wrong type",
       R"({"identity": [{"name": "a", "detail": "d", "nid": 3}, {"name": "b", "nid": 4},
                        {"name": "c", "detail": "d", "nid": "x"}, 7, {"name": "e", "detail": "d", "nid": 1}]})",
       {3, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nids(MZIdentityModel::listFromText(c.text)), c.nids) << c.name;
  }
}

class IdentityChooserTest : public shoptest::ShopScreenTest {
 protected:
  // Leaving kinds empty keeps the list the screen shows by itself. The selection and finish block
  // are set before the push, so they are in place when the screen appears.
  std::shared_ptr<MZIdentityViewController> open(std::int32_t selected, std::vector<MZIdentityModel> kinds = {}) {
    MZIdentityViewController::registerScreens();
    auto made = platform::ScreenRegistry::shared().instantiate("Company", "identityList");
    EXPECT_TRUE(made);
    auto chooser = std::dynamic_pointer_cast<MZIdentityViewController>(*made);
    chooser->selectedIdentity = selected;
    chooser->finishBlock = [this](const MZIdentityModel& kind) { picked.push_back(kind.nid); };
    nav->pushViewController(chooser, true);
    settle();
    // Replaces the rows only after the push has settled, so the given kinds are the last ones
    // shown.
    if (!kinds.empty()) chooser->showKinds(std::move(kinds));
    return chooser;
  }
  // Gives one flag per row of section 0, in row order. A row without a cell or without a mark view
  // counts as false, so the result always has as many entries as the table has rows.
  std::vector<bool> marks(MZIdentityViewController& chooser) {
    std::vector<bool> out;
    for (long i = 0; i < chooser.tableView->numberOfRows(0); ++i) {
      auto cell = chooser.tableView->cellForRow(platform::IndexPath::forRow(i, 0));
      auto mark = cell ? std::dynamic_pointer_cast<platform::ImageView>(cell->contentView()->viewWithTag(MZIdentityViewController::kMarkTag))
                       : nullptr;
      out.push_back(mark && mark->isHighlighted());
    }
    return out;
  }
  std::vector<std::int32_t> picked;
};

TEST_F(IdentityChooserTest, ShowsTheKindsWithTheMarkAtTheCurrentOneAndPicksAndPops) {
  auto chooser = open(5);
  EXPECT_EQ(chooser->title(), "证件类型");
  EXPECT_EQ(marks(*chooser), (std::vector<bool>{false, false, false, false, true, false, false}));
  auto second = chooser->tableView->cellForRow(platform::IndexPath::forRow(1, 0));
  auto label = std::dynamic_pointer_cast<platform::Label>(second->contentView()->viewWithTag(2));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "香港身份证");
  ASSERT_TRUE(mztest::ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(1, 0)));
  // Read before settle(), so the mark has to move during the selection itself and not after the
  // pop.
  EXPECT_EQ(marks(*chooser), (std::vector<bool>{false, true, false, false, false, false, false}));
  EXPECT_EQ(chooser->selectedIdentity, 2);
  settle();
  EXPECT_EQ(picked, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(top(), root);
}

TEST_F(IdentityChooserTest, EdgeSelectionsStillPickAndPop) {
  struct Case {
    const char* name;
    std::int32_t selected;
    std::vector<MZIdentityModel> kinds;
    std::vector<bool> marks;
    long row;
    std::int32_t picked;
  };
  // Two rows share nid 6, so selecting 6 must mark both: {false, true, true}. Picking row 0 then
  // reports nid 1.
  const std::vector<MZIdentityModel> twins = {{"甲", "d", 1}, {"乙", "d", 6}, {"丙", "d", 6}};
  const std::vector<Case> cases = {
      {"a kind no row has", 42, {}, std::vector<bool>(7, false), 3, 4},
      {"the current kind again", 1, {}, {true, false, false, false, false, false, false}, 0, 1},
      {"two rows of one kind", 6, twins, {false, true, true}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all the cases, so without this the second case would compare {4,
    // 1} with {1}.
    picked.clear();
    auto chooser = open(c.selected, c.kinds);
    EXPECT_EQ(marks(*chooser), c.marks);
    ASSERT_TRUE(mztest::ui::selectRow(*chooser->tableView, platform::IndexPath::forRow(c.row, 0)));
    settle();
    EXPECT_EQ(picked, (std::vector<std::int32_t>{c.picked}));
    EXPECT_EQ(top(), root);
  }
}

}  // namespace
