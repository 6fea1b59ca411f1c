/*
 * Checks how a tree of provinces, cities and districts is built from the server's flat list, from
 * a nested form of names and from its own stored form, and then how the address service asks for
 * regions and stores them. The tree tests call AreaModel and MZAddressPicker directly. The service
 * tests sign in, stub the regions endpoint and count the requests that reach it. flatList() feeds
 * both groups, so a change to its records or their order shifts the expected names in several
 * tests. A service callback fills a local optional: reading it before mztest::settle() proves an
 * answer inside the call.
 */
#include <gtest/gtest.h>

#include "service/PLServiceError.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZAddressService.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;

constexpr const char* kRegions = "/gw/oauthentry/mzv.regions/1.0.0/get";

// A parent of 0 makes the record a province. Ids go in as numbers and come out of the tree as
// text, so 330000 is later compared with "330000".
json record(long long id, long long parent, const std::string& name) {
  return {{"id", id}, {"parent_id", parent}, {"name", name}};
}

// Works for provinces, cities and districts alike, since it needs only an optional name. A node
// without a name shows as "?", which fails the comparison instead of throwing.
std::vector<std::string> names(const auto& list) {
  std::vector<std::string> out;
  for (const auto& node : list) out.push_back(node.name.value_or("?"));
  return out;
}

// Two provinces, one listed after its own cities, a city without districts, a record below the
// district level, an orphan and records without ids.
json flatList() {
  // 西湖区 and 杭州市 stand before 浙江省, so a builder that expects parents first would lose them. Of the
  // odd records at the end only 无号省 reaches the tree: 北山街道 hangs below a district, 无主之城 names a
  // parent that is not listed, and 无父省 names none.
  return json::array({record(330100, 330000, "杭州市"), record(330106, 330100, "西湖区"), record(330000, 0, "浙江省"),
                      record(110000, 0, "北京市"), record(330200, 330000, "宁波市"), record(330102, 330100, "上城区"),
                      record(110100, 110000, "北京市"), record(330106001, 330106, "北山街道"),
                      record(990100, 990000, "无主之城"), json{{"parent_id", 0}, {"name", "无号省"}},
                      json{{"id", 770000}, {"name", "无父省"}}, json("not a record")});
}

TEST(RegionTree, TheFlatListBuildsTheTreeInListOrder) {
  const auto tree = AreaModel::fromServer(flatList());
  // Parent 0 is what makes a province: 无号省 has it and is kept without an id, while 无父省 has an id
  // but no parent and is left out.
  EXPECT_EQ(names(tree.provinces), (std::vector<std::string>{"浙江省", "北京市", "无号省"}));
  const auto& zhejiang = tree.provinces[0];
  EXPECT_EQ(zhejiang.self_id, "330000");
  EXPECT_EQ(zhejiang.parent_id, "0");
  EXPECT_EQ(names(zhejiang.cities), (std::vector<std::string>{"杭州市", "宁波市"}));
  EXPECT_EQ(names(zhejiang.cities[0].blocks), (std::vector<std::string>{"西湖区", "上城区"}));
  EXPECT_TRUE(zhejiang.cities[1].blocks.empty());  // a city without districts
  EXPECT_EQ(zhejiang.cities[0].blocks[0].parent_id, "330100");
  EXPECT_FALSE(tree.provinces[2].self_id);  // no id: a province that no record can name as parent
  EXPECT_TRUE(tree.provinces[2].cities.empty());
  // The flat lists hold just what hangs in the tree, so the orphan 无主之城 is absent. The 北京市 here is
  // the city 110100, not the province of the same name.
  EXPECT_EQ(names(tree.allCities), (std::vector<std::string>{"杭州市", "宁波市", "北京市"}));
  EXPECT_EQ(names(tree.allBlocks), (std::vector<std::string>{"西湖区", "上城区"}));
  EXPECT_EQ(tree.allBlocks[0], zhejiang.cities[0].blocks[0]);
}

TEST(RegionTree, AnythingButAListIsAnEmptyTree) {
  // Null, an object, a text, a number and an empty list all end in the same empty tree. fromServer
  // reports no error here, so a caller learns only that there are no regions.
  for (const json& regions : {json(), json::object(), json("330000"), json(3), json::array()}) {
    const auto tree = AreaModel::fromServer(regions);
    EXPECT_TRUE(tree.empty()) << regions;
    EXPECT_TRUE(tree.allCities.empty());
    EXPECT_TRUE(tree.allBlocks.empty());
  }
}

