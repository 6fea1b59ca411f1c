/*
 * Checks that a predicate means the same thing whether it is compiled to SQL or evaluated on
 * objects in memory. A shared set of sparse rows goes into two stores, one saved and one left
 * pending, and a table of cases runs against both with one expected answer. Other tests take the
 * SQL path apart: they resolve a predicate against an entity, generate text plus bindings, then
 * inspect the text or SQLite's query plan. The last ones cover requests that must be refused and
 * the order of sorted results.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/store/Database.h"
#include "tests/platform/store/StoreFixture.h"

using platform::Predicate;
using platform::StoreDictionary;
using platform::StoreValue;
using Op = platform::Predicate::Op;
using namespace storetest;

namespace {

const platform::TimePoint t0 = platform::fromUnixSeconds(1767225600);

// The gaps matter as much as the values: row d has nothing but a uid, and c to f have no score,
// flag or sent, so null handling shows up in many cases. Bodies carry quotes, comment marks and
// LIKE wildcards. Non-ASCII text is written as UTF-8 byte escapes, so it does not depend on the
// source encoding.
std::vector<StoreDictionary> rows() {
  return {
      {{"uid", std::string("a")}, {"seq", std::int64_t{1}}, {"score", 1.5}, {"flag", true}, {"sent", t0}, {"body", std::string("Hello World")}},
      {{"uid", std::string("b")}, {"seq", std::int64_t{2}}, {"score", 2.5}, {"flag", false}, {"sent", t0 + std::chrono::seconds(60)},
       {"body", std::string("it's 100% done")}},
      {{"uid", std::string("c")}, {"seq", std::int64_t{3}}, {"body", std::string("x' OR 1=1 --")}},
      {{"uid", std::string("d")}},
      {{"uid", std::string("e")}, {"seq", std::int64_t{5}}, {"body", std::string("50%_off")}},
      {{"uid", std::string("f")}, {"seq", std::int64_t{6}}, {"body", std::string("h\xC3\xA9llo w\xC3\xB6rld")}},
  };
}

// The expected uids must be listed in ascending order, since the test sorts the fetched ones
// before comparing.
struct Case {
  const char* name;
  Predicate predicate;
  std::vector<std::string> expected;
};

// Negation is an exact complement here, unlike SQL's three-valued logic. With seq Less 3 the rows
// are a and b; d has no seq and does not match, so the negated form gives c, d, e and f. In plain
// SQL, NOT (NULL < 3) is NULL and d would vanish from both lists. Lists follow the same rule: a
// null in the list matches nothing, so the negation of in {1, null} still returns the other five
// rows.
std::vector<Case> cases() {
  // Equal against null asks for absence and finds d. Text matching needs a body to look at, so
  // even the empty prefix leaves d out.
  return {
      {"equal number", Predicate::equal("seq", std::int64_t{2}), {"b"}},
      {"equal number given as double", Predicate::equal("seq", 2.0), {"b"}},
      {"equal double", Predicate::equal("score", 1.5), {"a"}},
      {"equal bool", Predicate::equal("flag", true), {"a"}},
      {"equal null", Predicate::equal("seq", StoreValue()), {"d"}},
      {"text with SQL syntax is literal", Predicate::equal("body", std::string("x' OR 1=1 --")), {"c"}},
      {"injection attempt matches nothing", Predicate::compare("body", Op::Contains, std::string("' OR '1'='1")), {}},
      {"not equal keeps nulls", Predicate::compare("seq", Op::NotEqual, std::int64_t{2}), {"a", "c", "d", "e", "f"}},
      {"less skips nulls", Predicate::compare("seq", Op::Less, std::int64_t{3}), {"a", "b"}},
      {"not less keeps nulls", Predicate::negate(Predicate::compare("seq", Op::Less, std::int64_t{3})), {"c", "d", "e", "f"}},
      {"greater or equal double", Predicate::compare("score", Op::GreaterOrEqual, 2.5), {"b"}},
      {"later date", Predicate::compare("sent", Op::Greater, t0), {"b"}},
      {"in list ignores null", Predicate::in("seq", {std::int64_t{1}, std::int64_t{5}, StoreValue()}), {"a", "e"}},
      {"in empty list", Predicate::in("seq", {}), {}},
      {"in list of nulls only", Predicate::in("seq", {StoreValue()}), {}},
      {"not in keeps nulls", Predicate::negate(Predicate::in("seq", {std::int64_t{1}, std::int64_t{5}})), {"b", "c", "d", "f"}},
      {"not in with a null in the list keeps nulls",
       Predicate::negate(Predicate::in("seq", {std::int64_t{1}, StoreValue()})), {"b", "c", "d", "e", "f"}},
      {"not in a list of nulls only is everything", Predicate::negate(Predicate::in("seq", {StoreValue()})), {"a", "b", "c", "d", "e", "f"}},
      {"in on the indexed text", Predicate::in("uid", {std::string("b"), std::string("d"), std::string("zz")}), {"b", "d"}},
      {"in a double given for an integer", Predicate::in("seq", {2.0, std::int64_t{3}}), {"b", "c"}},
      {"not in over a partly null column", Predicate::negate(Predicate::in("score", {1.5})), {"b", "c", "d", "e", "f"}},
      {"less than null is nothing", Predicate::compare("seq", Op::Less, StoreValue()), {}},
      {"not less than null is everything", Predicate::negate(Predicate::compare("seq", Op::Less, StoreValue())), {"a", "b", "c", "d", "e", "f"}},
      {"not greater or equal keeps nulls", Predicate::negate(Predicate::compare("score", Op::GreaterOrEqual, 2.0)), {"a", "c", "d", "e", "f"}},
      {"less on the indexed text", Predicate::compare("uid", Op::Less, std::string("c")), {"a", "b"}},
      {"percent is literal", Predicate::compare("body", Op::Contains, std::string("%")), {"b", "e"}},
      {"underscore is literal", Predicate::compare("body", Op::Contains, std::string("_")), {"e"}},
      {"begins with quote", Predicate::compare("body", Op::BeginsWith, std::string("it's")), {"b"}},
      {"ends with", Predicate::compare("body", Op::EndsWith, std::string("--")), {"c"}},
      {"ends with longer than text", Predicate::compare("body", Op::EndsWith, std::string("a much longer text than any")), {}},
      {"begins with empty", Predicate::compare("body", Op::BeginsWith, std::string()), {"a", "b", "c", "e", "f"}},
      {"contains case-insensitive", Predicate::compare("body", Op::Contains, std::string("WORLD"), true), {"a"}},
      {"equal case-insensitive", Predicate::compare("body", Op::Equal, std::string("hello world"), true), {"a"}},
      {"non-ASCII contains", Predicate::compare("body", Op::Contains, std::string("w\xC3\xB6r")), {"f"}},
      {"and / or", Predicate::anyOf({Predicate::allOf({Predicate::compare("seq", Op::Greater, std::int64_t{1}), Predicate::equal("flag", false)}),
                                     Predicate::equal("uid", std::string("e"))}),
       {"b", "e"}},
      {"matching dictionary", Predicate::matching({{"seq", std::int64_t{3}}, {"body", std::string("x' OR 1=1 --")}}), {"c"}},
      {"empty and is true", Predicate::allOf({}), {"a", "b", "c", "d", "e", "f"}},
  };
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// Each case runs twice: compiled to SQL over saved rows, and in memory over unsaved inserts.
TEST(PredicateTest, SqlAndMemoryAgreeOnEveryCase) {
  auto saved = openStore(chatModel(), "saved.sqlite");
  for (const auto& r : rows()) insert(*saved.main, "Message", r);
  ASSERT_TRUE(saved.main->save());
  // These inserts are not saved, so a fetch can find them only by evaluating the predicate on the
  // context's pending objects.
  auto unsaved = openStore(chatModel(), "unsaved.sqlite");
  for (const auto& r : rows()) insert(*unsaved.main, "Message", r);

  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.predicate.describe());
    // A new context per case has no pending changes of its own, so its answer has to come from the
    // saved rows.
    auto fresh = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue, saved.coordinator);
    EXPECT_EQ(sorted(uids(fetch(*fresh, "Message", c.predicate))), c.expected) << "SQL";
    EXPECT_EQ(sorted(uids(fetch(*unsaved.main, "Message", c.predicate))), c.expected) << "memory";
  }
}

// A leaf on an indexed column must leave SQLite free to answer it from the index: wrapped in a
// function, the same condition walks the whole table.
TEST(PredicateTest, ConditionsOnAnIndexedColumnUseItsIndex) {
  {
    auto made = openStore(chatModel(), "plan.sqlite");  // the table and its index on uid
    // The store must let go of the file before the raw connection below can open it.
    made.coordinator->removePersistentStore();
  }
  auto db = platform::Database::open(mztest::TestEnvironment::home() / "plan.sqlite");
  ASSERT_TRUE(db) << db.error();
  const auto model = chatModel();
  const auto* message = model.entity("Message");
  const std::vector<std::pair<const char*, Predicate>> cases = {
      {"equal", Predicate::equal("uid", std::string("b"))},
      {"in", Predicate::in("uid", {std::string("b"), std::string("d"), StoreValue()})},
      {"in within a conjunction", Predicate::allOf({Predicate::in("uid", {std::string("b")}), Predicate::equal("seq", std::int64_t{2})})},
      {"between", Predicate::allOf({Predicate::compare("uid", Op::GreaterOrEqual, std::string("b")),
                                    Predicate::compare("uid", Op::Less, std::string("d"))})},
  };
  for (const auto& [name, predicate] : cases) {
    SCOPED_TRACE(name);
    // Resolving ties the predicate to the entity's attributes and can fail. toSql then appends the
    // values to bindings; they stay unbound here because asking for a plan does not run the query.
    auto resolved = predicate.resolve(*message);
    ASSERT_TRUE(resolved) << resolved.error();
    std::vector<StoreValue> bindings;
    // The shape of the store's own fetches.
    auto plan = db->prepare("EXPLAIN QUERY PLAN SELECT * FROM \"Message\" WHERE " + resolved->toSql(bindings) + " ORDER BY Z_PK");
    ASSERT_TRUE(plan) << plan.error();
    std::string steps;
    // One row comes back for each step of the plan, with the readable detail in column 3, after
    // id, parent and an unused column. step gives false when the rows run out, which is kept apart
    // from an error.
    for (;;) {
      auto more = plan->step();
      ASSERT_TRUE(more) << more.error();
      if (!*more) break;
      steps += plan->columnText(3) + "\n";
    }
    // The index name follows from the model: Z_, the entity, then the attribute. A plan that walks
    // the table itself would not mention it.
    EXPECT_NE(steps.find("INDEX Z_Message_uid"), std::string::npos) << steps;
  }
}

// Both leaves must travel as bindings, the body text of the equality and the fragment given to
// Contains, hence a count of two. The search for %_ shows that match patterns are bound too, not
// spliced into the text.
TEST(PredicateTest, ValuesNeverEnterTheSqlText) {
  std::vector<StoreValue> bindings;
  auto p = Predicate::anyOf({Predicate::equal("body", std::string("x'; DROP TABLE \"Message\"; --")),
                             Predicate::compare("body", Op::Contains, std::string("%_"))});
  auto resolved = p.resolve(*chatModel().entity("Message"));
  ASSERT_TRUE(resolved);
  const std::string sql = resolved->toSql(bindings);
  EXPECT_EQ(sql.find("DROP"), std::string::npos) << sql;
  EXPECT_EQ(sql.find("%_"), std::string::npos) << sql;
  EXPECT_EQ(bindings.size(), 2u);
}

TEST(PredicateTest, BadPredicatesAreErrorsNotEmptyResults) {
  auto store = openStore(chatModel());
  // seq is an Integer32, so 1 << 40, that is 1099511627776, lies far beyond its maximum of
  // 2147483647. An empty result would look like an honest lack of matches, so each request must
  // fail with a message in the store's error domain.
  const std::vector<std::pair<const char*, platform::FetchRequest>> bad = {
      {"unknown key", {"Message", Predicate::equal("nope", std::int64_t{1}), {}, {}}},
      {"text for a number", {"Message", Predicate::equal("seq", std::string("abc")), {}, {}}},
      {"number out of range", {"Message", Predicate::equal("seq", std::int64_t{1} << 40), {}, {}}},
      {"text match on a number", {"Message", Predicate::compare("seq", Op::Contains, std::string("1")), {}, {}}},
      {"unknown sort key", {"Message", std::nullopt, {{"nope", true}}, {}}},
      {"unknown entity", {"Nope", std::nullopt, {}, {}}},
  };
  for (const auto& [name, request] : bad) {
    SCOPED_TRACE(name);
    auto r = store.main->execute(request);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().domain, platform::kStoreErrorDomain);
    EXPECT_FALSE(r.error().message.empty());
  }
}

TEST(PredicateTest, SortOrdersAgreeInSqlAndInMemory) {
  auto saved = openStore(chatModel(), "saved.sqlite");
  for (const auto& r : rows()) insert(*saved.main, "Message", r);
  ASSERT_TRUE(saved.main->save());
  auto unsaved = openStore(chatModel(), "unsaved.sqlite");
  for (const auto& r : rows()) insert(*unsaved.main, "Message", r);

  // The order itself is under test, so these uids are compared unsorted. Bodies begin with 5, H,
  // h, i and x, which gives e, a, f, b, c after the absent one. In the two-key case a has flag
  // true, b has false and the other four have none; that tie is broken by uid descending into f,
  // e, d, c.
  const std::vector<std::pair<std::vector<platform::SortDescriptor>, std::vector<std::string>>> cases = {
      {{{"seq", true}}, {"d", "a", "b", "c", "e", "f"}},   // absent values first
      {{{"seq", false}}, {"f", "e", "c", "b", "a", "d"}},
      {{{"body", true}}, {"d", "e", "a", "f", "b", "c"}},  // byte order: digits, upper case, lower case
      {{{"flag", false}, {"uid", false}}, {"a", "b", "f", "e", "d", "c"}},
  };
  for (const auto& [sorts, expected] : cases) {
    SCOPED_TRACE(sorts[0].key + (sorts[0].ascending ? " ascending" : " descending"));
    auto fresh = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue, saved.coordinator);
    EXPECT_EQ(uids(fetch(*fresh, "Message", std::nullopt, sorts)), expected) << "SQL";
    EXPECT_EQ(uids(fetch(*unsaved.main, "Message", std::nullopt, sorts)), expected) << "memory";
  }
}
