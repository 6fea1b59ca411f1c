/*
 * Builds web addresses from the configured hosts and decides which of them may carry the access
 * token. The page methods join a host base and a path, then pass through small wrappers that add
 * the token, the shop id or both; the wrappers all end in addParameters, which edits the query.
 * The token and shop id come from the key chain controller and the hosts from the current server
 * configuration, both read again on each call, so nothing is cached here.
 */
#include "web/MZURLHelper.h"

#include <cstdint>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlEncoding.h"
#include "service/MZServerConfig.h"

namespace {

std::string root(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

const MZServerConfig& config() { return MZServerConfig::current(); }

std::string withToken(const std::string& url) { return MZURLHelper::addTokenToURL(url).value_or(url); }
std::string withMzvId(const std::string& url) { return MZURLHelper::addMzvIdToURL(url).value_or(url); }
// The token is added first and the shop id second, so with shop 5 the query ends in
// "access_token_type=oauth&mzv_id=5". Without a shop id that last part is left out.
std::string forumPage(const std::string& pathAndQuery) {
  return withMzvId(withToken(root(config().forumBase) + pathAndQuery));
}
std::string backOffice(const std::string& pathAndQuery) {
  return withToken(MZURLHelper::mobileWebBase() + pathAndQuery);
}

// "host" or "host:port", lower case; nothing for what is no absolute address.
std::optional<std::string> authorityOf(const std::string& url) {
  auto parts = platform::parseUrl(url);
  if (!parts || parts->host.empty()) return std::nullopt;
  std::string host = parts->host;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool defaultPort = (parts->scheme == "http" && parts->port == 80) || (parts->scheme == "https" && parts->port == 443);
  return parts->port && !defaultPort ? host + ":" + std::to_string(parts->port) : host;
}

std::optional<std::int64_t> teamId() { return MZKeyChainController::sharedInstance()->shopId(); }

}  // namespace

std::string MZURLHelper::mobileWebBase() { return root(config().mobileWebBase); }

bool MZURLHelper::isPlatformPage(const std::string& url) {
  auto page = authorityOf(url);
  if (!page) return false;
  for (const auto* base : {&config().mobileWebBase, &config().mainWebBase, &config().forumBase,
                           &config().staticFileBase, &config().jobsBase, &config().companyWebBase}) {
    // The page is known to have an authority at this point, so a base that is empty or does not
    // parse yields nothing and cannot match it.
    if (authorityOf(*base) == page) return true;
  }
  // Shops' pages lie on subdomains of the shop host.
  if (auto shops = authorityOf(config().shopWebBase)) {
    if (*page == *shops) return true;
    // The strict size test keeps the subtraction from wrapping below zero, and the leading dot
    // forces a match on a whole label. With shop host "example.com", "shop5.example.com" is
    // compared from index 5 and matches, while "myexample.com" is compared from index 1 and does
    // not. A port on the shop host is part of the suffix and must match too.
    if (page->size() > shops->size() && page->compare(page->size() - shops->size() - 1, std::string::npos, "." + *shops) == 0) {
      return true;
    }
  }
  return false;
}

std::string MZURLHelper::token() { return MZKeyChainController::sharedInstance()->token(); }

std::optional<std::string> MZURLHelper::addParameters(const Parameters& parameters, const std::optional<std::string>& url) {
  if (!url || parameters.empty()) return url;
  if (!platform::parseUrl(*url)) return url;
  const auto hash = url->find('#');
  // Without a '#', find gives npos and this takes the whole address.
  std::string head = url->substr(0, hash);
  const std::string fragment = hash == std::string::npos ? std::string() : url->substr(hash);
  std::string query;
  for (const auto& [key, value] : parameters) {
    if (!query.empty()) query += '&';
    query += platform::percentEncode(key) + "=" + platform::percentEncode(platform::formValueText(value));
  }
  const auto question = head.find('?');
  if (question == std::string::npos) {
    // The joining character depends on how the address ends: "/p" needs '?', "/p?a=1" needs '&',
    // and "/p?" or "/p?a=1&" needs nothing.
    head += '?';
  } else if (question + 1 < head.size() && head.back() != '&') {
    head += '&';
  }
  return head + query + fragment;
}

std::optional<std::string> MZURLHelper::addTokenToURL(const std::optional<std::string>& url) {
  if (!url) return url;
  // The type parameter is added whether or not there is a token, so a signed-out call still yields
  // "access_token_type=oauth".
  Parameters parameters = {{"access_token_type", "oauth"}};
  const std::string current = token();
  if (!current.empty()) {
    if (isPlatformPage(*url)) {
      // Inserted at the front, so access_token comes before its type in the address.
      parameters.insert(parameters.begin(), {"access_token", current});
    } else {
      // Only the host is logged, which keeps the path and query of the address out of the log.
      platform::logWarning("web: the access token is not given to a page outside the platform: " +
                           authorityOf(*url).value_or("(no host)"));
    }
  }
  return addParameters(parameters, url);
}

std::optional<std::string> MZURLHelper::addMzvIdToURL(const std::optional<std::string>& url) {
  // With no shop id the address is returned as it came, not dropped.
  auto team = teamId();
  if (!url || !team) return url;
  return addParameters({{"mzv_id", std::to_string(*team)}}, url);
}

std::optional<std::string> MZURLHelper::bbsURLWithBaseURLString(const std::string& text) {
  if (!platform::parseUrl(text)) return std::nullopt;
  return addMzvIdToURL(addTokenToURL(text));
}

std::string MZURLHelper::featureUrlString(const std::string& pageCode) {
  // The query is already open here, so parameters appended later are joined with '&'.
  return mobileWebBase() + "/v2/feature/" + platform::percentEncode(pageCode) + "?feature_type=nohead_footer";
}

std::string MZURLHelper::bbsURL() { return forumPage("/"); }
std::string MZURLHelper::withdrawalForumURL() { return forumPage("/forum.php?mod=forumdisplay&fid=11"); }
std::string MZURLHelper::certificateForumURL() { return forumPage("/forum.php?mod=forumdisplay&fid=12"); }
std::string MZURLHelper::bbsUserPermissionGuideURL() { return forumPage("/forum.php?mod=viewthread&tid=1001"); }
std::string MZURLHelper::frequentQuestionsOfMemberCardURL() { return forumPage("/forum.php?mod=viewthread&tid=1002"); }
std::string MZURLHelper::returnHelpURL() {
  return forumPage("/forum.php?mod=viewthread&tid=1003&extra=page%3D1&mobile=2");
}

std::string MZURLHelper::verifierHelpURL() { return featureUrlString("pg01code"); }
std::string MZURLHelper::shareHelpURL() { return featureUrlString("pg02code"); }
std::string MZURLHelper::chartHelpURL() { return featureUrlString("pg03code"); }
std::string MZURLHelper::peloraMemberURL() { return featureUrlString("pg04code"); }
std::string MZURLHelper::bindWeiboURL() { return featureUrlString("pg05code"); }
std::string MZURLHelper::notBindWeiboURL() { return featureUrlString("pg06code"); }
std::string MZURLHelper::bindWechatURL() { return featureUrlString("pg07code"); }
std::string MZURLHelper::notBindWechatURL() { return featureUrlString("pg08code"); }
std::string MZURLHelper::marketingPayInfoURL() { return featureUrlString("pg10code"); }
std::string MZURLHelper::marketingGiftInfoURL() { return featureUrlString("pg09code"); }
std::string MZURLHelper::marketingWishListInfoURL() { return featureUrlString("pg11code"); }
std::string MZURLHelper::paymentHelpURL() { return featureUrlString("pg12code"); }

// The path brings its own query, and withToken then adds to it: type "a b" is encoded first, so it
// cannot break the parameters that follow.
std::string MZURLHelper::storeMapURLWithType(const std::string& type) {
  return backOffice("/v2/mzvapp/teamphysical?type=" + platform::percentEncode(type));
}
std::string MZURLHelper::balanceRechargeURL() { return backOffice("/v2/mzvapp/recharge/xsmBalanceRecharge"); }
std::string MZURLHelper::verifyCardListURL() { return backOffice("/v2/mzvapp/verifycard/list"); }
std::string MZURLHelper::paymentListURL() { return backOffice("/v2/mzvapp/pay/qrpay"); }
std::string MZURLHelper::cashierURL() { return backOffice("/v2/mzvapp/pay/qrpay"); }
std::string MZURLHelper::wechatFansURL() { return backOffice("/v2/mzvapp/dashboard/fanslist"); }
std::string MZURLHelper::mobileFansURL() { return backOffice("/v2/mzvapp/dashboard/MobileRegister"); }
std::string MZURLHelper::messageListURL() { return backOffice("/v2/mzvapp/dashboard/messagelist"); }
std::string MZURLHelper::fansOrderListURL() { return backOffice("/v2/mzvapp/dashboard/fansorderlist"); }
std::string MZURLHelper::fundFreezeListURL() { return backOffice("/v2/mzvapp/funds/freezelist"); }
std::string MZURLHelper::waitSettledListURL() { return backOffice("/v2/mzvapp/funds/waitSettledList"); }
std::string MZURLHelper::invoiceURL() { return backOffice("/v2/mzvapp/invoice/index"); }
std::string MZURLHelper::secureTransactionURL() { return backOffice("/v2/mzvapp/secured"); }
std::string MZURLHelper::orderDetailsURLWithId(const std::string& orderNumber) {
  return backOffice("/v2/mzvapp/order/detail?order_number=" + platform::percentEncode(orderNumber));
}
std::string MZURLHelper::orderExpressListURLWithId(const std::string& orderNumber) {
  return backOffice("/v2/mzvapp/order/expresslist?order_no=" + platform::percentEncode(orderNumber));
}

// Collects the fields into one parameter list and appends it to the token-bearing preview address,
// whose existing query addParameters continues with '&'.
std::string MZURLHelper::voucherPreviewURLWithVoucher(const MZVoucherPreview& v) {
  std::string tags;
  for (const auto& tag : v.tagsArray) tags += tag + ",";
  // Removes the comma left after the last tag: tags a and b build "a,b," and end as "a,b". With no
  // tags the text is empty, must not be popped, and fans_tag is still sent.
  if (!tags.empty()) tags.pop_back();
  Parameters parameters = {
      {"name", v.name},
      {"user_level_name", v.userLevel},
      {"value", v.isRandomValue ? v.minValue : v.value},
      {"user_level", v.level},
      {"quota", v.limitedNum},
      {"is_at_least", v.isLimitOrderPrice},
      {"total", v.quantity},
      {"start_at", v.startDate},
      {"end_at", v.expireDate},
      {"expire_notice", v.isRemindOnTime},
      {"description", v.usedDesc},
      {"is_forbid_preference", v.isUseOnOriginalPrice},
      {"is_sync_weixin", v.isWXCardOn},
      {"is_share", v.canShare},
      {"fans_tag", tags},
  };
  // These two keys are sent only when their flag is set. A random voucher from 5 to 10 sends
  // value=5 above and value_random_to=10 here; a fixed one sends its own value and no upper bound.
  if (v.isLimitOrderPrice) parameters.emplace_back("at_least", v.orderPrice);
  if (v.isRandomValue) parameters.emplace_back("value_random_to", v.maxValue);
  // The dereference holds because addParameters returns a value whenever it is given one, and
  // backOffice yields a plain string.
  return *addParameters(parameters, backOffice("/v2/mzvapp/promocard/preview"));
}

std::string MZURLHelper::wechatCardPreviewURLWithVoucher(const MZVoucherPreview& v) {
  return *addParameters({{"weixin_title", v.wxCardName},
                         {"weixin_sub_title", v.wxCardSubName},
                         {"start_at", v.startDate},
                         {"end_at", v.expireDate},
                         {"background_color", v.wxCardColorRGB},
                         {"is_share", v.canShare}},
                        backOffice("/v2/mzvapp/promocard/previewweixin"));
}

std::string MZURLHelper::shopURL() { return withMzvId(mobileWebBase() + "/v2/showcase/homepage"); }

std::string MZURLHelper::brotherAppURL() {
  std::string base = mobileWebBase();
  if (base.rfind("https://", 0) == 0) base = "http://" + base.substr(8);
  return base + "/v2/mzvapp/setting/brotherapp";
}

std::string MZURLHelper::forgetPasswordURL() { return mobileWebBase() + "/v2/buyer/auth/changepassword?mzvfrom=xsm"; }
std::string MZURLHelper::retrivePasswordURL() { return root(config().mainWebBase) + "/v2/account/retrieve"; }
std::string MZURLHelper::shopCreationAgreementURL() {
  return root(config().mainWebBase) + "/v2/account/readme?is_mobile=1";
}

std::string MZURLHelper::shareShopURL() {
  // The id is narrowed to 32 bits and widened again before the offset is added, so the sum cannot
  // overflow. Shop 100 gives 192268; with no shop id the number is 192168.
  const auto shopNumber = static_cast<std::int64_t>(static_cast<std::int32_t>(teamId().value_or(0))) + 192168;
  const std::string base = root(config().shopWebBase);
  const auto hostStart = base.find("://");
  const std::string origin = hostStart == std::string::npos
                                 ? "shop" + std::to_string(shopNumber) + "." + base
                                 : base.substr(0, hostStart + 3) + "shop" + std::to_string(shopNumber) + "." +
                                       base.substr(hostStart + 3);
  return withMzvId(origin + "/v2/showcase/homepage");
}

std::string MZURLHelper::wechatShareDefaultLogoURL() {
  return root(config().staticFileBase) + "/v2/image/wap/weixin_share_default_logo.png";
}
std::string MZURLHelper::jobURL() { return root(config().jobsBase) + "/"; }
std::string MZURLHelper::peloraURL() { return root(config().companyWebBase) + "/"; }
std::string MZURLHelper::mzvAppStoreURL() { return root(config().appStoreBase) + "/app/id" + config().appStoreId; }
std::string MZURLHelper::qbtAppStoreURL() {
  return root(config().appStoreBase) + "/app/id" + config().siblingAppStoreId;
}
