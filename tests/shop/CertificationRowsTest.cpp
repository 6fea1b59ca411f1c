/*
 * Tests the certification rows a shop lists and the mapping of shop, certification and WeChat
 * setting replies. A live rows object fetches when made and again on the upload notification, and
 * posts the download notification once a fetch has ended, whether it succeeded or not. Fetched
 * rows are stored under a key that ends in the current shop's id, and a failed fetch falls back on
 * that copy. The later tests need no stubbed request: they hand a reply straight to the static
 * mapping functions.
 */
#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "shop/MZCertificateService.h"
#include "shop/MZShopService.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

using nlohmann::json;
using shoptest::row;

constexpr const char* kRows = "xsm.shop.certificationinfo/1.0.0/get";

// `passed` is json and not a number because the total is kept in the form it arrived in, text or
// number.
json reply(const json& groups, const json& passed = 1) {
  return {{"response", {{"certificationinfo", groups}, {"total_certification_pass", passed}}}};
}

// Fixture with a counter for download notifications and a flat view of the grouped rows.
class CertificationRowsTest : public shoptest::ShopScreenTest {
 protected:
  // Counts the download notifications while it lives.
  struct Downloads {
    // Declared before the token, so the count is ready when the observer is added. The handler
    // holds `this`, so an instance has to stay where it was made.
    int count = 0;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        MZShopCertificationInfo::kDownloadNotification, [this](const auto&) { ++count; });
  };
  // A "|" closes each group, so a group left without rows still shows as a lone "|".
  static std::vector<std::string> titles(const MZShopCertificationInfo& info) {
    std::vector<std::string> out;
    for (const auto& group : info.certifiedInfoArr) {
      for (const auto& r : group) out.push_back(r.tool_title);
      out.push_back("|");
    }
    return out;
  }
};

// A row lacking required fields is dropped by itself: the first group keeps one of its two rows,
// and the second stays as an empty group, so later groups do not move up.
TEST_F(CertificationRowsTest, RowsThatDoNotMapAreDroppedAndTheirGroupsKept) {
  const json broken = {{"tool_title", "缺少类型"}};
  http->on("POST", shoptest::gateway(kRows))
      .json(reply(json::array({json::array({row("企业认证", "goto_native:CERTIFICATION_COMPANY"), broken}),
                               json::array({broken}), json::array({row("网店认证", "goto_native:CERTIFICATION_STORE")})}),
                  "2"));
  // Made before the rows object, or the notification of its first fetch could be missed.
  Downloads downloads;
  auto info = MZShopCertificationInfo::make();
  settle();
  EXPECT_EQ(titles(*info), (std::vector<std::string>{"企业认证", "|", "|", "网店认证", "|"}));
  // The total came as text and stays text; it is not turned into the number 2.
  EXPECT_EQ(info->totalNum, "2");
  EXPECT_EQ(downloads.count, 1);
}

TEST_F(CertificationRowsTest, EveryLiveObjectFetchesOnTheUploadNotification) {
  http->on("POST", shoptest::gateway(kRows)).json(reply(json::array()));
  auto first = MZShopCertificationInfo::make();
  auto second = MZShopCertificationInfo::make();
  // Built from data in hand, this object does not take part in the fetching.
  auto fromData = MZShopCertificationInfo::initWithData(reply(json::array())["response"]);
  // Lets the first fetches finish, so that their notifications are not counted below.
  settle();
  Downloads downloads;
  const auto before = sent(kRows).size();
  platform::NotificationCenter::defaultCenter().post(MZShopCertificationInfo::kUploadNotification);
  settle();
  // Three objects are alive but two requests are added, one for each object from make() and none
  // for the one built from data.
  EXPECT_EQ(sent(kRows).size(), before + 2);
  EXPECT_EQ(downloads.count, 2);
}

