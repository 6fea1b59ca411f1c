/*
 * Keeps the signed-in user's session in memory and on disk and moves it between the two. The put
 * methods change the session dictionary one way: read the stored dictionary, alter some keys,
 * write the standard and group copies, then reload the shared instance, so the fields for user and
 * shop follow storage. The token and its date go a separate path through the keychain, and
 * company, avatar and logo have defaults keys of their own. The mutex covers only the instance
 * pointer and the chosen-shop flag; the session fields have no lock.
 */
#include "account/MZKeyChainController.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "account/MZTokenLife.h"
#include "account/PLAccountEntryService.h"
#include "account/PLBaseAccountService.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"
#include "service/MZServerConfig.h"
#include "service/PLServiceError.h"

namespace {

// Values of the class rather than of the one instance.
struct ClassState {
  std::mutex mutex;
  std::shared_ptr<MZKeyChainController> instance;
  bool teamChosen = true;
};

// The state is allocated once and never deleted, so the pointer the reset hook captures stays
// valid even during static destruction.
ClassState& classState() {
  static ClassState* state = [] {
    auto* created = new ClassState;
    platform::registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->instance.reset();
      created->teamChosen = true;
    });
    return created;
  }();
  return *state;
}

platform::UserDefaults& standardDefaults() { return platform::UserDefaults::standard(); }
platform::UserDefaults& groupDefaults() {
  return platform::UserDefaults::suite(platform::UserDefaults::appGroupName());
}

// Values written by older builds or by hand may have any type: text stays text, numbers give their digits.
std::optional<std::string> textValue(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number()) return platform::json_detail::numberText(value.get<double>());
  return std::nullopt;
}

std::optional<std::int64_t> numberValue(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return PLServiceError::integerValue(value);
}

// An absent key gives JSON null, which textValue reads as no value. find is used because
// operator[] on a const json must not be given a missing key.
nlohmann::json member(const nlohmann::json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nlohmann::json() : *it;
}

// The size test comes first: without it the unsigned subtraction would wrap around for a text
// shorter than the suffix.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// ---- Creation ----

std::shared_ptr<MZKeyChainController> MZKeyChainController::sharedInstance() {
  auto& state = classState();
  std::lock_guard lock(state.mutex);
  // The constructor runs reloadData while this lock is held, and std::mutex is not recursive, so
  // nothing reloadData reaches may call sharedInstance or setTeamChoosed.
  if (!state.instance) state.instance = std::make_shared<MZKeyChainController>();
  return state.instance;
}

void MZKeyChainController::installInServiceEnvironment() {
  MZServiceEnvironment::setSession(sharedInstance());
  MZServiceEnvironment::setSignedEntryBuilder(
      [](const nlohmann::json& parameters) { return PLAccountEntryService::buildParam(parameters); });
}

MZKeyChainController::MZKeyChainController() { reloadData(); }

void MZKeyChainController::reloadData() {
  // An empty keychain answer leaves the token held in memory, and an unreadable date leaves the
  // old date; the dictionary values further down are overwritten even when absent.
  if (std::string stored = PLBaseAccountService::getAccessTokenFromKeychain(); !stored.empty()) token_ = stored;
  if (auto stamp = getInstance().stringForKey(kTokenDateKey)) {
    char* end = nullptr;
    double seconds = std::strtod(stamp->c_str(), &end);
    // The whole text must be a number: "1700000000.250" is passed on, while "1700000000x" stops
    // strtod early and is ignored, as is an empty text.
    auto date = end != stamp->c_str() && *end == '\0' ? platform::checkedFromUnixSeconds(seconds) : std::nullopt;
    if (date) {
      tokenDate_ = date;
    } else {
      platform::logWarning("session: the stored token date is unreadable or out of range and was ignored");
    }
  }
  const nlohmann::json dictionary = getUserTeamData();
  username_ = textValue(member(dictionary, "prf_un"));
  nickname_ = textValue(member(dictionary, "prf_nn"));
  adminId_ = numberValue(member(dictionary, "prf_ai"));
  shopName_ = textValue(member(dictionary, "prf_tn"));
  shopId_ = numberValue(member(dictionary, "prf_ti"));
  shopRights_ = numberValue(member(dictionary, "prf_tr"));
  companyId_ = numberValue(standardDefaults().object("company_id"));
  companyName_ = textValue(standardDefaults().object("company_name"));
}

// ---- Session dictionary ----

nlohmann::json MZKeyChainController::getUserTeamData() {
  nlohmann::json stored = standardDefaults().object(kSessionKey);
  if (!stored.is_object()) {
    if (!stored.is_null()) platform::logWarning("session: the stored session is not a dictionary and reads as empty");
    // An object in every case, because callers assign by key and that throws on a JSON string,
    // number or array.
    return nlohmann::json::object();
  }
  return stored;
}

