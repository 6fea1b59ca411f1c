// The admin picker: sections by the first letter of a name's pinyin, toneless search, the strip of
// chosen avatars and its maths, the two-step backspace, admins in reception greyed, and the
// shop's admins from the store, then the server.
#include <gtest/gtest.h>

#include "chat/CoreDataManagerChatAdmin.h"
#include "chat/screens/AdminPartitionHelper.h"
#include "chat/screens/MZChatAdminController.h"
#include "chat/screens/MZChatAdminInfoCell.h"
#include "chat/screens/MZChatScreens.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "tests/chat/screens/InboxTestSupport.h"

namespace {

using nlohmann::json;
using inboxtest::chatPath;

MZChatAdmin admin(std::int32_t id, const std::string& nickname, std::int32_t online = 1) {
  MZChatAdmin a;
  a.admin_id = id;
  a.nickname = nickname;
  a.online = online;
  return a;
}

// The server's form of the same admin, for replies. Tests that fill the store or the joined list
// use admin() instead.
json adminJson(std::int32_t id, const std::string& nickname, std::int32_t online = 1) {
  return {{"admin_id", id}, {"nickname", nickname}, {"avatar", ""}, {"online", online}, {"reply_fans_count", 0}};
}

// Code 0 marks success. The test of a failed list sends another code with an empty data object.
json adminReply(const std::vector<json>& admins) { return {{"code", 0}, {"msg", ""}, {"data", {{"admin_list", admins}}}}; }

std::vector<std::string> names(const std::vector<MZChatAdmin>& admins) {
  std::vector<std::string> out;
  for (const auto& a : admins) out.push_back(a.nickname);
  return out;
}

// Each section as "TITLE:name,name".
std::vector<std::string> shown(const MZChatAdminController& picker) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < picker.filteredArray.size(); ++i) {
    // The title is fetched with at(), so a picker with more sections than titles fails the test
    // and does not read past the end.
    std::string line = picker.sectionTitles.at(i) + ":";
    for (std::size_t j = 0; j < picker.filteredArray[i].size(); ++j) line += (j ? "," : "") + picker.filteredArray[i][j].nickname;
    out.push_back(line);
  }
  return out;
}

// The order is part of the data: Alice comes before 阿明, so sorting has something to change, and
// the two names with 张 stand apart, so a search shows that it keeps the input's order. The online
// values include 3, which has no word of its own.
const std::vector<MZChatAdmin> kShopAdmins = {admin(1, "张三"), admin(2, "Alice"), admin(3, "王五", 2), admin(4, "李四", 0),
                                              admin(5, "bob"),  admin(6, "阿明"),  admin(7, "8号客服"), admin(8, "Émile", 3),
                                              admin(9, "张伟")};

TEST(AdminPartitionHelper, ChineseNamesGoByTheirPinyinAndTheRestUnderTheLastSection) {
  AdminPartitionHelper zh("zh-Hans");
  ASSERT_EQ(zh.sectionTitles().size(), 27u);
  EXPECT_EQ(zh.sectionTitles().front(), "A");
  EXPECT_EQ(zh.sectionTitles().back(), "#");
  // The index has one entry more than the table has sections, the search symbol in front. A
  // position in it is therefore one ahead of its section: position 3 is C, which is section 2.
  const auto index = zh.sectionIndexTitles();
  EXPECT_EQ(index.front(), AdminPartitionHelper::kSearchSymbol);
  EXPECT_EQ(index.size(), 28u);
  EXPECT_EQ(AdminPartitionHelper::sectionForSectionIndexTitleAtIndex(0), 0) << "the search symbol shows the first section";
  EXPECT_EQ(AdminPartitionHelper::sectionForSectionIndexTitleAtIndex(3), 2);

  struct Case {
    const char* name;
    const char* title;
  };
  // The first character decides: a digit or an underscore sends a name to # even when Chinese
  // follows, and an accent is dropped, so Émile is under E. An empty name also goes to #, so every
  // name has a valid section number.
  for (const auto& c : std::vector<Case>{{"张三", "Z"}, {"阿明", "A"}, {"Alice", "A"}, {"bob", "B"}, {"Émile", "E"}, {"8号客服", "#"},
                                         {"_客服", "#"}, {"", "#"}}) {
    EXPECT_EQ(zh.sectionTitles().at(zh.sectionForName(c.name)), c.title) << c.name;
  }

  // All 27 sections come back, empty ones included, so a section's number still matches its
  // letter: 0 is A, 25 is Z and 26 is #.
  const auto sections = zh.partitionAdmins(kShopAdmins);
  ASSERT_EQ(sections.size(), 27u);
  EXPECT_EQ(names(sections[0]), (std::vector<std::string>{"阿明", "Alice"})) << "sorted by the collation, Latin after pinyin a";
  EXPECT_EQ(names(sections[25]), (std::vector<std::string>{"张三", "张伟"}));
  EXPECT_EQ(names(sections[26]), (std::vector<std::string>{"8号客服"}));
  // The grouping step on its own: 27 is the number of sections to make. Comparing it with the
  // result above shows that the order inside a section comes from the separate sorting step.
  const auto unsorted = zh.createUnsortedSectionsWith(kShopAdmins, 27);
  EXPECT_EQ(names(unsorted[0]), (std::vector<std::string>{"Alice", "阿明"})) << "before sorting, the input's order";
}

