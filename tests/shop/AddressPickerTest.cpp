/*
 * Drives the province, city and district wheel on a small fixed tree, with taps and clock steps
 * made by hand. The fixture puts the tree into the shared picker before each test and records
 * every delivered choice in `chosen` as "province/city/district". The static lookups by id and by
 * name answer from that same shared picker's tree, so setTree steers them too. The last tests
 * replace the tree through the region request and then make a second picker to see what was
 * stored.
 */
#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "service/MZServiceEnvironment.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZAddressService.h"
#include "ui/MZNotificationManager.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

constexpr const char* kRegions = "/gw/oauthentry/mzv.regions/1.0.0/get";

// The list is flat: parent_id ties a district to its city and a city to its province, and 0 marks
// a province.
json record(long long id, long long parent, const std::string& name) {
  return {{"id", id}, {"parent_id", parent}, {"name", name}};
}

// 浙江: 杭州 (西湖, 上城, 滨江), 宁波 (no districts), 温州 (鹿城); 江苏: 南京 (玄武), 苏州 (姑苏, 西湖区);
// 北京: 北京 (朝阳). 江苏's 苏州 has a district named like one of 杭州's, for the name lookups.
json regions() {
  // The order matters, since the tests pick by row number: 330000 is province row 0, 320000 row 1
  // and 110000 row 2, and cities and districts count the same way under their parent.
  return json::array({record(330000, 0, "浙江省"), record(330100, 330000, "杭州市"), record(330106, 330100, "西湖区"),
                      record(330102, 330100, "上城区"), record(330108, 330100, "滨江区"), record(330200, 330000, "宁波市"),
                      record(330300, 330000, "温州市"), record(330302, 330300, "鹿城区"), record(320000, 0, "江苏省"),
                      record(320100, 320000, "南京市"), record(320102, 320100, "玄武区"), record(320500, 320000, "苏州市"),
                      record(320508, 320500, "姑苏区"), record(320599, 320500, "西湖区"), record(110000, 0, "北京市"),
                      record(110100, 110000, "北京市"), record(110105, 110100, "朝阳区")});
}

// Fixture around the shared picker; a test that needs another tree or system version sets it after
// SetUp has run.
class AddressPickerTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    root = std::make_shared<platform::ViewController>();
    ui::showInWindow(root);
    // Sends service messages to the notification manager, so that a failed fetch shows as an
    // overlay text a test can read.
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    picker = MZAddressPicker::sharedAddressPicker();
    picker->setTree(AreaModel::fromServer(regions()));
    // A level without a choice arrives as a null pointer and is written as "-", which tells it
    // from a level whose name is empty.
    picker->setAddressResultBlock([this](const Province* p, const City* c, const Block* b) {
      chosen.push_back((p ? p->name.value_or("") : "-") + "/" + (c ? c->name.value_or("") : "-") + "/" +
                       (b ? b->name.value_or("") : "-"));
    });
  }
  void TearDown() override {
    // Undoes the 7.1 set by the action sheet test; otherwise later tests would get the sheet
    // instead of the alert.
    platform::Application::shared().setSystemVersion("8.0");
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  // Asks the picker on every call, because each show makes a new wheel; a reference kept across
  // two shows would point at the earlier one.
  platform::PickerView& wheel() { return *picker->pickerView(); }
  std::string title(long component) {
    return wheel().titleForRow(wheel().selectedRow(component), component).value_or("-");
  }
  std::string shown() { return title(0) + "/" + title(1) + "/" + title(2); }
  // A failed ASSERT_TRUE ends this helper but not the calling test, which then goes on to its own
  // checks of `chosen`.
  void confirm() {
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    mztest::settle();
  }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<MZAddressPicker> picker;
  std::vector<std::string> chosen;
};

