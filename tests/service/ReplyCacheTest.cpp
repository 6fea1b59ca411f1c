/*
 * Exercises the reply cache of PLTorvaneService from both ends: directly, through the store, read
 * and path methods, and through the pipeline, where a scripted transport answers a started task
 * and the policy bits decide what is delivered and stored. The tests pin down where a request's
 * file lies, which replies are stored, how a record ages, and what happens to damaged files and
 * failing hooks. Tests share the cache folder and the platform clock between their steps, so those
 * that loop over cases clear the cache first or use separate requests. Pipeline results are read
 * after settling or after the awaited completion has run.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "service/MZOauthEntryService.h"
#include "service/PLServiceError.h"
#include "tests/service/TorvaneTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"

using nlohmann::json;
using platform::Error;
using namespace std::chrono_literals;

namespace {

// A service whose hooks are plain fields, so a test can change the base address, primary keys or
// transforms between calls. The overrides read the fields at call time, so a change affects the
// next path or store of the same object.
class CacheProbe : public PLTorvaneService {
 public:
  std::string base = "http://gw.test/gw/oauthentry";
  std::vector<std::string> primaryKeys;
  // Left unset, these give no transform, and the file then holds the plain JSON text.
  PLCacheTransform encrypt, decrypt;
  std::string baseURL() const override { return base; }
  std::string token() const override { return "tok"; }
  std::vector<std::string> primaryParameterKeys() const override { return primaryKeys; }
  // Records expire after 60 seconds, which is why the policy test moves the clock by 61 to make
  // one stale.
  double cacheExpirationTime(const PLTorvaneCache&) const override { return 60; }
  PLCacheTransform encryptionBlock() const override { return encrypt; }
  PLCacheTransform decryptionBlock() const override { return decrypt; }
};

// Holds the service under test, a transport and a recorder for completions. The request helper
// builds the same request that starting a task with equal parameters would use, so a test can look
// up what the pipeline stored.
class ReplyCache : public testing::Test {
 protected:
  platform::HttpRequest request(const json& params, const std::string& path = "mzv.item/1.0.0/get",
                                const std::string& method = "POST") {
    return service.requestWithParameters(params, path, method).value();
  }
  // Paths are compared relative to the cache root, which keeps the expected texts independent of
  // where that root lies.
  std::string relative(const std::filesystem::path& p) {
    return std::filesystem::relative(p, platform::AppPaths::caches()).string();
  }

  mztest::ScriptedHttp http;
  CacheProbe service;
  mztest::Deliveries out;
};

}  // namespace

// Every policy against a stored reply that is fresh, one that has expired, and none at all.
TEST_F(ReplyCache, PolicyTable) {
  // The expected outcome is computed from the policy bits, not listed by hand: 16 policies times 3
  // stored states give 48 cases.
  enum class Stored { None, Fresh, Expired };
  // NoCall means that the completion is not called early, while Nothing means that it is called
  // early with an empty response. Callers can tell a cache miss from a policy that never asked the
  // cache.
  enum Immediate { NoCall, Nothing, Record };
  struct Case {
    PLTorvaneCachePolicy policy;
    Stored stored;
    Immediate immediate;
    bool network;
    bool stores;
  };
  std::vector<Case> cases;
  for (PLTorvaneCachePolicy p = 0; p < 16; ++p) {
    for (Stored s : {Stored::None, Stored::Fresh, Stored::Expired}) {
      Immediate immediate = NoCall;
      // Bit 2 accepts a fresh record only and takes precedence over bit 1, which accepts one of
      // any age. With policy 3 and an expired record the early call therefore carries nothing,
      // while policy 1 would deliver the old record.
      if (p & 2)
        immediate = s == Stored::Fresh ? Record : Nothing;
      else if (p & 1)
        immediate = s == Stored::None ? Nothing : Record;
      bool network = !(p & 8);
      // Bit 4 stores the reply, but bit 8 suppresses the network, so policy 12 has nothing to
      // store. Policy 5 with an expired record delivers "old" at once and leaves "net" in the
      // cache.
      cases.push_back({p, s, immediate, network, network && (p & 4) != 0});
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE("policy " + std::to_string(c.policy) + " stored " + std::to_string(static_cast<int>(c.stored)));
    ASSERT_TRUE(service.clearCaches().ok());
    // A new transport for each case keeps its request count separate. The reply is scripted only
    // where a request is expected.
    auto mztestHttp = std::make_unique<mztest::ScriptedHttp>();
    if (c.network) (*mztestHttp)->on("POST", "/gw/oauthentry/mzv.item/1.0.0/get").json({{"response", {{"v", "net"}}}});
    auto req = request({{"id", 1}});
    if (c.stored != Stored::None) {
      ASSERT_TRUE(service.cacheResponse({{"response", {{"v", "old"}}}}, req).ok());
      if (c.stored == Stored::Expired) mztest::TestEnvironment::advance(61s);
    }
    // The recorder is shared by the cases, so it must be emptied before the counts below mean
    // anything.
    out.calls.clear();
    auto task = service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", c.policy, out.completion());
    // The immediate delivery happens before the start call returns.
    std::size_t immediateCalls = out.calls.size();
    EXPECT_EQ(immediateCalls, c.immediate == NoCall ? 0u : 1u);
    if (c.immediate != NoCall && immediateCalls == 1) {
      // An early delivery carries no task, which sets it apart from the network's answer.
      EXPECT_FALSE(out.calls[0].task);
      EXPECT_FALSE(out.calls[0].error);
      if (c.immediate == Record) {
        ASSERT_TRUE(out.calls[0].response.cache());
        EXPECT_EQ(out.calls[0].response.cache()->cacheDictionary()->at("response").at("v"), "old");
      } else {
        EXPECT_TRUE(out.calls[0].response.isNone());
      }
    }
    // The start call returns a null task when the policy forbids the network, so callers must
    // expect that.
    EXPECT_EQ(task != nullptr, c.network);
    mztest::settle();
    EXPECT_EQ(out.calls.size(), immediateCalls + (c.network ? 1 : 0));
    EXPECT_EQ((*mztestHttp)->requests().size(), c.network ? 1u : 0u);
    // This read ignores age: an expired reply that was not replaced is still found as "old".
    // Expiry matters to the delivery policy, not to the lookup.
    auto stored = service.cachedResponseForRequest(req);
    if (c.stores) {
      ASSERT_TRUE(stored);
      EXPECT_EQ((*stored)["response"]["v"], "net");
    } else if (c.stored == Stored::None) {
      EXPECT_FALSE(stored);
    } else {
      ASSERT_TRUE(stored);
      EXPECT_EQ((*stored)["response"]["v"], "old");
    }
  }
}

// A reply is stored exactly when the completion gets no error, so one flag per case serves both
// checks. The failures cover the transport, the HTTP status, the decoding and the reply's own
// error envelope.
TEST_F(ReplyCache, StoresOnlyGoodNonEmptyReplies) {
  struct Case {
    std::string name;
    std::function<void(mztest::ScriptedTransport::Stub&)> reply;
    bool stored;
  };
  std::vector<Case> cases = {
      {"good",
       [](auto& s) {
         s.json({{"response", {{"v", 1}}}});
       },
       true},
      {"server error",
       [](auto& s) {
         s.json({{"error_response", {{"code", 5}, {"msg", "m"}}}});
       },
       false},
      {"empty object", [](auto& s) { s.json(json::object()); }, false},
      {"not JSON", [](auto& s) { s.reply(200, "text/html", "<html/>"); }, false},
      {"JSON array", [](auto& s) { s.json(json::array({1})); }, false},
      {"HTTP error", [](auto& s) { s.reply(500, "application/json", R"({"response":1})"); }, false},
      {"empty body", [](auto& s) { s.reply(200, "application/json", ""); }, false},
      {"connection lost", [](auto& s) { s.fail(Error::kNetworkConnectionLost); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(service.clearCaches().ok());
    mztest::ScriptedHttp scripted;
    c.reply(scripted->on("POST", "/gw/oauthentry/mzv.item/1.0.0/get"));
    out.calls.clear();
    service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply,
                                        out.completion());
    mztest::settle();
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(!out.last().error, c.stored);
    // The lookup rebuilds the request from the same parameters and path, which is enough to reach
    // the file the pipeline would have written.
    EXPECT_EQ(service.cachedResponseForRequest(request({{"id", 1}})).has_value(), c.stored);
  }
}

// Neither a refusal by shouldCacheResponse nor a failed write may turn a good reply into an error
// for the caller.
TEST_F(ReplyCache, ShouldCacheVetoAndStoreFailureAreSilent) {
  struct Veto : CacheProbe {
    bool shouldCacheResponse(const json&, const std::shared_ptr<platform::HttpTask>&) const override { return false; }
  } veto;
  http->on("POST", "/gw/oauthentry/mzv.item/1.0.0/get").json({{"response", {{"v", 1}}}});
  veto.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply, out.completion());
  // A file where the cache folder should be: the store fails, the reply still arrives.
  ASSERT_TRUE(platform::createDirectories(platform::AppPaths::caches()).ok());
  // A plain file takes the name of the top cache folder, so the folders beneath it cannot be
  // created.
  ASSERT_TRUE(platform::writeFileAtomically(platform::AppPaths::caches() / "Service", "in the way").ok());
  service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply, out.completion());
  mztest::settle();
  ASSERT_EQ(out.calls.size(), 2u);
  EXPECT_FALSE(out.calls[0].error);
  EXPECT_FALSE(out.calls[1].error);
  EXPECT_FALSE(service.cachedResponseForRequest(request({{"id", 1}})));
  // The same store made directly does report its failure; it is the pipeline that keeps quiet
  // about it.
  auto direct = service.cacheResponse({{"response", {{"v", 1}}}}, request({{"id", 1}}));
  ASSERT_FALSE(direct.ok());
}

// Spells out the folder levels: user, shop, scheme, the parts of the URL path, then the MD5 of the
// remaining parameters as the file name. The host is not among them.
TEST_F(ReplyCache, PathOfTheExample) {
  auto session = std::make_shared<mztest::FakeSession>();
  MZServiceEnvironment::setSession(session);
  auto& gateway = MZOauthEntryService::klass();
  auto req = gateway.requestWithParameters({{"goods_id", 42}}, "mzv.account/1.0.0/get", "POST").value();
  EXPECT_EQ(relative(gateway.cachePathForRequest(req)),
            "Service/u/7/http/gw/oauthentry/mzv.account/1.0.0/get/" + platform::md5Hex("goods_id=42"));
  // The path is worked out from the session at the time of the call, so one request moves when the
  // session changes. A missing shop becomes the text "(null)", while an empty user drops both the
  // user and the shop level.
  session->team.reset();
  EXPECT_EQ(relative(gateway.cachePathForRequest(req)).rfind("Service/u/(null)/http/", 0), 0u);
  session->user.clear();
  EXPECT_EQ(relative(gateway.cachePathForRequest(req)).rfind("Service/http/gw/", 0), 0u);
}

// Two requests share a file when their cache paths are equal. The token, the HTTP method and the
// host do not count, whereas parameter names, values and the URL path do.
TEST_F(ReplyCache, WhichRequestsShareAFile) {
  struct Case {
    std::string name;
    platform::HttpRequest a, b;
    bool same;
  };
  CacheProbe otherHost;
  // Host and port both differ here, but the scheme and path match the probe's base, and those are
  // the parts that enter the cache path.
  otherHost.base = "http://other-host.test:81/gw/oauthentry";
  std::vector<Case> cases = {
      {"only the token differs", request({{"id", 1}, {"access_token", "A"}}),
       request({{"id", 1}, {"access_token", "B"}}), true},
      {"POST and GET", request({{"id", 1}}), request({{"id", 1}}, "mzv.item/1.0.0/get", "GET"), true},
      {"hosts differ", request({{"id", 1}}),
       otherHost.requestWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", "POST").value(), true},
      {"equal values under different names", request({{"goods_id", 1}}), request({{"shop_id", 1}}), false},
      {"values differ", request({{"id", 1}}), request({{"id", 2}}), false},
      {"paths differ", request({{"id", 1}}), request({{"id", 1}}, "mzv.item/1.0.0/list"), false},
      {"empty values drop out", request({{"id", 1}, {"q", ""}}), request({{"id", 1}}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(service.cachePathForRequest(c.a) == service.cachePathForRequest(c.b), c.same);
  }
}

// The file name is the MD5 of the remaining parameters, written as name=value, sorted by name and
// joined with "&". For example, b=2, A=1 and c=3 hash the text "A=1&b=2&c=3".
TEST_F(ReplyCache, FileNames) {
  struct Case {
    std::string name;
    json params;
    std::string text;
  };
  // A request without parameters hashes the fixed text "service_cache". A boolean enters the text
  // as it is sent, so true becomes "1".
  std::vector<Case> cases = {
      {"no parameters", json::object(), "service_cache"},
      {"all empty", {{"a", ""}, {"b", ""}}, ""},
      {"sorted without regard to case", {{"b", "2"}, {"A", "1"}, {"c", "3"}}, "A=1&b=2&c=3"},
      {"values as sent", {{"n", 1.5}, {"f", true}, {"s", "店"}}, "f=1&n=1.5&s=店"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(service.cachePathForRequest(request(c.params)).filename(), platform::md5Hex(c.text));
  }
  // A request without a URL has no cache path, and the result is an empty path instead of an
  // error.
  EXPECT_EQ(service.cachePathForRequest(platform::HttpRequest{}), std::filesystem::path());
}

TEST_F(ReplyCache, MethodAndPrimaryKeysBecomeFolders) {
  service.primaryKeys = {"kdt_id", "page"};
  // The method's value comes first, then the primary values in the order of primaryKeys and not of
  // the parameters: 9 for kdt_id, then 2 for page. Values used as folders leave the hashed text,
  // so just "q=z" remains.
  auto path = service.cachePathForRequest(request({{"method", "mzv.x.get"}, {"page", 2}, {"kdt_id", 9}, {"q", "z"}}));
  EXPECT_EQ(relative(path), "Service/http/gw/oauthentry/mzv.item/1.0.0/get/mzv.x.get/9/2/" + platform::md5Hex("q=z"));
}

// Session names, the method, primary values and the URL path all become folder names, so dot
// segments in any of them must not climb out of the cache folder, even when percent-encoded.
TEST_F(ReplyCache, HostileTextStaysInsideTheCacheFolder) {
  service.primaryKeys = {"id"};
  auto session = std::make_shared<mztest::FakeSession>();
  session->user = "../../../etc";
  session->team = "..";
  MZServiceEnvironment::setSession(session);
  auto& gateway = MZOauthEntryService::klass();
  for (const auto& path :
       {service.cachePathForRequest(request({{"method", "../../x"}, {"id", ".."}})),
        gateway.cachePathForRequest(gateway.requestWithParameters({}, "a/%2E%2E/b", "POST").value())}) {
    SCOPED_TRACE(path.string());
    // Normalising resolves any dot segments first, so a path that climbed out would no longer
    // begin with "Service/".
    auto rel = relative(path.lexically_normal());
    EXPECT_EQ(rel.rfind("Service/", 0), 0u);
    // The levels are also checked before normalising, because a path such as "Service/a/../b"
    // would pass the prefix test and still contain a climbing step.
    for (const auto& level : path.lexically_relative(platform::AppPaths::caches())) {
      EXPECT_NE(level, "..");
      EXPECT_NE(level, ".");
    }
  }
}

TEST_F(ReplyCache, DictionaryFromQuery) {
  struct Case {
    std::string query;
    std::map<std::string, std::string> expected;
  };
  // The last of several equal names wins. A piece is dropped when it lacks exactly one "=" or has
  // a broken percent escape, while an empty value is kept. A plus sign stays a plus and does not
  // become a space.
  std::vector<Case> cases = {
      {"", {}},
      {"a=1&b=%E5%BA%97", {{"a", "1"}, {"b", "店"}}},
      {"a=1&a=2", {{"a", "2"}}},
      {"a&b=1=2&c=", {{"c", ""}}},
      {"bad=%zz&ok=1", {{"ok", "1"}}},
      {"plus=a+b", {{"plus", "a+b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(PLTorvaneService::dictionaryFromQuery(c.query), c.expected);
  }
}

// A record's age is counted on the platform clock, which the test moves by hand, so no real
// waiting is needed. At 90 seconds the record is past its 60-second expiry and is still returned.
TEST_F(ReplyCache, RecordAgeFollowsThePlatformClock) {
  auto req = request({{"id", 1}});
  ASSERT_TRUE(service.cacheResponse({{"response", {{"list", {1, 2}}, {"n", nullptr}}}}, req).ok());
  mztest::TestEnvironment::advance(90s);
  auto record = service.cacheForRequest(req);
  ASSERT_TRUE(record);
  EXPECT_NEAR(record->cacheTime(), 90.0, 0.01);
  EXPECT_EQ(record->request().url, req.url);
  // No transform is set here, so the stored bytes and the readable data are the same.
  EXPECT_EQ(record->attributes().size, record->data().size());
  EXPECT_EQ(record->cacheData(), record->data());
  EXPECT_EQ(*record->cacheDictionary(), (json{{"response", {{"list", {1, 2}}, {"n", nullptr}}}}));
  // Storing again makes the record new.
  ASSERT_TRUE(service.cacheResponse({{"response", 2}}, req).ok());
  // The age starts again at zero because it follows the latest store, not the first one.
  EXPECT_NEAR(service.cacheForRequest(req)->cacheTime(), 0.0, 0.01);
}

// Replies stored by the pipeline are written off the main loop; every read after a store sees it,
// the newest store of a request stays, the file is dated when the reply came, and no temporary
// file is left beside it.
TEST_F(ReplyCache, PipelineStoresAreReadBackInTheOrderTheyCame) {
  const std::string path = "/gw/oauthentry/mzv.item/1.0.0/get";
  auto req = request({{"id", 1}});
  struct Case {
    const char* name;
    std::vector<int> replies;  // stored by the pipeline, one after another
    std::optional<int> direct;  // then stored directly
    int expected;
  };
  const std::vector<Case> cases = {
      {"one reply", {1}, std::nullopt, 1},
      {"a newer reply replaces the stored one", {1, 2}, std::nullopt, 2},
      {"three in a row", {3, 4, 5}, std::nullopt, 5},
      {"a direct store after a pipeline store", {6}, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(service.clearCaches().ok());
    // The completion is awaited in each round, so replies arrive in the listed order even though
    // their writes may still be queued.
    for (int v : c.replies) {
      mztest::ScriptedHttp scripted;
      scripted->on("POST", path).json({{"response", {{"v", v}}}});
      service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply,
                                          out.completion());
      // The recorder is not cleared between rounds, so waiting means watching for the count to
      // grow.
      const auto before = out.calls.size();
      // Not settled: the writes may still be queued when the next reply comes and when it is read.
      ASSERT_TRUE(mztest::runUntil([&] { return out.calls.size() > before; }, 5s));
    }
    // A direct store must come after pipeline writes that are still queued. If an older write
    // landed later, the case would read 6 and not 7.
    if (c.direct) {
      ASSERT_TRUE(service.cacheResponse({{"response", {{"v", *c.direct}}}}, req).ok());
    }
    // The clock moves before the first read, when the write may still be queued. An age of 30 then
    // shows that the file is dated by the reply's arrival; dating it by the write could give 0.
    mztest::TestEnvironment::advance(30s);
    auto record = service.cacheForRequest(req);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record->cacheDictionary())["response"]["v"], c.expected);
    EXPECT_NEAR(record->cacheTime(), 30.0, 0.01);
    // The whole folder is listed, so a leftover temporary file would show up as a second name.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(service.cachePathForRequest(req).parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{service.cachePathForRequest(req).filename().string()});
  }
}

// A completion that reads the cache finds the reply it was just handed.
TEST_F(ReplyCache, TheCompletionFindsItsOwnReplyStored) {
  http->on("POST", "/gw/oauthentry/mzv.item/1.0.0/get").json({{"response", {{"v", 8}}}});
  std::optional<json> seen;
  service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply,
                                      [&](const auto&, const PLServiceResponse&, const auto&) {
                                        // This read runs inside the completion, before the start
                                        // of settling has returned, so the store must already be
                                        // visible to it.
                                        seen = service.cachedResponseForRequest(request({{"id", 1}}));
                                      });
  mztest::settle();
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["response"]["v"], 8);
}

// The pipeline stores the reply's JSON text (through the encryption hook when there is one) while
// the completion reads the same reply; a response the completion keeps stays whole afterwards.
TEST_F(ReplyCache, PipelineStoresTheRepliesTextWhileTheCompletionKeepsIt) {
  const json reply = {{"response", {{"v", 9}, {"name", "连衣裙"}, {"list", {1, 2.5, nullptr}}}}};
  // XOR with a constant is its own inverse and keeps the length, so the expected file content can
  // be computed with the same function.
  const auto flip = [](const std::string& in) -> platform::Result<std::string> {
    std::string out = in;
    for (char& ch : out) ch = static_cast<char>(ch ^ 0x5a);
    return out;
  };
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    ASSERT_TRUE(service.clearCaches().ok());
    // The service is shared by both rounds, so the plain round sets the hook to null explicitly.
    service.encrypt = encrypted ? PLCacheTransform(flip) : nullptr;
    mztest::ScriptedHttp scripted;
    scripted->on("POST", "/gw/oauthentry/mzv.item/1.0.0/get").json(reply);
    std::optional<PLServiceResponse> kept;
    service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply,
                                        [&](const auto&, const PLServiceResponse& response, const auto&) {
                                          // A failing ASSERT leaves just this lambda. The response
                                          // is then not kept, and the check after settling stops
                                          // the test.
                                          ASSERT_TRUE(response.object());
                                          EXPECT_EQ(*response.object(), reply);
                                          kept = response;
                                        });
    mztest::settle();
    ASSERT_TRUE(kept && kept->object());
    EXPECT_EQ(*kept->object(), reply);
    const auto path = service.cachePathForRequest(request({{"id", 1}}));
    (void)service.cachedDataForRequest(request({{"id", 1}}));  // a read waits for the queued write
    // The comparison is byte for byte: the file must hold the compact dump of the reply, passed
    // through the hook when one is set.
    auto expected = encrypted ? flip(reply.dump()).value() : reply.dump();
    EXPECT_EQ(platform::readFile(path).value(), expected);
  }
}

// A stored file that is not a reply is a miss, never a success with an empty record, and is
// removed so it is not read again.
TEST_F(ReplyCache, DamagedFilesAreAMissAndAreRemoved) {
  auto req = request({{"id", 1}});
  auto path = service.cachePathForRequest(req);
  // The samples cover broken JSON, valid JSON that is not an object, no bytes at all, binary bytes
  // and 100000 nested brackets. The binary sample gives its length, since the leading zero byte
  // would otherwise end the text.
  const std::vector<std::string> damaged = {"not json {", "[1,2]", "\"text\"", "", std::string("\x00\xff", 2),
                                            std::string(100000, '[') + std::string(100000, ']')};
  for (const auto& bytes : damaged) {
    SCOPED_TRACE(bytes.substr(0, 20));
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes).ok());
    EXPECT_FALSE(service.cacheForRequest(req));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The read before this removed the file, so it is written again for each of the three ways of
    // reading.
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes).ok());
    // With the network off, the early call is the sole delivery. It must look like an ordinary
    // miss: no error and no record.
    service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get",
                                        PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kNoNetwork, out.completion());
    EXPECT_FALSE(out.last().error);
    EXPECT_FALSE(out.last().response.cache()) << "delivered as a stored reply";
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes).ok());
    EXPECT_FALSE(service.cachedResponseForRequest(req));
  }
  EXPECT_FALSE(service.cachedResponseForRequest(request({{"id", 99}})));
}

// For the pipeline, success and storing are separate decisions. A null, text or number under
// "response" reaches the caller as a success but leaves no file.
TEST_F(ReplyCache, OnlyObjectsAndListsUnderResponseAreStored) {
  struct Case {
    std::string name;
    json reply;
    bool succeeds, stored;
  };
  const std::vector<Case> cases = {
      {"object", {{"response", {{"v", 1}}}}, true, true},
      {"list", {{"response", json::array({1, 2})}}, true, true},
      {"null", {{"response", nullptr}}, true, false},
      {"text", {{"response", "<html>"}}, true, false},
      {"number", {{"response", 1}}, true, false},
      {"empty object beside an error", {{"response", json::object()}, {"error_response", {{"code", 5}, {"msg", "m"}}}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(service.clearCaches().ok());
    mztest::ScriptedHttp scripted;
    scripted->on("POST", "/gw/oauthentry/mzv.item/1.0.0/get").json(c.reply);
    out.calls.clear();
    service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply, out.completion());
    mztest::settle();
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(!out.last().error, c.succeeds);
    EXPECT_EQ(service.cachedResponseForRequest(request({{"id", 1}})).has_value(), c.stored);
  }
}

// A gateway reply nested thousands of levels deep is a decode error; nothing copies or stores it.
TEST_F(ReplyCache, DeeplyNestedRepliesAreRefusedAtDecodeTime) {
  // Both depths must be refused in the same way, so the limit lies below 5000 levels. The brackets
  // are balanced, which leaves the depth as the reason for the refusal.
  for (std::size_t depth : {5000u, 100000u}) {
    SCOPED_TRACE(depth);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", "/gw/oauthentry/mzv.item/1.0.0/get")
        .reply(200, "application/json", R"({"response":)" + std::string(depth, '[') + std::string(depth, ']') + "}");
    out.calls.clear();
    service.startDataTaskWithParameters({{"id", 1}}, "mzv.item/1.0.0/get", PLCachePolicy::kStoreReply, out.completion());
    mztest::settle();
    ASSERT_EQ(out.calls.size(), 1u);
    ASSERT_TRUE(out.last().error);
    EXPECT_EQ(out.last().error->code, Error::kCannotDecodeContent);
    EXPECT_FALSE(service.cachedResponseForRequest(request({{"id", 1}})));
  }
}

// The hooks wrap the file's bytes on the way in and out. An error from either must not leave a
// plain or half-usable record behind.
TEST_F(ReplyCache, EncryptionHooks) {
  auto flip = [](const std::string& in) -> platform::Result<std::string> {
    std::string out = in;
    for (char& ch : out) ch = static_cast<char>(ch ^ 0x5a);
    return out;
  };
  service.encrypt = flip;
  service.decrypt = flip;
  auto req = request({{"id", 1}});
  // A direct store accepts plain text under "response"; the limit to objects and lists applies to
  // replies stored by the pipeline.
  ASSERT_TRUE(service.cacheResponse({{"response", "secret"}}, req).ok());
  EXPECT_EQ(platform::readFile(service.cachePathForRequest(req)).value().find("secret"), std::string::npos);
  EXPECT_EQ((*service.cachedResponseForRequest(req))["response"], "secret");

  // A decryption error reads as a miss, since this lookup has no way to return an error.
  service.decrypt = [](const std::string&) -> platform::Result<std::string> { return Error("test", 1, "bad key"); };
  EXPECT_FALSE(service.cacheForRequest(req));
  // An encryption error stops the store before a file exists, and its code reaches the direct
  // caller unchanged.
  service.encrypt = [](const std::string&) -> platform::Result<std::string> { return Error("test", 2, "no key"); };
  auto other = request({{"id", 2}});
  auto stored = service.cacheResponse({{"response", 1}}, other);
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().code, 2);
  EXPECT_FALSE(std::filesystem::exists(service.cachePathForRequest(other)));
  EXPECT_TRUE(service.cacheData("", other).ok()) << "empty bytes store nothing";
}

// The reply is stored for u/7, u/8 and v/8 with one request, because the folder follows the
// session. The total size spans the three, while clearing touches just the current pair.
TEST_F(ReplyCache, SizeCountsEveryoneClearRemovesOnlyTheCurrentShop) {
  auto session = std::make_shared<mztest::FakeSession>();
  MZServiceEnvironment::setSession(session);
  auto& gateway = MZOauthEntryService::klass();
  auto req = gateway.requestWithParameters({{"id", 1}}, "a", "POST").value();
  const json reply = {{"response", "0123456789"}};
  ASSERT_TRUE(gateway.cacheResponse(reply, req).ok());
  session->team = "8";
  ASSERT_TRUE(gateway.cacheResponse(reply, req).ok());
  session->user = "v";
  ASSERT_TRUE(gateway.cacheResponse(reply, req).ok());
  const auto fileSize = reply.dump().size();
  // The file lies several levels below the shop folder, so the size must be gathered from nested
  // folders. A folder that does not exist counts as 0.
  EXPECT_EQ(PLTorvaneService::directorySize(gateway.serviceCacheDirectory() / "u" / "7", true), fileSize);
  EXPECT_GE(gateway.sizeOfAllCaches(), 3 * fileSize);
  EXPECT_EQ(PLTorvaneService::directorySize(platform::AppPaths::caches() / "nowhere", true), 0u);

  ASSERT_TRUE(gateway.clearCaches().ok());  // user v, shop 8
  EXPECT_FALSE(gateway.cacheForRequest(req));
  // Going back to user u shows that shop 8 of another user survived, and switching to shop 7 shows
  // the same for a different shop.
  session->user = "u";
  EXPECT_TRUE(gateway.cacheForRequest(req));
  session->team = "7";
  EXPECT_TRUE(gateway.cacheForRequest(req));
}
