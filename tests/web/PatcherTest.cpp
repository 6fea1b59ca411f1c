/*
 * Runs the patch loader through whole launches against a local test server: ask the open API for
 * an address, download the script, keep it encrypted and with a MAC in the user defaults, and run
 * it. A test sets the server's replies, calls launch(), then reads the script's log, the stored
 * entry or the keychain. Stored state outlives a launch, so repeated launch() calls within a test
 * act as restarts of the program. Being offline is a changed API address in the configuration,
 * which the next launch picks up. The last two tests check the crypto helpers and the reply mapper
 * on their own, without a server.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"
#include "service/MZServerConfig.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"
#include "web/PLACryptUtil.h"
#include "web/PLQuillonPatcher.h"

namespace {

// The key signs the store address with HMAC-SHA1, while the secret encloses the request's
// parameters for the MD5 sign. The values differ, so swapping them changes the signatures and
// shows up in the first test.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kAppId = "0123456789abcdef0123";
constexpr const char* kSecret = "fedcba9876543210fedcba9876543210";

struct PatchLoader : ::testing::Test {
  mztest::TestPlatformServer server;  // the open API and the file store
  // Taken when the fixture is built, before SetUp() changes the version. The main bundle is shared
  // by the whole process, so TearDown() puts this copy back for the tests that follow.
  platform::BundleInfo bundle = platform::Bundle::main();

  // Version 3.5.1 is where the 351 in the file name and the stored member names comes from. The
  // configuration is copied, changed and set again, so its other settings stay as they were.
  void SetUp() override {
    setVersion("3.5.1");
    auto c = MZServerConfig::current();
    c.openApiBase = server.baseUrl();
    c.patchFileBase = server.baseUrl() + "/store";
    MZServerConfig::set(c);
  }
  void TearDown() override { platform::Bundle::setMain(bundle); }

  // Only the version changes. The identifier, from which the cipher's key is derived, stays the
  // same, so an older version's entry could still be decrypted and has to be told apart by its
  // name.
  void setVersion(const std::string& version) {
    auto info = platform::Bundle::main();
    info.shortVersion = version;
    platform::Bundle::setMain(info);
  }
  // The status applies to the file alone: with 404 the API still hands out an address, but there
  // is no patch behind it.
  void serve(const std::string& script, int status = 200) {
    server.replyJson("/api/entry", {{"response", {{"url", server.baseUrl() + "/dl/xsmpch.js?sig=1"}}}});
    server.replyRaw("/dl/xsmpch.js", status, "application/javascript", script);
  }
  // Nothing is expected to listen on this loopback port, so the API call fails. No download
  // follows either, because its address comes from the API's reply.
  void offline() {
    auto c = MZServerConfig::current();
    c.openApiBase = "http://127.0.0.1:1";
    MZServerConfig::set(c);
  }
  // Undoes offline(). Replies set on the server earlier are still in place and are served again.
  void online() {
    auto c = MZServerConfig::current();
    c.openApiBase = server.baseUrl();
    MZServerConfig::set(c);
  }
  // A later launch of the program: a fresh patcher over the same stored defaults.
  std::unique_ptr<PLQuillonPatcher> patcher;
  // Tells whether a script was started, not whether it finished well: a script stopped at its
  // limits still gives true. The first drain lets work left by the previous launch end before its
  // patcher is replaced; the second settles what this launch queued, so that a test reads final
  // state.
  bool launch() {
    platform::DispatchQueue::drainAll();
    patcher = std::make_unique<PLQuillonPatcher>();
    // Must come before the setup call, which runs the script. The limits are 300 ms and 8 << 20 =
    // 8,388,608 bytes, small enough for a runaway script to be stopped quickly.
    patcher->setScriptLimits({std::chrono::milliseconds(300), std::size_t{8} << 20});
    bool ran = patcher->setupWithRemoteFileName("xsmpch", kKey, kAppId, kSecret);
    platform::DispatchQueue::drainAll();
    return ran;
  }
  // Needs a launch() first, since there is no patcher before it. Each launch makes a new patcher,
  // so lines of earlier launches are not included.
  std::vector<std::string> logged() const { return patcher->scriptLog(); }
  // Empty when the keychain holds no such key, and storePatch() makes nothing from an empty key.
  // Tests therefore call this after a launch that stored a script.
  static std::string macKey() {
    platform::KeychainQuery query;
    query.itemClass = platform::KeychainItemClass::Key;
    query.service = PLQuillonPatcher::kMacKeyService;
    auto found = platform::Keychain::shared().find(query);
    return found ? found->value : std::string();
  }
};

}  // namespace

TEST_F(PatchLoader, FetchesTheSignedAddressDownloadsCachesAndRunsTheScript) {
  serve("log('patched', 1 + 1)");
  ASSERT_TRUE(launch());
  // The arguments are joined by a space and 1 + 1 comes out as 2, which shows that the script was
  // evaluated and not just copied to the log.
  EXPECT_EQ(logged(), std::vector<std::string>{"patched 2"});

  const auto requests = server.requests();
  // Just the API call and the download. The signed store address is sent as a parameter of the
  // first and is not requested itself.
  ASSERT_EQ(requests.size(), 2u);
  const auto& api = requests[0];
  EXPECT_EQ(api.method, "GET");
  EXPECT_EQ(api.path, "/api/entry");
  // 2026-01-01 00:00:00 UTC plus ten minutes, signed with the patch key.
  const std::string address = server.baseUrl() + "/store/xsmpch351.js?e=1767226200";
  // The expiry is 1767225600 + 600 = 1767226200. The token is computed over the address with its
  // expiry, so changing either one makes the token wrong.
  EXPECT_EQ(api.param("url"), address + "&token=" + PLACryptUtil::hmacSha1WithKey(address, kKey));
  EXPECT_EQ(api.param("method"), "mzv.utility.patch.get");
  // The same instant as the midnight UTC above, written as local time at UTC+8.
  EXPECT_EQ(api.param("timestamp"), "2026-01-01 08:00:00");
  EXPECT_EQ(api.param("format"), "json");
  EXPECT_EQ(api.param("sign_method"), "md5");
  EXPECT_EQ(api.param("app_id"), kAppId);
  EXPECT_EQ(api.param("v"), "1.0");
  // The text to sign lists the parameters in order of their names, each name directly followed by
  // its value, with the secret at both ends. The sign itself is not part of it. Adding a parameter
  // means placing it here by its name.
  const std::string signedText = std::string(kSecret) + "app_id" + kAppId + "formatjson" +
                                 "methodmzv.utility.patch.get" + "sign_methodmd5" + "timestamp2026-01-01 08:00:00" +
                                 "url" + api.param("url") + "v1.0" + kSecret;
  EXPECT_EQ(api.param("sign"), PLACryptUtil::md5(signedText));
  EXPECT_EQ(requests[1].path, "/dl/xsmpch.js");

  const auto stored = platform::UserDefaults::standard().object("xsmpch");
  ASSERT_TRUE(stored.is_object());
  // One member for the cipher text and one for the MAC, both named after the version.
  ASSERT_EQ(stored.size(), 2u);
  // Opens the entry by hand with the cipher alone, which pins the stored form: Base64 over AES-256
  // output, under the SHA-1 of the bundle identifier as key text. A change here would make entries
  // already stored unreadable.
  auto cipher = PLACryptUtil::base64Decode(stored.value("cache351", ""));
  ASSERT_TRUE(cipher);
  EXPECT_EQ(PLACryptUtil::AES256Decrypt(*cipher, PLACryptUtil::sha1(platform::Bundle::main().identifier)),
            "log('patched', 1 + 1)");
  // Its MAC is made with a key of this installation, kept in the keychain.
  const auto key = macKey();
  ASSERT_EQ(key.size(), 32u);
  // The last argument names the patch and the member. It goes into the MAC, so an entry is valid
  // only in its own place.
  EXPECT_EQ(PLACryptUtil::openStoredPatch({stored.value("cache351", ""), stored.value("mac351", "")},
                                          PLACryptUtil::sha1(platform::Bundle::main().identifier), key, "xsmpch/cache351"),
            "log('patched', 1 + 1)");
}

TEST_F(PatchLoader, WithoutADownloadAddressTheCachedScriptOfThisVersionRuns) {
  serve("log('kept')");
  ASSERT_TRUE(launch());
  // Each function replaces the API's reply and leaves the download's reply alone, so a script that
  // runs can only have come from the cache.
  struct Case {
    const char* name;
    std::function<void(mztest::TestPlatformServer&)> script;
  } cases[] = {
      {"no response", [](auto& s) { s.replyJson("/api/entry", {{"error_response", {{"code", 1}, {"msg", "x"}}}}); }},
      {"null url", [](auto& s) { s.replyJson("/api/entry", {{"response", {{"url", nullptr}}}}); }},
      {"status 500", [](auto& s) { s.replyJson("/api/entry", {{"response", {{"url", "x"}}}}, 500); }},
      {"not JSON", [](auto& s) { s.replyRaw("/api/entry", 200, "application/json", "<html>"); }},
      {"dropped", [](auto& s) { s.closeConnection("/api/entry"); }},
  };
  // The cache is filled once, before the loop. Each case therefore also shows that the failed
  // launch before it left the entry intact.
  for (const auto& c : cases) {
    c.script(server);
    EXPECT_TRUE(launch()) << c.name;
    EXPECT_EQ(logged(), std::vector<std::string>{"kept"}) << c.name;
  }
  offline();
  EXPECT_TRUE(launch());
  EXPECT_EQ(logged(), std::vector<std::string>{"kept"});
}

TEST_F(PatchLoader, AFailedDownloadRunsTheCacheAndAWithdrawnPatchRunsNothingFromThenOn) {
  serve("log('v1')");
  ASSERT_TRUE(launch());
  // A store that fails is worth a warning; one that has no patch for this version (404) is the
  // usual answer and is none.
  std::vector<std::string> warnings;
  // The sink writes to a local vector by reference, so the previous sink has to be put back before
  // the test returns.
  auto previous = platform::setLogSink([&](platform::LogLevel level, std::string_view line) {
    if (level >= platform::LogLevel::Warning) warnings.emplace_back(line);
  });
  // A server error says nothing about the patch itself, so the cached script is kept and run.
  server.replyRaw("/dl/xsmpch.js", 503, "text/plain", "busy");
  EXPECT_TRUE(launch());
  EXPECT_EQ(logged(), std::vector<std::string>{"v1"});
  EXPECT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
  warnings.clear();
  // A 404 means that there is no patch for this version. It overrules the cached script, which is
  // still genuine and would otherwise run.
  server.replyRaw("/dl/xsmpch.js", 404, "text/plain", "gone");
  EXPECT_FALSE(launch());
  EXPECT_TRUE(logged().empty());
  EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
  platform::setLogSink(std::move(previous));
  // With no server to repeat the 404, a launch that runs nothing shows that the withdrawal was
  // stored.
  offline();
  EXPECT_FALSE(launch());  // the withdrawal is cached too
  EXPECT_TRUE(logged().empty());
}

// A patch server that never stops sending held the launch and filled the disk: the download is
// cut off at its bound, leaves no file, and the launch goes on as after any failed download.
TEST_F(PatchLoader, AnEndlessPatchDownloadIsCutOffAndTheCachedScriptRuns) {
  // Fills the cache first, so that falling back after the cut-off has a visible result.
  serve("log('v1')");
  ASSERT_TRUE(launch());
  server.endless("/dl/xsmpch.js", "application/javascript");
  mztest::LogCapture log;
  EXPECT_TRUE(launch());
  EXPECT_EQ(logged(), std::vector<std::string>{"v1"});
  EXPECT_TRUE(log.contains("The reply is too large.")) << testing::PrintToString(log.lines());
  std::vector<std::string> left;
  std::error_code ec;
  // The overload with an error code gives an empty range for a missing directory instead of
  // throwing, and that counts as no file left too.
  for (const auto& e : std::filesystem::directory_iterator(platform::AppPaths::tmp(), ec)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(PatchLoader, ACacheOfAnotherVersionOrADamagedOneIsNeverRun) {
  serve("log('351')");
  ASSERT_TRUE(launch());
  setVersion("3.6");
  offline();
  // The defaults still hold cache351, but version 3.6 looks for cache36 and finds nothing to run.
  EXPECT_FALSE(launch());
  auto c = MZServerConfig::current();
  c.openApiBase = server.baseUrl();
  MZServerConfig::set(c);
  serve("log('36')");
  ASSERT_TRUE(launch());
  // Only this version's script is kept, with its MAC.
  EXPECT_EQ(platform::UserDefaults::standard().object("xsmpch"),
            (nlohmann::json{{"cache36", platform::UserDefaults::standard().object("xsmpch")["cache36"]},
                            {"mac36", platform::UserDefaults::standard().object("xsmpch")["mac36"]}}));

  offline();
  // Text that is no Base64, a wrong JSON type, an empty text, and valid Base64 of exactly 16
  // bytes: one whole AES block, so its length is plausible and only its content is wrong. None has
  // a mac36 beside it.
  for (const nlohmann::json& damaged : {nlohmann::json("not base64!"), nlohmann::json(42), nlohmann::json(""),
                                        nlohmann::json(PLACryptUtil::base64Encode("sixteen bytes!!!"))}) {
    platform::UserDefaults::standard().set("xsmpch", {{"cache36", damaged}});
    EXPECT_FALSE(launch()) << damaged;
  }
  // The whole entry may be of the wrong type as well; this must end in a plain false and not in a
  // JSON type error.
  platform::UserDefaults::standard().set("xsmpch", "not a dictionary");
  EXPECT_FALSE(launch());
}

// Anyone who can write the user defaults can derive the cipher's key from the bundle identifier;
// only the MAC under the keychain's key makes a cached script one this program stored.
TEST_F(PatchLoader, OnlyACachedScriptWhoseMacChecksOutRuns) {
  serve("log('genuine')");
  ASSERT_TRUE(launch());
  offline();
  // The control run: a cached entry does run offline here, so the refusals below are due to the
  // changed entries.
  ASSERT_TRUE(launch());
  EXPECT_EQ(logged(), std::vector<std::string>{"genuine"}) << "the genuine entry runs from the cache";

  auto& defaults = platform::UserDefaults::standard();
  // A copy, because the launches below remove the entry from the defaults.
  const nlohmann::json genuine = defaults.object("xsmpch");
  const std::string bundleKey = PLACryptUtil::sha1(platform::Bundle::main().identifier);
  // Encrypted correctly under the derivable key, so it would decrypt without error. Only the MAC
  // can give it away.
  const std::string planted = PLACryptUtil::base64Encode(*PLACryptUtil::AES256Encrypt(std::string("log('planted')"), bundleKey));
  std::string damagedMac = genuine.value("mac351", "");
  // Picks a character that surely differs: '0' becomes '1' and anything else becomes '0'. The
  // length stays the same, so the comparison itself has to catch it.
  damagedMac[0] = damagedMac[0] == '0' ? '1' : '0';
  // A complete and consistent pair, made with a key other than the one in the keychain.
  const auto otherKey = PLACryptUtil::storePatch("log('planted')", bundleKey, std::string(32, 'k'), "xsmpch/cache351");
  // Made with the right key but for another patch's name, which the MAC covers.
  const auto otherEntry = PLACryptUtil::storePatch("log('planted')", bundleKey, macKey(), "other/cache351");
  // The MAC given as the number 7 checks that a wrong JSON type is refused like a false MAC.
  struct Case {
    const char* name;
    nlohmann::json entry;
  } cases[] = {
      {"planted without a MAC", {{"cache351", planted}}},
      {"planted beside the genuine MAC", {{"cache351", planted}, {"mac351", genuine["mac351"]}}},
      {"a damaged MAC", {{"cache351", genuine["cache351"]}, {"mac351", damagedMac}}},
      {"a MAC that is no text", {{"cache351", genuine["cache351"]}, {"mac351", 7}}},
      {"sealed under another key", {{"cache351", otherKey->cipherText}, {"mac351", otherKey->mac}}},
      {"moved from another patch's entry", {{"cache351", otherEntry->cipherText}, {"mac351", otherEntry->mac}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    defaults.set("xsmpch", c.entry);
    mztest::LogCapture log;
    EXPECT_FALSE(launch());
    EXPECT_TRUE(logged().empty());
    EXPECT_TRUE(log.contains("failed its check and is dropped")) << testing::PrintToString(log.lines());
    // The launch was offline, so nothing could have written a new entry in the meantime: null
    // means that this one was removed.
    EXPECT_TRUE(defaults.object("xsmpch").is_null()) << "the entry is dropped";
  }

  // Without the keychain's key (a sign-out empties the keychain) nothing vouches for the entry.
  defaults.set("xsmpch", genuine);
  // This takes the MAC key and the record of the newest entry together, so even the untouched
  // genuine entry can no longer be proved.
  ASSERT_TRUE(platform::Keychain::shared().removeAll());
  EXPECT_FALSE(launch());
  EXPECT_TRUE(logged().empty());
  EXPECT_TRUE(defaults.object("xsmpch").is_null());

  // The next download is stored under a new key and runs from the cache again.
  auto c = MZServerConfig::current();
  c.openApiBase = server.baseUrl();
  MZServerConfig::set(c);
  serve("log('again')");
  ASSERT_TRUE(launch());
  offline();
  // A new patcher without a server has to read the new key from the keychain, so this shows that
  // the key was saved there along with the entry.
  ASSERT_TRUE(launch());
  EXPECT_EQ(logged(), std::vector<std::string>{"again"});
}

// An entry the program stored checks out under the keychain's key however old it is: the keychain
// also records the newest one, so an earlier entry put back after the servers gave a newer script,
// or withdrew the patch, is dropped and runs nothing.
TEST_F(PatchLoader, AnEarlierEntryPutBackIsDroppedAndOnlyTheNewestRuns) {
  // The field newest is what the log holds once the latest entry is put back: one line for the
  // newer script, none for the withdrawal.
  struct Case {
    const char* name;
    std::string script;
    int status;
    std::vector<std::string> newest;
  } cases[] = {
      {"a newer script", "log('v2')", 200, {"v2"}},
      {"the patch withdrawn", "gone", 404, {}},
  };
  auto& defaults = platform::UserDefaults::standard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous round ended offline.
    online();
    serve("log('v1')");
    ASSERT_TRUE(launch());
    const nlohmann::json earlier = defaults.object("xsmpch");
    serve(c.script, c.status);
    // The result is not checked here because it depends on the case: the newer script runs, while
    // the 404 runs nothing.
    launch();
    const nlohmann::json latest = defaults.object("xsmpch");
    // If both entries were equal, putting the earlier one back would prove nothing.
    ASSERT_NE(latest, earlier);

    offline();
    defaults.set("xsmpch", earlier);
    {
      mztest::LogCapture log;
      EXPECT_FALSE(launch());
      EXPECT_TRUE(logged().empty());
      EXPECT_TRUE(log.contains("is not the newest one stored and is dropped")) << testing::PrintToString(log.lines());
    }
    EXPECT_TRUE(defaults.object("xsmpch").is_null()) << "the entry is dropped";

    // The newest entry still runs: dropping the earlier one forgot nothing of it.
    defaults.set("xsmpch", latest);
    // True for the newer script, whose expected log is {"v2"}, and false for the withdrawal, whose
    // expected log is empty.
    EXPECT_EQ(launch(), !c.newest.empty());
    EXPECT_EQ(logged(), c.newest);
  }
}

// An entry stored before the keychain recorded the newest one (an earlier version of the program)
// runs once it checks out, and is recorded as the newest: an entry older still is dropped.
TEST_F(PatchLoader, AnEntryStoredBeforeTheNewestWasRecordedRunsAndIsRecorded) {
  auto& defaults = platform::UserDefaults::standard();
  serve("log('v1')");
  ASSERT_TRUE(launch());
  // Both entries are kept with valid MACs under the same key, so the MAC alone cannot tell which
  // is newer.
  const nlohmann::json older = defaults.object("xsmpch");
  serve("log('v2')");
  ASSERT_TRUE(launch());
  const nlohmann::json stored = defaults.object("xsmpch");
  platform::KeychainQuery record;
  record.itemClass = platform::KeychainItemClass::Key;
  record.service = PLQuillonPatcher::kNewestService;
  // Takes away just the record and leaves the MAC key, which is kept under its own service name.
  // That the removal succeeds also shows that the launches had written a record.
  ASSERT_TRUE(platform::Keychain::shared().remove(record));

  offline();
  EXPECT_TRUE(launch());
  EXPECT_EQ(logged(), std::vector<std::string>{"v2"});
  auto recorded = platform::Keychain::shared().find(record);
  ASSERT_TRUE(recorded);
  // The record is the entry's place, a line break and its MAC. It identifies the stored entry
  // without holding the script.
  EXPECT_EQ(recorded->value, "xsmpch/cache351\n" + stored.value("mac351", ""));

  // Its MAC is still valid, but it differs from the one just recorded. Without the record made by
  // the offline launch above, this entry would run.
  defaults.set("xsmpch", older);
  EXPECT_FALSE(launch());
  EXPECT_TRUE(logged().empty());
}

TEST_F(PatchLoader, APatchPastItsLimitsIsAbandonedSetAsideAndNeverRunAgain) {
  // The allocating script pushes strings of more than 1 << 22 = 4,194,304 characters, so a few of
  // them pass the 8 MiB limit. Adding a.length makes each one different. The expected error
  // requires this limit to be hit before the 300 ms are over.
  struct Case {
    const char* name;
    const char* script;
    const char* error;
  } cases[] = {
      {"looping", "log('start'); while (true) {}", "ran longer than"},
      {"allocating", "log('start'); var a = []; for (;;) a.push('x'.repeat(1 << 22) + a.length)", "needed more than"},
  };
  const std::string bundleKey = PLACryptUtil::sha1(platform::Bundle::main().identifier);
  auto& defaults = platform::UserDefaults::standard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the cache and the set-aside record go, so that a case does not inherit the result of
    // the one before.
    defaults.remove("xsmpch");
    defaults.remove("xsmpch.setAside");
    auto c2 = MZServerConfig::current();
    c2.openApiBase = server.baseUrl();
    MZServerConfig::set(c2);

    // Downloaded: it starts, is stopped, and the launch goes on.
    serve(c.script);
    {
      mztest::LogCapture log;
      // True although the script was stopped, because it had been started. An abandoned patch does
      // not make the launch fail.
      EXPECT_TRUE(launch());
      EXPECT_TRUE(log.contains("patch: abandoned and set aside")) << testing::PrintToString(log.lines());
      EXPECT_TRUE(log.contains(c.error));
    }
    // What the script logged before it was stopped is kept.
    EXPECT_EQ(logged(), std::vector<std::string>{"start"});
    const auto setAside = defaults.object("xsmpch.setAside");
    // The digest is taken over the script's text, so the same script is recognised when it is
    // downloaded again, while a changed one counts as new.
    EXPECT_EQ(setAside.value("sha1", ""), PLACryptUtil::sha1(c.script));
    EXPECT_TRUE(setAside.contains("cache351"));  // kept for a look, never read
    EXPECT_TRUE(defaults.object("xsmpch").is_null());

    // Served again, or from the cache offline: not run.
    EXPECT_FALSE(launch());
    EXPECT_TRUE(logged().empty());
    offline();
    EXPECT_FALSE(launch());
    EXPECT_TRUE(logged().empty());

    // Kept in the cache with its MAC (as a launch before the set-aside kept it): stopped too.
    defaults.remove("xsmpch.setAside");
    // With the set-aside record gone, nothing marks the script as bad. A valid MAC shows where the
    // entry came from, not that it behaves, so the limits have to stop it again.
    auto stored = PLACryptUtil::storePatch(c.script, bundleKey, macKey(), "xsmpch/cache351");
    ASSERT_TRUE(stored);
    defaults.set("xsmpch", {{"cache351", stored->cipherText}, {"mac351", stored->mac}});
    EXPECT_TRUE(launch());
    EXPECT_EQ(logged(), std::vector<std::string>{"start"});
    EXPECT_TRUE(defaults.object("xsmpch").is_null());
    // Still offline, and the entry has just left the cache, so nothing remains to run.
    EXPECT_FALSE(launch());
  }
  // A mended patch runs.
  auto c2 = MZServerConfig::current();
  c2.openApiBase = server.baseUrl();
  MZServerConfig::set(c2);
  // The set-aside record of the last case is still there. This script runs because its digest is a
  // different one.
  serve("log('mended')");
  EXPECT_TRUE(launch());
  EXPECT_EQ(logged(), std::vector<std::string>{"mended"});
}

TEST_F(PatchLoader, MissingKeysOrNameSendNothingAndRunNothing) {
  // These calls use the shared instance directly, without launch(), as no script should get as far
  // as running.
  auto& patcher = PLQuillonPatcher::sharedInstance();
  EXPECT_FALSE(patcher.setupWithRemoteFileName("xsmpch", "", kAppId, kSecret));
  EXPECT_FALSE(patcher.setupWithRemoteFileName("xsmpch", kKey, "", kSecret));
  EXPECT_FALSE(patcher.setupWithRemoteFileName("xsmpch", kKey, kAppId, ""));
  EXPECT_FALSE(patcher.setupWithRemoteFileName("", kKey, kAppId, kSecret));
  EXPECT_FALSE(patcher.setupWithLocalFileName(""));
  EXPECT_FALSE(patcher.setupWithLocalFileName("no-such-patch"));
  // The server is up and configured, so an empty list means that the arguments are checked before
  // anything is sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(PatchLoader, PatchScriptsReachTheLogAndNothingElse) {
  auto& patcher = PLQuillonPatcher::sharedInstance();
  // The result says whether there was a script to run. No text and empty text give false, while a
  // script with a syntax error gives true.
  EXPECT_FALSE(patcher.evaluateScript(std::nullopt));
  EXPECT_FALSE(patcher.evaluateScript(std::string()));
  EXPECT_TRUE(patcher.evaluateScript(std::string("this is not javascript")));  // it ran, and failed
  // In JavaScript typeof gives "undefined" for an unknown name instead of throwing, so one line
  // can test all five names.
  EXPECT_TRUE(patcher.evaluateScript(std::string(
      "log(typeof log, typeof require, typeof __pageData, typeof document, typeof MZWebViewController)")));
  // Exactly one line: the script that failed before it has left none here.
  EXPECT_EQ(patcher.scriptLog(), std::vector<std::string>{"function undefined undefined undefined undefined"});
}

TEST(PLACryptUtilTest, DigestsKeyedHashAndCipherMatchTheirReferences) {
  EXPECT_EQ(PLACryptUtil::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(PLACryptUtil::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // Standard Base64 "sCnAfU+yn+e5aFsL2yhtnTfK/jk=" made URL-safe.
  EXPECT_EQ(PLACryptUtil::hmacSha1WithKey("a", kKey), "sCnAfU-yn-e5aFsL2yhtnTfK_jk=");
  // The key text "secret" padded with zero bytes, a zero vector, PKCS#7.
  auto cipher = PLACryptUtil::AES256EncryptWithKey("console.log(1);", "secret");
  ASSERT_TRUE(cipher);
  EXPECT_EQ(platform::toHex(*cipher), "7fe4693fc54bc7cf0147d5ae0c2ecb1a");
  EXPECT_EQ(PLACryptUtil::AES256DecryptWithKey(*cipher, "secret"), "console.log(1);");
  // A wrong key leaves no valid padding here, and the next line's 15 bytes are no whole block.
  // Both give nothing instead of garbage.
  EXPECT_EQ(PLACryptUtil::AES256DecryptWithKey(*cipher, "other"), std::nullopt);
  EXPECT_EQ(PLACryptUtil::AES256DecryptWithKey(cipher->substr(0, 15), "secret"), std::nullopt);
  // Texts take the key md5(key text); decrypting answers only UTF-8 text.
  auto text = PLACryptUtil::AES256Encrypt(std::string("补丁"), "k");
  EXPECT_EQ(PLACryptUtil::AES256Decrypt(text, "k"), "补丁");
  EXPECT_EQ(PLACryptUtil::AES256Encrypt(std::nullopt, "k"), std::nullopt);
  // The bytes decrypt correctly, since md5("k") is the key that the text functions use, but they
  // are not UTF-8 and are refused for that.
  EXPECT_EQ(PLACryptUtil::AES256Decrypt(PLACryptUtil::AES256EncryptWithKey("\xff\xfe", PLACryptUtil::md5("k")), "k"),
            std::nullopt);
  // The explicit length of 3 keeps the leading zero byte, at which a plain literal would end.
  EXPECT_EQ(PLACryptUtil::base64Decode(PLACryptUtil::base64Encode(std::string("\0ab", 3))), std::string("\0ab", 3));
  EXPECT_EQ(PLACryptUtil::base64Decode("abc"), std::nullopt);
  // RFC 4231, test case 2.
  EXPECT_EQ(platform::toHex(PLACryptUtil::hmacSha256("what do ya want for nothing?", "Jefe")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  const std::string macKey(32, 'm');
  auto stored = PLACryptUtil::storePatch("log(1)", "k", macKey, "p/cache1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(PLACryptUtil::openStoredPatch(*stored, "k", macKey, "p/cache1"), "log(1)");
  // Same key and cipher text, but another place, so the MAC no longer matches.
  EXPECT_EQ(PLACryptUtil::openStoredPatch(*stored, "k", macKey, "p/cache2"), std::nullopt);
  EXPECT_EQ(PLACryptUtil::openStoredPatch(*stored, "k", "", "p/cache1"), std::nullopt);
  EXPECT_EQ(PLACryptUtil::storePatch("log(1)", "k", "", "p/cache1"), std::nullopt) << "no MAC key, nothing stored";
}

TEST(PLQuillonPatchServiceTest, TheReplyMapperFindsTheDownloadAddressOrSaysWhy) {
  struct Case {
    nlohmann::json reply;
    std::optional<std::string> address;
  } cases[] = {
      {{{"response", {{"url", "https://files/x.js?t=1"}}}}, "https://files/x.js?t=1"},
      {{{"response", {{"url", nullptr}}}}, std::nullopt},
      {{{"response", {{"url", 7}}}}, std::nullopt},
      {{{"response", {{"url", ""}}}}, std::nullopt},
      {{{"response", "x"}}, std::nullopt},
      {{{"error_response", {{"code", 40001}}}}, std::nullopt},
      {nlohmann::json::array(), std::nullopt},
      {nullptr, std::nullopt},
  };
  // The replies include an array and null, so the mapper must cope with a reply that is no object.
  // A number or an empty text as url counts as no address.
  for (const auto& c : cases) {
    auto mapped = PLQuillonPatchService::patchAddressFromReply(c.reply);
    // Both outcomes are turned into an optional so that one comparison covers them. The reason
    // given for a failure is not compared.
    EXPECT_EQ(mapped ? std::optional<std::string>(*mapped) : std::nullopt, c.address) << c.reply;
  }
  // Only the two parameters of this call. The common ones, such as app_id, timestamp and sign,
  // show up in the full request that the first test reads.
  EXPECT_EQ(PLQuillonPatchService::patchParameters("S"), (nlohmann::json{{"url", "S"}, {"method", "mzv.utility.patch.get"}}));
}