TEST_F(AddressPickerTest, TheWheelFollowsTheProvinceAndCityChosen) {
  picker->showAddressPickerInController(root);
  ASSERT_TRUE(picker->pickerView());
  EXPECT_EQ(wheel().tag(), MZAddressPicker::kWheelTag);
  EXPECT_EQ(wheel().numberOfRows(0), 3);
  EXPECT_EQ(shown(), "浙江省/杭州市/西湖区");
  EXPECT_EQ(picker->currentProvince()->name, "浙江省");  // taken while the rows were counted
  // The arguments are the row and then the column, so this picks the third district.
  ASSERT_TRUE(wheel().spinToRow(2, 2));
  EXPECT_EQ(shown(), "浙江省/杭州市/滨江区");
  ASSERT_TRUE(wheel().spinToRow(2, 1));  // 温州: the district column starts again at its first row
  EXPECT_EQ(shown(), "浙江省/温州市/鹿城区");
  ASSERT_TRUE(wheel().spinToRow(1, 0));  // 江苏: both lower columns start again
  EXPECT_EQ(wheel().selectedRow(1), 0);
  EXPECT_EQ(wheel().selectedRow(2), 0);
  EXPECT_EQ(shown(), "江苏省/南京市/玄武区");
  confirm();
  EXPECT_EQ(chosen, std::vector<std::string>{"江苏省/南京市/玄武区"});
}

// Covers the time between a change of province and the reload of the columns below it, when a
// column may ask for rows the new list does not have.
TEST_F(AddressPickerTest, TitlesPastTheEndOfAShorterListAreThoseOfRowZero) {
  picker->showAddressPickerInController(root);
  ASSERT_TRUE(wheel().spinToRow(2, 1));  // 温州
  // 北京 has one city: a column not yet reloaded may still ask for row 2.
  wheel().selectRow(2, 0);
  // selectRow moves the province without resetting the lower columns, as spinToRow does, so column
  // 1 still stands on row 1.
  EXPECT_EQ(wheel().numberOfRows(1), 1);
  // Row 2 is past the single city, so the title of row 0 is given instead of reading beyond the
  // list.
  EXPECT_EQ(picker->titleForRow(wheel(), 2, 1), "北京市");
  // The district column still shows 温州 until it is counted again.
  EXPECT_EQ(picker->titleForRow(wheel(), 5, 2), "鹿城区");
  // Column 1 still points past 北京's one city: no city, no districts, until it is reloaded.
  EXPECT_EQ(wheel().numberOfRows(2), 0);
  // The reload brings the selection of column 1 back to its one row, so the next count finds that
  // city and its single district.
  wheel().reloadComponent(1);
  EXPECT_EQ(wheel().numberOfRows(2), 1);
  EXPECT_EQ(picker->titleForRow(wheel(), 5, 2), "朝阳区");
}

// The city is still delivered when its district column is empty; just the missing level comes as
// null.
TEST_F(AddressPickerTest, AColumnWithoutRowsDeliversNothingForItsLevel) {
  picker->showAddressPickerInController(root);
  ASSERT_TRUE(wheel().spinToRow(1, 1));  // 宁波 has no districts
  EXPECT_EQ(wheel().numberOfRows(2), 0);
  confirm();
  EXPECT_EQ(chosen, std::vector<std::string>{"浙江省/宁波市/-"});
}

TEST_F(AddressPickerTest, AnEmptyTreeIsFetchedAtTheShowAndAFailureShowsNoSheet) {
  // The stub is kept by reference so that its answer can change from a refusal to a full list
  // between the two shows.
  auto& stub = http->on("POST", kRegions).json({{"error_response", {{"code", 50001}, {"msg", "地区服务繁忙"}}}});
  // With no provinces the show has to send the request first, and the sheet waits for the answer.
  picker->setTree(AreaModel());
  picker->showAddressPickerInController(root);
  mztest::settle();
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"地区服务繁忙"});
  stub.json({{"response", {{"regions", regions()}}}});
  picker->showAddressPickerInController(root);
  mztest::settle();
  ASSERT_TRUE(root->presentedViewController());
  EXPECT_EQ(picker->tree().provinces.size(), 3u);
  confirm();
  EXPECT_EQ(chosen, std::vector<std::string>{"浙江省/杭州市/西湖区"});
}