TEST(AdminPartitionHelper, SectionsWithoutAdminsLeaveTheTableAndTheIndex) {
  AdminPartitionHelper zh("zh-Hans");
  // Titles, index and sections are thinned together. If one kept an entry the others dropped,
  // every later row would appear under the wrong letter.
  auto built = MZChatAdminController::sectionsOf(zh, kShopAdmins);
  EXPECT_EQ(built.titles, (std::vector<std::string>{"A", "B", "E", "L", "W", "Z", "#"}));
  EXPECT_EQ(built.indexTitles, (std::vector<std::string>{"{search}", "A", "B", "E", "L", "W", "Z", "#"}));
  EXPECT_EQ(built.sections.size(), built.titles.size());

  built = MZChatAdminController::sectionsOf(zh, {});
  EXPECT_TRUE(built.sections.empty());
  EXPECT_EQ(built.indexTitles, (std::vector<std::string>{"{search}"})) << "a search that finds nothing keeps the search symbol";
}

// Blanks do not count, neither around the text nor inside it, so both "zhangsan" and "张 三" find
// 张三. Digits and pinyin can be mixed, as in "8hao". Text that is empty or only blanks finds
// everyone, and matches come back in the input's order.
TEST(AdminPartitionHelper, SearchMatchesTonelessPinyinIgnoringCaseMarksAndSurroundingBlanks) {
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  for (const auto& c : std::vector<Case>{{"zhang", {"张三", "张伟"}},
                                         {"ZHANG", {"张三", "张伟"}},
                                         {"张", {"张三", "张伟"}},
                                         {"  zhangsan\t", {"张三"}},
                                         {"张 三", {"张三"}},
                                         {"zhāng", {"张三", "张伟"}},
                                         {"emile", {"Émile"}},
                                         {"ALI", {"Alice"}},
                                         {"8hao", {"8号客服"}},
                                         {"", names(kShopAdmins)},
                                         {"   ", names(kShopAdmins)},
                                         {"xyz", {}}}) {
    // The brackets make leading and trailing blanks visible in a failure message.
    EXPECT_EQ(names(MZChatAdminController::matching(kShopAdmins, c.text)), c.found) << "[" << c.text << "]";
  }
}

// The strip may take at most 320 - 72 = 248. Five avatars need 240 and fit, leaving 320 - 240 = 80
// for the field. Six need 288, so the strip stays at 248 and scrolls by 288 - 248 = 40, which
// keeps the newest avatar in sight. The field starts where the strip ends, at 12 + 248 = 260.
TEST(AdminPartitionHelper, TheStripGivesWayToTheSearchFieldUntilSeventyTwoPointsAreLeft) {
  struct Case {
    int chosen;
    double stripWidth, offset, fieldX, fieldWidth;
  };
  // A 320-point screen, the strip at x 12: 48 points per chosen avatar.
  for (const auto& c : std::vector<Case>{{0, 0, 0, 12, 320},
                                         {3, 144, 0, 156, 176},
                                         {5, 240, 0, 252, 80},
                                         {6, 248, 40, 260, 72},
                                         {8, 248, 136, 260, 72}}) {
    const auto l = MZChatAdminController::stripLayout(320, 12, 48.0 * c.chosen);
    EXPECT_EQ(l.stripWidth, c.stripWidth) << c.chosen;
    EXPECT_EQ(l.offsetX, c.offset) << c.chosen;
    EXPECT_EQ(l.fieldX, c.fieldX) << c.chosen;
    EXPECT_EQ(l.fieldWidth, c.fieldWidth) << c.chosen;
  }
}