void MZKeyChainController::saveUserTeamData(const nlohmann::json& dictionary) {
  nlohmann::json value = dictionary.is_object() ? dictionary : nlohmann::json::object();
  standardDefaults().set(kSessionKey, value);
  if (auto flushed = standardDefaults().synchronize(); !flushed) {
    platform::logError("session: " + flushed.error().describe());
  }
  groupDefaults().set(kSessionKey, value);
  if (auto flushed = groupDefaults().synchronize(); !flushed) {
    platform::logError("session group copy: " + flushed.error().describe());
  }
  // The put methods never set the fields themselves; this reload is what brings their change into
  // memory.
  sharedInstance()->reloadData();
}

void MZKeyChainController::putNickName(const std::optional<std::string>& nickName,
                                       const std::optional<std::int64_t>& adminId) {
  // The user name comes from the session, so putAccountWithName has to store it before this call.
  auto name = sharedInstance()->username_;
  // A half-filled session would pass for a signed-in user; callers always give all three.
  if (!nickName || !adminId || !name) {
    platform::logWarning("session: nickname, admin id or user name missing; nothing stored");
    return;
  }
  nlohmann::json dictionary = getUserTeamData();
  dictionary["prf_ai"] = *adminId;
  dictionary["prf_nn"] = *nickName;
  dictionary["prf_un"] = *name;
  saveUserTeamData(dictionary);
}

void MZKeyChainController::putTeamWithName(const std::string& name, std::int64_t teamId, std::int64_t flag) {
  nlohmann::json dictionary = getUserTeamData();
  dictionary["prf_ti"] = teamId;
  dictionary["prf_tr"] = flag;
  dictionary["prf_tn"] = name;
  saveUserTeamData(dictionary);
  // Raised after the save, so the flag does not turn true before the new shop is stored.
  setTeamChoosed(true);
}

void MZKeyChainController::putAccountWithName(const std::optional<std::string>& name) {
  if (!name || name->empty()) return;
  nlohmann::json dictionary = getUserTeamData();
  dictionary["prf_un"] = *name;
  saveUserTeamData(dictionary);
}

void MZKeyChainController::putAccountWithNickName(const std::optional<std::string>& nickName) {
  if (!nickName || nickName->empty()) return;
  nlohmann::json dictionary = getUserTeamData();
  dictionary["prf_nn"] = *nickName;
  saveUserTeamData(dictionary);
}

void MZKeyChainController::shopRenamed(const std::string& name) {
  nlohmann::json dictionary = getUserTeamData();
  dictionary["prf_tn"] = name;
  saveUserTeamData(dictionary);
}

void MZKeyChainController::updateTeamInvalid() {
  nlohmann::json dictionary = getUserTeamData();
  // An id below zero is what checkTeamIfValid refuses; the shop's name and rights stay stored.
  dictionary["prf_ti"] = "-1";
  saveUserTeamData(dictionary);
}

void MZKeyChainController::setTeamChoosed(bool chosen) {
  auto& state = classState();
  std::lock_guard lock(state.mutex);
  state.teamChosen = chosen;
}

bool MZKeyChainController::checkValidState() {
  {
    auto& state = classState();
    std::lock_guard lock(state.mutex);
    if (!state.teamChosen) return false;
  }
  return !MZTokenLife::rejected();
}

// ---- Plain operations ----

void MZKeyChainController::cleanData() {
  // Has to precede the date's reset: a changed token makes setToken stamp tokenDate_ with the
  // present time, which the next line drops.
  setToken("");
  tokenDate_.reset();
  nickname_ = "";
  adminId_.reset();
  shopName_.reset();
  shopId_.reset();
  shopRights_.reset();
  chosenShop_ = false;
}

bool MZKeyChainController::checkTeamIfValid() const {
  if (!token_ || !tokenDate_ || token_->empty()) return false;
  if (!MZTokenLife::stillAccepted(*tokenDate_)) return false;
  if (!shopId_ || !shopRights_) return false;
  // Id 0 passes and -1 does not. The rights flag only has to be present; its value, 0 included, is
  // not tested.
  return *shopId_ >= 0;
}

std::optional<std::string> MZKeyChainController::teamId() const {
  if (!shopId_) return std::nullopt;
  return std::to_string(*shopId_);
}

void MZKeyChainController::setCompany_id(const std::optional<std::int64_t>& companyId) {
  companyId_ = companyId;
  standardDefaults().set("company_id", companyId ? nlohmann::json(*companyId) : nlohmann::json());
}

void MZKeyChainController::setCompanyname(const std::optional<std::string>& companyName) {
  companyName_ = companyName;
  standardDefaults().set("company_name", companyName ? nlohmann::json(*companyName) : nlohmann::json());
}

void MZKeyChainController::companyCertified(const std::optional<std::int64_t>& companyId,
                                            const std::optional<std::string>& companyName) {
  setCompany_id(companyId);
  setCompanyname(companyName);
}

