// The per-customer tag editor's manager against the scripted transport: loading, the list changes
// by model and by name, refused names, the filter ignoring case and accents, the two-step save with
// its id texts (a retry after a failed set step creates nothing again), the names handed back, and
// the input cut on character boundaries.
#include <gtest/gtest.h>

#include "customers/MZCustomerManager.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using Tag = MZCustomerTagNewModel;

// The paths are written out in full because sentTo and count compare them whole with the path of
// each recorded request.
const std::string kAll = "/gw/oauthentry/mzv.crm.tags/1.0.0/get";
const std::string kMine = "/gw/oauthentry/mzv.crm.tags.user/1.0.0/get";
const std::string kAdd = "/gw/oauthentry/mzv.crm.tags/1.0.0/add";
// Takes tag ids only, in tag_ids and del_tag_ids. A name typed by the user has no id yet, so it
// must go through kAdd first.
const std::string kSet = "/gw/oauthentry/mzv.crm.tags.user/1.0.0/set";

// Wraps id and name pairs in the reply shape that both loading calls share.
json tags(std::vector<std::pair<int, std::string>> list) {
  json out = json::array();
  for (const auto& [id, name] : list) out.push_back({{"id", id}, {"name", name}});
  return {{"response", {{"tags", out}}}};
}

// Puts begin and end calls into one list, with the outcome in the text, so a single comparison
// checks order, number and result together.
struct Recorder : MZCustomerManagerDelegate {
  std::vector<std::string> calls;
  void beginFetch() override { calls.push_back("beginFetch"); }
  void endFetchWithResult(bool ok) override { calls.push_back(ok ? "fetched" : "fetch failed"); }
  void beginUpdate() override { calls.push_back("beginUpdate"); }
  void endUpdateWithResult(bool ok) override { calls.push_back(ok ? "updated" : "update failed"); }
};

// Keeps the order of the tags, which the tests rely on: where a tag lands in a list is part of
// what they check.
std::vector<std::string> names(const std::vector<Tag>& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t.name);
  return out;
}

class CustomerManagerTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    http->forgetRequests();
    // Collects the texts that would be shown to the user, so tests can check them.
    MZServiceEnvironment::setToast([this](const std::string& text) { toasts.push_back(text); });
  }
  // The shop has 龙井 (1), Café (2), 老客户 (3) and 学生 (4); the customer carries 老客户.
  std::shared_ptr<MZCustomerManager> open() {
    // Each scripted reply serves one load. A test that opens a manager per case scripts both
    // replies anew through this helper.
    http->on("GET", kAll).once().json(tags({{1, "龙井"}, {2, "Café"}, {3, "老客户"}, {4, "学生"}}));
    http->on("GET", kMine).once().json(tags({{3, "老客户"}}));
    auto manager = MZCustomerManager::initWithFansId(501, 0, delegate);
    // The load has to finish before the manager is handed out, or its lists would not be filled
    // yet.
    mztest::settle();
    return manager;
  }
  // Gives the parameters of the latest request to the path, without the token. Later matches
  // overwrite earlier ones, so after a retry this is the retry's data, and a path never called
  // gives an empty map.
  std::map<std::string, std::string> sentTo(const std::string& path) {
    std::map<std::string, std::string> last;
    for (const auto& r : http->requests()) {
      if (r.path != path) continue;
      last = r.parameters();
      last.erase("access_token");
    }
    return last;
  }
  std::size_t count(const std::string& path) {
    std::size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& r : http->requests()) n += r.path == path;
    return n;
  }
  // One recorder serves every manager a test opens, so its calls add up across cases until they
  // are cleared.
  std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
  std::vector<std::string> toasts;
};