// Each shop's rows are stored under that shop's keys as soon as they arrive, so a failed fetch
// after a shop switch shows the new shop's rows (or none), never the previous shop's.
TEST_F(CertificationRowsTest, AFailedFetchShowsTheCurrentShopsOwnCopy) {
  // The stub is kept by reference, because its answer changes twice while the test runs.
  auto& rows = http->on("POST", shoptest::gateway(kRows))
                   .json(reply(json::array({json::array({row("A 的认证", "goto_native:CERTIFICATION_COMPANY")})})));
  auto info = MZShopCertificationInfo::make();
  settle();
  ASSERT_EQ(titles(*info), (std::vector<std::string>{"A 的认证", "|"}));
  // The shop switches while the object lives; the platform then fails.
  MZKeyChainController::putTeamWithName("B", 8, 1);
  rows.json(shoptest::gatewayError(50001, "系统繁忙"));
  Downloads downloads;
  // The object made for shop 7 is still alive, so this makes it fetch for shop 8, which has no
  // stored copy to fall back on.
  platform::NotificationCenter::defaultCenter().post(MZShopCertificationInfo::kUploadNotification);
  settle();
  // Rows and total are both cleared; keeping them would show shop 7's certifications under shop 8.
  EXPECT_TRUE(info->certifiedInfoArr.empty());
  EXPECT_TRUE(info->totalNum.is_null());
  EXPECT_EQ(downloads.count, 1);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"系统繁忙"}));
  // Destroying it writes nothing under the new shop's key.
  info.reset();
  // The key is the fixed name followed by the shop id, here 8.
  EXPECT_FALSE(platform::UserDefaults::standard().contains("kSHOPCERTIFIEDINFOARR8"));
  // Back on shop A a failed fetch shows A's rows again.
  MZKeyChainController::putTeamWithName("A", 7, 1);
  // Here no answer arrives at all, so the toast is a general text instead of the server's message
  // seen above.
  rows.fail(-1001, "timed out");
  auto again = MZShopCertificationInfo::make();
  settle();
  EXPECT_EQ(titles(*again), (std::vector<std::string>{"A 的认证", "|"}));
  // The total is stored along with the rows: this 1 is the default that reply() sent in the first
  // fetch.
  EXPECT_EQ(again->totalNum, 1);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"获取数据失败"}));
}

TEST_F(CertificationRowsTest, ADamagedCopyReadsAsNoRows) {
  // Both sources are unusable: the stored value for shop 7 is no list, and the reply is JSON cut
  // off after one character.
  platform::UserDefaults::standard().set("kSHOPCERTIFIEDINFOARR7", "not a list");
  http->on("POST", shoptest::gateway(kRows)).reply(200, "application/json", "{");
  Downloads downloads;
  auto info = MZShopCertificationInfo::make();
  settle();
  EXPECT_TRUE(info->certifiedInfoArr.empty());
  // Observers are still told once, so a screen waiting for the fetch can finish.
  EXPECT_EQ(downloads.count, 1);
}

