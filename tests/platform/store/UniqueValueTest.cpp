#include <gtest/gtest.h>

#include <any>
#include <map>

#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Database.h"
#include "tests/platform/store/StoreFixture.h"

// An attribute declared unique keeps one row per value, whichever context writes it and in which
// order their saves land: an insert that finds the value stored merges into that row.
using platform::AttributeType;
using platform::ManagedObjectContext;
using platform::ManagedObjectModel;
using platform::Predicate;
using platform::StoreValue;
using namespace storetest;

namespace {

ManagedObjectModel conversations(bool unique) {
  ManagedObjectModel model("Test");
  platform::EntityDescription entity{"Conversation",
                                     {{"uid", AttributeType::String, true, true, {}},
                                      {"count", AttributeType::Integer32, true, false, {}},
                                      {"text", AttributeType::String, true, false, {}}},
                                     {}};
  entity.attributes[0].unique = unique;
  EXPECT_TRUE(model.addEntity(entity));
  return model;
}

std::shared_ptr<ManagedObjectContext> privateContext(const Store& s) {
  return ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue, s.coordinator);
}

StoreValue text(const char* s) { return std::string(s); }
StoreValue num(std::int64_t i) { return i; }

struct Row {
  StoreValue count, text;
  friend bool operator==(const Row&, const Row&) = default;
};

// The stored rows of `uid`, read by a context of their own.
std::vector<Row> rowsOf(const Store& s, const char* uid) {
  std::vector<Row> out;
  auto reader = privateContext(s);
  reader->performAndWait([&] {
    for (const auto& o : fetch(*reader, "Conversation", Predicate::equal("uid", text(uid)))) out.push_back({o->value("count"), o->value("text")});
  });
  return out;
}

}  // namespace

// Two writers of one conversation, A (a list saved in the background) and B (a pushed line), each
// reading, inserting and saving on a context of its own, in every order their steps can take.
TEST(UniqueValueTest, EveryInterleavingOfTwoWritersLeavesOneRow) {
  // A's and B's steps: 'r' reads the conversation (and inserts it when it found none, as each
  // writer does), 's' saves. The row found is updated rather than inserted.
  const std::vector<std::string> orders = {"ArAsBrBs", "ArBrAsBs", "ArBrBsAs", "BrArAsBs", "BrArBsAs", "BrBsArAs"};
  for (const auto& order : orders) {
    SCOPED_TRACE(order);
    auto s = openStore(conversations(true), order + ".sqlite");
    struct Writer {
      std::shared_ptr<ManagedObjectContext> context;
      platform::StoreDictionary values;
    };
    std::map<char, Writer> writers = {{'A', {privateContext(s), {{"uid", text("u")}, {"count", num(3)}, {"text", text("listed")}}}},
                                      {'B', {privateContext(s), {{"uid", text("u")}, {"text", text("pushed")}}}}};
    for (std::size_t i = 0; i < order.size(); i += 2) {
      auto& w = writers.at(order[i]);
      w.context->performAndWait([&] {
        if (order[i + 1] == 'r') {
          auto found = fetch(*w.context, "Conversation", Predicate::equal("uid", text("u")));
          auto row = found.empty() ? insert(*w.context, "Conversation", {}) : found.front();
          ASSERT_TRUE(row->setValues(w.values));
        } else {
          auto saved = w.context->save();
          ASSERT_TRUE(saved) << saved.error();
        }
      });
    }
    const auto rows = rowsOf(s, "u");
    ASSERT_EQ(rows.size(), 1u);
    // The later save's values win where it has them; the earlier one's stay where it has none.
    const bool bLast = order.rfind('s') == order.size() - 1 && order[order.size() - 2] == 'B';
    EXPECT_EQ(rows[0], (Row{num(3), text(bLast ? "pushed" : "listed")}));
  }
}

