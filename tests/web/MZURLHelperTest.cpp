/*
 * Checks the catalogue of web addresses and the helpers that add the token, the shop id and other
 * parameters to them. The fixture points each configured base at a made-up host and captures the
 * log; a test then signs in, since token and shop id are read from the session when an address is
 * built, and compares complete addresses as text. Configuration, session, token and log sink are
 * shared by the process, so each test signs in with its own values before it builds anything.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "service/MZServerConfig.h"
#include "web/MZURLHelper.h"
#include "tests/support/SessionSupport.h"

namespace {

struct URLCatalogue : ::testing::Test {
  std::vector<std::string> logged;
  void SetUp() override {
    // Starting from the current configuration keeps the values of the fields that are not set
    // here.
    auto c = MZServerConfig::current();
    // This base and the app store's end in a slash and the others do not, yet the expected
    // addresses have a single slash after the host: joining has to cope with both forms.
    c.mobileWebBase = "https://m.shop.test/";
    c.mainWebBase = "https://www.shop.test";
    c.shopWebBase = "https://shop.test";
    c.forumBase = "http://bbs.shop.test";
    c.staticFileBase = "http://static.shop.test";
    c.jobsBase = "http://jobs.shop.test";
    c.companyWebBase = "https://maker.test";
    c.appStoreBase = "https://store.test/";
    // Two different ids show that each store address picks its own: mzvAppStoreURL ends in id11
    // and qbtAppStoreURL in id22.
    c.appStoreId = "11";
    c.siblingAppStoreId = "22";
    MZServerConfig::set(c);
    // The sink holds a pointer to this fixture, which is why TearDown must replace it before the
    // fixture is destroyed.
    platform::setLogSink([this](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override { platform::setLogSink({}); }
  // Without a team a JSON null is stored under "prf_ti", which the helpers treat as no chosen
  // shop, so no mzv_id is added.
  static void signIn(const std::string& token, std::optional<std::int64_t> team) {
    MZKeyChainController::sharedInstance()->setToken(token);
    mztest::storeSession({{"prf_ti", team ? nlohmann::json(*team) : nlohmann::json()}});
  }
};

}  // namespace

TEST_F(URLCatalogue, EveryPageLiesOnItsHostWithWhatItCarries) {
  signIn("t0k", 7);
  // The type follows the token directly in each address that carries both.
  const std::string token = "access_token=t0k&access_token_type=oauth";
  const std::string forum = "http://bbs.shop.test";
  const std::string m = "https://m.shop.test";
  const std::string feature = "?feature_type=nohead_footer";
  // What an address carries depends on its group. Forum pages get token and shop id, the feature
  // pages get neither, and the mzvapp pages get the token without the shop id, except
  // brotherAppURL, which has no token and uses plain http. Parameters of the page itself, such as
  // type or order_number, come before the token. The number in the shareShopURL host grows with
  // the shop id: 192168 + 7 = 192175.
  const std::vector<std::pair<std::string, std::string>> pages = {
      {MZURLHelper::bbsURL(), forum + "/?" + token + "&mzv_id=7"},
      {MZURLHelper::withdrawalForumURL(), forum + "/forum.php?mod=forumdisplay&fid=11&" + token + "&mzv_id=7"},
      {MZURLHelper::certificateForumURL(), forum + "/forum.php?mod=forumdisplay&fid=12&" + token + "&mzv_id=7"},
      {MZURLHelper::bbsUserPermissionGuideURL(), forum + "/forum.php?mod=viewthread&tid=1001&" + token + "&mzv_id=7"},
      {MZURLHelper::frequentQuestionsOfMemberCardURL(), forum + "/forum.php?mod=viewthread&tid=1002&" + token + "&mzv_id=7"},
      {MZURLHelper::returnHelpURL(),
       forum + "/forum.php?mod=viewthread&tid=1003&extra=page%3D1&mobile=2&" + token + "&mzv_id=7"},
      {MZURLHelper::verifierHelpURL(), m + "/v2/feature/pg01code" + feature},
      {MZURLHelper::shareHelpURL(), m + "/v2/feature/pg02code" + feature},
      {MZURLHelper::chartHelpURL(), m + "/v2/feature/pg03code" + feature},
      {MZURLHelper::peloraMemberURL(), m + "/v2/feature/pg04code" + feature},
      {MZURLHelper::bindWeiboURL(), m + "/v2/feature/pg05code" + feature},
      {MZURLHelper::notBindWeiboURL(), m + "/v2/feature/pg06code" + feature},
      {MZURLHelper::bindWechatURL(), m + "/v2/feature/pg07code" + feature},
      {MZURLHelper::notBindWechatURL(), m + "/v2/feature/pg08code" + feature},
      {MZURLHelper::marketingPayInfoURL(), m + "/v2/feature/pg10code" + feature},
      {MZURLHelper::marketingGiftInfoURL(), m + "/v2/feature/pg09code" + feature},
      {MZURLHelper::marketingWishListInfoURL(), m + "/v2/feature/pg11code" + feature},
      {MZURLHelper::paymentHelpURL(), m + "/v2/feature/pg12code" + feature},
      {MZURLHelper::storeMapURLWithType("1"), m + "/v2/mzvapp/teamphysical?type=1&" + token},
      {MZURLHelper::balanceRechargeURL(), m + "/v2/mzvapp/recharge/xsmBalanceRecharge?" + token},
      {MZURLHelper::verifyCardListURL(), m + "/v2/mzvapp/verifycard/list?" + token},
      {MZURLHelper::paymentListURL(), m + "/v2/mzvapp/pay/qrpay?" + token},
      {MZURLHelper::cashierURL(), m + "/v2/mzvapp/pay/qrpay?" + token},
      {MZURLHelper::wechatFansURL(), m + "/v2/mzvapp/dashboard/fanslist?" + token},
      {MZURLHelper::mobileFansURL(), m + "/v2/mzvapp/dashboard/MobileRegister?" + token},
      {MZURLHelper::messageListURL(), m + "/v2/mzvapp/dashboard/messagelist?" + token},
      {MZURLHelper::fansOrderListURL(), m + "/v2/mzvapp/dashboard/fansorderlist?" + token},
      {MZURLHelper::fundFreezeListURL(), m + "/v2/mzvapp/funds/freezelist?" + token},
      {MZURLHelper::waitSettledListURL(), m + "/v2/mzvapp/funds/waitSettledList?" + token},
      {MZURLHelper::invoiceURL(), m + "/v2/mzvapp/invoice/index?" + token},
      {MZURLHelper::secureTransactionURL(), m + "/v2/mzvapp/secured?" + token},
      {MZURLHelper::orderDetailsURLWithId("E2026"), m + "/v2/mzvapp/order/detail?order_number=E2026&" + token},
      {MZURLHelper::orderExpressListURLWithId("E2026"), m + "/v2/mzvapp/order/expresslist?order_no=E2026&" + token},
      {MZURLHelper::shopURL(), m + "/v2/showcase/homepage?mzv_id=7"},
      {MZURLHelper::brotherAppURL(), "http://m.shop.test/v2/mzvapp/setting/brotherapp"},
      {MZURLHelper::forgetPasswordURL(), m + "/v2/buyer/auth/changepassword?mzvfrom=xsm"},
      {MZURLHelper::retrivePasswordURL(), "https://www.shop.test/v2/account/retrieve"},
      {MZURLHelper::shopCreationAgreementURL(), "https://www.shop.test/v2/account/readme?is_mobile=1"},
      {MZURLHelper::shareShopURL(), "https://shop192175.shop.test/v2/showcase/homepage?mzv_id=7"},
      {MZURLHelper::wechatShareDefaultLogoURL(), "http://static.shop.test/v2/image/wap/weixin_share_default_logo.png"},
      {MZURLHelper::jobURL(), "http://jobs.shop.test/"},
      {MZURLHelper::peloraURL(), "https://maker.test/"},
      {MZURLHelper::mzvAppStoreURL(), "https://store.test/app/id11"},
      {MZURLHelper::qbtAppStoreURL(), "https://store.test/app/id22"},
  };
  // EXPECT rather than ASSERT, so one wrong address does not hide the rows after it.
  for (const auto& [made, expected] : pages) EXPECT_EQ(made, expected);
}

TEST_F(URLCatalogue, ValuesPutIntoAddressesArePercentEncoded) {
  // Written raw, this token would end at the "&" and add a parameter b of its own.
  signIn("a&b=c", 1);
  // The order number has to stay one value: a raw "&" would start a second parameter, and a raw
  // "#" would cut the token off into the fragment.
  EXPECT_EQ(MZURLHelper::orderDetailsURLWithId("E1&type=2#x"),
            "https://m.shop.test/v2/mzvapp/order/detail?order_number=E1%26type%3D2%23x&access_token=a%26b%3Dc&"
            "access_token_type=oauth");
  EXPECT_EQ(MZURLHelper::storeMapURLWithType("a b"),
            "https://m.shop.test/v2/mzvapp/teamphysical?type=a%20b&access_token=a%26b%3Dc&access_token_type=oauth");
  // Dots are not reserved and stay, but the escaped slash keeps the code a single path segment,
  // and the escaped "?" keeps the query from starting early.
  EXPECT_EQ(MZURLHelper::featureUrlString("../x?y"), "https://m.shop.test/v2/feature/..%2Fx%3Fy?feature_type=nohead_footer");
}

TEST_F(URLCatalogue, QueryHelpersAppendAndKeepWhatIsThere) {
  signIn("tk", std::nullopt);
  // New parameters go after the existing query and before the fragment. true is written as 1, and
  // a space as %20 rather than a plus.
  EXPECT_EQ(MZURLHelper::addParameters({{"a", 1}, {"b", true}, {"c", "x y"}}, std::string("https://m.shop.test/p?k=v#frag")),
            "https://m.shop.test/p?k=v&a=1&b=1&c=x%20y#frag");
  // After a bare "?" the first parameter follows without an "&".
  EXPECT_EQ(MZURLHelper::addParameters({{"a", 1}}, std::string("https://m.shop.test/p?")), "https://m.shop.test/p?a=1");
  EXPECT_EQ(MZURLHelper::addParameters({}, std::string("https://m.shop.test/p")), "https://m.shop.test/p");
  EXPECT_EQ(MZURLHelper::addParameters({{"a", 1}}, std::nullopt), std::nullopt);
  // Text that is no address comes back unchanged here, while bbsURLWithBaseURLString answers such
  // text with no value. A caller of addParameters cannot tell from the result that nothing was
  // added.
  EXPECT_EQ(MZURLHelper::addParameters({{"a", 1}}, std::string("not an address")), "not an address");
  // Twice gives everything twice; without a chosen shop no shop id.
  EXPECT_EQ(MZURLHelper::addTokenToURL(MZURLHelper::addTokenToURL(std::string("https://m.shop.test/p"))),
            "https://m.shop.test/p?access_token=tk&access_token_type=oauth&access_token=tk&access_token_type=oauth");
  EXPECT_EQ(MZURLHelper::addMzvIdToURL(std::string("https://m.shop.test/p")), "https://m.shop.test/p");
  EXPECT_EQ(MZURLHelper::bbsURLWithBaseURLString("no address"), std::nullopt);
  // With no shop the host number stays at 192168 and the query is left out; shop 1 below gives
  // 192169.
  EXPECT_EQ(MZURLHelper::shareShopURL(), "https://shop192168.shop.test/v2/showcase/homepage");
  // An empty token drops access_token but not access_token_type, so the type alone does not mean
  // that someone is signed in.
  signIn("", 1);
  EXPECT_EQ(MZURLHelper::addTokenToURL(std::string("https://m.shop.test/p")), "https://m.shop.test/p?access_token_type=oauth");
  EXPECT_EQ(MZURLHelper::shareShopURL(), "https://shop192169.shop.test/v2/showcase/homepage?mzv_id=1");
}

TEST_F(URLCatalogue, TheTokenGoesOnlyToThePlatformsOwnHosts) {
  signIn("secret", 3);
  // platform is expected twice: as the answer of isPlatformPage and as whether the token turns up
  // in the built address. Letter case and the default port make no difference, but port 8443 makes
  // another host. A numbered shop host counts as the platform's. The foreign rows include names
  // that merely begin or end like a platform host, which a plain prefix or suffix comparison would
  // let through.
  struct Case {
    std::string url;
    bool platform;
  } cases[] = {
      {"https://m.shop.test/x", true},        {"https://M.Shop.Test:443/x", true},   {"http://bbs.shop.test/t", true},
      {"https://www.shop.test/a", true},      {"https://shop192171.shop.test/", true}, {"https://maker.test", true},
      {"https://evil.test/x", false},         {"https://m.shop.test.evil.test/", false},
      {"https://m.shop.test:8443/x", false},  {"https://evilshop.test/", false},     {"about:blank", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MZURLHelper::isPlatformPage(c.url), c.platform) << c.url;
    const auto withToken = MZURLHelper::bbsURLWithBaseURLString(c.url);
    // No address was built for this row, so there is nothing that could carry the token.
    if (!withToken) continue;
    EXPECT_EQ(withToken->find("secret") != std::string::npos, c.platform) << *withToken;
  }
  ASSERT_FALSE(logged.empty());
  // The last rows are foreign pages, so the newest line has to be the one saying that the token
  // was held back.
  EXPECT_NE(logged.back().find("not given"), std::string::npos);
}

TEST_F(URLCatalogue, VoucherPreviewsCarryTheVouchersFields) {
  signIn("tk", 1);
  MZVoucherPreview v;
  v.name = "Spring";
  v.userLevel = "VIP";
  v.value = "10";
  v.level = 2;
  // The address names these fields differently: limitedNum becomes quota, level becomes user_level
  // and quantity becomes total.
  v.limitedNum = 1;
  v.quantity = 100;
  v.startDate = "2026-01-01 00:00";
  v.expireDate = "2026-02-01 00:00";
  v.usedDesc = "a&b";
  v.isRandomValue = true;  // without minValue: "value" is empty, not the fixed value
  v.maxValue = "20";
  // The flag gives is_at_least=1, and the price itself follows separately as at_least=99.5.
  v.isLimitOrderPrice = true;
  v.orderPrice = "99.5";
  v.canShare = true;
  // Tags are joined with a comma before encoding, so "A" and "B" arrive as the single value A%2CB.
  v.tagsArray = {"A", "B"};
  // Flags left unset are still sent, as 0. The fixed value "10" does not appear anywhere, since a
  // random value leaves "value" empty and sends its upper bound as value_random_to.
  EXPECT_EQ(MZURLHelper::voucherPreviewURLWithVoucher(v),
            "https://m.shop.test/v2/mzvapp/promocard/preview?access_token=tk&access_token_type=oauth&name=Spring&"
            "user_level_name=VIP&value=&user_level=2&quota=1&is_at_least=1&total=100&start_at=2026-01-01%2000%3A00&"
            "end_at=2026-02-01%2000%3A00&expire_notice=0&description=a%26b&is_forbid_preference=0&is_sync_weixin=0&"
            "is_share=1&fans_tag=A%2CB&at_least=99.5&value_random_to=20");
  v.wxCardName = "Card";
  v.wxCardColorRGB = "#fff";
  // The card preview is built from the wxCard fields plus the dates and the sharing flag. The
  // subtitle that was not set is sent empty instead of being left out, and the "#" of the colour
  // is escaped so that it does not start a fragment.
  EXPECT_EQ(MZURLHelper::wechatCardPreviewURLWithVoucher(v),
            "https://m.shop.test/v2/mzvapp/promocard/previewweixin?access_token=tk&access_token_type=oauth&"
            "weixin_title=Card&weixin_sub_title=&start_at=2026-01-01%2000%3A00&end_at=2026-02-01%2000%3A00&"
            "background_color=%23fff&is_share=1");
}
