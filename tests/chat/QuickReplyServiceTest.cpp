#include <gtest/gtest.h>

#include <filesystem>

#include "chat/MZQuickReplyService.h"
#include "platform/foundation/Files.h"
#include "service/PLServiceError.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using nlohmann::json;
using Replies = MZQuickReplyService::Replies;

json reply(std::int64_t id, const std::string& content, std::int64_t created, std::int64_t updated, bool deleted = false) {
  json r = {{"id", id}, {"content", content}, {"created_time", created}, {"updated_time", updated}, {"team_id", 7}};
  if (deleted) r["is_delete"] = true;
  return r;
}

json ok(json data) { return {{"code", 0}, {"msg", "success"}, {"data", std::move(data)}}; }

std::vector<std::int64_t> idsOf(const Replies& replies) {
  std::vector<std::int64_t> ids;
  for (const auto& r : replies) ids.push_back(r.replyId);
  return ids;
}

std::vector<std::int64_t> idsOf(const json& replies) {
  std::vector<std::int64_t> ids;
  for (const auto& r : replies) ids.push_back(r.at("id").get<std::int64_t>());
  return ids;
}

class QuickReplyServiceTest : public chattest::ChatTest {
 protected:
  static constexpr const char* kPath = "/mobile/api/quick_reply";

  struct Answer {
    platform::Result<Replies> replies;
    bool fromLocal;
  };

  std::vector<Answer> load(bool update) {
    std::vector<Answer> answers;
    MZQuickReplyService::getReplyListAndUpdateCache(
        update, {[&answers](platform::Result<Replies> replies, PLReplyOrigin origin) {
                   answers.push_back({replies, origin == PLReplyOrigin::Stored});
                 },
                 "quick replies"});
    mztest::settle();
    return answers;
  }

  platform::Result<void> run(const std::function<void(PLResultCompletion<void>)>& operation) {
    std::optional<platform::Result<void>> outcome;
    operation({[&outcome](platform::Result<void> r) { outcome = r; }, "quick reply operation"});
    mztest::settle();
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(platform::Result<void>(platform::Error("test", 0, "no answer")));
  }

  std::vector<mztest::RecordedRequest> sent() const {
    std::vector<mztest::RecordedRequest> out;
    for (auto& r : http->requests()) {
      if (r.path.rfind(kPath, 0) == 0) out.push_back(r);
    }
    return out;
  }
};

TEST_F(QuickReplyServiceTest, TheFirstLoadFetchesTheWholeListAndLaterLoadsShowTheCopyFirst) {
  http->on("GET", kPath).once().json(ok({reply(3, "三", 300, 310), reply(1, "一", 100, 500), reply(2, "二", 200, 200)}));
  auto first = load(true);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(first[0].replies) << first[0].replies.error();
  EXPECT_FALSE(first[0].fromLocal);
  EXPECT_EQ(idsOf(*first[0].replies), (std::vector<std::int64_t>{3, 1, 2}));
  EXPECT_FALSE(sent().at(0).parameters().contains("updated_time")) << "no mark: the whole list";
  EXPECT_EQ(MZQuickReplyService::localReplyCount(), 3u);
  EXPECT_EQ(MZQuickReplyService::localArray().at(0).at("team_id"), 7) << "the server's objects are kept as they came";
  EXPECT_EQ(MZQuickReplyService::syncMark(), 500);

  http->forgetRequests();
  http->on("GET", kPath).once().json(ok(json::array()));
  auto second = load(true);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_TRUE(second[0].fromLocal);
  EXPECT_EQ(idsOf(*second[0].replies), (std::vector<std::int64_t>{3, 2, 1})) << "the copy in created order";
  EXPECT_FALSE(second[1].fromLocal);
  EXPECT_EQ(sent().at(0).parameters().at("updated_time"), "500");

  http->forgetRequests();
  auto third = load(false);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_TRUE(third[0].fromLocal);
  EXPECT_TRUE(sent().empty()) << "without update nothing is asked";
}

