/*
 * Tests the mapping between a plain struct and a store row. A declaration on Note lists its
 * members once; from it come the entity description for the model and the functions that write a
 * struct into a row, read one back, pick out present or changed values and fill gaps from the row.
 * Partial updates travel as pairs of attribute position and value, so declaration order matters
 * there, while dictionaries go by name. Tests that reopen the file first let the earlier store go
 * out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/store/Database.h"
#include "platform/store/StoreRecord.h"
#include "tests/platform/store/StoreFixture.h"

using platform::AttributeType;
using platform::StoreValue;
using namespace storetest;

namespace {

// Mixes plain members, which have a value at all times, with optional ones, which can be absent.
// That split drives the partial updates: absent there means leave the row alone, not store null.
struct Note {
  std::string uid;
  std::optional<std::string> body;
  std::int32_t seq = 0;
  std::int64_t stamp = 0;
  bool pinned = false;
  std::optional<double> score;
  std::optional<platform::TimePoint> sent;

  static const platform::StoreRecord<Note>& storeRecord() {
    // Built on first use and shared afterwards. required and indexed apply to the attribute
    // declared just before them, here uid; index at the end declares a separate index over two
    // attributes together.
    static const auto record = platform::StoreRecord<Note>("Note")
                                   .attribute("uid", &Note::uid)
                                   .required()
                                   .indexed()
                                   .attribute("body", &Note::body)
                                   .attribute("seq", &Note::seq)
                                   .attribute("stamp", &Note::stamp)
                                   .attribute("pinned", &Note::pinned)
                                   .attribute("score", &Note::score)
                                   .attribute("sent", &Note::sent)
                                   .index({"uid", "stamp"});
    return record;
  }
};

platform::ManagedObjectModel noteModel() {
  platform::ManagedObjectModel model("Test");
  EXPECT_TRUE(model.addEntity(Note::storeRecord().entityDescription()));
  return model;
}

}  // namespace

TEST(StoreRecordTest, TheDeclarationGivesTheEntity) {
  const auto& e = Note::storeRecord().entityDescription();
  EXPECT_EQ(e.name, "Note");
  struct Case {
    const char* name;
    AttributeType type;
    bool optional;
    bool indexed;
  };
  // seq, stamp and pinned are plain members yet optional in the entity: required is what makes an
  // attribute mandatory, and uid is the one that has it.
  const std::vector<Case> cases = {
      {"uid", AttributeType::String, false, true},    {"body", AttributeType::String, true, false},
      {"seq", AttributeType::Integer32, true, false}, {"stamp", AttributeType::Integer64, true, false},
      {"pinned", AttributeType::Boolean, true, false}, {"score", AttributeType::Double, true, false},
      {"sent", AttributeType::Date, true, false},
  };
  ASSERT_EQ(e.attributes.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(e.attributes[i].name, cases[i].name);
    EXPECT_EQ(e.attributes[i].type, cases[i].type);
    EXPECT_EQ(e.attributes[i].optional, cases[i].optional);
    EXPECT_EQ(e.attributes[i].indexed, cases[i].indexed);
  }
  ASSERT_EQ(e.indexes.size(), 1u);
  EXPECT_EQ(e.indexes[0].attributes, (std::vector<std::string>{"uid", "stamp"}));
}

TEST(StoreRecordTest, ModelsRoundTripThroughTheStore) {
  Note note{"u1", std::nullopt, 7, 1'700'000'000'123, true, 2.5, platform::TimePoint(std::chrono::seconds(1'700'000'000))};
  {
    // The inner scope ends this store, so the second one has to read the values from the file
    // rather than from objects still in memory. The stamp 1'700'000'000'123 does not fit in 32
    // bits and so checks the Integer64 path.
    auto store = openStore(noteModel());
    auto row = store.main->insertNewObject("Note");
    ASSERT_TRUE(row);
    ASSERT_TRUE(Note::storeRecord().write(note, **row));
    ASSERT_TRUE(store.main->save());
  }
  auto store = openStore(noteModel());
  auto rows = fetch(*store.main, "Note");
  ASSERT_EQ(rows.size(), 1u);
  auto back = Note::storeRecord().fromRow(*rows[0]);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->uid, "u1");
  EXPECT_FALSE(back->body);
  EXPECT_EQ(back->seq, 7);
  EXPECT_EQ(back->stamp, 1'700'000'000'123);
  EXPECT_TRUE(back->pinned);
  EXPECT_EQ(back->score, 2.5);
  EXPECT_EQ(back->sent, note.sent);
}

TEST(StoreRecordTest, PresentValuesUpdateARowAndLeaveItsOthersAlone) {
  auto store = openStore(noteModel());
  auto row = store.main->insertNewObject("Note");
  ASSERT_TRUE(row);
  ASSERT_TRUE(Note::storeRecord().write(
      Note{"u1", std::string("kept"), 1, 2, false, 0.5, platform::TimePoint(std::chrono::seconds(9))}, **row));
  // Empty optionals are left out, so the row keeps its body, score and date.
  const Note update{"u2", std::nullopt, 3, 4, true, std::nullopt, std::nullopt};
  const auto placed = Note::storeRecord().presentValues(update);
  // uid, seq, stamp and pinned are plain members and therefore present; body, score and sent are
  // empty and drop out, which leaves four.
  ASSERT_EQ(placed.size(), 4u);
  ASSERT_TRUE((*row)->setValuesAt(placed));
  auto read = Note::storeRecord().fromRow(**row);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->uid, "u2");
  EXPECT_EQ(read->body, std::optional<std::string>("kept"));
  EXPECT_EQ(read->seq, 3);
  EXPECT_EQ(read->stamp, 4);
  EXPECT_TRUE(read->pinned);
  EXPECT_EQ(read->score, std::optional<double>(0.5));
  EXPECT_EQ(read->sent, std::optional<platform::TimePoint>(platform::TimePoint(std::chrono::seconds(9))));
}

// A keyed update writes only the present values the row does not hold already, and the model,
// completed from the row where it holds nothing, is then the row as stored.
TEST(StoreRecordTest, ChangedValuesLeaveOutWhatTheRowHoldsAndTheModelCompletedFromTheRowIsTheRow) {
  const Note stored{"u1", std::string("kept"), 1, 2, false, 0.5, platform::TimePoint(std::chrono::seconds(9))};
  struct Case {
    const char* name;
    Note update;
    std::vector<std::string> written;
  };
  // Two reasons keep a value out of the written list: the update has nothing for it, or the row
  // holds the same. In the fourth case body, score and sent are absent while uid and pinned are
  // equal, so seq and stamp remain. The names must be listed in declaration order.
  const std::vector<Case> cases = {
      {"the same values", stored, {}},
      {"nothing present but the plain members, all the same", {"u1", std::nullopt, 1, 2, false, std::nullopt, std::nullopt}, {}},
      {"a text and a flag changed", {"u2", std::string("kept"), 1, 2, true, 0.5, stored.sent}, {"uid", "pinned"}},
      {"numbers changed, optionals absent", {"u1", std::nullopt, 3, 4, false, std::nullopt, std::nullopt}, {"seq", "stamp"}},
      {"optionals changed", {"u1", std::string("new"), 1, 2, false, 0.75, platform::TimePoint(std::chrono::seconds(10))},
       {"body", "score", "sent"}},
  };
  const auto& record = Note::storeRecord();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The position of c in the vector gives each case its own file, note-0.sqlite and so on. This
    // works because c is a reference into cases, not a copy.
    auto store = openStore(noteModel(), std::string("note-") + std::to_string(&c - cases.data()) + ".sqlite");
    auto row = store.main->insertNewObject("Note");
    ASSERT_TRUE(row);
    ASSERT_TRUE(record.write(stored, **row));
    const auto changed = record.changedValues(c.update, **row);
    std::vector<std::string> written;
    for (const auto& [at, value] : changed) written.push_back(record.entityDescription().attributes[at].name);
    EXPECT_EQ(written, c.written);
    ASSERT_TRUE((*row)->setValuesAt(changed));
    auto completed = c.update;
    // Fills in from the row just those members the update left empty: in the fourth case body
    // becomes "kept", while seq stays 3.
    ASSERT_TRUE(record.readAbsent(**row, completed));
    auto asStored = record.fromRow(**row);
    ASSERT_TRUE(asStored) << asStored.error();
    // Note has no equality operator, so both sides are compared in their row form.
    EXPECT_EQ(record.toRow(completed), record.toRow(*asStored));
  }
}

TEST(StoreRecordTest, ValuesOfTheWrongKindAreErrorsNotZeros) {
  struct Case {
    const char* name;
    platform::StoreDictionary values;
    bool ok;
  };
  // A missing seq is accepted even though the member is a plain integer; a missing uid is not,
  // because it was declared required. The low 32 bits of 1 << 40 are 0, so cutting it down to the
  // std::int32_t member would pass off an overflow as a plausible zero.
  const std::vector<Case> cases = {
      {"all there", {{"uid", std::string("u")}, {"seq", std::int64_t{3}}}, true},
      {"optional members left null", {{"uid", std::string("u")}}, true},
      {"text where a number belongs", {{"uid", std::string("u")}, {"seq", std::string("3")}}, false},
      {"number where text belongs", {{"uid", std::int64_t{5}}}, false},
      {"integer out of its member's range", {{"uid", std::string("u")}, {"seq", std::int64_t{1} << 40}}, false},
      {"date where a number belongs", {{"uid", std::string("u")}, {"score", platform::TimePoint{}}}, false},
      {"required attribute missing", {{"seq", std::int64_t{3}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto note = Note::storeRecord().fromValues(c.values);
    EXPECT_EQ(note.ok(), c.ok);
    if (!note.ok()) {
      EXPECT_NE(note.error().message.find("Note."), std::string::npos) << note.error().message;
    }
  }
}

TEST(StoreRecordTest, ARowOfAnotherEntityIsRefused) {
  auto model = chatModel();
  auto store = openStore(model);
  // Message shares uid, seq, score, sent and body with Note, so a reader that went by attribute
  // names alone could take part of it for a Note.
  auto message = insert(*store.main, "Message", {{"uid", std::string("m")}});
  EXPECT_FALSE(Note::storeRecord().fromRow(*message));
}

TEST(StoreRecordTest, ARowWhoseEntityListsTheAttributesInAnotherOrderReadsThemByName) {
  // The same attributes as the declaration, last first: each value must still reach its member.
  auto entity = Note::storeRecord().entityDescription();
  // Position 0 now holds sent instead of uid. Reading by the declaration's positions would put
  // values into the wrong members or fail on their types.
  std::reverse(entity.attributes.begin(), entity.attributes.end());
  platform::ManagedObjectModel model("Test");
  ASSERT_TRUE(model.addEntity(entity));
  auto store = openStore(model);
  const Note note{"u1", std::string("body"), 7, 1'700'000'000'123, true, 2.5, platform::TimePoint(std::chrono::seconds(9))};
  auto row = store.main->insertNewObject("Note", Note::storeRecord().toRow(note));
  ASSERT_TRUE(row) << row.error();
  auto read = Note::storeRecord().fromRow(**row);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->uid, "u1");
  EXPECT_EQ(read->body, std::optional<std::string>("body"));
  EXPECT_EQ(read->seq, 7);
  EXPECT_EQ(read->stamp, 1'700'000'000'123);
  EXPECT_TRUE(read->pinned);
  EXPECT_EQ(read->score, std::optional<double>(2.5));
  EXPECT_EQ(read->sent, note.sent);
}

TEST(StoreRecordTest, IndexesOverSeveralAttributesAreMadeAndChecked) {
  {
    // A store written before the index was declared gets it on the next opening.
    platform::ManagedObjectModel before("Test");
    auto entity = Note::storeRecord().entityDescription();
    // Without its index the entity stands for an older schema; the row inserted below must survive
    // when the index is added.
    entity.indexes.clear();
    ASSERT_TRUE(before.addEntity(entity));
    auto old = openStore(before);
    insert(*old.main, "Note", {{"uid", std::string("kept")}});
    ASSERT_TRUE(old.main->save());
  }
  {
    // Opening with the full declaration is what creates the index. The scope then closes the store
    // so that the raw connection can have the file.
    auto store = openStore(noteModel());
    EXPECT_EQ(fetch(*store.main, "Note").size(), 1u);
  }
  auto db = platform::Database::open(mztest::TestEnvironment::home() / "test.sqlite");
  ASSERT_TRUE(db);
  auto statement = db->prepare("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'Z_Note_uid_stamp'");
  ASSERT_TRUE(statement);
  auto found = statement->step();
  // found is false on an SQL error, and *found is false when no index of that name exists.
  ASSERT_TRUE(found && *found) << "the index over uid and stamp exists";
  EXPECT_NE(statement->columnText(0).find("\"uid\", \"stamp\""), std::string::npos) << statement->columnText(0);

  platform::ManagedObjectModel bad("Test");
  auto entity = Note::storeRecord().entityDescription();
  // Two bad indexes are tried in turn: first a column list with an unknown attribute, then the
  // same entry emptied, since an index over nothing is refused too.
  entity.indexes.push_back({{"uid", "nothing"}});
  EXPECT_FALSE(bad.addEntity(entity));
  entity.indexes.back().attributes.clear();
  EXPECT_FALSE(bad.addEntity(entity));
}
