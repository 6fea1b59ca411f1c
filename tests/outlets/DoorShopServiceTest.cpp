// The outlet record, the hours entry and every outlet call: parameters sent, replies read, and the
// refusals that send nothing.
#include <gtest/gtest.h>

#include "outlets/MZDoorShopBSTimeModel.h"
#include "outlets/MZDoorShopService.h"
#include "service/PLServiceError.h"
#include "tests/outlets/OutletsTestSupport.h"

namespace outletstest {
namespace {

using nlohmann::json;
using S = MZDoorShopService;

// Calls the service directly with a signed-in account and no screens. call() runs one request to
// its end, lastSent() shows what went out, and record() gives an outlet complete enough to be
// added or updated.
class DoorShopService : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Hands `start` a completion that stores its result, then settles so that it runs while `got`
  // still exists. The return value has two layers: an empty optional means the completion never
  // ran, and the Result inside tells success from failure. Hence `got && *got` for a success and
  // `got && !*got` for an error.
  template <class T>
  std::optional<platform::Result<T>> call(std::function<void(PLResultCompletion<T>)> start) {
    std::optional<platform::Result<T>> got;
    start({[&got](platform::Result<T> r) { got = std::move(r); }, "test"});
    mztest::settle();
    return got;
  }
  // Looks at the newest request to the method. If none was sent the map is empty, and at() on it
  // throws, which fails the test.
  std::map<std::string, std::string> lastSent(std::string_view method) {
    auto sent = requestsTo(gateway(method));
    return sent.empty() ? std::map<std::string, std::string>{} : sent.back().parameters();
  }
  static std::shared_ptr<MZDoorShopModel> record() {
    auto shop = std::make_shared<MZDoorShopModel>(*MZDoorShopModel::fromDictionary(outlet("9")));
    // A single element holding both addresses joined by a comma, which is the text the add test
    // expects in the image parameter.
    shop->image = {"http://img/9a.jpg,http://img/9b.jpg"};
    shop->business_hours_advanced = std::vector<json>{};
    return shop;
  }
};

TEST_F(DoorShopService, AReplyItemMapsWithItsOptionalKeysAndDropsEmptyPictureAddresses) {
  struct Case {
    const char* name;
    json changes;
    bool maps;
  };
  // A null makes outlet() drop the key, so these cases show what a reply may lack: store_id, id
  // and image_thumb may be missing, while a missing name, description, hours list or latitude
  // fails the whole record.
  const std::vector<Case> cases = {
      {"whole", json::object(), true},
      {"without store_id, id and image_thumb", {{"store_id", nullptr}, {"id", nullptr}, {"image_thumb", nullptr}}, true},
      {"without name", {{"name", nullptr}}, false},
      {"without description", {{"description", nullptr}}, false},
      {"without business_hours_advanced", {{"business_hours_advanced", nullptr}}, false},
      {"without lat", {{"lat", nullptr}}, false},
      {"with an object for a picture", {{"image", {json::object()}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<bool>(MZDoorShopModel::fromDictionary(outlet("1", c.changes))), c.maps);
  }
  // Empty addresses are dropped and the order is kept, so four pictures become a.jpg and b.jpg.
  // is_self_fetch comes as the number 1 and has to read as true.
  auto shop = MZDoorShopModel::fromDictionary(
      outlet("1", {{"image", {"", "a.jpg", "", "b.jpg"}}, {"image_thumb", {"a!t", ""}}, {"is_self_fetch", 1}}));
  ASSERT_TRUE(shop) << shop.error();
  EXPECT_EQ(shop->describe, "介绍1");
  EXPECT_EQ(shop->image, (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(shop->image_thumb, (std::vector<std::string>{"a!t"}));
  EXPECT_TRUE(shop->is_self_fetch);
  // The setters append, never replace.
  shop->setImage({"", "c.jpg"});
  EXPECT_EQ(shop->image, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  const MZDoorShopModel fresh;
  EXPECT_EQ(fresh.name, "");
  EXPECT_TRUE(fresh.image.empty());
  // A new record has no hours list at all, which differs from an empty one: the add request sends
  // an empty list as "[]" but is refused when the list is missing.
  EXPECT_FALSE(fresh.business_hours_advanced);
}

TEST_F(DoorShopService, AnHoursEntryIsReadFromAnObjectOrItsJsonText) {
  const json object = {{"open_time", "09:00"}, {"close_time", "18:00"}, {"weekdays", {"周一", "周三"}}};
  struct Case {
    const char* name;
    json element;
    bool reads;
  };
  // An entry is read from an object or from text that parses to one. Cut-off text, "[1]" (valid
  // JSON, but a list) and the bare number 5 have to give no entry rather than throw.
  const std::vector<Case> cases = {
      {"object", object, true},
      {"text", object.dump(), true},
      {"text that is no JSON", "{\"open_time\": ", false},
      {"text of a list", "[1]", false},
      {"object without weekdays", {{"open_time", "09:00"}, {"close_time", "18:00"}}, false},
      {"number", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto entry = MZDoorShopBSTimeModel::fromObjectOrText(c.element);
    ASSERT_EQ(entry.has_value(), c.reads);
    if (entry) {
      EXPECT_EQ(entry->weekdays, (std::vector<std::string>{"周一", "周三"}));
    }
  }
  // Comparing the dumped text also fixes the key order: open_time, close_time, weekdays.
  EXPECT_EQ(MZDoorShopBSTimeModel::fromObjectOrText(object)->toObject().dump(),
            R"({"open_time":"09:00","close_time":"18:00","weekdays":["周一","周三"]})");
}

TEST_F(DoorShopService, TheListSendsItsTypeKeywordAndPagingAsAsked) {
  http->on("GET", gateway(S::kList.path)).json(listReply(1, 2));
  struct Case {
    std::optional<std::string> keyword;
    std::int64_t type;
    std::optional<std::int64_t> page_no, page_size;
    std::map<std::string, std::string> expected;
  };
  // An unset argument leaves its parameter out, but an empty keyword is still sent. Type 1 goes
  // out as store and 2 as self_fetch, while 0 and the unlisted 3 send no type.
  const std::vector<Case> cases = {
      {std::nullopt, 0, 1, 20, {{"page_no", "1"}, {"page_size", "20"}}},
      {std::nullopt, 1, 2, std::nullopt, {{"page_no", "2"}, {"type", "store"}}},
      {std::nullopt, 2, std::nullopt, std::nullopt, {{"type", "self_fetch"}}},
      {std::nullopt, 3, std::nullopt, std::nullopt, {}},
      {"", 0, 1, std::nullopt, {{"keyword", ""}, {"page_no", "1"}}},
      {"西湖", 0, std::nullopt, 60, {{"keyword", "西湖"}, {"page_size", "60"}}},
  };
  for (const auto& c : cases) {
    auto got = call<MZDoorShopListReply>([&](auto done) {
      S::getDoorShopListWithKeyword(c.keyword, c.type, c.page_no, c.page_size, std::move(done));
    });
    ASSERT_TRUE(got && *got);
    auto sent = lastSent(S::kList.path);
    // The maps are compared whole, so an extra parameter fails as surely as a missing one; the
    // token is taken out because it is not among the arguments under test.
    sent.erase("access_token");
    EXPECT_EQ(sent, c.expected);
  }
}

TEST_F(DoorShopService, AListReplyGivesTheModelsAndTheRawListOrAnError) {
  auto reply = listReply(1, 2);
  auto page = S::listFromReply(reply);
  ASSERT_TRUE(page) << page.error();
  ASSERT_EQ(page->models.size(), 2u);
  EXPECT_EQ(page->models[1]->name, "网点2");
  // The page carries the list as received beside the models made from it.
  EXPECT_EQ(page->list, reply["response"]["list"]);
  // One bad item refuses the whole reply: the first outlet is intact, yet no page comes back once
  // the second lacks phone2. The screen's cache is more lenient and skips just the bad row.
  reply["response"]["list"][1].erase("phone2");
  EXPECT_FALSE(S::listFromReply(reply));
  EXPECT_EQ(S::listFromReply({{"response", {{"list", "none"}}}}).error().code, PLServiceError::kDownloadWithoutFile);
  http->on("GET", gateway(S::kList.path)).json({{"error_response", {{"code", 50001}, {"msg", "网点服务不可用"}}}});
  auto failed = call<MZDoorShopListReply>([](auto done) { S::getDoorShopListWithKeyword(std::nullopt, 0, 1, 20, std::move(done)); });
  ASSERT_TRUE(failed && !*failed);
  // The server's own text becomes the error message, and serverResponse is set as well.
  EXPECT_EQ(failed->error().message, "网点服务不可用");
  EXPECT_TRUE(failed->error().serverResponse);
}

TEST_F(DoorShopService, AnEmptyIdIsRefusedWithoutARequest) {
  // An unset id and an empty one are treated alike. The completion still runs, with
  // kArgumentError, so a caller waiting for an answer gets one.
  for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto detail = call<std::shared_ptr<MZDoorShopModel>>([&](auto done) { S::getDoorShopDetail(id, std::move(done)); });
    auto removed = call<bool>([&](auto done) { S::deleteDoorShop(id, std::move(done)); });
    ASSERT_TRUE(detail && removed);
    EXPECT_EQ(detail->error().code, PLServiceError::kArgumentError);
    EXPECT_EQ(removed->error().code, PLServiceError::kArgumentError);
  }
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(DoorShopService, DetailAndDeleteSendTheId) {
  http->on("POST", gateway(S::kGet.path)).json({{"response", outlet("5")}});
  // The flag is the text "true" here, and true and 1 in the add and update replies below; all
  // three have to read as success.
  http->on("POST", gateway(S::kDelete.path)).json({{"response", {{"is_success", "true"}}}});
  auto detail = call<std::shared_ptr<MZDoorShopModel>>([](auto done) { S::getDoorShopDetail("5", std::move(done)); });
  ASSERT_TRUE(detail && *detail);
  EXPECT_EQ((**detail)->address, "文三路5号");
  EXPECT_EQ(lastSent(S::kGet.path).at("id"), "5");
  auto removed = call<bool>([](auto done) { S::deleteDoorShop("5", std::move(done)); });
  ASSERT_TRUE(removed && *removed);
  EXPECT_TRUE(**removed);
  // Delete and update name their method among the parameters; add does not.
  EXPECT_EQ(lastSent(S::kDelete.path).at("method"), "mzv.offline/1.0.0/delete");
  EXPECT_EQ(lastSent(S::kDelete.path).at("id"), "5");
}

TEST_F(DoorShopService, AddSendsSixteenParametersAndUpdateEighteen) {
  http->on("POST", gateway(S::kAdd.path)).json({{"response", {{"is_success", true}}}});
  http->on("POST", gateway(S::kUpdate.path)).json({{"response", {{"is_success", 1}}}});
  auto shop = record();
  // Area and city may be unset: they go out as empty text, whereas the fields in the refusal test
  // below stop the request.
  shop->area.reset();
  shop->city.reset();
  shop->business_hours = "每天营业";
  shop->is_self_fetch = true;
  auto added = call<bool>([&](auto done) { S::addDoorShop(shop, std::move(done)); });
  ASSERT_TRUE(added && *added && **added);
  auto sent = lastSent(S::kAdd.path);
  sent.erase("access_token");
  const std::map<std::string, std::string> expected = {
      {"name", "网点9"},
      {"phone1", "0571"},
      {"phone2", "87001234"},
      {"area", ""},
      {"county_id", "330106"},
      {"address", "文三路9号"},
      {"province", "浙江省"},
      {"city", ""},
      {"image", "http://img/9a.jpg,http://img/9b.jpg"},
      {"business_hours", "每天营业"},
      {"business_hours_advanced", "[]"},
      {"is_self_fetch", "1"},
      {"is_store", "1"},
      {"description", "介绍9"},
      {"lng", "120.13"},
      {"lat", "30.28"},
  };
  EXPECT_EQ(sent, expected);
  auto updated = call<bool>([&](auto done) { S::updateDoorShop(shop, std::move(done)); });
  ASSERT_TRUE(updated && *updated && **updated);
  auto sentUpdate = lastSent(S::kUpdate.path);
  sentUpdate.erase("access_token");
  // Update sends the sixteen add parameters plus method and id, 16 + 2 = 18.
  auto expectedUpdate = expected;
  expectedUpdate["method"] = "mzv.offline/1.0.0/update";
  expectedUpdate["id"] = "9";
  EXPECT_EQ(sentUpdate, expectedUpdate);
}

TEST_F(DoorShopService, TheHoursListIsSentAsPrettyPrintedJson) {
  http->on("POST", gateway(S::kAdd.path)).json({{"response", {{"is_success", true}}}});
  auto shop = record();
  MZDoorShopBSTimeModel entry{"09:00", "18:00", {"周一", "周二"}};
  shop->business_hours_advanced = std::vector<json>{entry.toObject()};
  ASSERT_TRUE(call<bool>([&](auto done) { S::addDoorShop(shop, std::move(done)); }));
  EXPECT_EQ(lastSent(S::kAdd.path).at("business_hours_advanced"),
            "[\n  {\n    \"open_time\": \"09:00\",\n    \"close_time\": \"18:00\",\n    \"weekdays\": [\n      \"周一\",\n"
            "      \"周二\"\n    ]\n  }\n]");
}

TEST_F(DoorShopService, ARecordLackingAFieldTheRequestReadsIsRefusedWithoutARequest) {
  struct Case {
    const char* name;
    std::function<void(MZDoorShopModel&)> change;
    bool updateOnly = false;
  };
  const std::vector<Case> cases = {
      {"no hours list", [](MZDoorShopModel& s) { s.business_hours_advanced.reset(); }},
      {"no picture text", [](MZDoorShopModel& s) { s.image.clear(); }},
      {"no first phone", [](MZDoorShopModel& s) { s.phone1.reset(); }},
      {"no second phone", [](MZDoorShopModel& s) { s.phone2.reset(); }},
      {"no description", [](MZDoorShopModel& s) { s.describe.reset(); }},
      {"no longitude", [](MZDoorShopModel& s) { s.lng.reset(); }},
      {"no latitude", [](MZDoorShopModel& s) { s.lat.reset(); }},
      {"no id", [](MZDoorShopModel& s) { s.id.reset(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case, so that exactly one field is lacking.
    auto shop = record();
    c.change(*shop);
    auto updated = call<bool>([&](auto done) { S::updateDoorShop(shop, std::move(done)); });
    ASSERT_TRUE(updated && !*updated);
    EXPECT_EQ(updated->error().code, PLServiceError::kArgumentError);
    EXPECT_EQ(updated->error().message, "参数错误");
    // Adding needs no id, so this record would be sent and the final check for no requests would
    // fail.
    if (c.updateOnly) continue;
    auto added = call<bool>([&](auto done) { S::addDoorShop(shop, std::move(done)); });
    ASSERT_TRUE(added && !*added);
    EXPECT_EQ(added->error().code, PLServiceError::kArgumentError);
  }
  // A null record has to be refused like an incomplete one, not dereferenced.
  auto none = call<bool>([](auto done) { S::addDoorShop(nullptr, std::move(done)); });
  ASSERT_TRUE(none && !*none);
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(DoorShopService, AReplyThatIsNoObjectOrLacksTheFlagIsNoSuccess) {
  auto& stub = http->on("POST", gateway(S::kAdd.path)).reply(200, "application/json", "[1]");
  auto shop = record();
  auto listReply = call<bool>([&](auto done) { S::addDoorShop(shop, std::move(done)); });
  ASSERT_TRUE(listReply);
  // The reply is valid JSON but a list. Either an error or a false flag is accepted; what must not
  // happen is a reported success.
  EXPECT_TRUE(!*listReply || !**listReply);
  stub.json({{"response", json::object()}});
  auto noFlag = call<bool>([&](auto done) { S::addDoorShop(shop, std::move(done)); });
  ASSERT_TRUE(noFlag && *noFlag);
  // Without the flag the call itself succeeds and its value is false, so a caller has to look at
  // both.
  EXPECT_FALSE(**noFlag);
}

}  // namespace
}  // namespace outletstest