// Each missing name leaves its column, and those below it, on the first row. In the third case the
// district 上城区 does exist under the first province's first city, yet it is not chosen, because the
// province above it was not found.
TEST_F(AddressPickerTest, APresetAddressIsChosenAfterTheDelayOnTheLastWheel) {
  struct Case {
    const char* what;
    AddressModel address;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"all three found", {"江苏省", "苏州市", "西湖区"}, "江苏省/苏州市/西湖区"},
      {"the city not found", {"浙江省", "嘉兴市", "西湖区"}, "浙江省/杭州市/西湖区"},
      {"the province not found", {"广东省", "杭州市", "上城区"}, "浙江省/杭州市/西湖区"},
      {"the district not found", {"浙江省", "温州市", "西湖区"}, "浙江省/温州市/鹿城区"},
  };
  for (const auto& c : cases) {
    picker->showAddressPickerInController(root, c.address);
    EXPECT_EQ(shown(), "浙江省/杭州市/西湖区") << c.what;  // not before the delay
    // Nothing has moved after 0.29 s and all has moved after 0.31 s, so the delay lies between the
    // two.
    ui::advance(0.29);
    EXPECT_EQ(shown(), "浙江省/杭州市/西湖区") << c.what;
    ui::advance(0.02);
    EXPECT_EQ(shown(), c.expected) << c.what;
    // Takes the sheet down so that the next case starts with a new wheel on its first rows.
    root->dismissViewController(false);
    mztest::settle();
  }
  // Shown twice within the delay: both preselections act on the wheel made last.
  picker->showAddressPickerInController(root, {"江苏省", "南京市", "玄武区"});
  // The first preselection is still pending here and dismissal does not cancel it.
  root->dismissViewController(false);
  picker->showAddressPickerInController(root, {"北京市", "北京市", "朝阳区"});
  // Both preselections have run by now, the 江苏省 one first and the 北京市 one after it, so the second
  // address is what remains.
  ui::advance(0.31);
  EXPECT_EQ(shown(), "北京市/北京市/朝阳区");
  confirm();
  EXPECT_EQ(chosen, std::vector<std::string>{"北京市/北京市/朝阳区"});
}

// An empty text and an absent one count alike: an address made up of just these is no preset.
TEST_F(AddressPickerTest, AnEmptyPresetSchedulesNothing) {
  picker->showAddressPickerInController(root, AddressModel{"", std::nullopt, ""});
  ASSERT_TRUE(wheel().spinToRow(1, 0));
  ui::advance(0.5);  // a preselection would put the wheel back on row 0
  EXPECT_EQ(shown(), "江苏省/南京市/玄武区");
}

// System 7.1 gets the action sheet path, and the wheel is placed inside the sheet itself.
TEST_F(AddressPickerTest, OlderSystemsShowTheWheelInAnActionSheet) {
  platform::Application::shared().setSystemVersion("7.1");
  picker->showAddressPickerInController(root);
  const auto sheets = platform::ActionSheet::visibleActionSheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->tag(), MZAddressPicker::kSheetTag);
  EXPECT_EQ(sheets[0]->title(), MZAddressPicker::kSheetRoom);
  EXPECT_EQ(wheel().frame().x(), 8);
  EXPECT_EQ(wheel().superview().get(), sheets[0].get());
  ASSERT_TRUE(wheel().spinToRow(1, 0));
  // Cancelling drops the choice even though the wheel was turned.
  ASSERT_TRUE(sheets[0]->tapButton("取消"));
  EXPECT_TRUE(chosen.empty());
  picker->showAddressPickerInController(root);
  // The new wheel begins at the first province again, not at the 江苏省 left by the cancelled one, so
  // row 1 of the city column is 宁波市.
  ASSERT_TRUE(wheel().spinToRow(1, 1));
  ASSERT_TRUE(platform::ActionSheet::visibleActionSheets().at(0)->tapButton("确定"));
  // No settle is needed here: the sheet delivers the choice during the tap.
  EXPECT_EQ(chosen, std::vector<std::string>{"浙江省/宁波市/-"});
}

