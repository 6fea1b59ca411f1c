// The sample data files: damaged ones are refused naming the file and the fault; every picture they
// name is served; uploads are kept and served back.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>

#include "media/MZQiniuService.h"
#include "media/MZQiniuTokenService.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

// Reads the shipped data files into a map keyed by bare name, without ".json". The tests in this
// file start from this map: one swaps or erases a single entry to damage it, another walks the
// parsed values for picture addresses. A new map is built on each call, so a caller may change its
// copy freely.
std::map<std::string, std::string> sampleTexts() {
  std::map<std::string, std::string> texts;
  for (const char* name : localplatform::SampleData::kFiles) {
    auto text = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / (std::string(name) + ".json"));
    // An unreadable file leaves its key out rather than stopping here, which is the same state the
    // "missing" case makes by erasing a key. The loader is then the one to report it.
    if (text) texts[name] = *text;
  }
  return texts;
}

// Each case damages one file and leaves the others as shipped, so the refusal can come only from
// the file under test.
TEST(SampleDataFiles, DamagedFilesAreRefusedWithTheFileAndTheFault) {
  // The undamaged files must load first; otherwise a fault in the shipped data could make the
  // cases below fail for a reason of its own.
  ASSERT_TRUE(localplatform::SampleData::fromTexts(sampleTexts()));
  struct Case {
    // Bare name, used both as the key into the texts and, with ".json" added, as the required
    // start of the message.
    const char* file;
    std::optional<std::string> text;  // nullopt: the file is missing
    // A fragment looked for anywhere in the message, so it can stop before wording that the test
    // does not want to pin.
    const char* expected;
  };
  // The cases go from a missing file, through text that is not JSON and a wrong top-level type, to
  // single fields. A case has to fill in whatever is checked before its own fault, or another
  // message comes first. The last one is a complete item whose only fault is derived: its SKUs
  // cost 76.00 and 60.00, so an item price of 76.00 is not the lowest.
  const std::vector<Case> cases = {
      {"account", std::nullopt, "account.json: missing"},
      {"shops", "{\"companies\": [", "shops.json: not JSON"},
      {"staff", "[]", "staff.json: not a JSON object"},
      {"app", R"({"app_id": "a", "app_secret": 5, "client_id": "c", "client_secret": "d"})", "\"app_secret\" is not text"},
      {"shops", R"({"companies": [{"company_id": 1, "team": [{"mp_id": 3}]}]})", "a shop has no \"mzv_id\""},
      {"staff", R"({"11": [{"account_id": "x", "level": 0}]})", "\"account_id\" is not a whole number"},
      {"chat", R"({"buyers": [{"uid": "u", "fans_id": 1, "nickname": "n", "messages": [{"m_id": 1, "content": "c"}]}]})",
       "a message has no \"from\""},
      {"replies", R"({"gateway": {"m": []}, "chat": {}})", "the gateway reply of m is not an object"},
      {"trades", R"({"categories": [], "close_reasons": [], "shops": {"11": [{"status": "topay"}]}})",
       "a trade of shop 11 needs"},
      {"trades", R"({"categories": [], "close_reasons": [], "shops": {"11": [{"status": "topay", "trade": {"tid": "E1",
       "fans_info": {}, "orders": [{"oid": "9"}]}}]}})", "an item of trade E1 has no whole-number \"oid\""},
      {"outlets", R"({"shops": {"11": [{"id": "1", "name": "n", "image": []}]}, "next_id": 2, "places": []})",
       "an outlet of shop 11 needs"},
      {"outlets", R"({"shops": {}, "next_id": 2, "places": [{"address": "a"}]})", "a place needs a text \"district\""},
      {"trades", R"({"categories": [], "close_reasons": [], "shops": {}, "settings": []})", "\"settings\" is not an object"},
      {"goods", R"({"categories": [], "freight_templates": [], "member_levels": [], "shops": {}})",
       "\"customer_tags\" is not a list"},
      {"goods", R"({"categories": [], "freight_templates": [], "member_levels": [], "customer_tags": [],
       "shops": {"11": {"tags": [], "items": [{"num_iid": 1, "title": "t", "price": 5}]}}})",
       "an item of shop 11 needs a text \"price\""},
      {"goods", R"({"categories": [], "freight_templates": [], "member_levels": [], "customer_tags": [],
       "shops": {"11": {"tags": [{"id": "9", "name": "g"}], "items": []}}})", "a group of shop 11 needs"},
      {"cards", R"({"shops": {}, "next_id": 1, "selections": {}, "customers": {}, "stores": [{"store_id": "s1"}]})",
       "a store needs a \"store_id\" of digits"},
      {"goods", R"({"categories": [], "freight_templates": [], "member_levels": [], "customer_tags": [],
       "shops": {"11": {"tags": [], "items": [{"num_iid": 7, "title": "t", "price": "76.00", "post_fee": "0.00",
       "created": "c", "num": 2, "sold_num": 0, "is_listing": true, "is_lock": false, "is_supplier_item": false,
       "item_imgs": [], "tag_ids": [], "skus": [{"price": "76.00"}, {"price": "60.00"}]}]}}})",
       "an item of shop 11 (7) is priced 76.00, not its lowest SKU price 60.00"},
  };
  // Several cases share a file name, so the trace alone does not tell them apart; the message
  // printed on a mismatch does.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto texts = sampleTexts();
    // An empty optional means the key is erased, which differs from a file that is present with
    // bad content.
    if (c.text) {
      texts[c.file] = *c.text;
    } else {
      texts.erase(c.file);
    }
    auto loaded = localplatform::SampleData::fromTexts(texts);
    // Has to stop the test on failure, because error() is read from the result right after.
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().message.find(c.expected), std::string::npos) << loaded.error().message;
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with the file's name.
    EXPECT_EQ(loaded.error().message.rfind(std::string(c.file) + ".json", 0), 0u) << loaded.error().message;
  }
  EXPECT_FALSE(localplatform::SampleData::load(mztest::TestEnvironment::home() / "no-data"));
}