// Unknown and negative values fall back to the word for offline, so a new state from the server
// cannot leave the label empty.
TEST(AdminPartitionHelper, OnlyBusyAndOnlineHaveTheirOwnWords) {
  EXPECT_EQ(MZChatAdminInfoCell::onlineText(2), "忙碌");
  EXPECT_EQ(MZChatAdminInfoCell::onlineText(1), "在线");
  for (int other : {0, 3, -1, 99}) EXPECT_EQ(MZChatAdminInfoCell::onlineText(other), "离线") << other;
}

class ChatAdminPickerTest : public inboxtest::InboxTest {
 protected:
  // The picker is created by name through the screen registry, so its screens have to be
  // registered before any test asks for one.
  void SetUp() override {
    InboxTest::SetUp();
    MZChatScreens::registerScreens();
  }
  // Replies, stores and groupings until none is left: each can start the next.
  static void quiet() {
    // A reply can queue a store write or a grouping, whose result comes back as a further step.
    // One round of settling and draining would stop halfway. The last settle delivers what the
    // final drain has posted.
    for (int i = 0; i < 4; ++i) {
      settle();
      platform::DispatchQueue::drainAll();
    }
    settle();
  }
  // The picker as the chat info screen presents it, the server's list answered.
  std::shared_ptr<MZChatAdminController> open(const std::vector<json>& serverAdmins, std::vector<MZChatAdmin> joined = {}) {
    // Registered before the picker is presented, because presenting it sends the request. It
    // answers once, so a second request would not get this list again.
    http->on("GET", chatPath("team/admin/list")).json(adminReply(serverAdmins)).once();
    auto made = platform::ScreenRegistry::shared().instantiate(MZChatAdminController::kStoryboard, MZChatAdminController::kNavigationIdentifier);
    // Expectations here do not stop the test: gtest's fatal assertions need a function that
    // returns void, and this one returns the picker.
    EXPECT_TRUE(made);
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(*made);
    auto picker = std::dynamic_pointer_cast<MZChatAdminController>(navigation->viewControllers().front());
    // The joined admins and the handler are set before presenting, as the presenting screen would
    // do, so they are in place when the first rows are built.
    picker->joinedAdminArray = std::move(joined);
    // Each call adds one entry, so a test can tell a handler that was never called from one called
    // with a list, and would notice a second call.
    picker->finishBlock = [this](const std::vector<MZChatAdmin>& chosen) { finished.push_back(names(chosen)); };
    nav->presentViewController(navigation, false);
    quiet();
    return picker;
  }
  // Looks only through the rows shown now, so a name hidden by a search gives false. The positions
  // in filteredArray are also the table's section and row, which is why they can be used for the
  // index path directly.
  static bool tapRow(MZChatAdminController& picker, const std::string& name) {
    for (std::size_t s = 0; s < picker.filteredArray.size(); ++s) {
      for (std::size_t r = 0; r < picker.filteredArray[s].size(); ++r) {
        if (picker.filteredArray[s][r].nickname == name) {
          return mztest::ui::selectRow(*picker.adminTable, platform::IndexPath::forRow(static_cast<long>(r), static_cast<long>(s)));
        }
      }
    }
    return false;
  }
  static std::string check(MZChatAdminController& picker, const std::string& name) {
    for (std::size_t s = 0; s < picker.filteredArray.size(); ++s) {
      for (std::size_t r = 0; r < picker.filteredArray[s].size(); ++r) {
        if (picker.filteredArray[s][r].nickname != name) continue;
        // The cell is requested from the picker itself, so the mark can be read even for a row
        // that is scrolled out of view.
        auto cell = std::dynamic_pointer_cast<MZChatAdminInfoCell>(
            picker.cellForRow(*picker.adminTable, platform::IndexPath::forRow(static_cast<long>(r), static_cast<long>(s))));
        return cell ? cell->checkPicture : "";
      }
    }
    return "";
  }
  // Follows the order of choosing, not the order of views in the strip. An avatar is found by its
  // tag, the admin's id plus a base, and -1 stands for a chosen admin without an avatar.
  static std::vector<double> stripXs(MZChatAdminController& picker) {
    std::vector<double> xs;
    for (const auto& a : picker.selectedArray) {
      auto b = picker.adminScrollView->viewWithTag(a.admin_id + MZChatAdminController::kStripTagBase);
      xs.push_back(b ? b->frame().x() : -1);
    }
    return xs;
  }
  std::vector<std::vector<std::string>> finished;
  // Unlike kShopAdmins this list has one name with 张, so a search for it leaves a single row. 周六
  // shares the Z section with 张三 but does not match "zhang".
  const std::vector<json> kServer = {adminJson(1, "张三"), adminJson(2, "Alice"), adminJson(3, "王五", 2), adminJson(4, "李四", 0),
                                     adminJson(5, "bob"),  adminJson(6, "阿明"),  adminJson(7, "周六"),     adminJson(8, "Émile", 3)};
};