// Each id must be a child of the one before it. District 320102 exists, yet under city 330100 it
// is not found, and a city from another province fails in the same way.
TEST_F(AddressPickerTest, IdsAreLookedUpUnderTheirParentsOnly) {
  struct Case {
    long long province, city, block;
    bool found;
  };
  const std::vector<Case> cases = {
      {330000, 330100, 330106, true},  {320000, 320500, 320599, true},  {330000, 330100, 320102, false},
      {330000, 320100, 320102, false}, {320000, 330100, 330106, false}, {0, 0, 0, false},
      // The low 32 bits count: 2^32 + 330000 is 330000.
      {4295297296LL, 330100, 330106, true},
  };
  for (const auto& c : cases) {
    bool answered = false;
    // The callback writes to locals by reference, which holds because it runs before the call
    // returns.
    MZAddressPicker::fetchAddressWithProvinceId(c.province, c.city, c.block,
                                                [&](bool found, const Province* p, const City* ct, const Block* b) {
                                                  answered = true;
                                                  EXPECT_EQ(found, c.found) << c.block;
                                                  // A hit supplies all three levels; on a miss at
                                                  // least one pointer is null, so a caller must look
                                                  // at `found` first.
                                                  EXPECT_EQ(p != nullptr && ct != nullptr && b != nullptr, c.found);
                                                  if (found) {
                                                    EXPECT_EQ(b->self_id, std::to_string(c.block));
                                                  }
                                                });
    EXPECT_TRUE(answered);  // before the call returns
  }
}

// The province may match by its first two characters, so 浙江 finds 浙江省 while 浙 finds nothing. The
// search across the whole province starts when the city name is unknown: 无锡市 is not in the tree,
// so 西湖区 is found under 苏州市 as 320599.
TEST_F(AddressPickerTest, NamesFindADistrictWithTheTwoCharacterFallback) {
  struct Case {
    const char* province;
    const char* city;
    const char* block;
    std::optional<std::string> id;
  };
  const std::vector<Case> cases = {
      {"浙江省", "杭州市", "滨江区", "330108"},
      {"浙江", "杭州市", "上城区", "330102"},  // the geocoder's shorter province name
      {"江苏", "苏州市", "西湖区", "320599"},
      {"浙", "杭州市", "西湖区", std::nullopt},  // one character that is no province's name
      {"浙江省", "温州市", "西湖区", std::nullopt},  // the city has no such district: no other city is asked
      {"浙江省", "嘉兴市", "鹿城区", "330302"},  // no such city: the first district of that name in the province
      {"江苏省", "无锡市", "西湖区", "320599"},
      {"广东省", "广州市", "天河区", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto block = MZAddressPicker::fetchBlockIdWithProvince(c.province, c.city, c.block);
    // A null block is turned into an empty optional, so a miss and an expected miss compare equal.
    EXPECT_EQ(block ? block->self_id : std::nullopt, c.id) << c.province << c.city << c.block;
  }
  // The static lookup reads the shared picker's tree at the time of the call, so emptying it
  // leaves nothing to find.
  picker->setTree(AreaModel());
  EXPECT_FALSE(MZAddressPicker::fetchBlockIdWithProvince("浙江省", "杭州市", "西湖区"));
}

TEST_F(AddressPickerTest, ARefreshReplacesTheTreeTheNextShowUses) {
  http->on("POST", kRegions).json({{"response", {{"regions", json::array({record(440000, 0, "广东省"), record(440100, 440000, "广州市"),
                                                                         record(440106, 440100, "天河区")})}}}});
  MZAddressPicker::fetchAllAddressAndWriteToFile();
  mztest::settle();
  // The refresh asks for level "0" and gets provinces, cities and districts in one flat list.
  EXPECT_EQ(requestsTo(kRegions).back().parameters().at("level"), "0");
  picker->showAddressPickerInController(root);
  EXPECT_EQ(shown(), "广东省/广州市/天河区");
  // A new picker starts from the stored list, not from the bundled regions.
  auto fresh = MZAddressPicker::make();
  ASSERT_EQ(fresh->tree().provinces.size(), 1u);
  EXPECT_EQ(fresh->tree().provinces[0].name, "广东省");
}

TEST_F(AddressPickerTest, AStoredListWithoutProvincesLeavesTheBundledRegions) {
  http->on("POST", kRegions).json({{"response", {{"regions", json::array()}}}});
  MZAddressPicker::fetchAllAddressAndWriteToFile();
  mztest::settle();
  EXPECT_EQ(picker->tree().provinces.size(), 3u);  // an empty answer does not take a tree's place
  auto fresh = MZAddressPicker::make();
  // The fixture's tree has three provinces, so a count this high shows that the new picker read
  // the bundled regions and not the shared picker's tree.
  EXPECT_GE(fresh->tree().provinces.size(), 31u);
  EXPECT_EQ(fresh->tree(), *MZAddressPicker::loadBundledAreas());
}

}  // namespace
