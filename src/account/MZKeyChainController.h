#pragma once

#include <cstdint>
#include <functional>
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
// in the keychain (token date, push token) and in user defaults (the session dictionary
// "preference_u_t" and its application-group copy, company, level, avatar, logo...).
// Main loop only, except setAndCheckTokenError, which any thread may call.
class MZKeyChainController : public MZSessionReader, public std::enable_shared_from_this<MZKeyChainController> {
 public:
  // Done, or the error whose message is the text to show, of the token refresh, the permission
  // refresh and the launch ping.
  using CompletionBlock = PLResultCompletion<void>;

  static constexpr const char* kSessionKey = "preference_u_t";
  static constexpr const char* kTokenDateNamespace = "com.novra.mzv.ki";
  static constexpr const char* kTokenDateKey = "cdat";  // the keychain's creation-date attribute name
  static constexpr const char* kApnsNamespace = "com.novra.mzv.apns";
  static constexpr const char* kApnsKey = "svce";  // the keychain's service attribute name
  static constexpr const char* kThumbnailSuffix = "!160x160.jpg";
  static constexpr const char* kPushClientId = "xelmaranthos";
  static constexpr const char* kAdTrackingAppKey = "5b3e0f7c91a64d28e6f1b0c7a2d94e63";
  static constexpr const char* kAdTrackingChannel = "AppStore";
  static constexpr std::int64_t kRefreshAfterSeconds = 259200;   // 3 days
  static constexpr std::int64_t kExpireAfterSeconds = 604800;    // 7 days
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

  // ---- Photo library and camera access ----
  enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };
  struct DeviceAccess {
    std::function<AuthorizationStatus()> photoLibrary;
    std::function<AuthorizationStatus()> camera;
    // Shows an alert with an empty title, the message and one button.
    std::function<void(const std::string& message, const std::string& button)> alert;
  };
  // The media layer says how access stands and the shell shows the alert; unset, access is granted.
  static void setDeviceAccess(DeviceAccess access);
  static bool hasDeviceAccess();
  // False only when access was denied; the user is then told where to allow it.
  static bool checkPhotoPermission();
  static bool checkCameraPermission();

  // ---- Token age, refresh and forced logout ----
  static void setAndCheckTokenErrorFlag(bool isTokenError);
  static void resetTokenError();
  static bool tokenErrorFlag();
  static void clearCredentialForLogout();

  // ---- Push token and tracking pings ----
  static std::string getApnsToken();
  static void putApnsToken(const std::string& token);
  static void sendApnsToken(const std::string& token, bool needRecord);
  static void cleanDeviceToken();
  static std::string getIDFV();
  static void setAndCheckTrackLaunch();
  static void sendLaunchInfoWithBlock(CompletionBlock block);
  static void sendRegisterInfoWithAdimId(std::int64_t adminId, const std::string& account);
  static void sendAppActivit();
  static void sendAPPShopCreateWithAccount(std::int64_t teamId);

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

  void setToken(const std::string& token);
  void updateTokenDate();
  void updateExpireToken(CompletionBlock block);
  void refreshTokenWithCompletionBlock(CompletionBlock block);
  void statisticPushNotification(const nlohmann::json& payload, bool inBackground);

  // MZSessionReader
  std::string token() const override { return token_.value_or(std::string()); }
  std::string userName() const override { return username_.value_or(std::string()); }
  std::optional<std::string> teamId() const override;
  void setAndCheckTokenError(bool isTokenError) override { setAndCheckTokenErrorFlag(isTokenError); }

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
