#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/MZKeychainStore.h"
#include "account/MZShopChoice.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLResultCompletion.h"

// Who is signed in and which shop is being worked on: the session's values, kept between launches
// in the keychain (the token's date) and in user defaults (the session dictionary "preference_u_t"
// and its application-group copy, company, avatar, logo...). The token's age and the forced logout
// are MZTokenLife's, the push token MZPushRegistration's, the pings MZTrackingPings's; a sign-out
// is MZSignOut's. Main loop only, except setAndCheckTokenError, which any thread may call.
class MZKeyChainController : public MZSessionReader, public std::enable_shared_from_this<MZKeyChainController> {
 public:
  static constexpr const char* kSessionKey = "preference_u_t";
  static constexpr const char* kTokenDateNamespace = "com.novra.mzv.ki";
  static constexpr const char* kTokenDateKey = "cdat";  // the keychain's creation-date attribute name
  static constexpr const char* kThumbnailSuffix = "!160x160.jpg";
  static constexpr std::int64_t kCheckAppEverySeconds = 172800;  // 2 days

  static std::shared_ptr<MZKeyChainController> sharedInstance();
  // The keychain store of the token date's namespace; a new handle each time.
  static MZKeychainStore getInstance() { return MZKeychainStore(kTokenDateNamespace); }
  // Makes the shared session the one the service bases read, and the account library the signer
  // of the gateway's signed entry.
  static void installInServiceEnvironment();

  // ---- Session dictionary ----
  static nlohmann::json getUserTeamData();
  static void saveUserTeamData(const nlohmann::json& dictionary);
  static void putNickName(const std::optional<std::string>& nickName, const std::optional<std::int64_t>& adminId);
  static void putTeamWithName(const std::string& name, std::int64_t teamId, std::int64_t flag);
  static void putAccountWithName(const std::optional<std::string>& name);
  static void putAccountWithNickName(const std::optional<std::string>& nickName);
  static void updateTeamInvalid();
  static void setTeamChoosed(bool chosen);
  static bool checkValidState();
  // The session's part of a sign-out (MZSignOut::signedOut, its one caller): no shop counts as
  // chosen, every keychain item goes, both copies of the session dictionary are emptied and the
  // values with them (cleanData), and the account library's tokens are removed.
  static void clearCredentialForLogout();

  MZKeyChainController();

  void reloadData();
  void cleanData();
  bool checkTeamIfValid() const;

  // The company of a certification the platform took is the session's company.
  void companyCertified(const std::optional<std::int64_t>& companyId, const std::optional<std::string>& companyName);
  void saveUserAvatar(const std::optional<std::string>& url);
  std::optional<std::string> fetchUserAvatar() const;
  void saveTeamLogo(const std::optional<std::string>& url);
  std::optional<std::string> fetchTeamLogo() const;
  bool needShowCheckApp() const;

  // A new access token is the session's, stamped with the time it came; the token held already
  // keeps its date.
  void setToken(const std::string& token);
  // A refresh stored new tokens: the session takes the access token and stamps its date.
  void tokensRefreshed();

  // MZSessionReader
  std::string token() const override { return token_.value_or(std::string()); }
  std::string userName() const override { return username_.value_or(std::string()); }
  std::optional<std::string> teamId() const override;
  // A refusal is MZTokenLife's to raise.
  void setAndCheckTokenError(bool isTokenError) override;

  // ---- The session's values: read here, changed only through the acts below ----
  // The account signed in with (its phone number), the clerk's nickname and admin id: written
  // together by the sign-in (putAccountWithName, putNickName), the nickname by its editor.
  const std::optional<std::string>& accountName() const { return username_; }
  const std::optional<std::string>& nickName() const { return nickname_; }
  const std::optional<std::int64_t>& adminId() const { return adminId_; }
  const std::optional<platform::TimePoint>& tokenDate() const { return tokenDate_; }
  // The shop worked on, its name and its rights flag (1: the shop's figures are open): written
  // together when a shop is chosen (putTeamWithName); the name alone when the shop is renamed.
  const std::optional<std::string>& shopName() const { return shopName_; }
  const std::optional<std::int64_t>& shopId() const { return shopId_; }
  const std::optional<std::int64_t>& shopRights() const { return shopRights_; }
  // The renamed shop's name, kept in the stored session.
  void shopRenamed(const std::string& name);
  // The company of the shop, written by a shop switch that knows it and by a certification.
  const std::optional<std::string>& companyName() const { return companyName_; }
  const std::optional<std::int64_t>& companyId() const { return companyId_; }
  // A shop was chosen in this session (a sign-in, a switch): the sign-in screens still stacked
  // below leave when they show again. Forgotten with the credentials, or when no shop is valid.
  bool hasChosenShop() const { return chosenShop_; }
  void forgetChosenShop() { chosenShop_ = false; }
  // The session's part of a shop switch (MZShopSwitch::shopChosen, its one caller): the chosen
  // shop with what the road knows of it is the session's shop, and what the session kept of the
  // old one (logo, the clerk's avatar) is gone.
  void shopSwitched(const MZShopChoice& chosen);

  // The token as held in memory; nothing before the first one.
  const std::optional<std::string>& tokenValue() const { return token_; }

  // The maker's static-file host prefix ("http://host/"); its files are used without the thumbnail suffix.
  static std::string staticFileHostPrefix();

 private:
  void updateTokenDate();
  void setCompany_id(const std::optional<std::int64_t>& companyId);
  void setCompanyname(const std::optional<std::string>& companyName);

  bool chosenShop_ = false;
  std::optional<std::string> token_;
  std::optional<std::string> username_;
  std::optional<std::string> nickname_;
  std::optional<std::int64_t> adminId_;
  std::optional<platform::TimePoint> tokenDate_;
  std::optional<std::string> shopName_;
  std::optional<std::int64_t> shopId_;
  std::optional<std::int64_t> shopRights_;
  std::optional<std::string> companyName_;
  std::optional<std::int64_t> companyId_;
};
