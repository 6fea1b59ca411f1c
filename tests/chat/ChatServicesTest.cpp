/*
 * Runs the chat services against scripted HTTP: a reply is registered for a method and path, the
 * service is called with a completion, mztest::settle() lets the work finish, and then the answer
 * and the recorded requests are checked. The completions write to local variables by reference, so
 * these may be read only after settle() and must outlive it. Tests that need a different reply for
 * each case create their own ScriptedHttp inside the loop, which keeps replies and recorded
 * requests of one case apart from the next.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "chat/MZChatInfoService.h"
#include "chat/MZChatService.h"
#include "chat/MZChatServiceSupport.h"
#include "chat/MZConvertUIDService.h"
#include "chat/MZTeamFansService.h"
#include "service/PLServiceError.h"
#include "tests/support/ListReplyReading.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using nlohmann::json;
using platform::Error;

class ChatServicesTest : public chattest::ChatTest {
 protected:
  static std::string path(const std::string& operation) { return "/mobile/api/" + operation; }
  // Copies the recorded requests of one operation and keeps their order, so a test with several
  // calls can tell them apart by index. If the call never went out the result is empty, and at(0)
  // throws instead of reading past the end.
  std::vector<mztest::RecordedRequest> requestsTo(const std::string& operation) const {
    std::vector<mztest::RecordedRequest> out;
    for (auto& r : http->requests()) {
      if (r.path == path(operation)) out.push_back(r);
    }
    return out;
  }
};

TEST_F(ChatServicesTest, RefusedArgumentsCompleteAtOnceWithoutARequest) {
  std::vector<Error> errors;
  // Each answer must be a refusal: no value, its error noted.
  auto note = [&] {
    // The inner lambda is generic because the services answer with Results of different types.
    // Each call to note() makes a new completion, and all of them append to the same errors
    // vector.
    return [&errors](auto r) {
      ASSERT_FALSE(r);
      errors.push_back(r.error());
    };
  };
  // Each call has one unusable argument: an empty text, an absent optional or a fans id of 0. The
  // value returned by the call must test false as well.
  EXPECT_FALSE(MZChatService::getChatListWithLimit("20", "", {note(), "list"}));
  EXPECT_FALSE(MZChatService::markReadMessageWithUid("u", std::nullopt, {note(), "read"}));
  EXPECT_FALSE(MZChatService::getChatAdminListWithUid("", "weixin", {note(), "admins"}));
  EXPECT_FALSE(MZChatInfoService::releaseFansWithUid("u", "weixin", std::nullopt, {note(), "release"}));
  EXPECT_FALSE(MZTeamFansService::getWaitFansListWithLimit(20, std::nullopt, {note(), "waiting"}));
  EXPECT_FALSE(MZConvertUIDService::convertUidWithFansId(0, "weixin", {note(), "uid"}));
  // settle() is not called before this check, so the six completions must already have run inside
  // the service calls themselves.
  ASSERT_EQ(errors.size(), 6u);
  for (const auto& e : errors) {
    EXPECT_EQ(e.code, PLServiceError::kArgumentError);
    EXPECT_EQ(e.message, "参数错误");
  }
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(ChatServicesTest, ConversationPageAndWaitingListMapTheirData) {
  const json row = {{"m_id", 1},       {"fans_id", 2},          {"uid", "u"},    {"buyer_id", 0},
                    {"external_id", 0}, {"fans_type", 1},       {"admin_id", 0}, {"message_unread_count", 3},
                    {"created_time", 0}, {"message_type", "text"}, {"comment", ""}, {"nickname", "n"},
                    {"content", "c"},   {"type", "wait"}};
  // The two replies differ on purpose: the conversation page carries its unread_count, while the
  // waiting list is sent without a count.
  http->on("GET", path("chat/fans/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"data_list", {row}}, {"unread_count", 3}}}});
  http->on("GET", path("wait/fans/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"data_list", {row}}}}});
  std::shared_ptr<MZUserMessageList> page;
  MZChatService::getChatListWithLimit("20", "0", {[&](platform::Result<MZUserMessageList> list) {
                                                    ASSERT_TRUE(list) << list.error();
                                                    // The list is copied to the outside because the
                                                    // callback's argument is gone when the checks below
                                                    // run. A pointer that is still null after settle()
                                                    // means no usable answer came.
                                                    page = std::make_shared<MZUserMessageList>(*list);
                                                  },
                                                  "list"});
  // Starts at -1, so that the 0 expected below can only come from the callback.
  std::int32_t waiting = -1;
  MZTeamFansService::getWaitFansListWithLimit(20, 0, {[&](platform::Result<MZWaitFansPage> r) {
                                                        ASSERT_TRUE(r) << r.error();
                                                        waiting = r->count;
                                                      },
                                                      "waiting"});
  mztest::settle();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->data_list.at(0).uid, "u");
  EXPECT_EQ(page->unread_count, 3);
  EXPECT_EQ(waiting, 0) << "a reply without count counts 0";
  const auto sent = requestsTo("chat/fans/list").at(0).parameters();
  EXPECT_EQ(sent.at("limit"), "20");
  EXPECT_EQ(sent.at("offset"), "0");
  // This service takes the limit as the number 20, where the conversation list takes it as text;
  // both go out as the text "20".
  EXPECT_EQ(requestsTo("wait/fans/list").at(0).parameters().at("limit"), "20");
}

// One row's unread count out of what a count holds must not cost the other conversations: it is
// read as the nearest bound (a count below 0 as none), on the conversation page and the waiting
// list alike. Before, 2,147,483,648 on one row failed the whole page.
TEST_F(ChatServicesTest, UnreadCountsOutOfBoundsAreReadAsTheNearestBound) {
  struct Case {
    const char* name;
    json count;
    std::int32_t read;
  };
  constexpr auto kMost = std::numeric_limits<std::int32_t>::max();
  // The bounds are 0 and 2147483647. So 2147483648 is read as 2147483647 whether it comes as a
  // number or as text, 1e12 shows the same for a floating-point value, and -2147483649 becomes 0,
  // not the lowest 32-bit number. The last two cases must pass through unchanged.
  const std::vector<Case> cases = {
      {"one past the most", 2147483648LL, kMost},
      {"one past the most as text", "2147483648", kMost},
      {"far past", 1e12, kMost},
      {"below 0", -5, 0},
      {"below what a count holds", -2147483649LL, 0},
      {"the most", kMost, kMost},
      {"within", 3, 3},
  };
  auto row = [](const std::string& uid, json count) {
    return json{{"m_id", 1},       {"fans_id", 2},           {"uid", uid},    {"buyer_id", 0},
                {"external_id", 0}, {"fans_type", 1},        {"admin_id", 0}, {"message_unread_count", std::move(count)},
                {"created_time", 0}, {"message_type", "text"}, {"comment", ""}, {"nickname", "n"},
                {"content", "c"},   {"type", "own"}};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row under test sits between two ordinary ones, with counts 1 and 2, to show that its
    // neighbours keep their values and their places.
    const json data = {{"data_list", {row("a", 1), row("b", c.count), row("c", 2)}}};
    mztest::ScriptedHttp scripted;
    scripted->on("GET", path("chat/fans/list")).json({{"code", 0}, {"msg", ""}, {"data", data}});
    scripted->on("GET", path("wait/fans/list")).json({{"code", 0}, {"msg", ""}, {"data", data}});
    std::vector<std::vector<std::int32_t>> counts;
    // Reduces a list to its unread counts. Both services use it, which is possible because the
    // waiting page holds the same list type as the conversation page.
    auto note = [&](const platform::Result<MZUserMessageList>& list) {
      ASSERT_TRUE(list) << list.error();
      std::vector<std::int32_t> read;
      for (const auto& r : list->data_list) read.push_back(r.message_unread_count);
      counts.push_back(read);
    };
    MZChatService::getChatListWithLimit("20", "0", {[&](platform::Result<MZUserMessageList> list) { note(list); }, "list"});
    MZTeamFansService::getWaitFansListWithLimit(20, 0, {[&](platform::Result<MZWaitFansPage> page) {
                                                          ASSERT_TRUE(page) << page.error();
                                                          note(page->list);
                                                        },
                                                        "waiting"});
    mztest::settle();
    const std::vector<std::int32_t> expected = {1, c.read, 2};
    // One entry for each service. For the count -5 both must be {1, 0, 2}. As the two expected
    // entries are equal, it does not matter which service answers first.
    EXPECT_EQ(counts, (std::vector<std::vector<std::int32_t>>{expected, expected}));
  }
}

// The conversation page's rows are read as the reply is decoded, never as one tree: whatever the
// reply, the caller gets what the page read from the whole tree gives, rows or the same error.
TEST_F(ChatServicesTest, TheConversationPageReadRowByRowOrInRunsAnswersAsTheWholeTreeDoes) {
  const std::string a = R"({"m_id":1,"fans_id":2,"uid":"a","buyer_id":0,"external_id":0,"fans_type":1,"admin_id":0,)"
                        R"("message_unread_count":3,"created_time":5,"message_type":"text","comment":"","nickname":"n",)"
                        R"("content":"c\"\u4f60","type":"own","avatar":null,"is_new":true})";
  // Differs from the first row in what has to be converted: m_id is the text "7", and the unread
  // count of -4 lies below the lower bound.
  const std::string b = R"({"m_id":"7","fans_id":8,"uid":"b","buyer_id":0,"external_id":0,"fans_type":1,"admin_id":0,)"
                        R"("message_unread_count":-4,"created_time":6,"message_type":"text","comment":"","nickname":"m",)"
                        R"("content":"d","type":"own","weixin":"w"})";
  const std::string noUid = R"({"m_id":1,"fans_id":2})";
  // All the keys of an ordinary row are here, but the count is an object. This gives a failure by
  // kind, as opposed to the absent keys of noUid.
  const std::string badCount = R"({"m_id":1,"fans_id":2,"uid":"c","buyer_id":0,"external_id":0,"fans_type":1,"admin_id":0,)"
                               R"("message_unread_count":{},"created_time":6,"message_type":"text","comment":"","nickname":"m",)"
                               R"("content":"d","type":"own"})";
  struct Case {
    const char* name;
    std::string data;  // the reply's `data`, as text
  };
  // The data is kept as text because a json value could not express some of these cases: it holds
  // a key only once, and it sorts its keys, which would put data_list ahead of unread_count.
  const std::vector<Case> cases = {
      {"rows, a count out of bounds, a number as text", R"({"unread_count":3,"data_list":[)" + a + "," + b + "]}"},
      {"no rows", R"({"data_list":[]})"},
      {"a row missing a key", R"({"data_list":[)" + a + "," + noUid + "," + b + "]}"},
      {"a null row", R"({"data_list":[)" + a + ",null]}"},
      {"a row of the wrong kind", R"({"data_list":[)" + a + ",[1]]}"},
      {"a field of the wrong kind", R"({"data_list":[)" + a + "," + badCount + "]}"},
      {"the page's own field fails before a row", R"({"unread_count":"x","data_list":[)" + noUid + "]}"},
      {"no list", R"({"unread_count":3})"},
      {"the list not a list", R"({"data_list":{"0":1}})"},
      {"a repeated list, the last one wins", R"({"data_list":[)" + noUid + "],\"data_list\":[" + b + "]}"},
      {"a repeated list, the last one fails", R"({"data_list":[)" + a + "],\"data_list\":[" + noUid + "]}"},
      {"two rows that fail, the first one named", R"({"data_list":[)" + a + "," + noUid + "," + a + "," + badCount + "]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("GET", path("chat/fans/list"))
        .reply(200, "application/json", R"({"code":0,"msg":"","data":)" + c.data + "}");
    // An empty optional means the callback never ran, which is different from a Result that holds
    // an error.
    std::optional<platform::Result<MZUserMessageList>> answer;
    MZChatService::getChatListWithLimit("20", "0", {[&](platform::Result<MZUserMessageList> list) { answer = std::move(list); },
                                                    "list"});
    mztest::settle();
    ASSERT_TRUE(answer);
    // The yardstick: the complete tree is parsed first and then mapped. json::parse keeps the last
    // value of a repeated key, so when noUid is followed by a second list with b, the answer is
    // the row b and no error.
    const auto whole = MZChatServiceSupport::conversationPage(json::parse(c.data), "conversation page");

    // The same reply with its rows read in runs of one on threads of their own, as a long list's are.
    const auto inRuns = mztest::readInRuns<MZUserMessageList>(
        std::make_shared<MZChatServiceSupport::ConversationPageReader>("conversation page"),
        R"({"code":0,"msg":"","data":)" + c.data + "}");
    // Both the service's own answer and the one read in runs are held against the yardstick. For
    // the two failing rows this means the error must be that of noUid, which comes first, even if
    // a later run meets badCount sooner.
    mztest::expectTheWholeReplysAnswer({&*answer, &inRuns}, whole);
  }
}

// A refused reply is the server's error, whatever its rows hold.
TEST_F(ChatServicesTest, AnErrorReplyWithRowsIsTheServersError) {
  // Both rows would fail if they were mapped, one for its numeric uid and absent keys, the other
  // for being null. The non-zero code has to win over them.
  http->on("GET", path("chat/fans/list"))
      .reply(200, "application/json", R"({"code":40010,"msg":"店铺已关闭","data":{"data_list":[{"uid":1},null]}})");
  std::optional<Error> error;
  MZChatService::getChatListWithLimit("20", "0", {[&](platform::Result<MZUserMessageList> list) {
                                                    ASSERT_FALSE(list);
                                                    error = list.error();
                                                  },
                                                  "list"});
  mztest::settle();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "店铺已关闭");
  // serverResponse marks an error that the server reported itself. For replies that merely cannot
  // be mapped it is false, as the malformed replies below show.
  EXPECT_TRUE(error->serverResponse);
}

TEST_F(ChatServicesTest, MalformedRepliesReachTheCallerAsErrors) {
  struct Case {
    const char* name;
    json reply;
    std::int64_t adminCode;  // of the admin list
    bool pageFails;          // of the conversation page
  };
  // Both endpoints get the same reply. The last case therefore holds an admin_list and a data_list
  // together, each with one entry that lacks required keys, so that either service meets a broken
  // entry of its own.
  const std::vector<Case> cases = {
      {"no data", {{"code", 0}, {"msg", ""}}, PLServiceError::kReplyWithoutResponse, true},
      {"data not an object", {{"code", 0}, {"msg", ""}, {"data", "x"}}, PLServiceError::kReplyWithoutResponse, true},
      {"reply not an object", json::array({1, 2}), PLServiceError::kReplyWithoutResponse, true},
      {"list entry missing a key", {{"code", 0}, {"data", {{"admin_list", {{{"admin_id", 1}}}}, {"data_list", {{{"uid", "u"}}}}}}},
       platform::kJsonMissingKey, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("GET", path("team/admin/list")).json(c.reply);
    scripted->on("GET", path("chat/fans/list")).json(c.reply);
    std::optional<Error> adminError, pageError;
    // Kept apart from pageError, since an empty error alone could mean either a success or a
    // callback that never ran.
    bool pageCalled = false;
    MZChatService::getAdminListWithResultBlock({[&](platform::Result<std::vector<MZChatAdmin>> admins) {
                                                  EXPECT_FALSE(admins);
                                                  if (!admins) adminError = admins.error();
                                                },
                                                "admins"});
    MZChatService::getChatListWithLimit("20", "0", {[&](platform::Result<MZUserMessageList> list) {
                                                      pageCalled = true;
                                                      EXPECT_FALSE(list);
                                                      if (!list) pageError = list.error();
                                                    },
                                                    "list"});
    mztest::settle();
    ASSERT_TRUE(adminError);
    EXPECT_EQ(adminError->code, c.adminCode);
    // These errors arise while the reply is read, so they must not be passed off as something the
    // server reported.
    EXPECT_FALSE(adminError->serverResponse);
    EXPECT_TRUE(pageCalled);
    // For the page only the fact of failure is compared; the exact code is checked for the admin
    // list alone.
    EXPECT_EQ(pageError.has_value(), c.pageFails);
  }
}

TEST_F(ChatServicesTest, AdminListsMapEachAdmin) {
  // In the nested braces, the outer pair around the admin makes an array and the next one an
  // object, so admin_list is a list with a single entry.
  http->on("GET", path("chat/admin/list"))
      .json({{"code", 0},
             {"data",
              {{"admin_list",
                {{{"admin_id", 12}, {"online", 1}, {"reply_fans_count", 4}, {"avatar", "a"}, {"nickname", "张三"}}}}}}});
  std::optional<std::vector<MZChatAdmin>> got;
  MZChatService::getChatAdminListWithUid("u", "weixin", {[&](platform::Result<std::vector<MZChatAdmin>> admins) {
                                                           ASSERT_TRUE(admins) << admins.error();
                                                           got = *admins;
                                                         },
                                                         "admins"});
  mztest::settle();
  ASSERT_TRUE(got);
  // Ends the test on a wrong size, before the first entry is read.
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ(got->at(0).admin_id, 12);
  // The reply has no phonetic text, so this is derived from the nickname "张三".
  EXPECT_EQ(got->at(0).phonetic(), "zhangsan");
}

TEST_F(ChatServicesTest, HistoryFetchSendsTheHelperAndLeavesMarkAllOutUnlessGiven) {
  const json reply = {{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", json::array()}}}};
  http->on("GET", path("chat/dialogues")).json(reply);
  int completions = 0;
  // Two rounds that differ only in the last helper argument: first without a value, then with "1".
  for (const auto& markAll : {std::optional<std::string>(), std::optional<std::string>("1")}) {
    MZHistoryMessageHelper helper("u", "weixin", "m_id,uid", "10", "0", false, true, "1", markAll);
    MZChatService::getHistoryMessageWithHistoryMessageHelper(
        helper, {[&](platform::Result<MZSocketMessageResponse> history) {
                   EXPECT_TRUE(history);
                   ++completions;
                 },
                 "history"});
  }
  // One settle() serves both fetches. The checks below rely on the requests being recorded in the
  // order of the calls, the one without mark_all first.
  mztest::settle();
  EXPECT_EQ(completions, 2);
  const auto sent = requestsTo("chat/dialogues");
  ASSERT_EQ(sent.size(), 2u);
  // Looks for the key itself: an unset value must leave mark_all out of the request, and not send
  // it empty.
  EXPECT_FALSE(sent[0].parameters().count("mark_all"));
  EXPECT_EQ(sent[1].parameters().at("mark_all"), "1");
  EXPECT_EQ(sent[0].parameters().at("is_read"), "1");
  EXPECT_EQ(sent[0].parameters().at("limit"), "10");
}

TEST_F(ChatServicesTest, SendCarriesTheMessageAsJsonTextAndAnswersTheNewId) {
  // The new id comes as text and is too large for a signed 32-bit number, so it must be converted
  // and kept as 64 bits.
  http->on("POST", path("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", "3000000001"}}}});
  MZPostMessage message;
  message.uid = "u";
  message.fans_type = "weixin";
  // The quote and the Chinese characters show that the content is escaped on the way out and reads
  // back unchanged.
  message.content = "你好\"";
  message.response_type = "text";
  std::int64_t newId = 0;
  std::shared_ptr<MZSocketMessageModel> row;
  // The answer holds two things, the id given by the server and the local row built for the
  // message, and the first is not written into the second.
  MZChatService::sendMessageWithPostMessage(message, {[&](platform::Result<MZSentMessage> sent) {
                                                       ASSERT_TRUE(sent) << sent.error();
                                                       row = sent->row;
                                                       newId = sent->m_id;
                                                     },
                                                     "send"});
  mztest::settle();
  EXPECT_EQ(newId, 3000000001LL);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->m_id, 0) << "the row does not carry the new id";
  EXPECT_EQ(row->transmit, "out");
  // The parameter "data" is itself a JSON text, so it has to be parsed once more before its fields
  // can be compared.
  const auto data = json::parse(requestsTo("send/message").at(0).parameters().at("data"));
  EXPECT_EQ(data["content"], "你好\"");
  EXPECT_TRUE(data["data_type"].is_null());
}

TEST_F(ChatServicesTest, InvitationSendsEachAdminInTextOrder) {
  http->on("GET", path("receive/fans")).json({{"code", 0}, {"msg", ""}});
  // Starts with a made-up error, so that a callback that never runs fails the check below; only a
  // successful answer clears it.
  std::optional<Error> error = Error("x", 1, "not called");
  // The set iterates by number, 3 before 12. The order expected below compares the ids as text,
  // where "1" sorts before "3".
  MZChatInfoService::joinCharToAddAdminListWithUid("u", "weixin", "5", std::set<std::int64_t>{12, 3},
                                                   {[&](platform::Result<void> r) {
                                                      error = r ? std::nullopt : std::optional(r.error());
                                                    },
                                                    "invite"});
  mztest::settle();
  EXPECT_FALSE(error);
  // The raw URL is examined because a map of parameters holds one value for each key and would
  // hide the repeated admin_list.
  const auto url = requestsTo("receive/fans").at(0).url;
  // The bare key once per admin, "12" before "3" as text.
  EXPECT_NE(url.find("admin_list=12&admin_list=3"), std::string::npos) << url;
  // %5B is an encoded "[", so this rules out the form in which the key is written with brackets.
  EXPECT_EQ(url.find("admin_list%5B"), std::string::npos) << url;
}

TEST_F(ChatServicesTest, SearchSendsOnlyWhatIsGiven) {
  http->on("GET", path("fans/search"))
      .json({{"code", 0},
             {"msg", ""},
             {"data",
              {{"weixin_fans", json::array()},
               {"pelora_fans", json::array()},
               {"fenxiao_fans", json::array()},
               {"team_fans", json::array()},
               {"own_fans", json::array()}}}});
  bool found = false;
  // Both text arguments are empty, which counts as not given, while the offset 0 is a real value
  // and must still be sent.
  MZTeamFansService::getFansWithQueryString("", 0, 20, "", {[&](platform::Result<MZUserListResponseModel> reply) {
                                                              EXPECT_TRUE(reply);
                                                              found = reply.ok();
                                                            },
                                                            "search"});
  mztest::settle();
  EXPECT_TRUE(found);
  auto sent = requestsTo("fans/search").at(0).parameters();
  // The token belongs to the request in general and not to the search, so it is taken out before
  // the comparison; erase does nothing if the key is absent.
  sent.erase("access_token");
  // The complete map is compared, so an empty text sent as a parameter would fail here.
  EXPECT_EQ(sent, (std::map<std::string, std::string>{{"limit", "20"}, {"offset", "0"}}));
}

TEST_F(ChatServicesTest, UidConversionAlwaysCompletes) {
  struct Case {
    const char* name;
    json reply;
    std::string uid;
    std::optional<std::int64_t> code;
  };
  // A code of nullopt stands for success. The server's own code 500 is passed on unchanged, while
  // replies from which no uid can be read share kDownloadWithoutFile. The null json in the last
  // case is no reply at all but the sign for a failing transport.
  const std::vector<Case> cases = {
      {"uid", {{"code", 0}, {"msg", ""}, {"data", {{"uid", "u-9"}}}}, "u-9", std::nullopt},
      {"server error", {{"code", 500}, {"msg", "忙"}}, "", 500},
      {"reply not an object", json::array(), "", PLServiceError::kDownloadWithoutFile},
      {"reply text", "oops", "", PLServiceError::kDownloadWithoutFile},
      {"no uid", {{"code", 0}, {"msg", ""}, {"data", json::object()}}, "", PLServiceError::kDownloadWithoutFile},
      {"transport failure", json(), "", platform::Error::kTimedOut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    // Only the default json() is null; the empty array and the text "oops" are real replies and go
    // through the other branch.
    if (c.reply.is_null()) {
      scripted->on("GET", path("get/fans/uid")).fail(platform::Error::kTimedOut);
    } else {
      scripted->on("GET", path("get/fans/uid")).json(c.reply);
    }
    // Counted, not just flagged, so that a second completion would be noticed as well as an absent
    // one.
    int calls = 0;
    // Neither a uid from the cases nor the empty text, so each case shows that the callback has
    // written here.
    std::string uid = "unset";
    std::optional<Error> error;
    MZConvertUIDService::convertUidWithFansId(9, "weixin", {[&](platform::Result<std::string> u) {
                                                              ++calls;
                                                              // valueOr turns a failure into the empty text, which
                                                              // is what the failing cases list as their uid.
                                                              uid = u.valueOr("");
                                                              if (!u) error = u.error();
                                                            },
                                                            "uid"});
    mztest::settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(uid, c.uid);
    // The error is reduced to an optional code, so that a success compares equal to the nullopt of
    // its case.
    EXPECT_EQ(error ? std::optional<std::int64_t>(error->code) : std::nullopt, c.code);
    // The request is recorded even when the transport fails, so this holds in every case; the
    // number 9 goes out as text.
    EXPECT_EQ(scripted->requests().at(0).parameters().at("fans_id"), "9");
  }
}

}  // namespace