TEST_F(ChatAdminPickerTest, StoredAdminsShowFirstAndTheServersListReplacesThem) {
  // The save has to finish before the picker opens, otherwise its first read could find an empty
  // store.
  CoreDataManagerChatAdmin::saveAdminArray({admin(20, "旧人")});
  mztest::settle();
  // The reply is held back so that the state between the store's answer and the server's can be
  // examined. open() would already have gone past it.
  http->on("GET", chatPath("team/admin/list")).json(adminReply({adminJson(1, "张三"), adminJson(2, "Alice")})).hold();
  auto made = platform::ScreenRegistry::shared().instantiate(MZChatAdminController::kStoryboard, MZChatAdminController::kNavigationIdentifier);
  ASSERT_TRUE(made);
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(*made);
  auto picker = std::dynamic_pointer_cast<MZChatAdminController>(navigation->viewControllers().front());
  nav->presentViewController(navigation, false);
  quiet();
  // 旧 is read jiu, hence J.
  EXPECT_EQ(shown(*picker), (std::vector<std::string>{"J:旧人"}));
  EXPECT_FALSE(picker->adminTable->isUserInteractionEnabled()) << "nothing reacts before the server answered";
  EXPECT_FALSE(picker->searchTextField->isEnabled());
  EXPECT_FALSE(picker->doneButton->isEnabled());

  // Once the reply is let through, the list has to be grouped again and stored, so the queues are
  // run dry before the next look.
  http->releaseHeld();
  quiet();
  EXPECT_EQ(shown(*picker), (std::vector<std::string>{"A:Alice", "Z:张三"}));
  EXPECT_TRUE(picker->adminTable->isUserInteractionEnabled());
  EXPECT_TRUE(picker->searchTextField->isEnabled());
  // The read answers through a callback that fills a local variable, so its value counts only
  // after the settle below. The stored order is the server's, 张三 first, although the table shows
  // Alice first.
  std::vector<MZChatAdmin> stored;
  CoreDataManagerChatAdmin::readChatAdminWhere(std::nullopt, "ChatAdmin", {[&](auto admins) { stored = admins.valueOr({}); }, "admins"});
  mztest::settle();
  EXPECT_EQ(names(stored), (std::vector<std::string>{"张三", "Alice"})) << "the server's order replaces the stored list";
}

TEST_F(ChatAdminPickerTest, TheTextDisplayNamesThePickerByItsTitle) {
  open(kServer);
  EXPECT_EQ(platform::screen::ScreenText::capture().title, "邀请客服");
}

TEST_F(ChatAdminPickerTest, AFailedListKeepsTheStoredAdminsAndLetsThePickerBeUsed) {
  CoreDataManagerChatAdmin::saveAdminArray({admin(20, "旧人")});
  mztest::settle();
  // The request itself succeeds and the failure is in the reply's code. That path also has to
  // unlock the table and the field, or the picker would stay blocked over the stored admins.
  http->on("GET", chatPath("team/admin/list")).json({{"code", 30001}, {"msg", "没有权限"}, {"data", json::object()}});
  auto made = platform::ScreenRegistry::shared().instantiate(MZChatAdminController::kStoryboard, MZChatAdminController::kNavigationIdentifier);
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(*made);
  auto picker = std::dynamic_pointer_cast<MZChatAdminController>(navigation->viewControllers().front());
  nav->presentViewController(navigation, false);
  quiet();
  EXPECT_EQ(shown(*picker), (std::vector<std::string>{"J:旧人"}));
  EXPECT_TRUE(picker->adminTable->isUserInteractionEnabled());
  EXPECT_TRUE(picker->searchTextField->isEnabled());
  // The user is told of the failure by a toast while the stored list stays on screen.
  EXPECT_FALSE(chattest::ChatTest::toasts.empty());
}

