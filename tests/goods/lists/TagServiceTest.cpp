/*
 * Runs the group calls of the tag service against a scripted gateway and checks both directions:
 * the method, path and parameters that go out, and the value or error that comes back. Calls with
 * bad arguments must be answered at once and send nothing. The reply mappers are also tested alone
 * on hand-made JSON, without any transport. Completions write into local variables, so a test that
 * sends calls lets the pending work settle before it looks at the answers.
 */
#include <gtest/gtest.h>

#include <set>

#include "goods/lists/MZTagService.h"
#include "tests/goods/lists/GoodsListsTestSupport.h"

namespace {

using goodstest::fixture;
using goodstest::GoodsTest;
using nlohmann::json;
using S = MZTagService;

// Makes a completion that stores its answer in out. It keeps a reference, so out must outlive the
// call; when calls share one variable, the later answer replaces the earlier one.
template <class T>
PLResultCompletion<T> into(std::optional<platform::Result<T>>& out) {
  return {[&out](platform::Result<T> r) { out = std::move(r); }, "tag call"};
}

TEST_F(GoodsTest, TagCallsSendTheirMethodAndParameters) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::function<void()> call;
    // The exact parameters expected besides the access token, which is checked separately.
    std::map<std::string, std::string> sent;
  };
  std::optional<platform::Result<json>> all;
  std::optional<platform::Result<MZTagsResponse>> page;
  std::optional<platform::Result<MZTagModel>> added;
  std::optional<platform::Result<bool>> flag;
  const std::vector<Case> cases = {
      {"all", "GET", "mzv.itemcategories.tags/1.0.0/get", [&] { S::getTagsWithCompletionBlock(into(all)); }, {}},
      {"page desc", "POST", "mzv.itemcategories.tags/1.0.0/getpage",
       [&] { S::getTagsPageDataWithPageNum(1, true, into(page)); },
       {{"page_size", "20"}, {"page_no", "1"}, {"order_by", "created:desc"}}},
      {"page 0 asc", "POST", "mzv.itemcategories.tags/1.0.0/getpage",
       [&] { S::getTagsPageDataWithPageNum(0, false, into(page)); },
       {{"page_size", "20"}, {"page_no", "0"}, {"order_by", "created:asc"}}},
      {"add, blank name sent as is", "POST", "mzv.itemcategories.tag/1.0.0/add",
       [&] { S::addTagWithName("  ", into(added)); }, {{"name", "  "}}},
      {"rename", "POST", "mzv.itemcategories.tag/1.0.0/update",
       [&] { S::updateTagNameWithTagId(3000000000, "秋装", into(flag)); }, {{"tag_id", "3000000000"}, {"name", "秋装"}}},
      {"delete", "POST", "mzv.itemcategories.tag/1.0.0/delete", [&] { S::deleteTagWithTagId(0, into(flag)); },
       {{"tag_id", "0"}}},
      {"goods out of a group", "POST", "mzv.items.tag/1.0.0/delete",
       [&] { S::deleteTagGoodsWithTagId(4, "1,2", into(flag)); }, {{"tag_id", "4"}, {"num_iids", "1,2"}}},
      {"groups of goods", "POST", "mzv.items.update/1.0.0/tag",
       [&] { S::updateGoodsTagWithTags("4,5", "1", into(flag)); }, {{"tag_ids", "4,5"}, {"num_iids", "1"}}},
  };
  // The two page cases share one path, so the set keeps that path from being scripted twice.
  std::set<std::string> stubbed;
  for (const auto& c : cases) {
    // The empty response is enough here because the answers are not looked at, only the requests.
    if (stubbed.insert(c.path).second) http->on(c.method, std::string("/gw/oauthentry/") + c.path).json({{"response", json::object()}});
  }
  // All calls go out before the work settles, and the requests are expected in the order of the
  // table.
  for (const auto& c : cases) c.call();
  mztest::settle();
  const auto requests = http->requests();
  ASSERT_EQ(requests.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(requests[i].method, cases[i].method);
    EXPECT_EQ(requests[i].path, std::string("/gw/oauthentry/") + cases[i].path);
    auto parameters = requests[i].parameters();
    EXPECT_EQ(parameters.at("access_token"), "tok");
    // With the token taken out, the rest is compared as a whole, so an unexpected extra parameter
    // fails as much as a missing one.
    parameters.erase("access_token");
    EXPECT_EQ(parameters, cases[i].sent);
  }
}