// The unselected tags are the shop's list in its own order without those the customer carries: 1,
// 2, 3, 4 less 3 leaves 1, 2 and 4.
TEST_F(CustomerManagerTest, LoadingSplitsTheShopsTagsByTheCustomers) {
  auto manager = open();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"beginFetch", "fetched"}));
  EXPECT_EQ(names(manager->selectedTagsArray()), (std::vector<std::string>{"老客户"}));
  EXPECT_EQ(names(manager->unSelectedTagsArray()), (std::vector<std::string>{"龙井", "Café", "学生"}));
  EXPECT_EQ(manager->selectedTagsArrayInUI(), (std::vector<std::string>{"老客户"}));
  EXPECT_EQ(sentTo(kMine), (std::map<std::string, std::string>{{"fans_id", "501"}, {"buyer_id", "0"}}));
  EXPECT_FALSE(manager->isChanged());
}

// A failed load gives one closing call and one toast, and the server's own text is what the toast
// shows.
TEST_F(CustomerManagerTest, AFailedLoadReportsAndShowsTheServersText) {
  http->on("GET", kAll).once().json({{"error_response", {{"code", 7}, {"msg", "标签服务繁忙"}}}});
  auto manager = MZCustomerManager::initWithFansId(501, 0, delegate);
  mztest::settle();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"beginFetch", "fetch failed"}));
  EXPECT_EQ(toasts, (std::vector<std::string>{"标签服务繁忙"}));
  EXPECT_TRUE(manager->selectedTagsArrayInUI().empty());
}