TEST_F(ChatAdminPickerTest, OnlyTheLatestGroupingReachesTheTable) {
  auto picker = open(kServer);
  // A search made while a grouping of every admin is on its way keeps the table.
  picker->allAdminArray = {admin(1, "张三"), admin(2, "Alice")};
  // Grouping runs on a queue and its result arrives later. The search below overtakes it, so the
  // late result has to be dropped: accepting it would show 张三 again under Z.
  picker->buildDataStructure();
  picker->filterSearchText("ali");
  platform::DispatchQueue::drainAll();
  settle();
  EXPECT_EQ(shown(*picker), (std::vector<std::string>{"A:Alice"}));
  // Of two groupings, the later one's result stays.
  picker->allAdminArray = {admin(1, "张三")};
  // Both groupings are pending when the queue is drained. If the earlier one's result were
  // accepted last, the table would show 张三 and not the two newer admins.
  picker->buildDataStructure();
  picker->allAdminArray = {admin(6, "阿明"), admin(5, "bob")};
  picker->buildDataStructure();
  platform::DispatchQueue::drainAll();
  settle();
  EXPECT_EQ(shown(*picker), (std::vector<std::string>{"A:阿明", "B:bob"}));
}

TEST_F(ChatAdminPickerTest, ChoosingFillsTheStripAndRemovingMovesTheRestLeft) {
  auto picker = open(kServer);
  EXPECT_EQ(check(*picker, "张三"), MZChatAdminInfoCell::kNotChosen);
  // Each choice puts a 48-point avatar at the end of the strip: 0, 48, 96. The field moves right
  // by the same amount, to 12 + 144.
  for (const char* name : {"张三", "Alice", "王五"}) ASSERT_TRUE(tapRow(*picker, name)) << name;
  EXPECT_EQ(names(picker->selectedArray), (std::vector<std::string>{"张三", "Alice", "王五"}));
  EXPECT_EQ(stripXs(*picker), (std::vector<double>{0, 48, 96}));
  EXPECT_EQ(picker->adminScrollView->frame().width(), 144);
  EXPECT_EQ(picker->searchTextField->frame().x(), 12 + 144);
  EXPECT_EQ(check(*picker, "Alice"), MZChatAdminInfoCell::kChosen);
  EXPECT_TRUE(picker->doneButton->isEnabled());
  EXPECT_EQ(picker->doneButton->currentTitle(), "确定(3)");

  // Tapping the first avatar in the strip removes its admin.
  auto first = std::dynamic_pointer_cast<platform::Button>(picker->adminScrollView->viewWithTag(1 + MZChatAdminController::kStripTagBase));
  ASSERT_TRUE(first);
  ASSERT_TRUE(mztest::ui::tap(*first));
  EXPECT_EQ(names(picker->selectedArray), (std::vector<std::string>{"Alice", "王五"}));
  // The remaining avatars close the gap, so Alice moves from 48 to 0 and 王五 from 96 to 48.
  EXPECT_EQ(stripXs(*picker), (std::vector<double>{0, 48}));
  EXPECT_EQ(picker->doneButton->currentTitle(), "确定(2)");
  EXPECT_EQ(check(*picker, "张三"), MZChatAdminInfoCell::kNotChosen);

  // Tapping a chosen row removes it too; with none left done is disabled again.
  ASSERT_TRUE(tapRow(*picker, "Alice"));
  // A second tap on a row undoes the choice, so the strip and the table are two ways to the same
  // removal and must leave the same state: strip, button title and row mark.
  ASSERT_TRUE(tapRow(*picker, "王五"));
  EXPECT_TRUE(picker->selectedArray.empty());
  EXPECT_FALSE(picker->doneButton->isEnabled());
  EXPECT_EQ(picker->doneButton->currentTitle(), "确定");
  EXPECT_EQ(picker->adminScrollView->contentSize().width, 0);

  // Six chosen on a 320-point screen: the strip stops at 248 and scrolls to the newest avatar.
  for (const char* name : {"张三", "Alice", "王五", "李四", "bob", "阿明"}) ASSERT_TRUE(tapRow(*picker, name)) << name;
  // The same figures as the layout test's row for six: 6 x 48 = 288, cut to 248 and scrolled by
  // 40.
  EXPECT_EQ(picker->adminScrollView->frame().width(), 248);
  EXPECT_EQ(picker->adminScrollView->contentOffset().x, 40);
  EXPECT_EQ(picker->searchTextField->frame().x(), 260);
  EXPECT_EQ(picker->searchTextField->frame().width(), 72);
}