// Every picture address of the sample data (a text naming a PNG or JPEG file, or a cloud-store
// rendition of one) is a path that the static-file or the web host answers with a real picture: an
// outside host, or a path answered with a page or nothing, is a picture the client fails to load.
TEST_F(LocalPlatformTest, EveryPictureTheSampleDataNamesIsServedAsAPicture) {
  // A set, so an address named by many records is requested once and the size check below counts
  // distinct addresses.
  std::set<std::string> addresses;
  // Held in a std::function because the lambda calls itself by name, which a plain auto variable
  // would not allow.
  std::function<void(const json&)> walk = [&](const json& value) {
    // True for arrays and objects alike. Iterating an object yields its values, so keys are never
    // taken for addresses.
    if (value.is_structured()) {
      for (const auto& item : value) walk(item);
      return;
    }
    if (!value.is_string()) return;
    const auto& text = value.get_ref<const std::string&>();
    // Drops the rendition suffix before the extension is tested: "/a/B.PNG!x" becomes "/a/B.PNG",
    // then "/a/b.png". Without a '!' find gives npos and the whole text stays. Only this copy is
    // altered; the set gets the original text, which is what a client would request.
    std::string file = text.substr(0, text.find('!'));
    // The unsigned char parameter matters: the texts hold UTF-8, and tolower is undefined for the
    // negative values its bytes can have as plain char.
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* extension : {".png", ".jpg", ".jpeg"}) {
      // The size must exceed the extension's, so a bare ".png" with no file name is not counted.
      if (file.size() > std::strlen(extension) && file.ends_with(extension)) addresses.insert(text);
    }
  };
  for (const auto& [name, text] : sampleTexts()) walk(json::parse(text));
  // Keeps the loop below from passing on nothing, should the walk stop finding addresses.
  ASSERT_GT(addresses.size(), 20u);
  // Decoding the body is the real test, since an HTML page can also come with status 200. A
  // request that got no reply counts as not served.
  auto servedAsPicture = [&](const char* host, const std::string& path) {
    auto reply = client(host).Get(path);
    return reply && reply->status == 200 && static_cast<bool>(platform::ImageCodec::decode(reply->body));
  };
  for (const auto& address : addresses) {
    EXPECT_TRUE(address.starts_with("/")) << address << " is on an outside host";
    // The expectation above does not end the test, so an outside address is skipped here and the
    // remaining ones are still checked.
    if (!address.starts_with("/")) continue;
    // One host is enough; the web host is asked only when the static-file host did not give a
    // picture.
    EXPECT_TRUE(servedAsPicture("MZ_STATIC_FILE_URL", address) || servedAsPicture("MZ_MOBILE_WEB_URL", address))
        << address << " is not served as a picture";
  }
}

// Runs the steps in the order they depend on each other: sign in, get a token, upload with that
// token, then fetch the returned address and compare the bytes.
TEST_F(LocalPlatformTest, AnUploadIsKeptAndServedByTheStaticFileHost) {
  signIn();
  auto token = await<std::string>([](auto done) { MZQiniuTokenService::getQiniuUploadTokenWithFansType(std::nullopt, std::move(done)); });
  ASSERT_TRUE(token) << token.error();
  const std::string bytes = "#!AMR\n\x3c\x00\x00";
  auto uploaded = await<json>([&](auto done) {
    MZQiniuService::uploadToQiniuWithData(bytes, MZQiniuService::kAmr, *token, nullptr, std::move(done));
  });
  ASSERT_TRUE(uploaded) << uploaded.error();
  const std::string url = (*uploaded)["attachment_full_url"];
  // The address must start with the configured base, because the next request cuts off exactly
  // that many characters to get the path.
  ASSERT_EQ(url.rfind(config.staticFileBase, 0), 0u) << url;
  auto served = client("MZ_STATIC_FILE_URL").Get(url.substr(config.staticFileBase.size()));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, bytes);
  EXPECT_EQ(served->get_header_value("Content-Type"), "audio/AMR");

  // The same bytes and type with a token the platform did not issue, so the token is the only
  // reason left for the refusal.
  auto refused = await<json>([&](auto done) {
    MZQiniuService::uploadToQiniuWithData(bytes, MZQiniuService::kAmr, "made-up", nullptr, std::move(done));
  });
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace lptest