// The keys "0" and "1" give the order, not the place in the text: "1" is written first, yet 浙江省
// under "0" comes out first. The same holds one level down for 杭州市 and 宁波市.
TEST(RegionTree, TheNestedNameFormBuildsATreeOfNames) {
  const json info = json::parse(R"({
    "1": {"江苏省": {"0": {"南京市": ["玄武区"]}}},
    "0": {"浙江省": {"1": {"宁波市": []}, "0": {"杭州市": ["西湖区", "上城区"]}}}
  })");
  const auto tree = AreaModel::fromAreaInfo(info);
  EXPECT_EQ(names(tree.provinces), (std::vector<std::string>{"浙江省", "江苏省"}));
  EXPECT_EQ(names(tree.provinces[0].cities), (std::vector<std::string>{"杭州市", "宁波市"}));
  // The flat list follows the ordered tree, province by province: the two cities of 浙江省 come
  // first, then 南京市.
  EXPECT_EQ(names(tree.allCities), (std::vector<std::string>{"杭州市", "宁波市", "南京市"}));
  EXPECT_EQ(names(tree.allBlocks), (std::vector<std::string>{"西湖区", "上城区", "玄武区"}));
  // This form carries names only, so its nodes have no ids and cannot be matched by id.
  EXPECT_FALSE(tree.allBlocks[0].self_id);
  EXPECT_TRUE(AreaModel::fromAreaInfo(json::array()).empty());
  // Plain text where a province's object belongs yields no province at all, not one without
  // cities.
  EXPECT_TRUE(AreaModel::fromAreaInfo({{"0", "浙江省"}}).empty());
}

TEST(RegionTree, TheStoredFormReadsBackTheSameTree) {
  const auto tree = AreaModel::fromServer(flatList());
  const json stored = tree.archive();
  // The keys are checked first because operator[] on a const json must not be used with a key that
  // is absent.
  for (const char* key : {"provinces", "allBlocks", "allCities"}) EXPECT_TRUE(stored.at(key).is_array()) << key;
  const json& city = stored["provinces"][0]["cities"][0];
  EXPECT_EQ(city["name"], "杭州市");
  EXPECT_EQ(city["self_id"], "330100");
  EXPECT_EQ(city["parent_id"], "330000");
  EXPECT_EQ(city["blocks"][1]["name"], "上城区");
  // Going through dump() and parse() tests the tree as text, the way it would be kept, so a value
  // that does not survive JSON text would show up.
  auto again = AreaModel::fromArchive(json::parse(stored.dump()));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, tree);
}

TEST(RegionTree, ADamagedStoredFormIsAnErrorNotAPartTree) {
  const json good = AreaModel::fromServer(flatList()).archive();
  // One way to spoil a valid archive. Each damage function changes a single thing, so a failure
  // points at the one check that let it pass.
  struct Case {
    const char* what;
    std::function<void(json&)> damage;
  };
  // The damage reaches the root, a province, a city and both flat lists. The lists are stored
  // beside the nested nodes, so a sound "provinces" part does not make up for a bad "allBlocks"
  // entry.
  const std::vector<Case> cases = {
      {"not an object", [](json& j) { j = json::array(); }},
      {"no provinces", [](json& j) { j.erase("provinces"); }},
      {"provinces not a list", [](json& j) { j["provinces"] = json::object(); }},
      {"a province not an object", [](json& j) { j["provinces"][1] = "北京市"; }},
      {"a name that is a number", [](json& j) { j["provinces"][0]["name"] = 330000; }},
      {"cities missing", [](json& j) { j["provinces"][0].erase("cities"); }},
      {"blocks not a list", [](json& j) { j["provinces"][0]["cities"][0]["blocks"] = "西湖区"; }},
      {"allCities missing", [](json& j) { j.erase("allCities"); }},
      {"a stored district with a bad id", [](json& j) { j["allBlocks"][0]["self_id"] = json::array(); }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps the damage from adding up.
    json damaged = good;
    c.damage(damaged);
    auto tree = AreaModel::fromArchive(damaged);
    // This must stop the test, because the next line reads error(), which a successful result does
    // not have.
    ASSERT_FALSE(tree) << c.what;
    EXPECT_NE(tree.error().message.find("region archive"), std::string::npos) << c.what;
  }
}

TEST(RegionTree, TheBundledRegionsCoverTheSampleRegionsWithTheirIds) {
  auto tree = MZAddressPicker::loadBundledAreas();
  ASSERT_TRUE(tree) << tree.error();
  // A lower bound, so the bundled data may gain provinces without breaking the test.
  EXPECT_GE(tree->provinces.size(), 31u);
  for (const auto& p : tree->provinces) {
    // The optional is tested before it is read. The rule is six digits ending in "0000", as in
    // "330000".
    ASSERT_TRUE(p.self_id && p.self_id->size() == 6 && p.self_id->ends_with("0000")) << p.description();
    EXPECT_EQ(p.parent_id, "0");
    for (const auto& c : p.cities) {
      EXPECT_EQ(c.parent_id, p.self_id);
      // A city shares its province's first two digits: "330100" and "330000" both start with "33".
      // The parent_id check above does not cover this, since it looks only at the stored link.
      EXPECT_EQ(c.self_id->substr(0, 2), p.self_id->substr(0, 2)) << c.description();
      for (const auto& b : c.blocks) EXPECT_EQ(b.parent_id, c.self_id) << b.description();
    }
  }
  // The first district with the id decides, so a wrong name fails at once and a later duplicate is
  // not looked at. A node without an id matches nothing.
  const auto has = [&](const std::string& id, const std::string& name) {
    for (const auto& b : tree->allBlocks) {
      if (b.self_id == id) return b.name == name;
    }
    return false;
  };
  for (auto [id, name] : std::vector<std::pair<std::string, std::string>>{
           {"330106", "西湖区"}, {"330102", "上城区"}, {"330105", "拱墅区"}, {"330108", "滨江区"},
           {"330203", "海曙区"}, {"110105", "朝阳区"}, {"310101", "黄浦区"}}) {
    EXPECT_TRUE(has(id, name)) << id;
  }
}

// ---- the service ----

class AddressServiceTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Counts the requests made since the test began, which is why the tests compare with an earlier
  // count when several cases share one fixture.
  std::size_t sent() { return requestsTo(kRegions).size(); }
};

