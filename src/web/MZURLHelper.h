#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// What the voucher pages are shown from: the fields of a voucher or promo card. A missing value
// is sent as the empty text.
struct MZVoucherPreview {
  nlohmann::json name, userLevel, value, minValue, maxValue, level, limitedNum, orderPrice, quantity, startDate,
      expireDate, usedDesc;
  bool isRandomValue = false;
  bool isLimitOrderPrice = false;
  bool isRemindOnTime = false;
  bool isUseOnOriginalPrice = false;
  bool isWXCardOn = false;
  bool canShare = false;
  std::vector<std::string> tagsArray;  // the tags' values
  nlohmann::json wxCardName, wxCardSubName, wxCardColorRGB;
};

// The addresses of the platform's web pages, on the hosts of the server configuration (loopback
// unless configured). Every value put into an address is percent-encoded.
class MZURLHelper {
 public:
  using Parameters = std::vector<std::pair<std::string, nlohmann::json>>;

  // --- hosts
  static std::string mobileWebBase();
  // Whether the address lies on one of the platform's own hosts: only those pages are given the
  // access token and the user's data.
  static bool isPlatformPage(const std::string& url);

  // --- helpers; a missing address stays missing
  static std::string token();
  // Appends the parameters to the query (before any fragment), in the order given; values are
  // texts as they are, numbers in decimal, booleans as 1 and 0. A key the address has already is
  // appended again, not replaced.
  static std::optional<std::string> addParameters(const Parameters& parameters, const std::optional<std::string>& url);
  // "access_token_type" = "oauth", and "access_token" when there is a token and the address is a
  // platform page (a refusal is logged).
  static std::optional<std::string> addTokenToURL(const std::optional<std::string>& url);
  static std::optional<std::string> addMzvIdToURL(const std::optional<std::string>& url);
  // Nothing for a text that is no absolute address.
  static std::optional<std::string> bbsURLWithBaseURLString(const std::string& text);
  static std::string featureUrlString(const std::string& pageCode);

  // --- forum pages (token and shop id)
  static std::string bbsURL();
  static std::string withdrawalForumURL();
  static std::string certificateForumURL();
  static std::string bbsUserPermissionGuideURL();
  static std::string frequentQuestionsOfMemberCardURL();
  static std::string returnHelpURL();
  // --- feature pages
  static std::string verifierHelpURL();
  static std::string shareHelpURL();
  static std::string chartHelpURL();
  static std::string peloraMemberURL();
  static std::string bindWeiboURL();
  static std::string notBindWeiboURL();
  static std::string bindWechatURL();
  static std::string notBindWechatURL();
  static std::string marketingPayInfoURL();
  static std::string marketingGiftInfoURL();
  static std::string marketingWishListInfoURL();
  static std::string paymentHelpURL();
  // --- back-office pages (token)
  static std::string storeMapURLWithType(const std::string& type);
  static std::string balanceRechargeURL();
  static std::string verifyCardListURL();
  static std::string paymentListURL();
  static std::string cashierURL();
  static std::string wechatFansURL();
  static std::string mobileFansURL();
  static std::string messageListURL();
  static std::string fansOrderListURL();
  static std::string fundFreezeListURL();
  static std::string waitSettledListURL();
  static std::string invoiceURL();
  static std::string secureTransactionURL();
  static std::string orderDetailsURLWithId(const std::string& orderNumber);
  static std::string orderExpressListURLWithId(const std::string& orderNumber);
  static std::string voucherPreviewURLWithVoucher(const MZVoucherPreview& voucher);
  static std::string wechatCardPreviewURLWithVoucher(const MZVoucherPreview& voucher);
  // --- other pages
  static std::string shopURL();
  static std::string brotherAppURL();
  static std::string forgetPasswordURL();
  static std::string retrivePasswordURL();
  static std::string shopCreationAgreementURL();
  static std::string shareShopURL();
  static std::string wechatShareDefaultLogoURL();
  static std::string jobURL();
  static std::string peloraURL();
  static std::string mzvAppStoreURL();
  static std::string qbtAppStoreURL();
};