// A field that is present but empty clears the value and must be sent, while null means it was not
// given and is left out.
TEST_F(CertificationRowsTest, TheUpdateSendsExactlyThePresentFields) {
  struct Case {
    const char* name;
    json fields;
    std::map<std::string, std::string> sent;
  };
  const std::vector<Case> cases = {
      {"one field", {{"contact_qq", "123"}}, {{"shop_id", "7"}, {"contact_qq", "123"}}},
      {"an empty text is sent", {{"intro", ""}}, {{"shop_id", "7"}, {"intro", ""}}},
      {"a null is left out", {{"intro", nullptr}, {"city", "杭州"}}, {{"shop_id", "7"}, {"city", "杭州"}}},
  };
  http->on("POST", shoptest::gateway("mzv.shop/1.0.0/update")).json({{"response", {{"is_success", true}}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays empty until the callback runs, which tells a missing answer from a failed one.
    std::optional<platform::Result<bool>> answer;
    MZShopService::updateShopInfoWithShopId(7, c.fields, {[&](platform::Result<bool> r) { answer = r; }, "update"});
    settle();
    ASSERT_TRUE(answer && *answer);
    // The first star opens the optional and the second the result, leaving the server's
    // is_success.
    EXPECT_TRUE(**answer);
    auto parameters = sent("mzv.shop/1.0.0/update").back();
    // The token belongs to the session and not to the update, so it is removed to let the
    // remaining parameters be compared exactly.
    parameters.erase("access_token");
    EXPECT_EQ(parameters, c.sent);
  }
}

// Numbers are read as text: the mobile number keeps its eleven digits and 30.5 becomes "30.5".
// contact_qq and logo are empty here, and the record still maps.
TEST_F(CertificationRowsTest, TheRecordCarriesItsMenuRowsAndDropsTheOnesThatDoNotMap) {
  const json shop = {{"sid", "7"},          {"name", "小店"}, {"business", "茶叶"},      {"contact_mobile", 13900000000},
                     {"contact_name", "林"}, {"contact_qq", ""}, {"contact_weixin", "w"}, {"intro", "好"},
                     {"logo", ""},          {"lat", 30.5}};
  // The second menu row has nothing but a title, so it is dropped without spoiling the record.
  const json reply = {{"response", {{"shop", shop}, {"menu", json::array({row("公告", "goto_webview"), {{"tool_title", "坏"}}})}}}};
  auto info = MZShopService::shopInfoFromReply(reply);
  ASSERT_TRUE(info) << info.error();
  ASSERT_EQ(info->menu.size(), 1u);
  EXPECT_EQ(info->menu[0].tool_title, "公告");
  EXPECT_EQ(info->text("lat"), "30.5");
  EXPECT_EQ(info->text("lng"), "");
  EXPECT_EQ(info->contact_mobile(), "13900000000");
  EXPECT_EQ(info->shopId(), 7);

  // Every required key, missing or null, leaves no record: the mapping error names it.
  for (const char* key : {"business", "contact_mobile", "contact_name", "contact_qq", "contact_weixin", "intro", "logo",
                          "name", "sid"}) {
    for (const bool null : {false, true}) {
      SCOPED_TRACE(std::string(key) + (null ? " null" : " missing"));
      // A fresh copy for each pass, so exactly one key is wrong at a time and the error can be
      // tied to it.
      json partial = reply;
      if (null) {
        partial["response"]["shop"][key] = nullptr;
      } else {
        partial["response"]["shop"].erase(key);
      }
      auto refused = MZShopService::shopInfoFromReply(partial);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().domain, platform::kJsonMappingDomain);
      EXPECT_NE(refused.error().message.find(key), std::string::npos) << refused.error().message;
    }
  }
  EXPECT_FALSE(MZShopService::shopInfoFromReply({{"response", {{"menu", json::array()}}}}));
  // A null reply is refused like one without a shop, instead of giving an empty record.
  EXPECT_FALSE(MZShopService::shopInfoFromReply(json()));
}

// set() returns whether the value was taken. A number is stored as its text, while null for a
// required key and an object for a text are refused and leave the field as it was.
TEST(ShopRecordTest, FieldsSetByNameAreReadAsTheRecordReadsThem) {
  MZShopService::ShopInfo info;
  EXPECT_TRUE(info.set("lat", 30.25));
  EXPECT_EQ(info.shop.lat, "30.25");
  EXPECT_TRUE(info.set("contact_qq", "10086"));
  EXPECT_EQ(info.text("contact_qq"), "10086");
  EXPECT_FALSE(info.set("sid", nullptr)) << "a required key stays";
  EXPECT_FALSE(info.set("name", json::object()));
  EXPECT_EQ(info.shop.name, "");
  EXPECT_FALSE(info.has("address"));
  EXPECT_TRUE(info.set("address", "文三路"));
  EXPECT_TRUE(info.has("address"));
  struct Case {
    const char* sid;
    std::optional<std::int64_t> id;
  };
  for (const auto& c : {Case{"12", 12}, Case{"", std::nullopt}, Case{"0", std::nullopt}, Case{"-3", std::nullopt},
                        Case{"12a", std::nullopt}}) {
    // The whole text has to be a positive number: "12a" is not read as 12, and "0" and "-3" give
    // no id.
    info.shop.sid = c.sid;
    EXPECT_EQ(info.shopId(), c.id) << c.sid;
  }
}

}  // namespace

