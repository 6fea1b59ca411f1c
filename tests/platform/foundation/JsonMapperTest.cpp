/*
 * Checks how JSON values become C++ structs and structs become JSON again, and how deeply JSON
 * text may nest before it is refused. Each struct binds its JSON keys to its members in a static
 * jsonModel(), and platform::fromJson<T> gives either a filled T or an error with a domain, code
 * and message. platform::toJson writes back under the same keys, which also lets tests compare
 * structs that have no equality operator. The only shared state is the models, which are
 * function-local constants, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/JsonText.h"

using nlohmann::json;
using platform::JsonModel;

namespace {

struct Shop {
  std::string mzv_id;
  std::string name;
  std::optional<std::string> logo;
  // Starts at -1 rather than 0, so a test can tell a level that was left untouched from one that
  // was read as zero.
  std::int32_t level = -1;
  bool certified = false;
  double rate = 0;
  std::vector<std::string> tags;

  static const JsonModel<Shop>& jsonModel() {
    // Built on the first call and kept for the life of the program, which is why handing out a
    // reference is sound. The order of the bindings matters to valueString, which lists values in
    // that order.
    static const auto model = JsonModel<Shop>("Shop")
                                  .required("mzv_id", &Shop::mzv_id)
                                  .required("team_name", &Shop::name)
                                  .optional("logo", &Shop::logo)
                                  .optional("level", &Shop::level)
                                  .optional("certified", &Shop::certified)
                                  .optional("rate", &Shop::rate)
                                  .optional("tags", &Shop::tags);
    return model;
  }
};

// Puts Shop in a list and in an optional, so errors from inside a Shop have to carry the path
// through Company. Its extra member takes raw JSON with no model of its own.
struct Company {
  std::string name;
  std::vector<Shop> teams;
  std::optional<Shop> main;
  json extra;

  static const JsonModel<Company>& jsonModel() {
    static const auto model = JsonModel<Company>("Company")
                                  .required("company_name", &Company::name)
                                  .required("teams", &Company::teams)
                                  .optional("main", &Company::main)
                                  .optional("extra", &Company::extra);
    return model;
  }
};

// All keys are optional, so a test can supply a single key and expect the other members to stay
// zero, false or empty.
struct Numbers {
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  double d = 0;
  float f = 0;
  bool b = false;
  std::string s;

  static const JsonModel<Numbers>& jsonModel() {
    static const auto model = JsonModel<Numbers>("Numbers")
                                  .optional("i32", &Numbers::i32)
                                  .optional("u32", &Numbers::u32)
                                  .optional("i64", &Numbers::i64)
                                  .optional("u64", &Numbers::u64)
                                  .optional("d", &Numbers::d)
                                  .optional("f", &Numbers::f)
                                  .optional("b", &Numbers::b)
                                  .optional("s", &Numbers::s);
    return model;
  }
};

TEST(JsonMapper, MapsNestedModelsListsAndRenamedKeys) {
  auto reply = json::parse(R"({
    "company_name": "小店集团", "unknown": [1, 2],
    "teams": [
      {"mzv_id": "11", "team_name": "一号店", "logo": "http://x/1.png", "level": 2, "certified": true,
       "rate": 4.5, "tags": ["新", "热"]},
      {"mzv_id": 12, "team_name": "二号店", "logo": null}
    ],
    "main": {"mzv_id": "11", "team_name": "一号店"},
    "extra": {"any": ["thing"]}
  })");
  auto company = platform::fromJson<Company>(reply);
  // Passing here also shows that the undeclared key "unknown" is ignored rather than reported.
  ASSERT_TRUE(company.ok()) << company.error();
  EXPECT_EQ(company->name, "小店集团");
  ASSERT_EQ(company->teams.size(), 2u);
  const auto& first = company->teams[0];
  EXPECT_EQ(first.name, "一号店");
  // Comparing an optional with a plain value is false when the optional is empty, so no separate
  // has_value() check is needed.
  EXPECT_EQ(first.logo, "http://x/1.png");
  EXPECT_EQ(first.level, 2);
  EXPECT_TRUE(first.certified);
  EXPECT_DOUBLE_EQ(first.rate, 4.5);
  // The outer parentheses are required: the preprocessor would otherwise split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(first.tags, (std::vector<std::string>{"新", "热"}));
  // A number where text is declared becomes its text; null and missing keys leave the defaults.
  EXPECT_EQ(company->teams[1].mzv_id, "12");
  EXPECT_FALSE(company->teams[1].logo.has_value());
  EXPECT_EQ(company->teams[1].level, -1);
  ASSERT_TRUE(company->main.has_value());
  EXPECT_EQ(company->main->mzv_id, "11");
  EXPECT_EQ(company->extra, json::parse(R"({"any": ["thing"]})"));
}

TEST(JsonMapper, ConvertsLenientlyBetweenNumbersTextAndFlags) {
  struct Case {
    json in;
    Numbers expected;
    const char* what;
  };
  // Builds an expected value from a default Numbers, letting the callback change just the member
  // under test.
  auto n = [](auto set) {
    Numbers v;
    set(v);
    return v;
  };
  // A braced pair such as {{"i32", "42"}} becomes a JSON object with one key. Some rows guard
  // exactness: 9007199254740993 is 2^53 + 1, which a double would round to ...992, so integer text
  // must not pass through a double. 1.5e19 exceeds the signed 64-bit maximum, about 9.22e18, yet
  // fits unsigned. "4294967295.5" must be cut to 4294967295 before it counts as too large for 32
  // bits. Going to text, true gives "1", not "true", and 2.0 gives "2".
  std::vector<Case> cases = {
      {{{"i32", "42"}}, n([](Numbers& v) { v.i32 = 42; }), "numeric text"},
      {{{"i32", " -7 "}}, n([](Numbers& v) { v.i32 = -7; }), "text with spaces"},
      {{{"i32", "+8"}}, n([](Numbers& v) { v.i32 = 8; }), "text with plus"},
      {{{"i32", 5.9}}, n([](Numbers& v) { v.i32 = 5; }), "fraction is cut"},
      {{{"i32", "5.9"}}, n([](Numbers& v) { v.i32 = 5; }), "fraction text is cut"},
      {{{"i32", "1e3"}}, n([](Numbers& v) { v.i32 = 1000; }), "exponent text"},
      {{{"i32", true}}, n([](Numbers& v) { v.i32 = 1; }), "bool to number"},
      {{{"i32", "true"}}, n([](Numbers& v) { v.i32 = 1; }), "bool word to number"},
      {{{"i32", ""}}, n([](Numbers&) {}), "empty text is zero"},
      {{{"i32", "null"}}, n([](Numbers&) {}), "null word is zero"},
      {{{"i64", "9007199254740993"}}, n([](Numbers& v) { v.i64 = 9007199254740993LL; }), "large integer text exact"},
      {{{"u32", 4294967295u}}, n([](Numbers& v) { v.u32 = 4294967295u; }), "largest unsigned"},
      {{{"u64", 1.5e19}}, n([](Numbers& v) { v.u64 = 15000000000000000000u; }), "unsigned above the signed range"},
      {{{"u32", "4294967295.5"}}, n([](Numbers& v) { v.u32 = 4294967295u; }), "largest unsigned text"},
      {{{"d", "3.25"}}, n([](Numbers& v) { v.d = 3.25; }), "double from text"},
      {{{"d", 2}}, n([](Numbers& v) { v.d = 2; }), "double from integer"},
      {{{"f", "0.5"}}, n([](Numbers& v) { v.f = 0.5f; }), "float from text"},
      {{{"b", 1}}, n([](Numbers& v) { v.b = true; }), "bool from 1"},
      {{{"b", 0.0}}, n([](Numbers&) {}), "bool from 0.0"},
      {{{"b", "true"}}, n([](Numbers& v) { v.b = true; }), "bool from true"},
      {{{"b", "YES"}}, n([](Numbers& v) { v.b = true; }), "bool from YES"},
      {{{"b", "false"}}, n([](Numbers&) {}), "bool from false"},
      {{{"b", "2"}}, n([](Numbers& v) { v.b = true; }), "bool from numeric text"},
      {{{"s", 12}}, n([](Numbers& v) { v.s = "12"; }), "text from integer"},
      {{{"s", 1.5}}, n([](Numbers& v) { v.s = "1.5"; }), "text from fraction"},
      {{{"s", 2.0}}, n([](Numbers& v) { v.s = "2"; }), "text from integral double"},
      {{{"s", true}}, n([](Numbers& v) { v.s = "1"; }), "text from bool"},
      {{{"s", 18446744073709551615u}}, n([](Numbers& v) { v.s = "18446744073709551615"; }), "text from huge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = platform::fromJson<Numbers>(c.in);
    // ASSERT leaves the whole test, so after a failed mapping the remaining cases do not run; the
    // EXPECT lines below let the loop go on.
    ASSERT_TRUE(got.ok()) << got.error();
    // Comparing all eight members, not only the one that was set, also catches a value that lands
    // in the wrong member.
    EXPECT_EQ(got->i32, c.expected.i32);
    EXPECT_EQ(got->u32, c.expected.u32);
    EXPECT_EQ(got->i64, c.expected.i64);
    EXPECT_EQ(got->u64, c.expected.u64);
    EXPECT_DOUBLE_EQ(got->d, c.expected.d);
    EXPECT_FLOAT_EQ(got->f, c.expected.f);
    EXPECT_EQ(got->b, c.expected.b);
    EXPECT_EQ(got->s, c.expected.s);
  }
}

TEST(JsonMapper, RejectsWhatCannotBeConvertedNamingModelAndKey) {
  struct Case {
    json in;
    platform::JsonMappingCode code;
    // Part of the message that must appear; the rest of the wording is left free here.
    const char* needle;
  };
  // Wrong type means the value cannot be read as the target kind; out of range means it is a
  // number that does not fit. So "12abc" is a wrong type, because a numeric prefix is not enough,
  // while 3000000000 is out of range for int32, whose maximum is 2147483647. Likewise 1e300 is a
  // fine double but exceeds the largest float, about 3.4e38. Hexadecimal text and "nan" are
  // refused, although exponent text such as "1e3" is accepted.
  std::vector<Case> cases = {
      {{{"i32", "abc"}}, platform::kJsonWrongType, "key \"i32\" of Numbers is the text \"abc\", not a number"},
      {{{"i32", "12abc"}}, platform::kJsonWrongType, "\"12abc\""},
      {{{"i32", "0x10"}}, platform::kJsonWrongType, "\"0x10\""},
      {{{"d", "nan"}}, platform::kJsonWrongType, "\"nan\""},
      {{{"i32", json::object()}}, platform::kJsonWrongType, "is an object, not a number"},
      {{{"i32", json::array()}}, platform::kJsonWrongType, "is a list, not a number"},
      {{{"i32", 3000000000LL}}, platform::kJsonOutOfRange, "out of range"},
      {{{"i32", "-3000000000"}}, platform::kJsonOutOfRange, "out of range"},
      {{{"u32", -1}}, platform::kJsonOutOfRange, "out of range"},
      {{{"i64", 1e30}}, platform::kJsonOutOfRange, "out of range"},
      {{{"f", 1e300}}, platform::kJsonOutOfRange, "out of range"},
      {{{"b", "maybe"}}, platform::kJsonWrongType, "not a bool"},
      {{{"s", json::array({1})}}, platform::kJsonWrongType, "is a list, not text"},
      {json::array(), platform::kJsonNotAnObject, "cannot map Numbers: is a list, not an object"},
      {"text", platform::kJsonNotAnObject, "is text, not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.dump());
    auto got = platform::fromJson<Numbers>(c.in);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().domain, platform::kJsonMappingDomain);
    EXPECT_EQ(got.error().code, c.code);
    EXPECT_NE(got.error().message.find(c.needle), std::string::npos) << got.error().message;
  }
}

TEST(JsonMapper, RequiredKeysMissingOrNullFailWithTheirPath) {
  struct Case {
    json in;
    const char* message;
  };
  // The path starts at the root model and follows JSON keys, not member names, with list positions
  // counted from zero: the second shop lacking its name gives Company.teams[1].team_name. The
  // model named after "of" is the one that declares the key, so that same error says Shop. A null
  // inside a list is an error, even when the list's own key is optional, as main.tags[1] shows; a
  // null directly under an optional key just leaves the default.
  std::vector<Case> cases = {
      {{{"teams", json::array()}},
       "cannot map Company.company_name: required key \"company_name\" of Company is missing"},
      {{{"company_name", nullptr}, {"teams", json::array()}},
       "cannot map Company.company_name: required key \"company_name\" of Company is null"},
      {json::parse(R"({"company_name": "c", "teams": [{"mzv_id": "1", "team_name": "a"}, {"mzv_id": "2"}]})"),
       "cannot map Company.teams[1].team_name: required key \"team_name\" of Shop is missing"},
      {json::parse(R"({"company_name": "c", "teams": [null]})"),
       "cannot map Company.teams[0]: key \"teams\" of Company is null"},
      {json::parse(
           R"({"company_name": "c", "teams": [], "main": {"mzv_id": "1", "team_name": "a", "tags": ["x", null]}})"),
       "cannot map Company.main.tags[1]: key \"tags\" of Shop is null"},
      {{{"company_name", "c"}, {"teams", "none"}},
       "cannot map Company.teams: key \"teams\" of Company is text, not a list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.dump());
    auto got = platform::fromJson<Company>(c.in);
    ASSERT_FALSE(got.ok());
    // The whole message is compared, so changing its wording or the form of the path breaks this
    // test.
    EXPECT_EQ(got.error().message, c.message);
  }
}

TEST(JsonMapper, WritesBackUnderTheJsonKeysAndLeavesOutEmptyOptionals) {
  Shop shop;
  shop.mzv_id = "7";
  shop.name = "七号店";
  shop.level = 1;
  shop.tags = {"a"};
  auto written = platform::toJson(shop);
  // JSON objects compare by content, so key order does not matter. The unset logo yields no key at
  // all, whereas plain members such as certified and rate are written even at their defaults.
  EXPECT_EQ(written, json::parse(R"({"mzv_id": "7", "team_name": "七号店", "level": 1, "certified": false,
                                     "rate": 0.0, "tags": ["a"]})"));
  auto again = platform::fromJson<Shop>(written);
  ASSERT_TRUE(again.ok());
  // Shop has no equality operator, so the round trip is compared in JSON form.
  EXPECT_EQ(platform::toJson(*again), written);

  Company company;
  company.name = "c";
  company.teams = {shop};
  auto companyJson = platform::toJson(company);
  // On a non-const json, operator[] inserts a null for a missing key, so a wrongly written key
  // shows up here as a mismatch rather than an exception.
  EXPECT_EQ(companyJson["teams"][0]["team_name"], "七号店");
  EXPECT_FALSE(companyJson.contains("main"));
}

TEST(JsonMapper, ListsOfModelsFailAtTheFirstBadElement) {
  auto ok = platform::fromJsonArray<Shop>(json::parse(R"([{"mzv_id": "1", "team_name": "a"}])"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->size(), 1u);
  // The empty tags list is written as [], unlike an empty optional, which is left out.
  EXPECT_EQ(platform::toJsonArray(*ok), json::parse(R"([{"mzv_id": "1", "team_name": "a", "level": -1,
                                                         "certified": false, "rate": 0.0, "tags": []}])"));

  auto bad = platform::fromJsonArray<Shop>(json::parse(R"([{"mzv_id": "1", "team_name": "a"}, {"mzv_id": "2"}])"));
  ASSERT_FALSE(bad.ok());
  // With no enclosing struct, the path begins with the element model in brackets, followed by the
  // index. One bad element fails the whole call, and the good first one is not returned.
  EXPECT_EQ(bad.error().message, "cannot map [Shop][1].team_name: required key \"team_name\" of Shop is missing");
  EXPECT_FALSE(platform::fromJsonArray<Shop>(json::object()).ok());
}

struct Base {
  std::string id;
  static const JsonModel<Base>& jsonModel() {
    static const auto model = JsonModel<Base>("Base").required("id", &Base::id);
    return model;
  }
};

// Takes over Base's bindings through inherits<Base>(), so "id" stays required here without being
// declared again.
struct Derived : Base {
  std::string title;
  static const JsonModel<Derived>& jsonModel() {
    static const auto model = JsonModel<Derived>("Derived").inherits<Base>().optional("title", &Derived::title);
    return model;
  }
};

TEST(JsonMapper, InheritedFieldsMapButAreNotOwnValues) {
  auto d = platform::fromJson<Derived>(json{{"id", 5}, {"title", "t"}});
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d->id, "5");
  EXPECT_EQ(platform::toJson(*d), (json{{"id", "5"}, {"title", "t"}}));
  // valueString covers only the fields a model declares itself: "t," holds the title and its
  // trailing comma, and the inherited id is absent, though toJson above does write it.
  EXPECT_EQ(Derived::jsonModel().valueString(*d), "t,");
  auto missing = platform::fromJson<Derived>(json{{"title", "t"}});
  ASSERT_FALSE(missing.ok());
  // The error names Derived, the model being mapped, even though Base declares the key.
  EXPECT_EQ(missing.error().message, "cannot map Derived.id: required key \"id\" of Derived is missing");
}

// Refers to itself through a shared_ptr and a vector, both of which may name a type that is still
// incomplete.
struct Category {
  std::string name;
  std::shared_ptr<Category> parent;
  std::vector<Category> children;
  static const JsonModel<Category>& jsonModel() {
    // Binding parent and children must not call Category::jsonModel() while this static is being
    // initialized, since re-entering that initialization is undefined behaviour. The nested model
    // has to be looked up later, when a value is mapped.
    static const auto model = JsonModel<Category>("Category")
                                  .required("name", &Category::name)
                                  .optional("parent", &Category::parent)
                                  .optional("children", &Category::children);
    return model;
  }
};

TEST(JsonMapper, ModelsHoldTheirOwnKindThroughSharedPointersAndLists) {
  auto in = json::parse(R"({"name": "鞋", "parent": {"name": "服饰", "parent": null},
                            "children": [{"name": "运动鞋"}]})");
  auto c = platform::fromJson<Category>(in);
  ASSERT_TRUE(c.ok()) << c.error();
  ASSERT_NE(c->parent, nullptr);
  EXPECT_EQ(c->parent->name, "服饰");
  EXPECT_EQ(c->parent->parent, nullptr);
  ASSERT_EQ(c->children.size(), 1u);
  // A null parent is left out like an empty optional, while an empty children list is written as
  // [].
  EXPECT_EQ(platform::toJson(*c), json::parse(R"({"name": "鞋", "parent": {"name": "服饰", "children": []},
                                                  "children": [{"name": "运动鞋", "children": []}]})"));
  // Each value ends with a comma, a nested model sits in braces, a list in parentheses, and a null
  // pointer prints as (null). So the parent reads {服饰,(null),(),}: its name, no parent, no
  // children.
  EXPECT_EQ(Category::jsonModel().valueString(*c), "鞋,{服饰,(null),(),},({运动鞋,(null),(),}),");

  auto bad = platform::fromJson<Category>(json::parse(R"({"name": "a", "parent": {"parent": {"name": 1}}})"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "cannot map Category.parent.name: required key \"name\" of Category is missing");
}

// Reading a value that is spent by it (a reply's row) gives what reading a kept one gives, errors
// included, and leaves its text moved out rather than copied.
TEST(JsonMapper, ASpentValueReadsAsAKeptOneAndGivesUpItsText) {
  // Long enough not to fit the small buffer inside a std::string, and distinctive enough to be
  // searched for in a dump.
  const std::string longText(200, 'x');
  // The first case succeeds and carries the long text in plain, optional, list and raw JSON
  // members, so each of those ways of reading must give it up. The other four fail: a missing key,
  // text that is no number, an object where a list belongs, and a list at the root.
  const std::vector<json> cases = {
      json::parse(R"({"company_name": ")" + longText + R"(", "teams": [{"mzv_id": 7, "team_name": ")" + longText +
                  R"(", "logo": ")" + longText + R"(", "tags": ["新", ")" + longText + R"("]}],
                      "main": {"mzv_id": "1", "team_name": "一号店"}, "extra": {"any": [")" + longText + R"("]}})"),
      json::parse(R"({"company_name": "c", "teams": [{"mzv_id": "1", "team_name": "a"}, {"mzv_id": "2"}]})"),
      json::parse(R"({"company_name": "c", "teams": [{"mzv_id": "1", "team_name": "a", "level": "x"}]})"),
      json::parse(R"({"company_name": "c", "teams": {"mzv_id": "1"}})"),
      json::array({1}),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump());
    const auto kept = platform::fromJson<Company>(c);
    // A separate copy is spent, because c also serves the kept reading that the result is compared
    // with.
    json spent = c;
    const auto taken = platform::fromJson<Company>(std::move(spent));
    ASSERT_EQ(taken.ok(), kept.ok());
    if (!kept.ok()) {
      EXPECT_EQ(taken.error().code, kept.error().code);
      EXPECT_EQ(taken.error().message, kept.error().message);
      continue;
    }
    EXPECT_EQ(platform::toJson(*taken), platform::toJson(*kept));
    // Looking at spent after std::move is deliberate: a moved-from json is still valid to dump,
    // and any long text found in it was copied instead of taken.
    EXPECT_EQ(spent.dump().find(longText), std::string::npos) << "text copied, not moved: " << spent.dump();
  }

  // Through inherited fields and shared pointers too.
  json derived = {{"id", longText}, {"title", longText}};
  const auto d = platform::fromJson<Derived>(std::move(derived));
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d->id, longText);
  EXPECT_EQ(d->title, longText);
  // The id is bound in Base, so this fails if the inherited binding copies while Derived's own
  // binding moves.
  EXPECT_EQ(derived.dump().find(longText), std::string::npos);
  json category = {{"name", "a"}, {"parent", {{"name", longText}}}};
  const auto parented = platform::fromJson<Category>(std::move(category));
  ASSERT_TRUE(parented.ok()) << parented.error();
  ASSERT_NE(parented->parent, nullptr);
  EXPECT_EQ(parented->parent->name, longText);
  EXPECT_EQ(category.dump().find(longText), std::string::npos);
}

}  // namespace

TEST(JsonMapper, ValuesNestedBeyondTheBoundAreRefusedNotRecursedInto) {
  // A chain of parents, built by moves only: copying it would recurse once per level.
  auto chain = [](int depth) {
    json node = {{"name", "leaf"}};
    for (int i = 0; i < depth; ++i) {
      json parent = json::object();
      parent["name"] = "n";
      parent["parent"] = std::move(node);
      node = std::move(parent);
    }
    return node;
  };
  json deep = chain(20000);
  auto refused = platform::fromJson<Category>(deep);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, platform::kJsonOutOfRange);
  // The error sits at the root model with no path to the level where the bound was crossed.
  EXPECT_EQ(refused.error().message, "cannot map Category: nests deeper than 512 levels");
  json list = json::array();
  // Moved in, since copying the chain into the list would recurse through all its levels. deep
  // must not be used as a chain after this.
  list.push_back(std::move(deep));
  EXPECT_FALSE(platform::fromJsonArray<Category>(list).ok());

  // 201 nested objects stay under the bound of 512, so ordinary recursion through parents still
  // works.
  EXPECT_TRUE(platform::fromJson<Category>(chain(200)).ok());
}

TEST(JsonText, DepthIsBoundedWhereOutsideTextIsRead) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // The bound is inclusive: 512 open brackets pass and 513 fail. Only structural brackets count,
  // so 5000 of them inside a string leave the depth at 1. In the escaped-quote case, a scan that
  // took \" for the end of the string would count the 600 braces after it and wrongly refuse the
  // text.
  const std::vector<Case> cases = {
      {std::string(512, '[') + std::string(512, ']'), true},
      {std::string(513, '[') + std::string(513, ']'), false},
      {std::string(100000, '['), false},                                      // not even valid
      {"{\"a\":\"" + std::string(5000, '[') + "\"}", true},                   // brackets inside text
      {"{\"a\":\"\\\"" + std::string(600, '{') + "\"}", true},                // after an escaped quote
      {"not json", false},
  };
  for (const auto& c : cases) {
    // Cut to 40 characters so a failure does not print a text of 100000 brackets.
    SCOPED_TRACE(c.text.substr(0, 40));
    // Text that is too deep and text that is malformed both give an empty result, so the two
    // cannot be told apart here.
    EXPECT_EQ(platform::parseJsonText(c.text).has_value(), c.accepted);
  }
}