TEST_F(AddressServiceTest, RegionQueriesNeedTheirIdsBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    std::string id, parent;
    long long level;
    bool refused;
  };
  // The cases trace one rule: levels 0 and 1 need neither id, level 2 needs the parent, level 3 is
  // refused without the parent even when the id is given, and level 4 needs both. Level -1 is
  // refused like a high level instead of passing as one below 1.
  const std::vector<Case> cases = {
      {"district without its id", "", "330100", 4, true},
      {"district without its city", "330106", "", 4, true},
      {"level 3 without a parent", "330106", "", 3, true},
      {"level 2 without a parent", "", "", 2, true},
      {"a negative level counts as large", "", "", -1, true},
      {"level 1 with neither id", "", "", 1, false},
      {"level 0 with neither id", "", "", 0, false},
      {"level 2 with its parent", "", "330000", 2, false},
      {"level 4 with both", "330106", "330100", 4, false},
  };
  http->on("POST", kRegions).json({{"response", {{"regions", json::array()}}}});
  for (const auto& c : cases) {
    const auto before = sent();
    // Empty means the callback has not run, which is different from a callback that brought an
    // error.
    std::optional<platform::Result<json>> answer;
    auto task = MZAddressService::getAreaInfoWithRegionId(c.id, c.parent, c.level, PLCachePolicy::kNetworkOnly,
                                                          {[&](platform::Result<json> r) { answer = std::move(r); }, "q"});
    if (c.refused) {
      ASSERT_TRUE(answer) << c.what;  // answered inside the call
      ASSERT_FALSE(*answer) << c.what;
      EXPECT_EQ(answer->error().code, PLServiceError::kArgumentError) << c.what;
      EXPECT_EQ(answer->error().message, "参数错误");
      EXPECT_FALSE(task) << c.what;
      // Settling before the count gives a request that was merely queued the chance to appear.
      mztest::settle();
      EXPECT_EQ(sent(), before) << c.what;
      continue;
    }
    mztest::settle();
    ASSERT_EQ(sent(), before + 1) << c.what;
    const auto parameters = http->requests().back().parameters();
    EXPECT_EQ(parameters.at("level"), std::to_string(c.level)) << c.what;
    // An empty id is left out of the request, not sent as an empty text.
    EXPECT_EQ(parameters.count("id"), c.id.empty() ? 0u : 1u) << c.what;
    EXPECT_EQ(parameters.count("parent_id"), c.parent.empty() ? 0u : 1u) << c.what;
    ASSERT_TRUE(answer && *answer) << c.what;
    // The first star opens the optional, the second the result. The JSON inside is the content of
    // "response", without that outer key.
    EXPECT_TRUE((**answer).contains("regions"));
  }
}