// The limits lie next to values the previous test sends: a negative page or id is refused but 0
// goes out, and an empty name is refused but one made of blanks is sent as it is.
TEST_F(GoodsTest, TagCallsRefuseBadArgumentsWithoutSending) {
  // One entry per answer; an entry without an error would mean that the call reported success.
  std::vector<std::optional<platform::Error>> errors;
  auto flag = [&] {
    return PLResultCompletion<bool>([&](platform::Result<bool> r) { errors.push_back(r ? std::nullopt : std::optional(r.error())); }, "flag");
  };
  const std::vector<std::pair<const char*, std::function<S::Task()>>> cases = {
      {"page -1", [&] { return S::getTagsPageDataWithPageNum(-1, true, {[&](auto r) { errors.push_back(r ? std::nullopt : std::optional(r.error())); }, "page"}); }},
      {"add, empty name", [&] { return S::addTagWithName("", {[&](auto r) { errors.push_back(r ? std::nullopt : std::optional(r.error())); }, "add"}); }},
      {"add, no name", [&] { return S::addTagWithName(std::nullopt, {[&](auto r) { errors.push_back(r ? std::nullopt : std::optional(r.error())); }, "add"}); }},
      {"rename, negative id", [&] { return S::updateTagNameWithTagId(-1, "a", flag()); }},
      {"rename, empty name", [&] { return S::updateTagNameWithTagId(1, "", flag()); }},
      {"delete, negative id", [&] { return S::deleteTagWithTagId(-2, flag()); }},
      {"goods out, no goods", [&] { return S::deleteTagGoodsWithTagId(1, "", flag()); }},
      {"goods out, negative id", [&] { return S::deleteTagGoodsWithTagId(-1, "1", flag()); }},
      {"groups of goods, no groups", [&] { return S::updateGoodsTagWithTags(std::nullopt, "1", flag()); }},
      {"groups of goods, no goods", [&] { return S::updateGoodsTagWithTags("1", "", flag()); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    const auto before = errors.size();
    // A refused call returns an empty task, so the caller has nothing to wait for or cancel.
    EXPECT_FALSE(call());
    ASSERT_EQ(errors.size(), before + 1);  // answered at once
    ASSERT_TRUE(errors.back());
    EXPECT_EQ(errors.back()->code, -100002);
    EXPECT_EQ(errors.back()->message, "参数错误");
  }
  // Settling first gives a request that was merely delayed the chance to show up.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST(TagReplies, MappersReadTheirPartOfTheReply) {
  auto page = S::pageFromReply(fixture("tags-page.json"));
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->tags.size(), 3u);
  auto broken = fixture("tags-page.json");
  // One group without created is enough to fail the page, even though the other two are intact.
  broken["response"]["tags"][1].erase("created");
  EXPECT_FALSE(S::pageFromReply(broken));
  EXPECT_FALSE(S::pageFromReply({{"response", {{"tags", json::array()}}}}));  // no total

  json tag = fixture("tags-page.json")["response"]["tags"][2];
  auto added = S::addedTagFromReply({{"response", {{"tag", tag}}}});
  ASSERT_TRUE(added);
  EXPECT_EQ(added->name, "夏季新品");
  for (const char* key : {"item_num", "type"}) {
    SCOPED_TRACE(key);
    json lacking = tag;
    lacking.erase(key);
    auto failed = S::addedTagFromReply({{"response", {{"tag", lacking}}}});
    ASSERT_FALSE(failed);  // created on the server all the same: the caller gets the mapping error
    EXPECT_EQ(failed.error().domain, platform::kJsonMappingDomain);
  }
  // This group has nothing but an id, so it would not map to a model; the raw list is handed on
  // without that check.
  auto raw = S::tagsFromReply({{"response", {{"tags", json::array({{{"id", 1}}})}}}});
  ASSERT_TRUE(raw);
  EXPECT_EQ((*raw)[0]["id"], 1);  // handed on untouched
  ASSERT_TRUE(S::tagsFromReply({{"response", {{"tags", json::array()}}}})) << "an empty list is a shop without groups";
  // The list is in turn absent, null, under a null response, a text and a single object. A caller
  // that took one of these for an empty list would treat the shop as having no groups.
  for (const json& reply : {json{{"response", json::object()}}, json{{"response", {{"tags", nullptr}}}},
                            json{{"response", nullptr}}, json{{"response", {{"tags", "没有"}}}},
                            json{{"response", {{"tags", {{"id", 1}}}}}}}) {
    SCOPED_TRACE(reply.dump());
    EXPECT_FALSE(S::tagsFromReply(reply)) << "a reply that holds no list of groups is a failure, never no groups";
  }
}

// The flag is read leniently: "TRUE", "yes" and 1 count as success, 0 as no success. A missing
// flag gives false and not an error; only the server's error reply ends as one.
TEST_F(GoodsTest, ChangeRepliesAnswerTheSuccessFlagAndErrorsPassUnchanged) {
  struct Case {
    const char* name;
    json reply;
    std::optional<bool> flag;  // nothing: an error
  };
  const std::vector<Case> cases = {
      {"TRUE in capitals", {{"response", {{"is_success", "TRUE"}}}}, true},
      {"yes", {{"response", {{"is_success", "yes"}}}}, true},
      {"1 as a number", {{"response", {{"is_success", 1}}}}, true},
      {"0", {{"response", {{"is_success", 0}}}}, false},
      {"missing", {{"response", json::object()}}, false},
      {"server error", {{"error_response", {{"code", 50001}, {"msg", "分组不存在"}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scripted transport for each case, so that the reply of one case does not linger for
    // the next.
    mztest::ScriptedHttp local;
    local->on("POST", "/gw/oauthentry/mzv.itemcategories.tag/1.0.0/delete").json(c.reply);
    std::optional<platform::Result<bool>> got;
    S::deleteTagWithTagId(4, into(got));
    mztest::settle();
    ASSERT_TRUE(got);
    // Three layers are unpacked here: got says whether an answer came, *got whether it was a
    // value, and **got is the flag itself. An answer of false is thus still a successful call.
    if (c.flag) {
      ASSERT_TRUE(*got) << got->error();
      EXPECT_EQ(**got, *c.flag);
    } else {
      ASSERT_FALSE(*got);
      // The server's own message reaches the caller word for word.
      EXPECT_EQ(got->error().message, "分组不存在");
    }
  }
}

}  // namespace