TEST_F(ChatAdminPickerTest, AdminsInReceptionAreGreyedAndNeverChosen) {
  auto picker = open(kServer, {admin(1, "张三")});
  EXPECT_EQ(check(*picker, "张三"), MZChatAdminInfoCell::kInReception);
  // The print says what the grey mark shows: only that row cannot be chosen.
  const auto& last = picker->filteredArray.back();
  // Z is the last section here, because no name on the server's list belongs under #. The row is
  // looked up by name so that the test does not depend on how 张三 and 周六 are sorted.
  const auto zhang = std::find_if(last.begin(), last.end(), [](const MZChatAdmin& a) { return a.nickname == "张三"; });
  ASSERT_NE(zhang, last.end());
  // The row is brought into view first, so that the capture of the screen can include it.
  picker->adminTable->scrollToRow(platform::IndexPath::forRow(zhang - last.begin(), static_cast<long>(picker->filteredArray.size()) - 1),
                                  platform::TableScrollPosition::Middle);
  std::vector<std::string> dimmed;
  for (const auto& e : platform::screen::ScreenText::capture().elements) {
    if (e.label.find(platform::screen::reading::kDimmed) != std::string::npos) dimmed.push_back(e.label);
  }
  // Exactly one dimmed label: a greyed 周六, or a grey mark left on a reused cell, would fail here.
  ASSERT_EQ(dimmed.size(), 1u) << platform::screen::ScreenText::capture().text();
  EXPECT_NE(dimmed.front().find("张三"), std::string::npos) << dimmed.front();
  // The tap reaches the row and returns true. It is the picker that refuses the choice.
  ASSERT_TRUE(tapRow(*picker, "张三"));
  EXPECT_TRUE(picker->selectedArray.empty());
  // Found by a search too, and still greyed.
  ASSERT_TRUE(mztest::ui::type(*picker->searchTextField, "zhang"));
  EXPECT_EQ(shown(*picker), (std::vector<std::string>{"Z:张三"}));
  EXPECT_EQ(check(*picker, "张三"), MZChatAdminInfoCell::kInReception);
  // 周六 does not match "zhang", and tapRow finds only shown rows, so the search has to be cleared
  // first.
  ASSERT_TRUE(mztest::ui::eraseText(*picker->searchTextField));
  ASSERT_TRUE(tapRow(*picker, "周六"));
  ASSERT_TRUE(mztest::ui::tap(*picker->doneButton));
  settle();
  // One call with the new choice alone: an admin already in reception is not handed over again.
  EXPECT_EQ(finished, (std::vector<std::vector<std::string>>{{"周六"}}));
  EXPECT_FALSE(nav->presentedViewController()) << "done closes the picker";
}