TEST_F(QuickReplyServiceTest, ChangeListsMergeIntoTheCopyByTheirPlacementRules) {
  const json local = json::array({reply(30, "c", 300, 300), reply(20, "b", 200, 200), reply(10, "a", 100, 100)});
  struct Case {
    const char* name;
    json origin;
    json changes;
    std::vector<std::int64_t> ids;
  };
  const std::vector<Case> cases = {
      {"deleted reply leaves", local, json::array({reply(20, "", 200, 400, true)}), {30, 10}},
      {"edited middle stays", local, json::array({reply(20, "b2", 200, 400)}), {30, 20, 10}},
      {"edited first stays", local, json::array({reply(30, "c2", 300, 400)}), {30, 20, 10}},
      {"edited only stays", json::array({reply(10, "a", 100, 100)}), json::array({reply(10, "a2", 100, 400)}), {10}},
      {"newer than all goes first", local, json::array({reply(40, "d", 400, 400)}), {40, 30, 20, 10}},
      {"older than all goes last", local, json::array({reply(5, "e", 50, 400)}), {30, 20, 10, 5}},
      {"between goes before the first older", local, json::array({reply(15, "f", 150, 400)}), {30, 20, 15, 10}},
      {"created compared as numbers", local, json::array({{{"id", 25}, {"content", "g"}, {"created_time", "250"}, {"updated_time", 400}}}), {30, 25, 20, 10}},
      {"deleted unknown reply stays out", local, json::array({reply(99, "", 900, 900, true)}), {30, 20, 10}},
      {"into an empty copy", json::array(), json::array({reply(1, "x", 1, 1), reply(2, "y", 2, 2)}), {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto merged = MZQuickReplyService::mergeToLocalWithOriginArr(c.origin, c.changes);
    EXPECT_EQ(idsOf(merged), c.ids);
    EXPECT_EQ(idsOf(MZQuickReplyService::localArray()), c.ids) << "the merge is the copy";
  }
  auto edited = MZQuickReplyService::mergeToLocalWithOriginArr(local, json::array({reply(20, "b2", 200, 400)}));
  EXPECT_EQ(edited.at(1).content, "b2");
}

TEST_F(QuickReplyServiceTest, RepliesMadeHereDoNotMoveTheSyncMark) {
  // The list brought changes up to 500; another device then changed reply 1 at 600, and this device
  // added reply 4 at 700. The next sync must still ask from 500, or the change at 600 is never seen.
  http->on("GET", kPath).once().json(ok({reply(1, "一", 100, 500)}));
  load(true);
  http->on("POST", kPath).json(ok({reply(4, "四", 700, 700)}));
  ASSERT_TRUE(run([](auto done) { MZQuickReplyService::addReply(std::string("四"), std::move(done)); }));
  EXPECT_EQ(idsOf(MZQuickReplyService::localArray()), (std::vector<std::int64_t>{4, 1}));
  EXPECT_EQ(MZQuickReplyService::syncMark(), 500);

  http->forgetRequests();
  http->on("GET", kPath).once().json(ok({reply(1, "一改", 100, 600), reply(4, "四", 700, 700)}));
  auto answers = load(true);
  EXPECT_EQ(sent().at(0).parameters().at("updated_time"), "500");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].replies->at(1).content, "一改");
  EXPECT_EQ(MZQuickReplyService::syncMark(), 700) << "a list reply moves the mark";
}