// Applies each edit to a freshly loaded manager and compares all five lists, so an edit that also
// disturbs a list it should leave alone is caught.
TEST_F(CustomerManagerTest, ListChangesByModelAndByName) {
  struct Case {
    const char* name;
    std::function<void(MZCustomerManager&)> act;
    // Typed names that match no shop tag stay in added and never enter selected, which holds tags
    // with ids. The shown list joins both in the order they were chosen.
    std::vector<std::string> selected, unselected, added, removed, shown;
  };
  // A typed name is matched exactly against the shop's tags. "龙井" picks the existing tag and
  // leaves added empty, while "café" does not match "Café" and becomes a new name.
  const std::vector<Case> cases = {
      {"a typed name of an unselected tag picks it", [](auto& m) { m.addTagWithTagName("龙井"); },
       {"老客户", "龙井"}, {"Café", "学生"}, {}, {}, {"老客户", "龙井"}},
      {"other letter case is a new name", [](auto& m) { m.addTagWithTagName("café"); },
       {"老客户"}, {"龙井", "Café", "学生"}, {"café"}, {}, {"老客户", "café"}},
      {"deselected tags go to the end", [](auto& m) { m.removeTagWithTagModel({3, "老客户"}); },
       {}, {"龙井", "Café", "学生", "老客户"}, {}, {"老客户"}, {}},
      {"picked again, no longer removed",
       [](auto& m) {
         // Deselecting puts the tag into removed, and picking it again takes it back out, so the
         // save would not ask for its deletion.
         m.removeTagWithTagModel({3, "老客户"});
         m.addTagWithTagModel({3, "老客户"});
       },
       {"老客户"}, {"龙井", "Café", "学生"}, {}, {}, {"老客户"}},
      {"a typed name removed again",
       [](auto& m) {
         m.addTagWithTagName("新品");
         m.removeTagWithTagName("新品");
       },
       {"老客户"}, {"龙井", "Café", "学生"}, {}, {}, {"老客户"}},
      {"the last chip by delete",
       [](auto& m) {
         // The chips are 老客户, 新品, 学生. The first delete takes 学生, which returns to unselected and
         // is listed in removed even though the customer did not carry it at loading. The second
         // takes 新品, which has no id and simply vanishes from added.
         m.addTagWithTagName("新品");
         m.addTagWithTagModel({4, "学生"});
         m.removeLastTag();
         m.removeLastTag();
       },
       {"老客户"}, {"龙井", "Café", "学生"}, {}, {"学生"}, {"老客户"}},
      {"a chosen tag's name typed again is ignored", [](auto& m) { EXPECT_FALSE(m.addTagWithTagName("老客户")); },
       {"老客户"}, {"龙井", "Café", "学生"}, {}, {}, {"老客户"}},
      {"a name typed twice is kept once",
       [](auto& m) {
         // The return value tells whether the name was taken: true the first time, false for the
         // repeat.
         EXPECT_TRUE(m.addTagWithTagName("新品"));
         EXPECT_FALSE(m.addTagWithTagName("新品"));
       },
       {"老客户"}, {"龙井", "Café", "学生"}, {"新品"}, {}, {"老客户", "新品"}},
      {"a name with a comma is refused", [](auto& m) { EXPECT_FALSE(m.addTagWithTagName("新,品")); },
       {"老客户"}, {"龙井", "Café", "学生"}, {}, {}, {"老客户"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto manager = open();
    c.act(*manager);
    EXPECT_EQ(names(manager->selectedTagsArray()), c.selected);
    EXPECT_EQ(names(manager->unSelectedTagsArray()), c.unselected);
    EXPECT_EQ(manager->addTagsArray(), c.added);
    EXPECT_EQ(names(manager->removeTagsArray()), c.removed);
    EXPECT_EQ(manager->selectedTagsArrayInUI(), c.shown);
  }
}

// Matching is by part of the name, so "龙" finds 龙井. "客户" finds nothing while 老客户 is selected, and
// an empty text finds nothing instead of everything.
TEST_F(CustomerManagerTest, TheFilterIgnoresCaseAndAccentsAndSelectedTags) {
  auto manager = open();
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  for (const auto& c : std::vector<Case>{{"cafe", {"Café"}}, {"CAFÉ", {"Café"}}, {"龙", {"龙井"}}, {"客户", {}}, {"", {}}}) {
    SCOPED_TRACE(c.text);
    // The same manager is searched again and again, which also shows that each search replaces the
    // results of the one before.
    manager->filterTagInUnSelectedTagsArrayWithSearchContent(c.text);
    EXPECT_EQ(names(manager->filterTagsArray()), c.found);
  }
  // Deselecting makes the tag searchable again, so "客" now finds it.
  manager->removeTagWithTagModel({3, "老客户"});
  manager->filterTagInUnSelectedTagsArrayWithSearchContent("客");
  EXPECT_EQ(names(manager->filterTagsArray()), (std::vector<std::string>{"老客户"})) << "deselected: last of the results";
}

// Checks the exact texts of both steps: new names are created first, then the ids that come back
// are sent along in the set call.
TEST_F(CustomerManagerTest, SaveTextsInTwoSteps) {
  struct Case {
    const char* name;
    std::function<void(MZCustomerManager&)> act;
    // Empty when no new name was typed, in which case no create call may go out.
    std::optional<std::map<std::string, std::string>> create;
    json createdIds;
    std::map<std::string, std::string> set;
  };
  // tag_ids is the full selection and not just the changes, so an untouched editor still sends
  // "3". With several new names, the existing ids come first and the created ones follow: the
  // chips 老客户, 甲, 龙井, 乙, 丙 give "3,1,21,22,23". Each limit text carries one 0 per new name.
  const std::vector<Case> cases = {
      {"no change sends only the set call", [](auto&) {}, std::nullopt, nullptr,
       {{"fans_id", "501"}, {"buyer_id", "0"}, {"tag_ids", "3"}, {"del_tag_ids", ""}}},
      {"one new name alone",
       [](auto& m) {
         m.removeTagWithTagModel({3, "老客户"});
         m.addTagWithTagName("新品");
       },
       std::map<std::string, std::string>{{"name", "新品"}, {"trade_limit", "0"}, {"amount_limit", "0"}, {"points_limit", "0"}}, "17",
       {{"fans_id", "501"}, {"buyer_id", "0"}, {"tag_ids", "17"}, {"del_tag_ids", "3"}}},
      {"three new names and a pick",
       [](auto& m) {
         m.addTagWithTagName("甲");
         m.addTagWithTagModel({1, "龙井"});
         m.addTagWithTagName("乙");
         m.addTagWithTagName("丙");
       },
       std::map<std::string, std::string>{{"name", "甲,乙,丙"}, {"trade_limit", "0,0,0"}, {"amount_limit", "0,0,0"}, {"points_limit", "0,0,0"}},
       "21,22,23", {{"fans_id", "501"}, {"buyer_id", "0"}, {"tag_ids", "3,1,21,22,23"}, {"del_tag_ids", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto manager = open();
    c.act(*manager);
    // The create reply is scripted only for cases that expect the call.
    if (c.create) http->on("POST", kAdd).once().json({{"response", {{"tag_ids", c.createdIds}}}});
    http->on("POST", kSet).once().json({{"response", {{"is_success", true}}}});
    http->forgetRequests();
    // Loading has already recorded its own two calls, which would otherwise stand in front of the
    // save's.
    delegate->calls.clear();
    manager->save();
    mztest::settle();
    EXPECT_EQ(count(kAdd), c.create ? 1u : 0u);
    if (c.create) {
      EXPECT_EQ(sentTo(kAdd), *c.create);
    }
    EXPECT_EQ(sentTo(kSet), c.set);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"beginUpdate", "updated"}));
  }
}

// The ids from a create step that worked are kept when the set step fails, so the next save goes
// straight to the set call with them.
TEST_F(CustomerManagerTest, ARetryAfterAFailedSetCreatesNothingAgain) {
  auto manager = open();
  manager->addTagWithTagName("新品");
  http->on("POST", kAdd).once().json({{"response", {{"tag_ids", "17"}}}});
  http->on("POST", kSet).once().json({{"error_response", {{"code", 9}, {"msg", "设置失败"}}}});
  manager->save();
  mztest::settle();
  EXPECT_EQ(toasts.back(), "设置失败");
  EXPECT_EQ(delegate->calls.back(), "update failed");
  EXPECT_EQ(manager->namesForCaller(), (std::vector<std::string>{"老客户"})) << "nothing saved yet: the names it opened with";

  // Only the set call is scripted anew, since the retry must not create the tag a second time.
  http->on("POST", kSet).once().json({{"response", {{"is_success", true}}}});
  manager->save();
  mztest::settle();
  EXPECT_EQ(count(kAdd), 1u) << "the new tag was created once";
  EXPECT_EQ(sentTo(kSet).at("tag_ids"), "3,17");
  EXPECT_EQ(delegate->calls.back(), "updated");
  EXPECT_EQ(manager->namesForCaller(), (std::vector<std::string>{"老客户", "新品"}));

  // A set answered false is no save either.
  manager->removeTagWithTagName("新品");
  http->on("POST", kSet).once().json({{"response", {{"is_success", false}}}});
  manager->save();
  mztest::settle();
  EXPECT_EQ(sentTo(kSet).at("del_tag_ids"), "17");
  EXPECT_EQ(delegate->calls.back(), "update failed");
  // The names handed back follow the last save that succeeded, not the lists as edited since.
  EXPECT_EQ(manager->namesForCaller(), (std::vector<std::string>{"老客户", "新品"}));
}

// The limit is 30 UTF-16 units, and a character that would cross it is dropped whole.
TEST(CustomerTagInput, CutOnCharacterBoundaries) {
  const std::string family = "👨‍👩‍👧";  // 8 UTF-16 units, one character
  struct Case {
    std::string text;
    std::string cut;
  };
  // 24 letters and the family make 32 units, so the entire family goes and 24 letters stay. 22
  // letters and the family make exactly 30, so they stay and only the "b" is cut. That second text
  // is 40 bytes in UTF-8, so counting bytes would give a different cut.
  const std::vector<Case> cases = {
      {std::string(30, 'a'), std::string(30, 'a')},
      {std::string(31, 'a'), std::string(30, 'a')},
      {std::string(29, 'a') + "😀", std::string(29, 'a')},  // the emoji's two units would pass 30
      {std::string(24, 'a') + family, std::string(24, 'a')},
      {std::string(22, 'a') + family + "b", std::string(22, 'a') + family},
      {"标签", "标签"},
  };
  for (const auto& c : cases) EXPECT_EQ(MZCustomerManager::cutOnCharacters(c.text), c.cut) << c.text;
}

}  // namespace