// The inserted object becomes the stored row: it holds the merged values, and a context that holds
// the row hears them as an update of it.
TEST(UniqueValueTest, AMergedInsertIsTheStoredRow) {
  auto s = openStore(conversations(true));
  auto held = insert(*s.main, "Conversation", {{"uid", text("u")}, {"count", num(1)}, {"text", text("old")}});
  ASSERT_TRUE(s.main->save());
  std::shared_ptr<const platform::ContextDidSave> saved;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kManagedObjectContextDidSaveNotification,
      [&](const platform::Notification& n) { saved = std::any_cast<std::shared_ptr<const platform::ContextDidSave>>(n.object); });
  auto writer = privateContext(s);
  writer->performAndWait([&] {
    auto o = insert(*writer, "Conversation", {{"uid", text("u")}, {"text", text("new")}});
    ASSERT_TRUE(writer->save());
    EXPECT_EQ(o->objectID(), held->objectID());
    EXPECT_EQ(o->value("count"), num(1)) << "what the insert did not have stays";
    EXPECT_EQ(o->value("text"), text("new"));
  });
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->inserted.empty());
  s.main->mergeChangesFromContextDidSave(*saved);
  EXPECT_EQ(held->value("text"), text("new"));
  // Two inserts of one value in one save are one row; rows without a value are not merged.
  writer->performAndWait([&] {
    insert(*writer, "Conversation", {{"uid", text("v")}, {"count", num(1)}});
    insert(*writer, "Conversation", {{"uid", text("v")}, {"count", num(2)}});
    insert(*writer, "Conversation", {{"count", num(5)}});
    insert(*writer, "Conversation", {{"count", num(6)}});
    ASSERT_TRUE(writer->save());
    EXPECT_EQ(fetch(*writer, "Conversation", Predicate::equal("count", num(5))).size() +
                  fetch(*writer, "Conversation", Predicate::equal("count", num(6))).size(),
              2u);
  });
  EXPECT_EQ(rowsOf(s, "v"), (std::vector<Row>{{num(2), StoreValue()}}));
  // An update that would give a second row the value fails and writes nothing.
  writer->performAndWait([&] {
    auto v = fetch(*writer, "Conversation", Predicate::equal("uid", text("v")));
    ASSERT_EQ(v.size(), 1u);
    ASSERT_TRUE(v.front()->setValues({{"uid", text("u")}, {"count", num(9)}}));
    EXPECT_FALSE(writer->save());
    writer->rollback();
  });
  EXPECT_EQ(rowsOf(s, "u"), (std::vector<Row>{{num(1), text("new")}}));
  EXPECT_EQ(rowsOf(s, "v"), (std::vector<Row>{{num(2), StoreValue()}}));
}

// A file written before the value was unique may hold copies of a conversation: the first row of
// each value stays (the one a fetch by it always found), the others go, and the rule holds after.
TEST(UniqueValueTest, AFileWithCopiesKeepsTheFirstRowOfEachValue) {
  {
    auto before = openStore(conversations(false));
    insert(*before.main, "Conversation", {{"uid", text("u")}, {"count", num(1)}});
    insert(*before.main, "Conversation", {{"uid", text("u")}, {"count", num(2)}});
    insert(*before.main, "Conversation", {{"uid", text("w")}, {"count", num(3)}});
    insert(*before.main, "Conversation", {{"count", num(4)}});
    insert(*before.main, "Conversation", {{"count", num(5)}});
    ASSERT_TRUE(before.main->save());
  }
  auto s = openStore(conversations(true));
  EXPECT_EQ(rowsOf(s, "u"), (std::vector<Row>{{num(1), StoreValue()}}));
  EXPECT_EQ(rowsOf(s, "w"), (std::vector<Row>{{num(3), StoreValue()}}));
  EXPECT_EQ(fetch(*s.main, "Conversation").size(), 4u) << "rows without a value are no copies";
  insert(*s.main, "Conversation", {{"uid", text("u")}, {"count", num(7)}});
  ASSERT_TRUE(s.main->save());
  EXPECT_EQ(rowsOf(s, "u"), (std::vector<Row>{{num(7), StoreValue()}}));
}
