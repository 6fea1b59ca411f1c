/*
 * Finds the patch script for the running app version, runs it in a script engine and keeps a
 * sealed copy for launches without a usable reply. A remote setup signs the file's address, trades
 * it at the open API for a download address and fetches the script while the main loop keeps
 * turning; other failures fall back to the cached copy. Cache entries live in the user defaults
 * and are changed on one queue, while the MAC key and the record of the newest entry live in the
 * keychain. A script that breaks the engine's limits is set aside by digest and refused at later
 * launches.
 */
#include "web/PLQuillonPatcher.h"

#include <cmath>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"
#include "platform/net/HttpSession.h"
#include "service/MZServerConfig.h"
#include "web/PLACryptUtil.h"

namespace {

// Launch waits for each request at most this long: the request's own quiet-time limit plus room
// for the reply to reach the main loop.
constexpr auto kSynchronousWait = std::chrono::milliseconds(9000);
// A patch is a script of a few kilobytes; a longer download is cut off and no patch is taken.
constexpr std::int64_t kMaximumPatchBytes = 2LL << 20;
constexpr std::size_t kMacKeySize = 32;

// Callers append their own "/", so trailing slashes go first: "base//" becomes "base".
std::string root(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// Changes to cache entries and set-aside records run here, so they follow one another in the order
// they were queued. Reads are made directly on the calling thread.
platform::DispatchQueue& cacheQueue() {
  static platform::DispatchQueue queue("patch-cache");
  return queue;
}

// The formatter is built once, on first use; if that fails, the result is empty text. The time
// comes from the main run loop's clock, as the expiry in loadDownloadTokenFromURL does.
std::string shanghaiTimestamp() {
  static const auto formatter = [] {
    auto made = platform::DateFormatter::make("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
    return made ? std::move(made).value() : nullptr;
  }();
  if (!formatter) return {};
  return formatter->format(platform::RunLoop::main().now());
}

// The status stays empty when no response arrived. Callers test transportFailed before the status,
// because a timed-out download may still carry one.
struct Download {
  bool done = false;
  std::optional<int> status;
  std::string body;
  bool transportFailed = false;
};

// A GET of the address on the shared session, waited for on the calling (main) thread.
Download downloadNow(const std::string& address) {
  Download out;
  platform::HttpRequest request;
  request.url = address;
  request.timeout = std::chrono::milliseconds(static_cast<long>(PLQuillonPatchService::kTimeout * 1000));
  request.setHeader("Cache-Control", "no-cache");
  request.maximumBodySize = kMaximumPatchBytes;
  if (auto made = platform::createDirectories(platform::AppPaths::tmp()); !made) {
    platform::logWarning("patch: " + made.error().describe());
  }
  const auto file = platform::AppPaths::tmp() / "patch-download.js";
  auto task = platform::HttpSession::shared().downloadTaskWithRequest(
      request, [file](const platform::HttpResponse&) { return std::optional<std::filesystem::path>(file); },
      [&out](const std::shared_ptr<platform::HttpTask>&, const platform::HttpTaskResult& result) {
        out.done = true;
        if (result.response) out.status = result.response->statusCode;
        // 404 is the store's "no patch for this version": the usual answer, no fault.
        if (result.error && out.status != 404) platform::logWarning("patch download: " + result.error->describe());
        out.transportFailed = !result.response;
        if (result.location) {
          if (auto text = platform::readFile(*result.location)) out.body = std::move(*text);
          // The error-code overload keeps a failed removal from throwing inside the callback; the
          // script has already been read into body.
          std::error_code ec;
          std::filesystem::remove(*result.location, ec);
        }
      });
  task->resume();
  if (!platform::RunLoop::main().runUntil([&] { return out.done; }, kSynchronousWait)) {
    // Cancelling should bring the callback in early; the loop turns for up to another second so
    // that it can run while out still exists.
    task->cancel();
    platform::RunLoop::main().runUntil([&] { return out.done; }, std::chrono::seconds(1));
    // Set after the second wait, because a callback that arrives during it may clear the flag.
    out.transportFailed = true;
  }
  return out;
}

}  // namespace

// ---- the open-API call

PLQuillonPatchService& PLQuillonPatchService::klass() {
  static PLQuillonPatchService instance;
  return instance;
}

std::string PLQuillonPatchService::baseURL() const { return root(MZServerConfig::current().openApiBase) + "/api"; }

nlohmann::json PLQuillonPatchService::patchParameters(const std::string& signedAddress) {
  return {{"url", signedAddress}, {"method", kPatchMethod}};
}

// Parser handed to the API call: {"response": {"url": "x"}} gives "x". A reply of another shape or
// an empty url becomes an error, which sends the caller to the cached script.
platform::Result<std::string> PLQuillonPatchService::patchAddressFromReply(const nlohmann::json& reply) {
  const nlohmann::json* response = reply.is_object() && reply.contains("response") ? &reply["response"] : nullptr;
  if (!response || !response->is_object()) {
    return platform::Error(platform::Error::kURLDomain, -100004, "下载失败").addContext("patch reply without response");
  }
  auto url = response->find("url");
  if (url == response->end() || !url->is_string() || url->get_ref<const std::string&>().empty()) {
    return platform::Error(platform::Error::kURLDomain, -100004, "下载失败").addContext("patch reply without url");
  }
  return url->get<std::string>();
}

// ---- the patcher

PLQuillonPatcher& PLQuillonPatcher::sharedInstance() {
  // Allocated once and not deleted, so the pointer held by the reset hook stays valid.
  static PLQuillonPatcher* shared = [] {
    auto* made = new PLQuillonPatcher();
    platform::registerResetHook([made] {
      // Queued cache writes finish first, so none of them lands after the reset. They hold copies
      // of their values and do not read the fields cleared below.
      cacheQueue().drain();
      made->patchFileName.clear();
      made->isRemotePatch = false;
      made->secretKey.clear();
      made->appId.clear();
      made->appSecret.clear();
      made->aesKey.clear();
      made->engine_.reset();
      std::lock_guard lock(made->logMutex_);
      made->scriptLog_.clear();
    });
    return made;
  }();
  return *shared;
}

bool PLQuillonPatcher::setupWithRemoteFileName(const std::string& fileName, const std::string& patchSecretKey,
                                               const std::string& appIdentifier, const std::string& applicationSecret) {
  patchFileName = fileName;
  secretKey = patchSecretKey;
  appId = appIdentifier;
  appSecret = applicationSecret;
  isRemotePatch = true;
  return setup();
}

bool PLQuillonPatcher::setupWithLocalFileName(const std::string& fileName) {
  patchFileName = fileName;
  isRemotePatch = false;
  return setup();
}

// True means that a script was handed to the engine, even if it then failed. False means a missing
// name or credential, no script, an empty one, or one that was set aside earlier.
bool PLQuillonPatcher::setup() {
  if (patchFileName.empty()) return false;
  if (isRemotePatch && (secretKey.empty() || appId.empty() || appSecret.empty())) return false;
  std::optional<std::string> script;
  if (isRemotePatch) {
    // Must be set before the script is loaded: both saving to the cache and reading from it use
    // this key text.
    aesKey = PLACryptUtil::sha1(platform::Bundle::main().identifier);
    // The version is part of the file name: "fix" at version 1.2.3 asks for "fix123.js". The local
    // branch below uses the plain name and no cache.
    const std::string address =
        root(MZServerConfig::current().patchFileBase) + "/" + patchFileName + getPchVersion() + ".js";
    script = loadDownloadTokenFromURL(address);
  } else {
    auto text = platform::readFile(platform::Bundle::resourcePath(patchFileName + ".js"));
    if (text) script = std::move(*text);
  }
  return evaluateScript(script);
}

bool PLQuillonPatcher::evaluateScript(const std::optional<std::string>& script) {
  if (!script || script->empty()) return false;
  if (!patchFileName.empty()) {
    // The match is by digest, so a corrected script under the same file name runs again. Local
    // scripts are checked in the same way.
    const nlohmann::json setAside = platform::UserDefaults::standard().object(patchFileName + kSetAsideSuffix);
    if (setAside.is_object() && setAside.value("sha1", "") == PLACryptUtil::sha1(*script)) {
      platform::logWarning("patch: not run: this script ran past its limits at an earlier launch");
      return false;
    }
  }
  // The engine is kept for later scripts, so the limits are read when it is created; a change to
  // scriptLimits takes effect once the engine has been dropped and rebuilt.
  if (!engine_) {
    engine_ = std::make_unique<platform::ScriptEngine>(scriptLimits);
    engine_->define("log", [this](const std::vector<std::string>& arguments) -> std::optional<std::string> {
      std::string line;
      for (const auto& argument : arguments) line += (line.empty() ? "" : " ") + argument;
      platform::logInfo("patch: " + line);
      std::lock_guard lock(logMutex_);
      scriptLog_.push_back(line);
      return std::nullopt;
    });
  }
  auto ran = engine_->evaluate(*script);
  if (ran) return true;
  // An ordinary script error keeps the engine and the cache entry, and the script will be tried
  // again at the next launch. Other errors fall through: the engine is thrown away and the script
  // set aside.
  if (ran.error().code == platform::ScriptEngine::kScriptFailed) {
    platform::logWarning("patch: script failed: " + ran.error().message);
    return true;
  }
  platform::logError("patch: abandoned and set aside: " + ran.error().describe());
  engine_.reset();  // whatever it left in its heap goes with it
  setAside(*script);
  return true;
}

void PLQuillonPatcher::setAside(const std::string& script) {
  if (patchFileName.empty()) return;
  // On the cache's queue, after any write of this very script's entry.
  cacheQueue().async([name = patchFileName, key = kCacheKeyPrefix + getPchVersion(), digest = PLACryptUtil::sha1(script)] {
    auto& defaults = platform::UserDefaults::standard();
    nlohmann::json entry = defaults.object(name);
    nlohmann::json setAside = {{"sha1", digest}};
    if (entry.is_object() && entry.contains(key)) {
      // The cipher text moves from the cache record into the set-aside record, so a launch without
      // network no longer finds it. Keys of other versions stay in place.
      setAside[key] = entry[key];
      entry.erase(key);
      // Cutting the cache prefix off the key leaves the version, for example "123", which names
      // the matching MAC field.
      entry.erase(kMacKeyPrefix + key.substr(std::string_view(kCacheKeyPrefix).size()));
      if (entry.empty()) {
        defaults.remove(name);
      } else {
        defaults.set(name, entry);
      }
    }
    defaults.set(name + kSetAsideSuffix, setAside);
    if (auto written = defaults.synchronize(); !written) {
      platform::logWarning("patch: set-aside not written: " + written.error().describe());
    }
  });
}

// Signs the file address, asks the open API for the real download address and passes that on to
// loadPchDataFromURL. With no answer in time, or an error, it returns the cached script instead.
std::optional<std::string> PLQuillonPatcher::loadDownloadTokenFromURL(const std::string& downloadAddress) {
  if (downloadAddress.empty()) return std::nullopt;
  // The signed address is good for 600 seconds: at 1000.4 the sum is 1600.4, written as "?e=1600".
  // The token is computed over the address including this expiry, so neither can be changed alone.
  const double expiry = std::chrono::duration<double>(platform::RunLoop::main().now().time_since_epoch()).count() + 600;
  const std::string unsignedAddress = downloadAddress + "?e=" + std::to_string(static_cast<long long>(std::llround(expiry)));
  const std::string signedAddress =
      unsignedAddress + "&token=" + PLACryptUtil::hmacSha1WithKey(unsignedAddress, secretKey);

  // The answer outlives this call when the wait runs out.
  auto answer = std::make_shared<std::optional<platform::Result<std::string>>>();
  auto task = PLQuillonPatchService::klass().call<std::string>(
      PLQuillonPatchService::kPatch, buildParam(PLQuillonPatchService::patchParameters(signedAddress)),
      PLQuillonPatchService::patchAddressFromReply,
      {[answer](platform::Result<std::string> address) { *answer = std::move(address); }, "patch download address"});
  // Without a task there is nothing to wait for; the answer is then used if already set, otherwise
  // the cache is read.
  if (task && !platform::RunLoop::main().runUntil([&] { return answer->has_value(); }, kSynchronousWait)) {
    task->cancel();
    platform::logInfo("patch: the open API did not answer in time");
  }
  // Two levels: an empty outer optional means that no answer came, while a filled one may still
  // hold an error.
  if (!answer->has_value()) return readPchInCache();
  const platform::Result<std::string>& address = **answer;
  if (!address) {
    platform::logInfo("patch: no download address: " + address.error().describe());
    return readPchInCache();
  }
  return loadPchDataFromURL(*address);
}

// A 200 replaces the cached script and is run, whether or not the save succeeds. A 404 withdraws
// the patch. Anything else says nothing about the patch, so the cached copy is used.
std::optional<std::string> PLQuillonPatcher::loadPchDataFromURL(const std::string& address) {
  const Download download = downloadNow(address);
  if (!download.transportFailed && download.status == 404) {
    // The empty script is sealed like any other and becomes the newest entry, so a later launch
    // without network does not bring back the withdrawn one.
    savePchInCache(std::string());
    return std::string();
  }
  if (!download.transportFailed && download.status == 200) {
    savePchInCache(download.body);
    return download.body;
  }
  return readPchInCache();
}

std::string PLQuillonPatcher::getPchVersion() const {
  std::string version = platform::Bundle::main().shortVersion;
  std::erase(version, '.');
  return version;
}

// An entry has to pass three gates in order: a MAC key exists, the MAC matches and the script
// opens, and the keychain names it as the newest. Failing one queues the entry's removal and
// returns nothing.
std::optional<std::string> PLQuillonPatcher::readPchInCache() const {
  const nlohmann::json entry = platform::UserDefaults::standard().object(patchFileName);
  if (!entry.is_object()) return std::nullopt;
  auto cached = entry.find(kCacheKeyPrefix + getPchVersion());
  // Empty cipher text is what savePchInCache writes when it could not seal or record a script; it
  // counts as no script.
  if (cached == entry.end() || !cached->is_string() || cached->get_ref<const std::string&>().empty()) return std::nullopt;
  const auto mac = entry.find(kMacKeyPrefix + getPchVersion());
  // No key is created here, because a fresh one could not match a MAC made earlier.
  const auto key = cacheMacKey(false);
  if (!key) {
    // The keychain lost its items (a sign-out empties it): nothing can vouch for the entry.
    platform::logWarning("patch: the cached script of " + patchFileName + " is dropped: no key to check it with");
    dropCacheEntry();
    return std::nullopt;
  }
  // An absent MAC becomes empty text, whose length cannot equal that of the expected digest, so
  // the entry fails its check.
  PLACryptUtil::StoredPatch stored{cached->get<std::string>(), mac != entry.end() && mac->is_string() ? mac->get<std::string>() : ""};
  auto script = PLACryptUtil::openStoredPatch(stored, aesKey, *key, cacheLabel());
  if (!script) {
    platform::logError("patch: the cached script of " + patchFileName + " failed its check and is dropped");
    dropCacheEntry();
    return std::nullopt;
  }
  // The MAC proves this installation stored the entry, not that it is the latest it stored.
  const auto newest = newestRecord();
  if (!newest) {
    platform::logWarning("patch: the cached script of " + patchFileName + " is dropped: " + newest.error().describe());
    dropCacheEntry();
    return std::nullopt;
  }
  // A missing record is accepted because the entry has already passed its MAC. Recording it now
  // lets the next read detect an older entry put back; if recording fails, the script is still
  // returned.
  if (!*newest) {
    platform::logInfo("patch: the cached script of " + patchFileName + " was stored before the newest was recorded; it is now");
    recordNewest(stored.mac);
  } else if (**newest != cacheLabel() + "\n" + stored.mac) {
    platform::logError("patch: the cached script of " + patchFileName + " is not the newest one stored and is dropped");
    dropCacheEntry();
    return std::nullopt;
  }
  return script;
}

// Three outcomes that the reader treats differently: a value to compare, an empty optional when
// the item does not exist, and an error when the keychain could not tell.
platform::Result<std::optional<std::string>> PLQuillonPatcher::newestRecord() const {
  platform::KeychainQuery query;
  query.itemClass = platform::KeychainItemClass::Key;
  query.service = kNewestService;
  query.account = patchFileName;
  auto found = platform::Keychain::shared().find(query);
  if (found) return std::optional<std::string>(found->value);
  if (found.error().code == platform::kKeychainItemNotFound) return std::optional<std::string>();
  return found.error();
}

// There is one record per patch file name, not per version; the version sits inside the value
// through cacheLabel(). Recording an entry for a new version therefore makes entries of the older
// version stale.
bool PLQuillonPatcher::recordNewest(const std::string& mac) const {
  auto& keychain = platform::Keychain::shared();
  platform::KeychainQuery query;
  query.itemClass = platform::KeychainItemClass::Key;
  query.service = kNewestService;
  query.account = patchFileName;
  platform::KeychainItem item{platform::KeychainItemClass::Key, patchFileName, kNewestService, "newest patch cache entry",
                              cacheLabel() + "\n" + mac};
  // Adding is tried whenever the lookup fails, for whatever reason. The result matters to
  // savePchInCache, which stores an empty entry if the record was not kept.
  auto kept = keychain.find(query) ? keychain.update(query, item) : keychain.add(item);
  if (!kept) platform::logError("patch: the newest entry not recorded: " + kept.error().describe());
  return static_cast<bool>(kept);
}

void PLQuillonPatcher::dropCacheEntry() const {
  // The record is read again on the queue, so earlier queued changes are taken into account, and
  // just this version's two fields are removed.
  cacheQueue().async([name = patchFileName, version = getPchVersion()] {
    auto& defaults = platform::UserDefaults::standard();
    nlohmann::json entry = defaults.object(name);
    if (!entry.is_object()) return;
    entry.erase(kCacheKeyPrefix + version);
    entry.erase(kMacKeyPrefix + version);
    if (entry.empty()) {
      defaults.remove(name);
    } else {
      defaults.set(name, entry);
    }
    if (auto written = defaults.synchronize(); !written) platform::logWarning("patch: cache not written: " + written.error().describe());
  });
}

void PLQuillonPatcher::savePchInCache(const std::optional<std::string>& script) {
  // Saving may create the MAC key, unlike reading, since the first patch has none yet.
  const auto key = cacheMacKey(true);
  auto stored = key ? PLACryptUtil::storePatch(script.value_or(std::string()), aesKey, *key, cacheLabel()) : std::nullopt;
  // Recorded before the entry is written: a launch that ends between the two finds an entry that
  // is not the newest, and runs nothing.
  if (stored && !recordNewest(stored->mac)) stored.reset();
  // The cipher bytes are kept as Base64 text: the user defaults hold JSON values. An entry that
  // could not be sealed or recorded is kept empty, so no older script of this version runs instead.
  nlohmann::json entry = {{kCacheKeyPrefix + getPchVersion(), stored ? stored->cipherText : std::string()},
                          {kMacKeyPrefix + getPchVersion(), stored ? stored->mac : std::string()}};
  // The whole record is replaced, so fields of other versions under this file name disappear with
  // the write.
  cacheQueue().async([name = patchFileName, entry = std::move(entry)] {
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(name, entry);
    if (auto written = defaults.synchronize(); !written) platform::logWarning("patch: cache not written: " + written.error().describe());
  });
}

// Used both as the label under the MAC and as the first line of the newest record. Changing its
// form makes stored entries fail their check.
std::string PLQuillonPatcher::cacheLabel() const { return patchFileName + "/" + kCacheKeyPrefix + getPchVersion(); }

// Returns the installation's MAC key. With create set, a missing key or one of the wrong size is
// replaced by 32 random bytes, after which entries sealed under another key no longer open.
std::optional<std::string> PLQuillonPatcher::cacheMacKey(bool create) const {
  auto& keychain = platform::Keychain::shared();
  platform::KeychainQuery query;
  query.itemClass = platform::KeychainItemClass::Key;
  query.service = kMacKeyService;
  query.account = kMacKeyAccount;
  auto found = keychain.find(query);
  if (found && found->value.size() == kMacKeySize) return found->value;
  if (!create) return std::nullopt;
  auto made = platform::randomBytes(kMacKeySize);
  if (!made) {
    platform::logError("patch: no key for the cache: the random generator failed");
    return std::nullopt;
  }
  platform::KeychainItem item{platform::KeychainItemClass::Key, kMacKeyAccount, kMacKeyService, "patch cache MAC key", *made};
  // A key of another size is no key of ours: it is replaced.
  auto kept = found ? keychain.update(query, item) : keychain.add(item);
  // A key that could not be stored is not used: an entry sealed with it could not be checked at
  // the next launch.
  if (!kept) {
    platform::logError("patch: no key for the cache: " + kept.error().describe());
    return std::nullopt;
  }
  return made;
}

// Adds the common fields, overwriting parameters of the same name, and signs the result.
// Parameters that are not an object count as none.
nlohmann::json PLQuillonPatcher::buildParam(const nlohmann::json& parameters) const {
  nlohmann::json out = parameters.is_object() ? parameters : nlohmann::json::object();
  out["timestamp"] = shanghaiTimestamp();
  out["format"] = "json";
  out["sign_method"] = "md5";
  out["app_id"] = appId;
  out["v"] = "1.0";
  // nlohmann's object keeps its keys in byte order: the order of the signature.
  std::string text = appSecret;
  // Names and values are joined without separators between two copies of the secret: a field
  // "format" with value "json" adds "formatjson". For the patch call the order is app_id, format,
  // method, sign_method, timestamp, url, v.
  for (const auto& [key, value] : out.items()) text += key + platform::formValueText(value);
  text += appSecret;
  // Added after the text is complete, so the signature does not cover itself.
  out["sign"] = PLACryptUtil::md5(text);
  return out;
}

// Returns a copy made under the lock, so the caller can walk through it while a script goes on
// logging.
std::vector<std::string> PLQuillonPatcher::scriptLog() const {
  std::lock_guard lock(logMutex_);
  return scriptLog_;
}