std::string MZKeyChainController::staticFileHostPrefix() {
  std::string base = MZServerConfig::current().staticFileBase;
  // The empty test guards back(), which is undefined on an empty string. The closing slash keeps a
  // host from matching a longer one that begins with the same letters.
  if (base.empty() || base.back() != '/') base += '/';
  return base;
}

void MZKeyChainController::saveUserAvatar(const std::optional<std::string>& url) {
  if (!url) {
    standardDefaults().remove("user_avatar");
    return;
  }
  // A url that already carries the suffix is not written, so the stored avatar stays as it was;
  // saveTeamLogo does write such a url.
  if (endsWith(*url, kThumbnailSuffix)) return;
  // A picture on the static host is kept as it is; for another, "a.png" becomes
  // "a.png!160x160.jpg".
  standardDefaults().set("user_avatar", startsWith(*url, staticFileHostPrefix()) ? *url : *url + kThumbnailSuffix);
}

std::optional<std::string> MZKeyChainController::fetchUserAvatar() const {
  return textValue(standardDefaults().object("user_avatar"));
}

void MZKeyChainController::saveTeamLogo(const std::optional<std::string>& url) {
  if (!url) {
    standardDefaults().remove("team_logo");
    return;
  }
  const bool keep = startsWith(*url, staticFileHostPrefix()) || endsWith(*url, kThumbnailSuffix);
  standardDefaults().set("team_logo", keep ? *url : *url + kThumbnailSuffix);
}

std::optional<std::string> MZKeyChainController::fetchTeamLogo() const {
  return textValue(standardDefaults().object("team_logo"));
}

bool MZKeyChainController::needShowCheckApp() const {
  std::string stored = standardDefaults().string("appCheckTime");
  if (stored.empty()) return true;
  char* end = nullptr;
  double last = std::strtod(stored.c_str(), &end);
  // A stamp nobody can read must not stop the version check for good.
  if (end == stored.c_str()) return true;
  char now[64];
  std::snprintf(now, sizeof now, "%f", platform::toUnixSeconds(platform::RunLoop::main().now()));
  // With a last check at 1000 the answer turns true at 173800. A stamp ahead of the clock gives a
  // negative difference and so false.
  return std::strtod(now, nullptr) - last >= static_cast<double>(kCheckAppEverySeconds);
}

// Call it on the shared instance: putTeamWithName reloads that one, while the company fields and
// chosenShop_ are set on this object.
void MZKeyChainController::shopSwitched(const MZShopChoice& chosen) {
  const auto& entry = chosen.entry;
  // The certification form does not know the shop's rights flag: the one held stays until the
  // shop list chooses the shop again.
  putTeamWithName(chosen.name, chosen.id, entry ? entry->flag : shopRights_.value_or(0));
  saveTeamLogo(entry ? std::optional<std::string>(entry->logo) : std::nullopt);
  if (chosen.companyId) setCompany_id(chosen.companyId);
  if (chosen.companyName) setCompanyname(chosen.companyName);
  // The new main interface reads the clerk's record of the new shop and stores the avatar again.
  saveUserAvatar(std::nullopt);
  chosenShop_ = true;
}

// ---- Token ----

void MZKeyChainController::setToken(const std::string& token) {
  // An unchanged token must not renew its age, so this returns before the stamp. For a new one
  // only the date goes to the keychain here; the token is set in memory alone.
  if (token_ && *token_ == token) return;
  token_ = token;
  updateTokenDate();
}

void MZKeyChainController::updateTokenDate() {
  const platform::TimePoint now = platform::RunLoop::main().now();
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", platform::toUnixSeconds(now));
  if (!getInstance().setString(text, kTokenDateKey)) {
    platform::logError("session: the token date could not be kept in the keychain");
  }
  tokenDate_ = now;
}

void MZKeyChainController::tokensRefreshed() {
  // The reload also brings back the old stored date, so the stamp has to follow it. Going round
  // setToken renews the date even if the token's text is the same.
  reloadData();
  updateTokenDate();
}

void MZKeyChainController::setAndCheckTokenError(bool isTokenError) {
  // False is ignored: it does not withdraw an earlier rejection.
  if (isTokenError) MZTokenLife::tokenRejected();
}

// ---- Sign-out ----

void MZKeyChainController::clearCredentialForLogout() {
  // First, so checkValidState answers false while the rest is being cleared.
  setTeamChoosed(false);
  if (auto wiped = platform::Keychain::shared().removeAll(); !wiped) {
    platform::logError("logout: keychain not emptied: " + wiped.error().describe());
  }
  // Both copies: a signed-out user's name and shop must not stay readable to the application group.
  standardDefaults().set(kSessionKey, nlohmann::json::object());
  groupDefaults().set(kSessionKey, nlohmann::json::object());
  // The defaults were written directly, without saveUserTeamData and its reload, so the values in
  // memory have to be dropped here.
  sharedInstance()->cleanData();
  PLBaseAccountService::removeAccessTokenFromKeychain();
  PLBaseAccountService::removeRefreshTokenFromKeychain();
}
