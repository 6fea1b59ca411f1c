/*
 * Starts goods service calls against scripted HTTP replies and checks what was sent and what the
 * completion got. The tables pair a reply with a call; into() builds a completion that turns the
 * answer into one line through describe(), so answers of different types can sit in one table and
 * be compared as text. settle() has to run before a reply can be seen, except for refused
 * arguments, which complete at once. The last group calls parametersByProduct directly, with no
 * HTTP, and checks how an item becomes request parameters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "goods/MZProductService.h"
#include "tests/support/ListReplyReading.h"
#include "service/PLServiceError.h"
#include "tests/goods/GoodsTestSupport.h"

namespace {

using goodstest::fixture;
using goodstest::GoodsTest;
using nlohmann::json;
using Params = std::map<std::string, std::string>;

// What a completion received, as one comparable line.
std::string errorText(const platform::Error& e) {
  // A mapping error is written by its domain and any other error by its code, so a case can say
  // "error mapping" without naming a code.
  return e.domain == platform::kJsonMappingDomain ? "error mapping" : "error " + std::to_string(e.code);
}
// A reply that says no is a result of its own: "false" means that the call went through and was
// answered with failure, which is not the same as an error.
std::string describe(const platform::Result<bool>& r) {
  return r ? (*r ? "true" : "false") : errorText(r.error());
}
std::string describe(const platform::Result<std::int64_t>& r) {
  return r ? "total " + std::to_string(*r) : errorText(r.error());
}
// "messages none" and "messages 0" are kept apart, since an unset list blocks a later save and an
// empty one does not. An item without an id shows as "-".
std::string describe(const platform::Result<MZProductService::Item>& r) {
  if (!r) return errorText(r.error());
  return "item " + (*r)->produce_id.value_or("-") + " messages " +
         ((*r)->messages ? std::to_string((*r)->messages->size()) : "none");
}
// Wraps the saved item as a plain item result to reuse the line above, then adds the list row. A
// save can succeed without a row, and " no row" shows it.
std::string describe(const platform::Result<MZProductService::Saved>& r) {
  if (!r) return errorText(r.error());
  return describe(platform::Result<MZProductService::Item>(r->item)) +
         (r->listed ? " row " + std::to_string(r->listed->num_iid) : std::string(" no row"));
}
std::string describe(const platform::Result<MZProductModel>& r) {
  return r ? "list item " + std::to_string(r->num_iid) : errorText(r.error());
}
std::string describe(const platform::Result<MZGroupTotalModel>& r) {
  return r ? "group page " + std::to_string(r->items.size()) : errorText(r.error());
}
std::string describe(const platform::Result<MZProductResponse>& r) {
  return r ? "page " + std::to_string(r->items.size()) : errorText(r.error());
}
std::string describe(const platform::Result<MZProductService::Categories>& r) {
  return r ? "categories " + std::to_string(r->size()) : errorText(r.error());
}

// Builds a completion that writes its line to outcome and counts itself in calls, so a completion
// run twice is seen. It holds references to both: they must live until the reply has come, which
// is why the tests settle in the same scope. T picks the describe overload.
template <class T>
MZProductService::Completion<T> into(std::string& outcome, int& calls) {
  return {[&outcome, &calls](platform::Result<T> r) {
            ++calls;
            outcome = describe(r);
          },
          "goods test"};
}

// An item that passes the checks of parametersByProduct, for tests to break in one place. Title,
// cid, delivery_template_id and messages must be set; a delivery_template_id of 0 and an empty
// message list count as set. It has no produce_id, so tests of an update add one.
std::shared_ptr<ProductModel> newItem() {
  auto item = std::make_shared<ProductModel>();
  item->title = "新品";
  item->cid = 1001;
  item->price = "10";
  item->postFee = "0";
  item->count = "8";
  item->delivery_template_id = 0;
  item->messages.emplace();
  return item;
}

// One operation: the reply served at path, the call to make, and what must have been sent and
// received. path is a view, so it must point at text that outlives the table, such as the
// service's constants or a literal.
struct Case {
  const char* name;
  std::string_view path;  // the gateway method
  json reply;
  std::function<void(std::string&, int&)> start;
  Params sent;  // without the access token
  std::string outcome;
};

const std::string kList = MZProductService::listFields();
const std::string kFull = MZProductService::fullFields();

std::vector<Case> operationCases() {
  using S = MZProductService;
  // Success comes as "YES" here and failure as the number 0 in the next, so the cases cover a text
  // and a number for the same key.
  const json ok = {{"response", {{"is_success", "YES"}}}};
  const json notOk = {{"response", {{"is_success", 0}}}};
  return {
      {"categories", S::kCategories.path, fixture("categories.json"),
       [](auto& o, auto& c) { S::getProductCategoriesWithBlock(into<S::Categories>(o, c)); }, {}, "categories 2"},
      {"get one item to edit", S::kGet.path, fixture("item-full.json"),
       [](auto& o, auto& c) { S::getProductById("3021", into<S::Item>(o, c)); },
       {{"num_iid", "3021"}, {"fields", kFull}}, "item 3021 messages 2"},
      {"get a list item", S::kGet.path, json{{"response", {{"item", fixture("items-page.json")["response"]["items"][1]}}}},
       [](auto& o, auto& c) { S::getMZProductById("2", into<MZProductModel>(o, c)); },
       {{"num_iid", "2"}, {"fields", kList}}, "list item 2"},
      {"tags of one item", S::kUpdate.path, ok,
       [](auto& o, auto& c) { S::updateProductById("9", {{3, "a"}, {17, "b"}}, into<bool>(o, c)); },
       {{"num_iid", "9"}, {"tag_ids", "3,17"}}, "true"},
      {"delete one item: YES is success", S::kDelete.path, ok,
       [](auto& o, auto& c) { S::deleteProductById("9", into<bool>(o, c)); }, {{"num_iid", "9"}}, "true"},
      {"delete one item: 0 is failure", S::kDelete.path, notOk,
       [](auto& o, auto& c) { S::deleteProductById("9", into<bool>(o, c)); }, {{"num_iid", "9"}}, "false"},
      {"goods of a group", S::kItems.path, fixture("items-page.json"),
       [](auto& o, auto& c) { S::getProductsByTagId(17, 2, 20, into<MZGroupTotalModel>(o, c)); },
       {{"page_size", "20"}, {"page_no", "2"}, {"tag_id", "17"}, {"fields", kList}}, "group page 2"},
      {"goods by ids", S::kItems.path, fixture("items-page.json"),
       [](auto& o, auto& c) { S::getProductsByIds("1,2", into<MZGroupTotalModel>(o, c)); },
       {{"num_iids", "1,2"}, {"page_size", "50"}, {"page_no", "0"}, {"fields", kList}}, "group page 2"},
      {"goods by given parameters", "mzv.custom/1.0.0/get", fixture("items-page.json"),
       [](auto& o, auto& c) {
         // Sends the caller's parameters and method as they are; no field set or paging is added.
         S::getProductsByParameters({{"x", "y"}}, "mzv.custom/1.0.0/get", into<MZProductResponse>(o, c));
       },
       {{"x", "y"}}, "page 2"},
      {"query with text", S::kItems.path, fixture("items-page.json"),
       [](auto& o, auto& c) { S::getProductsByQueryString("衬衫", 1, 20, into<MZProductResponse>(o, c)); },
       {{"fields", kList}, {"page_size", "20"}, {"page_no", "1"}, {"q", "衬衫"}}, "page 2"},
      {"query without text sends no q", S::kItems.path, fixture("items-page.json"),
       [](auto& o, auto& c) { S::getProductsByQueryString("", 1, 20, into<MZProductResponse>(o, c)); },
       {{"fields", kList}, {"page_size", "20"}, {"page_no", "1"}}, "page 2"},
      {"on sale with a group and an activity", S::kOnSale.path, fixture("items-page.json"),
       [](auto& o, auto& c) {
         // The group of id 4 and the activity 12 become tag_id and current_activity_id. For goods
         // on sale the banner goes out as empty text and is not left out.
         S::getProductsByStatus(S::kStatusOnSale, MZTagModel{4, "g"}, 12, 1, 20, into<MZProductResponse>(o, c));
       },
       {{"fields", kList}, {"banner", ""}, {"page_size", "20"}, {"page_no", "1"}, {"tag_id", "4"},
        {"current_activity_id", "12"}},
       "page 2"},
      {"sold out", S::kInventory.path, fixture("items-page.json"),
       [](auto& o, auto& c) { S::getProductsByStatus(S::kStatusSoldOut, std::nullopt, 0, 1, 20, into<MZProductResponse>(o, c)); },
       {{"fields", kList}, {"banner", "sold_out"}, {"page_size", "20"}, {"page_no", "1"}}, "page 2"},
      {"in the warehouse", S::kInventory.path, fixture("items-page.json"),
       [](auto& o, auto& c) {
         // With no group and an activity of 0 neither key is sent, and the status picks the
         // banner, here for_shelved, over the same method as sold out goods.
         S::getProductsByStatus(S::kStatusInWarehouse, std::nullopt, 0, 3, 20, into<MZProductResponse>(o, c));
       },
       {{"fields", kList}, {"banner", "for_shelved"}, {"page_size", "20"}, {"page_no", "3"}}, "page 2"},
      {"search among goods on sale sends pages as text", S::kOnSale.path, fixture("items-page.json"),
       [](auto& o, auto& c) { S::getSearchProductsByPageSize(20, 2, "衬衫", into<MZProductResponse>(o, c)); },
       {{"fields", kList}, {"banner", ""}, {"page_size", "20"}, {"page_no", "2"}, {"q", "衬衫"}}, "page 2"},
      {"goods count of a group", S::kItems.path, json{{"response", {{"total_results", "6"}}}},
       [](auto& o, auto& c) { S::getUsedProductNumByTagId(4, into<std::int64_t>(o, c)); },
       {{"fields", "is_used"}, {"page_size", "1"}, {"page_no", "1"}, {"tag_id", "4"}}, "total 6"},
      {"on shelf", S::kListing.path, json{{"response", json::object()}},
       [](auto& o, auto& c) { S::putProduct("9", true, into<bool>(o, c)); }, {{"num_iid", "9"}, {"fields", "num_iid"}},
       "true"},
      {"off shelf", S::kDelisting.path, json{{"response", json::object()}},
       [](auto& o, auto& c) { S::putProduct("9", false, into<bool>(o, c)); }, {{"num_iid", "9"}, {"fields", "num_iid"}},
       "true"},
      {"several on shelf", S::kBatchListing.path, ok,
       [](auto& o, auto& c) { S::putProducts("1,2", true, into<bool>(o, c)); }, {{"num_iids", "1,2"}}, "true"},
      {"several off shelf", S::kBatchDelisting.path, notOk,
       [](auto& o, auto& c) { S::putProducts("1,2", false, into<bool>(o, c)); }, {{"num_iids", "1,2"}}, "false"},
      {"delete several", S::kBatchDelete.path, ok,
       [](auto& o, auto& c) { S::deleteProducts("1,2", into<bool>(o, c)); },
       {{"num_iids", "1,2"}, {"method", std::string(S::kBatchDelete.path)}}, "true"},
  };
}

TEST_F(GoodsTest, EveryOperationSendsItsParametersAndMapsItsReply) {
  for (const auto& c : operationCases()) {
    SCOPED_TRACE(c.name);
    // A new script for each case, so the request list holds this case's requests alone and a reply
    // cannot serve another case.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(std::string(c.path))).json(c.reply);
    std::string outcome;
    int calls = 0;
    c.start(outcome, calls);
    mztest::settle();
    // Exactly one call: a completion left out and one run twice are both caught.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(outcome, c.outcome);
    const auto requests = scripted->requests();
    ASSERT_EQ(requests.size(), 1u);
    // A copy, since the token is checked and then taken out before the rest is compared.
    auto sent = requests[0].parameters();
    EXPECT_EQ(sent["access_token"], "tok");
    sent.erase("access_token");
    // The whole map is compared, so an extra parameter fails as well as a missing one; the case
    // without text relies on this to show that no q is sent.
    EXPECT_EQ(sent, c.sent);
  }
}

TEST_F(GoodsTest, ArgumentChecksCompleteAtOnceAndSendNothing) {
  using S = MZProductService;
  // Differs from newItem() in the missing messages alone, so the add case is refused for that
  // reason.
  auto withoutMessages = newItem();
  withoutMessages->messages.reset();
  // These calls have arguments that the service must refuse. The lambdas return the task, because
  // a null task is part of what is checked; those that capture use withoutMessages, which stays
  // alive for the loop below.
  std::vector<std::pair<const char*, std::function<S::Task(std::string&, int&)>>> cases = {
      {"add without item", [](auto& o, auto& c) { return S::createProduct(nullptr, true, into<S::Saved>(o, c)); }},
      {"add without messages",
       [&](auto& o, auto& c) { return S::createProduct(withoutMessages, true, into<S::Saved>(o, c)); }},
      {"update without messages",
       [&](auto& o, auto& c) { return S::updateProduct(withoutMessages, into<S::Saved>(o, c)); }},
      {"get with empty id", [](auto& o, auto& c) { return S::getProductById("", into<S::Item>(o, c)); }},
      {"list item with empty id", [](auto& o, auto& c) { return S::getMZProductById("", into<MZProductModel>(o, c)); }},
      {"delete with empty id", [](auto& o, auto& c) { return S::deleteProductById("", into<bool>(o, c)); }},
      {"shelve with empty id", [](auto& o, auto& c) { return S::putProduct("", true, into<bool>(o, c)); }},
      {"shelve several without ids", [](auto& o, auto& c) { return S::putProducts("", true, into<bool>(o, c)); }},
      {"delete several without ids", [](auto& o, auto& c) { return S::deleteProducts("", into<bool>(o, c)); }},
      {"groups with empty id", [](auto& o, auto& c) { return S::updateProductById("", {{1, ""}}, into<bool>(o, c)); }},
      {"groups with no group", [](auto& o, auto& c) { return S::updateProductById("9", {}, into<bool>(o, c)); }},
      {"search without keyword",
       [](auto& o, auto& c) { return S::getSearchProductsByPageSize(20, 1, "", into<MZProductResponse>(o, c)); }},
  };
  for (const auto& [name, start] : cases) {
    SCOPED_TRACE(name);
    std::string outcome;
    int calls = 0;
    // The completion has already run when the call returns: calls and outcome are read without
    // settling, and the null task says that no request was started.
    EXPECT_EQ(start(outcome, calls), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(outcome, "error " + std::to_string(PLServiceError::kArgumentError));
  }
  // Gives a request started by mistake the time to show up before the list is checked.
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(GoodsTest, BrokenRepliesGiveErrorsNeverAnEmptySuccess) {
  using S = MZProductService;
  struct Broken {
    const char* name;
    std::string_view path;
    json reply;
    std::function<void(std::string&, int&)> start;
    std::string outcome;
  };
  const std::string withoutFields = "error " + std::to_string(PLServiceError::kDownloadWithoutFile);
  const std::vector<Broken> cases = {
      {"get without item", S::kGet.path, fixture("reply-without-item.json"),
       [](auto& o, auto& c) { S::getProductById("1", into<S::Item>(o, c)); }, withoutFields},
      {"add without item", S::kAdd.path, fixture("reply-without-item.json"),
       [](auto& o, auto& c) { S::createProduct(newItem(), true, into<S::Saved>(o, c)); }, withoutFields},
      {"update without item", S::kUpdate.path, fixture("reply-without-item.json"),
       [](auto& o, auto& c) {
         // Gives the update an id, as a stored item has, so that it is the reply that fails the
         // call and not the arguments.
         auto item = newItem();
         item->produce_id = "5";
         S::updateProduct(item, into<S::Saved>(o, c));
       },
       withoutFields},
      {"get with an item of the wrong kind", S::kGet.path, fixture("item-wrong-kind.json"),
       [](auto& o, auto& c) { S::getProductById("1", into<S::Item>(o, c)); }, "error mapping"},
      {"category without name", S::kCategories.path, fixture("categories-missing-name.json"),
       [](auto& o, auto& c) { S::getProductCategoriesWithBlock(into<S::Categories>(o, c)); },
       "error mapping"},
      {"list item without title", S::kGet.path, fixture("items-page-broken.json"),
       [](auto& o, auto& c) { S::getMZProductById("1", into<MZProductModel>(o, c)); },
       "error mapping"},
      {"page item without title", S::kItems.path, fixture("items-page-broken.json"),
       [](auto& o, auto& c) { S::getProductsByQueryString("", 1, 20, into<MZProductResponse>(o, c)); },
       "error mapping"},
      {"group page not an object", S::kItems.path, json{{"response", json::array()}},
       [](auto& o, auto& c) { S::getProductsByTagId(1, 1, 20, into<MZGroupTotalModel>(o, c)); },
       "error mapping"},
      {"server error", S::kDelete.path, json{{"error_response", {{"code", 50001}, {"msg", "商品不存在"}}}},
       [](auto& o, auto& c) { S::deleteProductById("1", into<bool>(o, c)); }, "error 50001"},
      {"count on a server error is no count", S::kItems.path, json{{"error_response", {{"code", 50002}, {"msg", "x"}}}},
       [](auto& o, auto& c) { S::getUsedProductNumByTagId(1, into<std::int64_t>(o, c)); }, "error 50002"},
      {"tags without response", S::kUpdate.path, json{{"other", 1}},
       [](auto& o, auto& c) { S::updateProductById("9", {{1, ""}}, into<bool>(o, c)); }, "error -100001"},
  };
  // A broken reply still has to complete exactly once, and the outcome must be an error; "page 0"
  // or "true" would hide the fault from the caller.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(std::string(c.path))).json(c.reply);
    std::string outcome;
    int calls = 0;
    c.start(outcome, calls);
    mztest::settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(outcome, c.outcome);
  }
}

// A goods page is read row by row as its reply is decoded (a page may hold tens of thousands of
// items); what it answers is what mapping the whole reply answers, errors included, whether the
// rows come one by one through the call or in runs read on threads of their own.
TEST_F(GoodsTest, APageReadAsItIsDecodedAnswersWhatTheWholeReplyMapsTo) {
  using S = MZProductService;
  const json page = fixture("items-page.json");
  // Items are kept as text because the responses below are put together by hand: a json object has
  // no place for a repeated key, and the order of keys matters to a reader that works as it goes.
  const auto item = [&](std::size_t i) { return page["response"]["items"][i].dump(); };
  const std::string a = item(0), b = item(1);
  // A sound item less its title, which a list item must have, so mapping it fails.
  json untitled = page["response"]["items"][0];
  untitled.erase("title");
  const std::string noTitle = untitled.dump();
  // An item with what no model reads beside what it does: its pictures' and tags' own extra keys
  // are never built on the way, so a fault there must fail the page the same way.
  const auto dressed = [&](const json& pictures, const json& tags) {
    // Starts from a sound item and sets awkward values around the two lists under test: a quote
    // and non-ASCII text in desc, and a cid that nests objects, an array and a null, which the
    // reader has to get past without losing its place.
    json item = page["response"]["items"][1];
    item["desc"] = "<p>\u5546\"品</p>";
    item["cid"] = {{"id", 1}, {"path", json::array({1, {{"x", nullptr}}})}};
    item["tag_ids"] = json::array({1, 2});
    item["item_imgs"] = pictures;
    item["item_tags"] = tags;
    return item.dump();
  };
  const json picture = {{"id", "7-1"}, {"url", "http://p/1.png"}, {"thumbnail", "http://p/1_t.png"}};
  const json tag = {{"id", 3}, {"name", "新品"}, {"created", "2026-01-01 09:00:00"}, {"tag_url", "http://t/3"},
                    {"item_num", 40}, {"type", 0}, {"alias", {{"x", 1}}}};
  json untagged = tag;
  untagged.erase("name");
  struct Case {
    const char* name;
    std::string response;  // the reply's `response`, as text
  };
  // Where two parts are broken, as in a bad total before a bad item, the case checks which fault
  // is reported. In the last one b.substr(1, b.size() - 2) takes off the braces, so the keys of b
  // lie between a broken title and desc and a second desc: for title the value from b comes last,
  // for desc the "d" does.
  const std::vector<Case> cases = {
      {"items with pictures, and joins", R"({"total_results":2,"items":[)" + a + "," + b +
                                             R"(],"joins":[{"num_iid":2,"is_join_reward":1}]})"},
      {"no items", R"({"total_results":0,"items":[]})"},
      {"an item missing a key", R"({"total_results":3,"items":[)" + a + "," + noTitle + "," + b + "]}"},
      {"a null item", R"({"total_results":2,"items":[)" + a + ",null]}"},
      {"an item of the wrong kind", R"({"total_results":2,"items":[)" + a + ",[1]]}"},
      {"the total fails before an item", R"({"total_results":"x","items":[)" + noTitle + "]}"},
      {"an item fails before the joins", R"({"total_results":1,"items":[)" + noTitle + R"(],"joins":"x"})"},
      {"the joins fail after sound items", R"({"total_results":1,"items":[)" + a + R"(],"joins":"x"})"},
      {"no list", R"({"total_results":3})"},
      {"the list not a list", R"({"total_results":3,"items":{"0":1}})"},
      {"a repeated list, the last one wins", R"({"total_results":1,"items":[)" + noTitle + R"(],"items":[)" + b + "]}"},
      {"keys no model reads, beside pictures and tags that read",
       R"({"total_results":2,"items":[)" + a + "," + dressed({picture, {{"url", nullptr}, {"id", 2}}}, {tag}) + "]}"},
      {"a picture's address of the wrong kind",
       R"({"total_results":1,"items":[)" + dressed({picture, {{"id", 2}, {"url", {{"id", 2}}}}}, {tag}) + "]}"},
      {"a picture that is no object", R"({"total_results":1,"items":[)" + dressed({"x"}, {tag}) + "]}"},
      {"a tag without a name it must have", R"({"total_results":1,"items":[)" + dressed({picture}, {untagged}) + "]}"},
      {"a key given twice, the last one read",
       R"({"total_results":1,"items":[{"title":{"x":1},"desc":[1],)" + b.substr(1, b.size() - 2) +
           R"(,"desc":"d","item_imgs":{"url":"u"},"item_imgs":[{"id":1,"url":"u"}]}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = R"({"response":)" + c.response + "}";
    mztest::ScriptedHttp scripted;
    // Served as raw text and not as a json value, which would already have merged repeated keys
    // and lost their order.
    scripted->on("POST", gateway(std::string(S::kItems.path))).reply(200, "application/json", text);
    std::optional<platform::Result<MZProductResponse>> answer;
    S::getProductsByQueryString("", 1, 20, {[&](platform::Result<MZProductResponse> r) { answer = std::move(r); }, "page"});
    mztest::settle();
    ASSERT_TRUE(answer);
    // The yardstick: the same text parsed whole and then mapped. Parsing keeps the last of two
    // equal keys, so the reader that works row by row has to do so too.
    const auto whole = S::pageFromReply(json::parse(text));

    const auto inRuns = mztest::readInRuns(S::pageReader(), text);
    // Both ways of reading must agree with it, whether it is a page or an error.
    mztest::expectTheWholeReplysAnswer({&*answer, &inRuns}, whole);
  }
}

TEST_F(GoodsTest, AnItemLoadedWithoutMessagesCanBeSavedAgain) {
  // The reply names no messages. Mapping alone would leave the list unset and the update would be
  // refused; loading by id fills in an empty list.
  http->on("POST", gateway(std::string(MZProductService::kGet.path))).json(fixture("item-bare.json"));
  http->on("POST", gateway(std::string(MZProductService::kUpdate.path))).json(fixture("item-bare.json"));
  std::shared_ptr<ProductModel> loaded;
  MZProductService::getProductById("3023", {[&](auto r) { loaded = r ? *r : nullptr; }, "load"});
  mztest::settle();
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->messages);
  EXPECT_TRUE(loaded->messages->empty());
  // Set to 0 because parameters are refused while either of these two is unset; 0 is accepted, and
  // a cid of 0 is then left out of the request.
  loaded->cid = 0;
  loaded->delivery_template_id = 0;
  std::string outcome;
  int calls = 0;
  MZProductService::updateProduct(loaded, into<MZProductService::Saved>(outcome, calls));
  mztest::settle();
  // An update reply is mapped as it comes; one too bare for a list row still saves.
  EXPECT_EQ(outcome, "item 3023 messages none no row");
  // Request 0 was the load, so 1 is the update; the empty list is sent as "[]".
  EXPECT_EQ(http->requests().at(1).parameters().at("messages"), "[]");
}

// The add and update replies hold the full field set, which names no main picture: the row the
// lists take is the item with its first picture as the main one, and nothing is logged.
TEST_F(GoodsTest, ASavedItemsFullReplyMakesItsListRowWithTheFirstPictureAsTheMainOne) {
  const json first = {{"id", 501}, {"url", "http://127.0.0.1/p/501.jpg"}, {"thumbnail", "http://127.0.0.1/p/501_t.jpg"}};
  const json second = {{"id", 502}, {"url", "http://127.0.0.1/p/502.jpg"}};
  struct Row {
    const char* name;
    json changes;  // over the full reply of the fixture
    std::string pic, thumb;
  };
  // The second row skips the text entry and the entry without a url, so picture 502 becomes the
  // main one; it has no thumbnail and pic_thumb_url stays empty. The last row shows that a main
  // picture named in the reply wins over the first of item_imgs.
  const std::vector<Row> rows = {
      {"the full field set as the server sends it", json::object(), "http://127.0.0.1/p/501.jpg",
       "http://127.0.0.1/p/501_t.jpg"},
      {"a first entry that is no picture", {{"item_imgs", json::array({"x", json{{"id", 9}}, second})}},
       "http://127.0.0.1/p/502.jpg", ""},
      {"no picture", {{"item_imgs", json::array()}}, "", ""},
      {"main picture named by the reply", {{"pic_url", "http://c/m.jpg"}, {"pic_thumb_url", "http://c/m_t.jpg"}},
       "http://c/m.jpg", "http://c/m_t.jpg"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto reply = fixture("item-full.json");
    reply["response"]["item"]["num"] = 12;  // a number, as in the list pages
    // The premise of the rows: the fixture names no main picture and its list starts with first.
    // If the fixture changes, the test stops here and does not pass for another reason.
    ASSERT_FALSE(reply["response"]["item"].contains("pic_url"));
    ASSERT_EQ(reply["response"]["item"]["item_imgs"][0], first);
    // Replaces top-level keys whole, so item_imgs in a row is the full new list and not an
    // addition.
    for (const auto& [key, value] : r.changes.items()) reply["response"]["item"][key] = value;
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(std::string(MZProductService::kUpdate.path))).json(reply);
    mztest::LogCapture log;
    auto item = newItem();
    item->produce_id = "3021";
    std::optional<platform::Result<MZProductService::Saved>> saved;
    MZProductService::updateProduct(item, {[&](auto got) { saved = std::move(got); }, "save"});
    mztest::settle();
    ASSERT_TRUE(saved && *saved);
    ASSERT_TRUE((*saved)->listed) << "the reply makes a row" << (log.lines().empty() ? "" : log.lines().back());
    const auto& row = *(*saved)->listed;
    EXPECT_EQ(row.num_iid, 3021);
    EXPECT_EQ(row.title, "棉麻衬衫");
    EXPECT_EQ(row.pic_url, r.pic);
    EXPECT_EQ(row.pic_thumb_url, r.thumb);
    EXPECT_FALSE(log.contains("without a list row"));
  }
}

TEST(ProductParametersTest, FixedAndConditionalKeysOfAnItem) {
  auto item = newItem();
  item->produce_id = "77";
  item->tags = std::vector<MZTagModel>{{3, "a"}, {17, "b"}};
  item->images = std::vector<std::shared_ptr<PhotoModel>>{std::make_shared<PhotoModel>(), std::make_shared<PhotoModel>()};
  (*item->images)[0]->photoId = "501";
  (*item->images)[1]->photoId = "x.JPG";
  item->messages->push_back(std::make_shared<CommentModel>(CommentModel{"姓名", "text", "0", "1"}));
  item->messages->push_back(std::make_shared<CommentModel>(CommentModel{"电话", "tel", "0", "0"}));
  item->template_title = "";
  auto parameters = MZProductService::parametersByProduct(*item);
  ASSERT_TRUE(parameters);
  const json& p = *parameters;
  EXPECT_EQ(p["cid"], 1001);
  EXPECT_EQ(p["tag_ids"], "3,17");
  EXPECT_EQ(p["image_ids"], "501,x.JPG");
  EXPECT_EQ(p["keep_item_img_ids"], "");
  EXPECT_EQ(p["quantity"], 8);
  EXPECT_EQ(p["is_virtual"], 0);
  EXPECT_EQ(p["template_id"], -1);
  EXPECT_EQ(p["join_level_discount"], true);
  EXPECT_EQ(p["num_iid"], "77");
  // An empty desc is sent, whereas an empty template_title is left out.
  EXPECT_EQ(p["desc"], "");
  EXPECT_EQ(p["purchase_right"], 0);
  EXPECT_EQ(p["skus_with_json"], "[]");
  EXPECT_FALSE(p.contains("template_title"));
  EXPECT_FALSE(p.contains("ump_level"));
  // messages is JSON text inside the parameters, so it has to be parsed a second time.
  const auto messages = json::parse(p["messages"].get<std::string>());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], (json{{"name", "电话"}, {"type", "tel"}, {"multiple", "0"}, {"required", "0"}}));
  EXPECT_NE(p["messages"].get<std::string>().find('\n'), std::string::npos);  // pretty-printed
  for (const char* never : {"ump_level_text", "delivery_template_name", "promotion_cid", "item_type", "has_component"}) {
    EXPECT_FALSE(p.contains(never)) << never;
  }
}

TEST(ProductParametersTest, NewItemsWithoutCategoryAndPurchaseRightsWithoutLists) {
  auto item = newItem();
  // A cid of 0 drops the key, while an unset cid, tried at the end, gets the item refused.
  item->cid = 0;
  item->purchase_right = 1;
  item->ump_level = std::vector<MZRightId>{};
  item->ump_tags = std::vector<MZRightId>{};
  auto p = *MZProductService::parametersByProduct(*item);
  EXPECT_FALSE(p.contains("cid"));
  EXPECT_FALSE(p.contains("num_iid"));
  EXPECT_EQ(p["tag_ids"], "");
  // With both lists empty the right is sent as 0 though the item has 1, and it is sent as 1 again
  // as soon as one list has an id.
  EXPECT_EQ(p["purchase_right"], 0);
  EXPECT_FALSE(p.contains("ump_tags"));

  // The item's own ids in whatever form the server sent them, a ticked one as decimal text: all
  // go out in the one form, as numbers.
  item->ump_tags = std::vector<MZRightId>{4, MZRightIdText(9)};
  p = *MZProductService::parametersByProduct(*item);
  EXPECT_EQ(p["purchase_right"], 1);
  EXPECT_FALSE(p.contains("ump_level"));
  EXPECT_EQ(json::parse(p["ump_tags"].get<std::string>()), json({4, 9}));
  // A plain text, a number and MZRightIdText(5) in one list come out as [2, 3, 5].
  item->ump_level = std::vector<MZRightId>{"2", 3, MZRightIdText(5)};
  p = *MZProductService::parametersByProduct(*item);
  EXPECT_EQ(json::parse(p["ump_level"].get<std::string>()), json({2, 3, 5}));

  // The unary plus turns each lambda into a function pointer; without it their types differ and
  // the braced list would not compile.
  for (auto drop : {+[](ProductModel& i) { i.title.reset(); }, +[](ProductModel& i) { i.cid.reset(); },
                    +[](ProductModel& i) { i.delivery_template_id.reset(); },
                    +[](ProductModel& i) { i.messages.reset(); }}) {
    auto broken = newItem();
    drop(*broken);
    EXPECT_FALSE(MZProductService::parametersByProduct(*broken));
  }
}

// Prices are compared as numbers but sent as written: among 12.5, 9.9 and 9.90 the last two are
// equal, and the first of them, "9.9", is sent. An item without SKUs, or with locked ones, keeps
// its own price, "10".
TEST(ProductParametersTest, TheLowestSkuPriceWinsFirstAmongEquals) {
  struct Case {
    std::vector<const char*> prices;
    bool editable;
    const char* sent;
  };
  const std::vector<Case> cases = {
      {{"12.5", "9.9", "9.90"}, true, "9.9"},
      {{"12.5", "abc", "3"}, true, "abc"},  // text that is no number reads as 0
      {{"5", "4"}, false, "10"},             // locked specifications keep the item's own price
      {{}, true, "10"},
  };
  for (const auto& c : cases) {
    auto item = newItem();
    item->allowUpdateSKUProperties = c.editable;
    for (const char* price : c.prices) {
      auto sku = std::make_shared<SKUModel>();
      sku->price = price;
      item->skus.push_back(sku);
    }
    auto p = *MZProductService::parametersByProduct(*item);
    EXPECT_EQ(p["price"], c.sent);
    // parametersByProduct also writes the chosen price back into the item it is given, so a
    // caller's model changes with the call.
    EXPECT_EQ(item->price, c.sent);
  }
}

}  // namespace