TEST_F(ChatAdminPickerTest, TheChoiceSurvivesSearchesAndCancelCallsNoHandler) {
  auto picker = open(kServer);
  ASSERT_TRUE(tapRow(*picker, "Alice"));
  // The blanks around the character are ignored, so this finds the same row as 张 would.
  ASSERT_TRUE(mztest::ui::type(*picker->searchTextField, " 张 "));
  EXPECT_EQ(shown(*picker), (std::vector<std::string>{"Z:张三"}));
  ASSERT_TRUE(tapRow(*picker, "张三"));
  ASSERT_TRUE(mztest::ui::type(*picker->searchTextField, "x"));
  EXPECT_TRUE(picker->filteredArray.empty());
  EXPECT_EQ(picker->sectionIndexTitles, (std::vector<std::string>{"{search}"}));
  // The choice is kept apart from the filtered rows: Alice was hidden by the first search and both
  // are hidden now, yet both remain, in the order they were chosen.
  EXPECT_EQ(names(picker->selectedArray), (std::vector<std::string>{"Alice", "张三"}));
  ASSERT_TRUE(mztest::ui::tap(*picker->navigationItem().leftBarButtonItem()));
  settle();
  // Two admins were chosen at this point, so an empty record shows that cancelling discards them
  // without a call, and not that there was nothing to report.
  EXPECT_TRUE(finished.empty());
  EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(ChatAdminPickerTest, BackspaceOnTheEmptyFieldDimsThenRemovesTheLastChosen) {
  auto picker = open(kServer);
  auto& field = *picker->searchTextField;
  // Nothing chosen: the keyboard closes.
  ASSERT_TRUE(field.becomeFirstResponder());
  // False means that no character was deleted. With no admin to dim, the same key press ends the
  // editing.
  EXPECT_FALSE(field.deleteBackward());
  EXPECT_FALSE(field.isEditing());

  for (const char* name : {"张三", "Alice"}) ASSERT_TRUE(tapRow(*picker, name));
  // Looked up again at each use, because the avatar is taken out of the strip during the test. A
  // pointer kept from the start would hide that.
  auto last = [&] { return picker->adminScrollView->viewWithTag(2 + MZChatAdminController::kStripTagBase); };
  ASSERT_TRUE(field.becomeFirstResponder());
  // With text, backspace deletes a character and leaves the choice alone.
  ASSERT_TRUE(mztest::ui::type(field, "a"));
  // This press empties the field but still counts as deleting text. The first step towards
  // removing an admin needs a press that finds the field already empty.
  EXPECT_TRUE(field.deleteBackward());
  EXPECT_EQ(picker->imageState, 0);

  // The first press on the empty field only marks the last chosen admin: state 1 and an alpha of
  // 0.8, with nobody removed.
  field.deleteBackward();
  EXPECT_EQ(picker->imageState, 1);
  EXPECT_DOUBLE_EQ(last()->alpha(), 0.8);
  // Ending the edit restores it.
  field.resignFirstResponder();
  EXPECT_EQ(picker->imageState, 0);
  EXPECT_DOUBLE_EQ(last()->alpha(), 1);
  EXPECT_EQ(picker->selectedArray.size(), 2u);

  ASSERT_TRUE(field.becomeFirstResponder());
  // Ending the edit set the state back to 0, so the two steps start over: the first press dims
  // Alice and the second removes her. If the mark had survived, the second press would have taken
  // 张三 as well.
  field.deleteBackward();
  field.deleteBackward();
  EXPECT_EQ(picker->imageState, 0);
  EXPECT_EQ(names(picker->selectedArray), (std::vector<std::string>{"张三"}));
  // The avatar has to leave the strip together with its admin, or the strip and the count on the
  // button would disagree.
  EXPECT_FALSE(last());
  EXPECT_EQ(picker->doneButton->currentTitle(), "确定(1)");
}

TEST(ChatTextField, ReportsEachDeleteOnAnEmptyFieldOnce) {
  // Counts the calls, so a delete that is reported twice or not at all shows up as a wrong number.
  struct Counter : ChatTextFieldDelegate {
    int deletes = 0;
    void textFieldDidDelete() override { ++deletes; }
  };
  auto counter = std::make_shared<Counter>();
  auto field = std::make_shared<ChatTextField>();
  field->deleteDelegate = counter;
  // Two characters and four presses: the first two delete text and return true, the last two find
  // nothing and are reported, which makes 2. The press that removes the last character is not one
  // of them.
  field->setText("ab");
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_EQ(counter->deletes, 0);
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_FALSE(field->deleteBackward());
  EXPECT_FALSE(field->deleteBackward());
  EXPECT_EQ(counter->deletes, 2);
  // The test holds the counter's only strong reference. The field must not keep its delegate
  // alive, and has to check that it still exists before each call.
  counter.reset();
  EXPECT_FALSE(field->deleteBackward()) << "a delegate that is gone is not called";
}

}  // namespace