namespace {

using nlohmann::json;

// A null argument leaves check_result out of the certification instead of sending it as null.
json certification(const json& checkResult) {
  json object = {{"type", 2}, {"status", -1}, {"notice", "资料不清晰"}};
  if (!checkResult.is_null()) object["check_result"] = checkResult;
  return {{"response", {{"certification", object}}}};
}

// company_check is the number 1 and id_number_check a boolean, and both are read as flags. Text
// that holds no JSON object gives empty verdicts and not an error, so the state itself can still
// be shown.
TEST(CertificationStateTest, TheVerdictsComeAsAnObjectOrAsJsonText) {
  const json verdicts = {{"company_check", 1}, {"company_text", "名称不符"}, {"id_number_check", false}};
  struct Case {
    const char* name;
    json checkResult;
    bool companyRejected;
    bool empty;
  };
  const std::vector<Case> cases = {
      {"an object", verdicts, true, false},
      {"JSON text", verdicts.dump(), true, false},
      {"text that is no JSON", "{不是", false, true},
      {"text of another kind", "[1,2]", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = MZCertificateService::certificationFromReply(certification(c.checkResult));
    ASSERT_TRUE(model) << model.error();
    EXPECT_EQ(model->type, 2);
    EXPECT_EQ(model->status, -1);
    EXPECT_EQ(model->notice, "资料不清晰");
    EXPECT_EQ(model->check_result.empty(), c.empty);
    // The items sit at fixed positions, company at 0 and id_number at 15, whatever order the reply
    // has. An item the reply does not mention has no check, which value_or reads as not rejected.
    EXPECT_EQ(model->check_result.items[0].check.value_or(false), c.companyRejected);
    if (!c.empty) {
      EXPECT_EQ(model->check_result.items[0].text, "名称不符");
      EXPECT_EQ(model->check_result.items[15].check, false);  // id_number, the last item
    }
  }
  // Inside a proper object a verdict of the wrong kind is an error: the array for team_check makes
  // the whole certification fail to map.
  EXPECT_FALSE(MZCertificateService::certificationFromReply(certification({{"team_check", json::array()}})));
}

TEST(CertificationStateTest, WithoutItsKindStateOrVerdictsACertificationDoesNotMap) {
  const json whole = {{"type", 2}, {"status", -1}, {"check_result", json::object()}};
  struct Case {
    const char* name;
    const char* key;
    std::optional<json> value;  // none: the key is left out
  };
  const std::vector<Case> cases = {
      {"no verdicts", "check_result", std::nullopt}, {"null verdicts", "check_result", json()},
      {"verdicts of another kind", "check_result", 3}, {"no kind", "type", std::nullopt},
      {"null kind", "type", json()},                  {"null state", "status", json()},
  };
  // The unchanged certification maps, so each refusal below comes from the one key that was
  // altered.
  ASSERT_TRUE(MZCertificateService::certificationFromReply({{"response", {{"certification", whole}}}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json object = whole;
    // No value means the key is erased, while a json null is a value and is written, so missing
    // and null are tried separately.
    if (c.value) {
      object[c.key] = *c.value;
    } else {
      object.erase(c.key);
    }
    auto model = MZCertificateService::certificationFromReply({{"response", {{"certification", object}}}});
    ASSERT_FALSE(model);
    EXPECT_EQ(model.error().domain, platform::kJsonMappingDomain);
  }
}

// A flag that is false is still a flag; what counts is that all five are there. Leaving out one of
// them makes the mapping fail.
TEST(WXSettingTest, AllFiveFlagsAreNeeded) {
  const json flags = {{"is_bind_weixin", true}, {"is_weixin_service", false}, {"is_weixin_unauthorized_service", false},
                      {"is_weixin_publisher", true}, {"is_weixin_unauthorized_publisher", false}};
  auto read = MZWXSettingService::settingFromReply({{"response", flags}});
  // The first test is for a successful reading, the second for a setting inside it.
  ASSERT_TRUE(read && *read);
  EXPECT_TRUE((*read)->is_bind_weixin);
  EXPECT_TRUE((*read)->is_weixin_publisher);
  auto partial = flags;
  partial.erase("is_weixin_unauthorized_publisher");
  EXPECT_FALSE(MZWXSettingService::settingFromReply({{"response", partial}}));
  auto notObject = MZWXSettingService::settingFromReply({{"response", json::array()}});
  // A response that is no object counts as a successful reading without a setting, so a caller has
  // to check both levels.
  ASSERT_TRUE(notObject);
  EXPECT_FALSE(*notObject);
}

}  // namespace
