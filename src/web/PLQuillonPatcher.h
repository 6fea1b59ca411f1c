#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"
#include "platform/web/ScriptEngine.h"
#include "service/PLTorvaneService.h"

// The open API's signed entry, as the patch loader asks it for the patch's download address.
class PLQuillonPatchService : public PLTorvaneService {
 public:
  static constexpr PLServiceEndpoint kPatch{"entry"};
  static constexpr const char* kPatchMethod = "mzv.utility.patch.get";
  static constexpr double kTimeout = 8;

  static PLQuillonPatchService& klass();
  std::string baseURL() const override;
  bool needsToken() const override { return false; }
  std::string defaultHTTPMethod() const override { return "GET"; }
  double timeOutInterval() const override { return kTimeout; }

  // The request's own parameters (the signature is added by the patcher's buildParam).
  static nlohmann::json patchParameters(const std::string& signedAddress);
  // The download address in a reply's "response"; an error for a reply without one.
  static platform::Result<std::string> patchAddressFromReply(const nlohmann::json& reply);
};

// Loads the script patch of the running version at launch: asks the open API for the signed
// download address, downloads the script, keeps it encrypted per version in the user defaults,
// and runs it; without network the script kept from an earlier launch of this version runs. The
// kept script carries a MAC under a key of this installation in the keychain: an entry that fails
// the check (planted by whoever can write the user defaults) is dropped, logged, and not run. The
// keychain also keeps the MAC of the newest entry stored, so an earlier entry of this program put
// back after a newer download (or a withdrawal) is dropped the same way.
// A patch script reaches one operation of the program: log(text). It cannot reach or replace
// anything of the application. A script that runs past its time or memory limit is abandoned and
// set aside, so that no later launch runs it again.
class PLQuillonPatcher {
 public:
  static constexpr const char* kCacheKeyPrefix = "cache";
  // "mac<version>": the hexadecimal MAC of the entry "cache<version>" beside it.
  static constexpr const char* kMacKeyPrefix = "mac";
  // The keychain item holding the MAC key (class Key, this service and account).
  static constexpr const char* kMacKeyService = "patch cache";
  static constexpr const char* kMacKeyAccount = "mac key";
  // The keychain item recording the newest entry stored for a patch (class Key, this service, the
  // patch name as account): "<patch name>/cache<version>", a line feed, then the entry's MAC. An
  // entry that checks out while no record is kept was stored before records were kept: it is
  // taken as the newest and recorded.
  static constexpr const char* kNewestService = "patch cache newest";
  // "<patch name>.setAside": the entry of a script that ran past its limits, and its SHA-1 ("sha1").
  static constexpr const char* kSetAsideSuffix = ".setAside";

  static PLQuillonPatcher& sharedInstance();

  // What a patch may take: a few seconds at most by default, since launch waits for it.
  void setScriptLimits(platform::ScriptLimits limits) { scriptLimits = limits; }

  bool setupWithRemoteFileName(const std::string& fileName, const std::string& patchSecretKey,
                               const std::string& appIdentifier, const std::string& applicationSecret);
  // The script is the bundle resource "<name>.js".
  bool setupWithLocalFileName(const std::string& fileName);
  // False for a missing or empty script and for one set aside before; otherwise the script runs
  // once (its errors are logged; one past its limits is set aside).
  bool evaluateScript(const std::optional<std::string>& script);
  std::optional<std::string> loadDownloadTokenFromURL(const std::string& downloadAddress);
  std::optional<std::string> loadPchDataFromURL(const std::string& address);
  std::string getPchVersion() const;
  std::optional<std::string> readPchInCache() const;
  void savePchInCache(const std::optional<std::string>& script);
  nlohmann::json buildParam(const nlohmann::json& parameters) const;

  // The lines patch scripts logged, oldest first.
  std::vector<std::string> scriptLog() const;

 private:
  bool setup();
  void setAside(const std::string& script);
  // The key the cache's MACs are made with; with `create`, a new one is made and kept when there is
  // none. Nothing (logged) when the keychain cannot give one.
  std::optional<std::string> cacheMacKey(bool create) const;
  // What a stored entry's MAC binds it to: the patch name and the version's key.
  std::string cacheLabel() const;
  // The newest entry recorded for this patch; nothing when none is recorded; an error when the
  // keychain cannot say.
  platform::Result<std::optional<std::string>> newestRecord() const;
  bool recordNewest(const std::string& mac) const;
  // Removes this version's entry (on the cache's queue).
  void dropCacheEntry() const;

  // Set by the setup calls.
  std::string patchFileName;
  bool isRemotePatch = false;
  std::string secretKey;
  std::string appId;
  std::string appSecret;
  std::string aesKey;
  platform::ScriptLimits scriptLimits{std::chrono::seconds(2), std::size_t{32} << 20};

  std::unique_ptr<platform::ScriptEngine> engine_;
  mutable std::mutex logMutex_;
  std::vector<std::string> scriptLog_;
};
