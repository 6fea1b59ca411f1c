/*
 * Drives the SQLite wrapper with raw SQL instead of going through managed objects. A test opens a
 * scratch file in the test home, prepares or executes statements, binds by 1-based parameter
 * position, steps to a row and reads its columns by 0-based position. Calls return value-or-error
 * objects that the tests check as booleans. Statement use and transactions are tied to scopes: the
 * closing brace resets the statement or ends the transaction, and the checks after it depend on
 * that.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/store/Database.h"
#include "tests/support/TestEnvironment.h"

using platform::Database;
using platform::Statement;
using platform::StoreValue;

namespace {

// CREATE TABLE has no IF NOT EXISTS, so this needs a raw.sqlite that does not hold t yet.
Database openDb() {
  auto db = Database::open(mztest::TestEnvironment::home() / "raw.sqlite");
  EXPECT_TRUE(db) << db.error();
  EXPECT_TRUE(db->exec("CREATE TABLE t (k TEXT, v INTEGER)"));
  return std::move(db).value();
}

std::int64_t count(Database& db) {
  auto s = db.prepare("SELECT count(*) FROM t");
  // An aggregate without GROUP BY yields one row even for an empty table, so a step that gives no
  // row is a failure just like an error.
  EXPECT_TRUE(s && s->step().valueOr(false));
  return s->columnInt(0);
}

}  // namespace

TEST(DatabaseTest, CachedStatementIsResetAndUnboundAfterEachUse) {
  Database db = openDb();
  auto insert = db.cached("INSERT INTO t (k, v) VALUES (?, ?)");
  ASSERT_TRUE(insert);
  {
    Statement::Use use(**insert);
    ASSERT_TRUE((*insert)->bind(1, StoreValue(std::string("a"))));
    ASSERT_TRUE((*insert)->bind(2, StoreValue(std::int64_t{1})));
    ASSERT_TRUE((*insert)->run());
  }
  auto again = db.cached("INSERT INTO t (k, v) VALUES (?, ?)");
  ASSERT_EQ(*again, *insert) << "prepared once";
  {
    // Only the first value bound: the second must not carry over from the last use.
    Statement::Use use(**again);
    ASSERT_TRUE((*again)->bind(1, StoreValue(std::string("b"))));
    ASSERT_TRUE((*again)->run());
  }
  auto s = db.prepare("SELECT v FROM t WHERE k = 'b'");
  ASSERT_TRUE(s && s->step().valueOr(false));
  EXPECT_TRUE(s->columnIsNull(0));
}

TEST(DatabaseTest, TransactionRollsBackUnlessCommitted) {
  Database db = openDb();
  {
    auto tx = db.begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES ('x', 1)"));
  }
  // The count runs on the same connection, which would see its own uncommitted row. A result of 0
  // therefore shows that leaving the scope undid the insert.
  EXPECT_EQ(count(db), 0);
  {
    auto tx = db.begin();
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES ('x', 1)"));
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_EQ(count(db), 1);
}

TEST(DatabaseTest, ValuesRoundTripByType) {
  Database db = openDb();
  ASSERT_TRUE(db.exec("CREATE TABLE b (x BLOB)"));
  // The empty blob is the edge case: SQLite tells x'' from NULL, and binding a null pointer for
  // zero bytes would store NULL.
  const std::vector<platform::Blob> cases = {{{}}, {{0, 1, 2, 255}}};
  for (const auto& blob : cases) {
    SCOPED_TRACE(blob.bytes.size());
    ASSERT_TRUE(db.exec("DELETE FROM b"));
    auto ins = db.prepare("INSERT INTO b VALUES (?)");
    ASSERT_TRUE(ins->bind(1, StoreValue(blob)));
    ASSERT_TRUE(ins->run());
    auto s = db.prepare("SELECT x FROM b");
    ASSERT_TRUE(s->step().valueOr(false));
    EXPECT_FALSE(s->columnIsNull(0)) << "an empty blob is not null";
    EXPECT_EQ(s->columnBlob(0), blob);
  }
}

TEST(DatabaseTest, ColumnsReadAsTheirAttributeTypeStoresThem) {
  using platform::AttributeType;
  Database db = openDb();
  struct Case {
    const char* stored;  // an SQL literal
    AttributeType type;
    StoreValue read;
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows that 64-bit integers do
  // not pass through floating point. The 5 read as String must come back as text, and the 3 read
  // as Float as the double 3.0.
  const std::vector<Case> cases = {
      {"NULL", AttributeType::String, StoreValue()},
      {"NULL", AttributeType::Integer64, StoreValue()},
      {"NULL", AttributeType::Binary, StoreValue()},
      {"''", AttributeType::String, StoreValue(std::string())},
      {"'龙井 tea'", AttributeType::String, StoreValue(std::string("龙井 tea"))},
      {"5", AttributeType::String, StoreValue(std::string("5"))},
      {"-7", AttributeType::Integer32, StoreValue(std::int64_t{-7})},
      {"9007199254740993", AttributeType::Integer64, StoreValue(std::int64_t{9007199254740993})},
      {"2.5", AttributeType::Double, StoreValue(2.5)},
      {"3", AttributeType::Float, StoreValue(3.0)},
      {"1", AttributeType::Boolean, StoreValue(true)},
      {"0", AttributeType::Boolean, StoreValue(false)},
      {"1700000000.5", AttributeType::Date, StoreValue(platform::fromUnixSeconds(1700000000.5))},
      {"x'00ff'", AttributeType::Binary, StoreValue(platform::Blob{{0, 255}})},
      {"x''", AttributeType::Binary, StoreValue(platform::Blob{})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " as type " + std::to_string(static_cast<int>(c.type)));
    auto s = db.prepare(std::string("SELECT ") + c.stored);
    ASSERT_TRUE(s) << s.error();
    ASSERT_TRUE(s->step().valueOr(false));
    // Starts with a stale value, so the NULL cases prove that readColumn overwrites its target
    // instead of leaving it untouched.
    StoreValue read = std::string("left over");
    s->readColumn(0, c.type, read);
    EXPECT_EQ(read, c.read) << platform::describe(read);
  }
}

TEST(DatabaseTest, FileThatIsNotADatabaseFailsToOpen) {
  const auto path = mztest::TestEnvironment::home() / "junk.sqlite";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before SQLite opens it.
  std::ofstream(path) << std::string(4096, 'x');
  auto db = Database::open(path);
  ASSERT_FALSE(db);
  EXPECT_NE(db.error().describe().find("not a database"), std::string::npos) << db.error();
}

TEST(DatabaseTest, BadSqlIsAnErrorNotACrash) {
  Database db = openDb();
  auto s = db.prepare("SELEC nonsense");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().domain, platform::kStoreErrorDomain);
}