TEST_F(QuickReplyServiceTest, AddChangeAndDeleteSendTheirRequestsAndKeepTheCopy) {
  http->on("GET", kPath).once().json(ok({reply(2, "二", 200, 200), reply(1, "一", 100, 100)}));
  load(true);

  // A model not yet on the server is added, not changed.
  http->on("POST", kPath).json(ok({reply(3, "三", 300, 300)}));
  QuickReplyModel fresh;
  fresh.content = "三";
  ASSERT_TRUE(run([&](auto done) { MZQuickReplyService::updateReply(fresh, std::move(done)); }));
  EXPECT_EQ(sent().back().method, "POST");
  EXPECT_EQ(sent().back().parameters().at("content"), "三");

  http->on("PUT", std::string(kPath) + "/2").json(ok({reply(2, "二改", 200, 400)}));
  QuickReplyModel changed;
  changed.replyId = 2;
  changed.content = "二改";
  ASSERT_TRUE(run([&](auto done) { MZQuickReplyService::updateReply(changed, std::move(done)); }));
  EXPECT_EQ(sent().back().parameters().at("content"), "二改");
  auto copy = MZQuickReplyService::localArray();
  EXPECT_EQ(idsOf(copy), (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(copy.at(1).at("content"), "二改");

  http->on("DELETE", std::string(kPath) + "/3").json(ok(nullptr));
  ASSERT_TRUE(run([](auto done) { MZQuickReplyService::deleteReply(3, std::move(done)); }));
  EXPECT_EQ(idsOf(MZQuickReplyService::localArray()), (std::vector<std::int64_t>{2, 1}));
}

TEST_F(QuickReplyServiceTest, RefusedArgumentsSendNothing) {
  std::vector<platform::Result<void>> outcomes;
  outcomes.push_back(run([](auto done) { MZQuickReplyService::addReply(std::string(), std::move(done)); }));
  outcomes.push_back(run([](auto done) { MZQuickReplyService::addReply(std::nullopt, std::move(done)); }));
  outcomes.push_back(run([](auto done) { MZQuickReplyService::updateReply(std::nullopt, std::move(done)); }));
  QuickReplyModel empty;
  empty.replyId = 5;
  outcomes.push_back(run([&](auto done) { MZQuickReplyService::updateReply(empty, std::move(done)); }));
  for (const auto& o : outcomes) {
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().code, PLServiceError::kArgumentError);
    EXPECT_EQ(o.error().message, "参数错误");
  }
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(QuickReplyServiceTest, FailuresReachTheCallerAndLeaveTheCopyAlone) {
  http->on("GET", kPath).once().json(ok({reply(1, "一", 100, 100)}));
  load(true);
  const auto before = MZQuickReplyService::localArray();
  struct Case {
    const char* name;
    json body;
    std::optional<std::string> message;  // the server's text, when it is shown
  };
  const std::vector<Case> cases = {
      {"server error", {{"code", 40001}, {"msg", "内容过长"}}, "内容过长"},
      {"data not a list", {{"code", 0}, {"msg", ""}, {"data", {{"id", 1}}}}, std::nullopt},
      {"reply without id", ok({{{"content", "x"}}}), std::nullopt},
      {"empty data", ok(json::array()), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", kPath).json(c.body);
    scripted->on("PUT", std::string(kPath) + "/1").json(c.body);
    QuickReplyModel changed;
    changed.replyId = 1;
    changed.content = "改";
    auto added = run([](auto done) { MZQuickReplyService::addReply(std::string("新"), std::move(done)); });
    auto put = run([&](auto done) { MZQuickReplyService::updateReply(changed, std::move(done)); });
    ASSERT_FALSE(added);
    ASSERT_FALSE(put);
    if (c.message) {
      EXPECT_EQ(added.error().message, *c.message);
    }
    EXPECT_EQ(MZQuickReplyService::localArray(), before);
  }
  mztest::ScriptedHttp scripted;
  scripted->on("GET", kPath).json({{"code", 0}, {"data", "none"}});
  auto answers = load(true);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].replies);
  EXPECT_FALSE(answers[1].replies) << "a failed change list after the copy is an error, the copy stays";
  EXPECT_EQ(MZQuickReplyService::localArray(), before);
}

TEST_F(QuickReplyServiceTest, EmptyOrDamagedCopiesCountAsNoneAndTheWholeListComesAgain) {
  http->on("GET", kPath).once().json(ok({reply(1, "一", 100, 100)}));
  load(true);
  http->on("DELETE", std::string(kPath) + "/1").json(ok(nullptr));
  ASSERT_TRUE(run([](auto done) { MZQuickReplyService::deleteReply(1, std::move(done)); }));
  EXPECT_TRUE(std::filesystem::exists(MZQuickReplyService::localPath()));
  EXPECT_EQ(MZQuickReplyService::localReplyCount(), 0u);

  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"not json", "{\"replies\": [1,"}, {"not an object", "[]"}, {"a reply not an object", R"({"replies":[3]})"}};
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(platform::writeFileAtomically(MZQuickReplyService::localPath(), bytes));
    http->forgetRequests();
    http->on("GET", kPath).once().json(ok({reply(2, "二", 200, 200)}));
    auto answers = load(true);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].fromLocal);
    EXPECT_FALSE(sent().at(0).parameters().contains("updated_time"));
    auto aside = MZQuickReplyService::localPath();
    aside += ".damaged";
    EXPECT_EQ(platform::readFile(aside).valueOr(""), bytes) << "the damaged bytes are kept";
    EXPECT_EQ(idsOf(MZQuickReplyService::localArray()), (std::vector<std::int64_t>{2}));
    ASSERT_TRUE(platform::writeFileAtomically(MZQuickReplyService::localPath(), R"({"replies":[]})"));
  }
}

TEST_F(QuickReplyServiceTest, EachShopKeepsItsOwnCopy) {
  http->on("GET", kPath).once().json(ok({reply(1, "一", 100, 100)}));
  load(true);
  const auto first = MZQuickReplyService::localPath();
  EXPECT_EQ(first.filename(), "7_QuickReplys.json");
  signIn("tok", 8);
  EXPECT_NE(MZQuickReplyService::localPath(), first);
  EXPECT_EQ(MZQuickReplyService::localReplyCount(), 0u);
  http->on("GET", kPath).once().json(ok({reply(9, "九", 900, 900)}));
  auto answers = load(true);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(idsOf(*answers[0].replies), (std::vector<std::int64_t>{9}));
}

}  // namespace
