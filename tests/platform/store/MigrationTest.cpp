/*
 * Checks what happens when a store file meets a model other than the one that wrote it, and which
 * model declarations are rejected. The migration tests first write a version 1 file, close it,
 * then open the same path with a changed model: additions must keep the rows, while changes that
 * cannot be added must fail without altering a byte. The remaining tests need no store file and
 * feed faulty or repeated entity declarations to the model and its registry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/store/Database.h"
#include "tests/platform/store/StoreFixture.h"

using platform::AttributeType;
using platform::EntityDescription;
using platform::ManagedObjectModel;
using platform::StoreValue;
using namespace storetest;

namespace {

// The first shipped version: messages with an id and a number.
ManagedObjectModel version1() {
  // The two flags after the type are optional and indexed, and the last member is the default.
  // Later models in these tests vary this shape.
  ManagedObjectModel m("Test");
  EXPECT_TRUE(m.addEntity({"Message", {{"uid", AttributeType::String, true, true, {}}, {"seq", AttributeType::Integer32, true, false, {}}}, {}}));
  return m;
}

std::filesystem::path storeFile() { return mztest::TestEnvironment::home() / "test.sqlite"; }

void writeVersion1Store() {
  // The store lives only in this function, so the file is released on return and callers can
  // reopen it. The rows are uid "1" with seq 1 and uid "2" with seq 2.
  auto v1 = openStore(version1());
  for (int i = 1; i <= 2; ++i) insert(*v1.main, "Message", {{"uid", std::to_string(i)}, {"seq", std::int64_t{i}}});
  ASSERT_TRUE(v1.main->save());
}

// Reads in binary mode so that no newline translation can hide or invent a difference between two
// snapshots.
std::string bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(MigrationTest, AdditiveChangesOpenWithTheDataKept) {
  writeVersion1Store();

  ManagedObjectModel v2("Test");
  ASSERT_TRUE(v2.addEntity({"Message",
                            {{"uid", AttributeType::String, true, true, {}},
                             {"seq", AttributeType::Integer32, true, false, {}},
                             {"body", AttributeType::String, true, false, {}},
                             {"priority", AttributeType::Integer16, false, false, std::int64_t{7}}},
                            {}}));
  ASSERT_TRUE(v2.addEntity({"Note", {{"text", AttributeType::String, true, false, {}}}, {}}));
  {
    auto store = openStore(v2);
    auto rows = fetch(*store.main, "Message", std::nullopt, {{"uid", true}});
    ASSERT_EQ(uids(rows), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows[1]->value("seq"), StoreValue(std::int64_t{2}));
    EXPECT_TRUE(platform::isNull(rows[0]->value("body")));
    EXPECT_EQ(rows[0]->value("priority"), StoreValue(std::int64_t{7})) << "a new required attribute takes its default";
    insert(*store.main, "Note", {{"text", std::string("new entity works")}});
    ASSERT_TRUE(rows[0]->setValue("body", std::string("new attribute works")));
    ASSERT_TRUE(store.main->save());
  }
  // The store holds its file exclusively while open.
  auto db = platform::Database::open(storeFile());
  ASSERT_TRUE(db);
  // The schema hash is kept in SQLite's user_version, a signed 32-bit field, so the expected hash
  // is cast to int before comparing. It must be the hash of v2, not of the model that created the
  // file.
  EXPECT_EQ(db->userVersion().valueOr(0), static_cast<int>(v2.schemaHash()));
}

TEST(MigrationTest, ChangesThatCannotBeAddedAreRefusedAndTheFileIsLeftAlone) {
  struct Case {
    const char* name;
    EntityDescription message;
  };
  const std::vector<Case> cases = {
      {"changed type", {"Message", {{"uid", AttributeType::String, true, true, {}}, {"seq", AttributeType::String, true, false, {}}}, {}}},
      {"new required attribute without default",
       {"Message", {{"uid", AttributeType::String, true, true, {}}, {"seq", AttributeType::Integer32, true, false, {}},
                    {"must", AttributeType::String, false, false, {}}}, {}}},
  };
  writeVersion1Store();
  const std::string before = bytesOf(storeFile());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManagedObjectModel changed("Test");
    ASSERT_TRUE(changed.addEntity(c.message));
    // Built by hand rather than with openStore, which would record the expected refusal as a test
    // failure.
    auto coordinator = platform::PersistentStoreCoordinator::create(changed);
    ASSERT_TRUE(coordinator);
    auto added = (*coordinator)->addPersistentStore(storeFile());
    ASSERT_FALSE(added);
    EXPECT_FALSE((*coordinator)->hasStore());
    EXPECT_EQ(bytesOf(storeFile()), before);
  }
}

TEST(MigrationTest, ModelDeclarationsAreChecked) {
  struct Case {
    const char* name;
    std::vector<EntityDescription> entities;
  };
  const std::vector<Case> cases = {
      {"name with a quote", {{"Bad\"Name", {}, {}}}},
      {"attribute twice", {{"E", {{"a", AttributeType::String, true, false, {}}, {"a", AttributeType::String, true, false, {}}}, {}}}},
      {"default of the wrong type", {{"E", {{"a", AttributeType::Integer32, true, false, std::string("x")}}, {}}}},
      {"relationship without inverse", {{"E", {}, {{"r", "E", false, "", platform::DeleteRule::Nullify}}}}},
      {"unknown destination", {{"E", {}, {{"r", "F", false, "back", platform::DeleteRule::Nullify}}}}},
      {"many to many", {{"E", {}, {{"fs", "F", true, "es", platform::DeleteRule::Nullify}}},
                        {"F", {}, {{"es", "E", true, "fs", platform::DeleteRule::Nullify}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManagedObjectModel m("Test");
    // A fault may be found when an entity is added or when the coordinator is created from the
    // finished model. The short-circuit lets either stage reject it and skips the calls after the
    // first refusal.
    bool ok = true;
    for (const auto& e : c.entities) ok = ok && m.addEntity(e).ok();
    ok = ok && platform::PersistentStoreCoordinator::create(m).ok();
    EXPECT_FALSE(ok);
  }
}

TEST(MigrationTest, RegisteringTheSameEntityTwiceKeepsOneAndRefusesADifferentOne) {
  EntityDescription e{"Registered", {{"a", AttributeType::String, true, false, {}}}, {}};
  ASSERT_TRUE(ManagedObjectModel::registerEntity("RegistryTest", e));
  ASSERT_TRUE(ManagedObjectModel::registerEntity("RegistryTest", e));
  EXPECT_EQ(ManagedObjectModel::named("RegistryTest").entities().size(), 1u);
  // Same name, different attribute type: Integer64 now conflicts with the registered String,
  // whereas the identical second call above was accepted without adding an entry.
  e.attributes[0].type = AttributeType::Integer64;
  EXPECT_FALSE(ManagedObjectModel::registerEntity("RegistryTest", e));
}