TEST_F(AddressServiceTest, TheStoredWholeListAnswersInsideTheCallAndNothingStoredIsAnEmptyTree) {
  std::optional<platform::Result<AreaModel>> answer;
  // With true the answer comes from the store. Nothing has been stored yet, and that counts as
  // success with an empty tree, not as an error.
  MZAddressService::getAllAddressInfoFromCache(true, {[&](platform::Result<AreaModel> t) { answer = std::move(t); }, "t"});
  ASSERT_TRUE(answer);
  ASSERT_TRUE(*answer) << answer->error();
  EXPECT_TRUE((*answer)->empty());
  mztest::settle();
  EXPECT_EQ(sent(), 0u);

  // The network answer is stored, and the stored one then answers at once.
  http->on("POST", kRegions).json({{"response", {{"regions", flatList()}}}});
  // Without the reset the answer of the previous call would satisfy the next check even if the
  // callback did not run.
  answer.reset();
  MZAddressService::getAllAddressInfoFromCache(false, {[&](platform::Result<AreaModel> t) { answer = std::move(t); }, "t"});
  mztest::settle();
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(sent(), 1u);
  // The whole list is asked for as level 0, the level that needs no ids.
  EXPECT_EQ(requestsTo(kRegions).back().parameters().at("level"), "0");
  answer.reset();
  MZAddressService::getAllAddressInfoFromCache(true, {[&](platform::Result<AreaModel> t) { answer = std::move(t); }, "t"});
  // Read without settling, so the stored tree must have arrived during the call itself.
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(names((*answer)->provinces), (std::vector<std::string>{"浙江省", "北京市", "无号省"}));
  EXPECT_EQ(sent(), 1u);
}

TEST_F(AddressServiceTest, TheWholeListPassesAFailureThrough) {
  http->on("POST", kRegions).json({{"error_response", {{"code", 50001}, {"msg", "地区服务繁忙"}}}});
  std::optional<platform::Result<AreaModel>> answer;
  MZAddressService::getAllAddressInfoFromCache(false, {[&](platform::Result<AreaModel> t) { answer = std::move(t); }, "t"});
  mztest::settle();
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  // The server's own code arrives unchanged instead of turning into an empty tree, as a missing
  // store does.
  EXPECT_EQ(answer->error().code, 50001);
}

TEST_F(AddressServiceTest, ADistrictComesWithItsCityAndProvinceOrIsNotFound) {
  struct Case {
    const char* what;
    json regions;
    bool found;
  };
  const json three = json::array({record(330106, 330100, "西湖区"), record(330000, 0, "浙江省"), record(330100, 330000, "杭州市")});
  // Found means exactly three records with the asked district among them. The city given twice
  // makes four and fails, and so do three records that hold 330102 in place of 330106.
  const std::vector<Case> cases = {
      {"all three in any order", three, true},
      {"two records", json::array({three[0], three[1]}), false},
      {"three without the district", json::array({three[1], three[2], record(330102, 330100, "上城区")}), false},
      {"four records", json::array({three[0], three[1], three[2], three[2]}), false},
      {"no regions", json(), false},
  };
  auto& stub = http->on("POST", kRegions);
  for (const auto& c : cases) {
    json response = json::object();
    // A null stands for a reply without the "regions" key, so that key is left out altogether.
    if (!c.regions.is_null()) response["regions"] = c.regions;
    stub.json({{"response", response}});
    // The district comes back from the top down: a province holding its city, which holds the
    // district.
    std::optional<platform::Result<Province>> answer;
    MZAddressService::getBlockInfoWithId("330106", "330100", {[&](platform::Result<Province> p) { answer = std::move(p); }, "d"});
    mztest::settle();
    ASSERT_TRUE(answer) << c.what;
    const auto parameters = http->requests().back().parameters();
    EXPECT_EQ(parameters.at("level"), "4");
    EXPECT_EQ(parameters.at("id"), "330106");
    EXPECT_EQ(parameters.at("parent_id"), "330100");
    if (c.found) {
      ASSERT_TRUE(*answer) << answer->error();
      EXPECT_EQ((*answer)->name, "浙江省");
      EXPECT_EQ((*answer)->cities.at(0).name, "杭州市");
      EXPECT_EQ((*answer)->cities.at(0).blocks.at(0).name, "西湖区");
    } else {
      ASSERT_FALSE(*answer) << c.what;
      EXPECT_EQ(answer->error().code, MZAddressService::kNotFound);
      EXPECT_EQ(answer->error().message, "找不到该地区");
      // The server answered without an error, so kNotFound is the client's own verdict. The error
      // still carries a server response.
      EXPECT_TRUE(answer->error().serverResponse);
    }
  }
}

}  // namespace
