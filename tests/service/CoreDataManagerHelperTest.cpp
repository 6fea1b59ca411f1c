/*
 * Runs CoreDataManager against test entities and checks what it stores, what it hands back and on
 * which queue it answers. A test passes JSON rows to the manager together with a handler that
 * copies the outcome into a reply struct, runs the queues and the main loop with settle(), and
 * then compares the reply and the stored rows. The reply structs are filled by reference, so they
 * must stay alive until the handler has run and mean nothing before that. A counter fed by the
 * did-save notification shows how many saves a call made, including the case where it should make
 * none.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/service/CoreDataTestEntities.h"
#include "tests/support/TestEnvironment.h"

using namespace coredatatest;
using platform::Predicate;
using platform::StoreValue;
using nlohmann::json;

namespace {

// Outcome of a call that answers with objects. Its fields are assigned together in declaration
// order by the handlers below, so reordering them means changing those initialisers too.
struct ListReply {
  // Tells a handler that ran and reported nothing from one that did not run at all; the other
  // defaults would look the same.
  bool called = false;
  // No value after a failure or a delete, but an empty list after a successful save whose result
  // was not asked for.
  std::optional<CoreDataManager::Objects> list;
  bool failed = false;
  std::optional<std::string> message;
  // Taken inside the handler, because the loop that runs it can be seen nowhere else.
  bool onMain = false;
};

// Outcome of a call that reports success or failure without any objects.
struct WriteReply {
  bool called = false;
  bool failed = false;
  std::optional<std::string> message;
  bool onMain = false;
};

class CoreDataManagerHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    registerTestEntities();
    manager = CoreDataManager::sharedInstance();
    // Counts saves instead of rows, so a test can tell "nothing to save" from "saved the same
    // again". The count runs on through the whole test, which is why some tests compare it with an
    // earlier value.
    saves = platform::NotificationCenter::defaultCenter().addObserver(platform::kManagedObjectContextDidSaveNotification,
                                                                      [this](const platform::Notification&) { ++saveCount; });
  }

  // An error's message, with what the error names as its context.
  static std::optional<std::string> messageOf(const platform::Error& e) {
    // A message "m" with the context "row 1" becomes "m; row 1", so tests can look for the row or
    // the attribute an error names.
    std::string text = e.message;
    for (const auto& c : e.context) text += "; " + c;
    return text;
  }
  // The returned handler keeps a reference to the reply, not a copy, so the reply has to outlive
  // the call it is given to.
  CoreDataManager::ListHandler listInto(ListReply& r) {
    return [&r](platform::Result<CoreDataManager::Objects> list) {
      const bool onMain = platform::RunLoop::main().isLoopThread();
      if (list) {
        r = {true, std::move(list).value(), false, std::nullopt, onMain};
      } else {
        r = {true, std::nullopt, true, messageOf(list.error()), onMain};
      }
    };
  }
  // A delete of all rows answers no list.
  CoreDataManager::WriteHandler deletedInto(ListReply& r) {
    // Keeps the bare message without its context, so a test can compare it with an exact text.
    return [&r](platform::Result<void> done) {
      r = {true, std::nullopt, !done.ok(), done ? std::nullopt : std::optional(done.error().message),
           platform::RunLoop::main().isLoopThread()};
    };
  }
  CoreDataManager::WriteHandler writeInto(WriteReply& r) {
    return [&r](platform::Result<void> done) {
      r = {true, !done.ok(), done ? std::nullopt : messageOf(done.error()), platform::RunLoop::main().isLoopThread()};
    };
  }
  // Saves a list with its result asked for and the answer given on the main loop. It settles
  // before returning because the handler writes into a local of this function.
  ListReply saveAll(const std::vector<json>& rows, const std::string& entity = "TestMessage") {
    ListReply r;
    manager->saveEntities(rows, entity, true, false, listInto(r));
    mztest::settle();
    EXPECT_TRUE(r.called);
    return r;
  }

  std::shared_ptr<CoreDataManager> manager;
  // Atomic because the manager's operations do their work on queues of their own, away from the
  // thread that reads the count.
  std::atomic<int> saveCount{0};
  // Declared after the counter, so it is destroyed first and the counter still exists while the
  // token goes away.
  platform::ObserverToken saves;
};

}  // namespace

// The whole dictionary decides whether a row is already there. The third row shares uid "1" with
// the first but has seq 2, so it is inserted beside it and does not update it.
TEST_F(CoreDataManagerHelperTest, SaveEntityInsertsOnlyWhatIsNotThereYet) {
  manager->saveEntity({{"uid", "1"}, {"seq", 1}}, "TestMessage");
  mztest::settle();
  EXPECT_EQ(saveCount, 1);
  manager->saveEntity({{"uid", "1"}, {"seq", 1}}, "TestMessage");
  mztest::settle();
  EXPECT_EQ(saveCount, 1) << "an equal row: no save";
  manager->saveEntity({{"uid", "1"}, {"seq", 2}}, "TestMessage");
  mztest::settle();
  EXPECT_EQ(storedRows("TestMessage", "seq"), (std::vector<json>{{{"uid", "1"}, {"seq", 1}}, {{"uid", "1"}, {"seq", 2}}}));
}

// A list is matched in memory against its own earlier rows when the store holds none of the
// entity's rows; otherwise against the stored rows read together for a run of rows, or, for
// comparison, with a fetch per row. Every way must give each row the same object (a stored row,
// the first in key order, before an earlier row of the list) and store the same rows.
TEST_F(CoreDataManagerHelperTest, ListRowsMatchStoredAndEarlierRowsAlikeWhicheverWayTheyAreRead) {
  struct Case {
    const char* name;
    // Row k of this list is called "s<k>" in the expectations.
    std::vector<json> stored;  // stored before the list, in this order, duplicates kept
    std::vector<json> rows;
    // Per row, what it was given: "s<k>" stored row k, "other" the row stored first when the
    // store must hold one, "r<j>" the object inserted for list row j.
    std::vector<std::string> given;
    // Rows the list must add to the store. List rows given a stored or an earlier object add
    // nothing.
    std::size_t inserted;
  };
  // More stored rows share the value than a read of two rows holds (their rows are fetched alone).
  std::vector<json> sharingSeq;
  // Ten rows with seq 1 and the bodies x0 to x9, so a lookup by seq finds them all and just the
  // body tells them apart.
  for (int i = 0; i < 10; ++i) sharingSeq.push_back({{"seq", 1}, {"body", "x" + std::to_string(i)}});
  // In the first case {"seq": 1} fits all ten stored rows and takes the first, s0. The first
  // {"seq": 2} fits none and is inserted as r2, which the second one is then given. Body "x4" with
  // seq 1 fits s4 alone. So one row is inserted for five results.
  const std::vector<Case> cases = {
      {"many stored rows sharing the value looked up by",
       sharingSeq,
       {{{"seq", 1}}, {{"ratio", nullptr}, {"seq", 1}}, {{"seq", 2}}, {{"seq", 2}}, {{"body", "x4"}, {"seq", 1}}},
       {"s0", "s0", "r2", "r2", "s4"},
       1},
      {"equal rows", {}, {{{"uid", "a"}, {"seq", 1}}, {{"uid", "a"}, {"seq", 1}}}, {"r0", "r0"}, 1},
      {"a row holding fewer keys", {}, {{{"uid", "a"}, {"seq", 1}}, {{"uid", "a"}}}, {"r0", "r0"}, 1},
      {"a key given as its empty default", {}, {{{"uid", "a"}}, {{"uid", "a"}, {"body", nullptr}}}, {"r0", "r0"}, 1},
      {"a number of another kind", {}, {{{"uid", "a"}, {"ratio", 2}}, {{"uid", "a"}, {"ratio", 2.0}}}, {"r0", "r0"}, 1},
      {"rows led by different keys",
       {},
       {{{"seq", 1}, {"uid", "a"}}, {{"uid", "a"}}, {{"seq", 1}, {"uid", "b"}}, {{"seq", 1}}},
       {"r0", "r0", "r2", "r0"},
       2},
      {"differing rows", {}, {{{"uid", "a"}, {"seq", 1}}, {{"uid", "a"}, {"seq", 2}}, {{"uid", "b"}}}, {"r0", "r1", "r2"}, 3},
      {"the first of two earlier matches",
       {},
       {{{"uid", "a"}, {"seq", 1}}, {{"uid", "a"}, {"seq", 2}}, {{"uid", "a"}}},
       {"r0", "r1", "r0"},
       2},
      {"a stored row before an earlier row of the list",
       {{{"uid", "a"}, {"seq", 1}}},
       {{{"uid", "a"}, {"seq", 2}}, {{"uid", "a"}}, {{"uid", "a"}, {"seq", 1}}},
       {"r0", "s0", "s0"},
       1},
      {"the first of several stored matches",
       {{{"uid", "a"}, {"seq", 2}}, {{"uid", "a"}, {"seq", 1}}, {{"uid", "a"}, {"seq", 1}}},
       {{{"uid", "a"}, {"seq", 1}}, {{"uid", "a"}}, {{"seq", 1}}},
       {"s1", "s0", "s1"},
       0},
      {"absent values",
       {{{"uid", "a"}}, {{"uid", "a"}, {"body", "x"}}, {{"seq", 3}}},
       {{{"uid", "a"}, {"body", nullptr}}, {{"uid", "a"}, {"body", "x"}}, {{"uid", nullptr}, {"seq", 3}}, {{"body", nullptr}},
        {{"uid", nullptr}, {"seq", 4}}, {{"uid", nullptr}, {"seq", 4}, {"body", nullptr}}},
       {"s0", "s1", "s2", "other", "r4", "r4"},
       1},
      {"numbers of other kinds and single precision",
       {{{"uid", "a"}, {"seq", 2}, {"ratio", 0.1}}},
       {{{"seq", 2.0}}, {{"ratio", 0.1}}, {{"uid", "a"}, {"seq", 2}, {"ratio", 0.1f}}, {{"seq", 3}}, {{"seq", 3.0}}, {{"ratio", 0.1000001}}},
       {"s0", "s0", "s0", "r3", "r3", "r5"},
       2},
      {"a new row matched by later rows among stored rows of its key",
       {{{"uid", "a"}, {"seq", 1}}, {{"uid", "b"}, {"seq", 1}}},
       {{{"uid", "b"}, {"seq", 2}}, {{"uid", "b"}, {"body", nullptr}}, {{"uid", "a"}}, {{"uid", "b"}, {"seq", 2}}},
       {"r0", "s1", "s0", "r0"},
       1},
  };
  // One route through the matching code. The expectations belong to the case and not to the route,
  // so any difference between two routes fails the test.
  struct Way {
    const char* name;
    bool emptyStore;
    // How many list rows share one read of the store; 0 makes a fetch for each row.
    std::size_t readRows;
    // Makes the shared read fail on purpose. The save must still succeed and give the same objects
    // as the other routes.
    bool failShared;
  };
  const std::vector<Way> ways = {
      {"empty store", true, CoreDataManager::kListReadRows, false},
      {"a fetch per row", false, 0, false},
      {"stored rows read two rows at a time", false, 2, false},
      {"stored rows read for the whole list", false, CoreDataManager::kListReadRows, false},
      {"a shared read failing", false, 2, true},
  };
  for (const auto& c : cases) {
    for (const auto& way : ways) {
      // A case that needs stored rows cannot also begin with an empty store.
      if (way.emptyStore && !c.stored.empty()) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + way.name);
      WriteReply cleared;
      manager->deleteAllEntitiesWithEntityName("TestMessage", writeInto(cleared));
      mztest::settle();
      ASSERT_TRUE(cleared.called && !cleared.failed);
      // Inserted one by one, so equal rows stay apart; keys follow this order from 1 on.
      std::vector<json> stored = c.stored;
      // An unrelated first row keeps the store from being empty even when the case stores nothing,
      // which would otherwise send the list down the in-memory route. It takes key 1 and moves the
      // case's own rows up to start at key 2.
      if (!way.emptyStore) stored.insert(stored.begin(), json{{"uid", "other"}});
      const auto& main = manager->managedObjectContext();
      for (const auto& row : stored) {
        auto values = platform::storeDictionaryFromJson(row);
        ASSERT_TRUE(values);
        // Goes straight to the context, since the manager's own save would match equal rows and
        // drop the duplicates some cases rely on.
        ASSERT_TRUE(main->insertNewObject("TestMessage", *values));
      }
      ASSERT_TRUE(main->save());
      mztest::settle();
      manager->setListReadRows(way.readRows, way.failShared);
      auto r = saveAll(c.rows);
      // The manager is a shared instance, so the setting is put back before the assertions below,
      // which may leave the test early.
      manager->setListReadRows(CoreDataManager::kListReadRows);
      ASSERT_TRUE(r.list) << r.message.value_or("");
      ASSERT_EQ(r.list->size(), c.rows.size());
      std::vector<std::string> given;
      // Key of the case's first stored row: 1 in an empty store, 2 when the unrelated row holds
      // key 1.
      const auto firstStored = static_cast<std::int64_t>(way.emptyStore ? 1 : 2);
      for (const auto& o : *r.list) {
        const auto pk = o->objectID().pk;
        if (!way.emptyStore && pk == 1) {
          // Translates each object back into the names used by the case. With three stored rows
          // and the unrelated one, key 1 is "other", keys 2 to 4 are s0 to s2, and higher keys
          // belong to rows this list inserted.
          given.push_back("other");
        } else if (pk < firstStored + static_cast<std::int64_t>(c.stored.size())) {
          given.push_back("s" + std::to_string(pk - firstStored));
        } else {
          // Names an inserted object by the first place it appears in the result, so a later row
          // reads "r0" only if it was given the very same object as row 0.
          given.push_back("r" + std::to_string(std::find(r.list->begin(), r.list->end(), o) - r.list->begin()));
        }
      }
      EXPECT_EQ(given, c.given);
      // Also catches a row stored twice, or inserted and then not handed back; stored already
      // includes the unrelated row.
      EXPECT_EQ(storedRows("TestMessage", "uid").size(), stored.size() + c.inserted);
    }
  }
}

// Rows sharing their first values (conversations of one admin without an avatar) were each compared
// with every earlier row of the list: 10,000 took minutes. Each row is now compared only with the
// rows holding its rarest value, so the list saves in about the time of as many rows whose first
// values all differ, measured here alike (the bound is loose: before, it was hundreds of times).
TEST_F(CoreDataManagerHelperTest, RowsSharingTheirFirstValuesAreMatchedAndSavedInLinearTime) {
  constexpr int kRows = 10000;
  // Each row twice in a row: the copy must be given the first one's object.
  const auto list = [](bool sharing) {
    std::vector<json> rows;
    for (int i = 0; i < kRows; ++i) {
      // Halving the index makes pairs: rows 0 and 1 both get "0", rows 2 and 3 both get "1", so
      // 10,000 rows hold 5,000 distinct ones.
      const auto n = std::to_string(i / 2);
      // A json object iterates its keys in alphabetical order, so body comes first and uid last.
      // In the sharing list the body is empty and seq is 7 throughout, which leaves uid as the one
      // value that separates the pairs.
      rows.push_back({{"body", sharing ? std::string() : "b" + n}, {"seq", 7}, {"uid", "u" + n}});
    }
    return rows;
  };
  const auto save = [&](const std::vector<json>& rows) {
    WriteReply cleared;
    manager->deleteAllEntitiesWithEntityName("TestMessage", writeInto(cleared));
    mztest::settle();
    // The clock starts after the store has been emptied and settled, so that the second run is not
    // charged for deleting the first run's rows.
    const auto start = std::chrono::steady_clock::now();
    auto r = saveAll(rows);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.list) << r.message.value_or("");
    if (!r.list) return took;
    EXPECT_EQ(r.list->size(), rows.size());
    // Within a pair the object is the same and between neighbouring pairs it differs. The bound
    // keeps i + 2 inside the list, so the loop ends at 9996 and the last pair is covered by the
    // row count below.
    for (std::size_t i = 0; i + 2 < r.list->size(); i += 2) {
      EXPECT_EQ((*r.list)[i], (*r.list)[i + 1]) << i;
      EXPECT_NE((*r.list)[i], (*r.list)[i + 2]) << i;
    }
    EXPECT_EQ(storedRows("TestMessage", "uid").size(), static_cast<std::size_t>(kRows / 2));
    return took;
  };
  const auto differing = save(list(false));
  const auto sharing = save(list(true));
  // Compares two runs on the same machine, so no absolute speed is assumed. The added second keeps
  // small timings from failing by chance: 0.4 s for the differing list allows up to 3 s for the
  // sharing one.
  EXPECT_LT(sharing, 5 * differing + std::chrono::seconds(1))
      << std::chrono::duration<double>(sharing).count() << " s against " << std::chrono::duration<double>(differing).count() << " s";
}

TEST_F(CoreDataManagerHelperTest, RowsWithUnknownKeysOrWrongTypesAreRefusedWithNothingWritten) {
  // Each entry breaks one rule for a row: its keys must belong to the entity, its values must fit
  // the attribute's type and be plain, and it must be a dictionary with at least one key.
  const std::vector<std::pair<const char*, json>> bad = {
      {"unknown key", {{"uid", "1"}, {"nickname", "x"}}},
      {"text for a number", {{"uid", "1"}, {"seq", "twelve"}}},
      {"number for text", {{"uid", 1}}},
      {"nested object", {{"uid", "1"}, {"body", {{"a", 1}}}}},
      {"not a dictionary", json::array({1, 2})},
      {"no keys", json::object()},
  };
  for (const auto& [name, row] : bad) {
    SCOPED_TRACE(name);
    // Opened before the save so it sees the refusal; saveEntity is given no handler here, which
    // leaves the log as the place to look.
    mztest::LogCapture log;
    manager->saveEntity(row, "TestMessage");
    ListReply r;
    // A good row goes first, so the test also proves that one bad row holds back the entire list
    // and not just itself.
    manager->saveEntities({{{"uid", "ok"}}, row}, "TestMessage", true, false, listInto(r));
    // The same rows made on the store's queue are checked there and refused alike.
    ListReply made;
    manager->saveEntitiesFrom([row] { return std::vector<json>{{{"uid", "ok"}}, row}; }, "TestMessage", true, false, listInto(made));
    mztest::settle();
    EXPECT_TRUE(log.contains("refused")) << "logged";
    for (const auto* reply : {&r, &made}) {
      ASSERT_TRUE(reply->called);
      EXPECT_TRUE(reply->failed);
      EXPECT_TRUE(reply->onMain);
      EXPECT_FALSE(reply->list.has_value());
      // Rows are counted from 0, so the bad one, second in the list, is reported as "row 1".
      EXPECT_NE(reply->message.value_or("").find("row 1"), std::string::npos) << reply->message.value_or("");
    }
  }
  // Checked once after the loop: none of the bad rows, by any of the three calls, may have led to
  // a save.
  EXPECT_EQ(saveCount, 0);
  EXPECT_TRUE(storedRows("TestMessage", "uid").empty());
  // An entity the model does not know is reported through the handler like any other failure.
  ListReply unknownEntity;
  manager->saveEntities({{{"uid", "1"}}}, "NoSuchEntity", false, false, listInto(unknownEntity));
  mztest::settle();
  EXPECT_TRUE(unknownEntity.failed);
}

TEST_F(CoreDataManagerHelperTest, SaveEntitiesGivesOneRowPerDistinctDictionaryAndOneResultPerInput) {
  // Makes the first of the two saves counted at the end of this test.
  saveAll({{{"uid", "old"}, {"seq", 0}}});
  const std::vector<json> rows = {{{"uid", "a"}, {"seq", 1}}, {{"uid", "old"}, {"seq", 0}}, {{"uid", "a"}, {"seq", 1}}, {{"uid", "b"}}};
  auto r = saveAll(rows);
  EXPECT_FALSE(r.failed);
  EXPECT_FALSE(r.message.has_value());
  EXPECT_TRUE(r.onMain);
  ASSERT_TRUE(r.list.has_value());
  ASSERT_EQ(r.list->size(), rows.size());
  EXPECT_EQ((*r.list)[0], (*r.list)[2]) << "two equal dictionaries, one row";
  // The second input equals the row stored beforehand, so its place in the result holds that
  // stored object; results follow the input's order and not the order of insertion.
  EXPECT_EQ(std::get<std::string>((*r.list)[1]->value("uid")), "old");
  // The stored row, "a" and "b": four inputs added two rows.
  EXPECT_EQ(storedRows("TestMessage", "uid").size(), 3u);
  EXPECT_EQ(saveCount, 2) << "one save per call";
}

TEST_F(CoreDataManagerHelperTest, RowsMadeOnTheStoresQueueAreSavedAsAGivenListIs) {
  saveAll({{{"uid", "old"}, {"seq", 0}}});
  const std::vector<json> rows = {{{"uid", "a"}, {"seq", 1}}, {{"uid", "old"}, {"seq", 0}}, {{"uid", "a"}, {"seq", 1}}, {{"uid", "b"}}};
  // Starts as true so that a maker that was never run fails the check below instead of passing it.
  std::atomic<bool> madeOnMain{true};
  ListReply r;
  manager->saveEntitiesFrom(
      [rows, &madeOnMain] {
        madeOnMain = platform::RunLoop::main().isLoopThread();
        return rows;
      },
      "TestMessage", true, false, listInto(r));
  mztest::settle();
  EXPECT_FALSE(madeOnMain) << "made off the main loop";
  ASSERT_TRUE(r.called);
  EXPECT_TRUE(r.onMain);
  ASSERT_TRUE(r.list.has_value()) << r.message.value_or("");
  ASSERT_EQ(r.list->size(), rows.size());
  EXPECT_EQ((*r.list)[0], (*r.list)[2]) << "two equal dictionaries, one row";
  EXPECT_EQ(std::get<std::string>((*r.list)[1]->value("uid")), "old");
  EXPECT_EQ(storedRows("TestMessage", "uid").size(), 3u);

  bool called = false;
  // With the last flag set, the answer comes on the queue of the objects' own context and does not
  // wait for the main loop.
  manager->saveEntitiesFrom([] { return std::vector<json>{{{"uid", "c"}}}; }, "TestMessage", true, true,
                            [&](platform::Result<CoreDataManager::Objects> list) {
                              called = true;
                              EXPECT_FALSE(platform::RunLoop::main().isLoopThread());
                              ASSERT_TRUE(list && list->size() == 1u);
                              EXPECT_TRUE((*list)[0]->managedObjectContext()->queue().isCurrent()) << "the objects' own queue";
                            });
  // Runs the dispatch queues alone. An answer posted to the main loop would still be waiting, and
  // the next check would fail.
  platform::DispatchQueue::drainAll();
  EXPECT_TRUE(called) << "without running the main loop";
  mztest::settle();
}

TEST_F(CoreDataManagerHelperTest, QuotesWildcardsAndSqlInValuesMatchLiterally) {
  // Read as a pattern, "50%" would also match "50%_x", and "_" would match any single character.
  // The other two would end a quoted text early if values were pasted into the SQL.
  const std::vector<json> rows = {{{"uid", "50%"}}, {{"uid", "50%_x"}}, {{"uid", "x' OR '1'='1"}}, {{"uid", "\"; DROP TABLE \"TestMessage\"; --"}},
                                  {{"uid", "_"}}};
  auto first = saveAll(rows);
  ASSERT_FALSE(first.failed);
  auto second = saveAll(rows);
  ASSERT_FALSE(second.failed);
  EXPECT_EQ(storedRows("TestMessage", "uid").size(), rows.size()) << "each matched only itself";
  // The second save must find the row it stored the first time, so equal ids at each place show
  // that every value matched itself.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ((*first.list)[i]->objectID(), (*second.list)[i]->objectID());
  auto found = manager->fetchEntityWithName("TestMessage", Predicate::equal("uid", std::string("50%")), nullptr);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 1u);
}

TEST_F(CoreDataManagerHelperTest, NeedSyncCompletesOnTheOperationsOwnQueue) {
  bool called = false;
  // The checks sit inside the handler because the objects belong to the operation's context and
  // may be used on its queue only.
  manager->saveEntities({{{"uid", "a"}}}, "TestMessage", true, true, [&](platform::Result<CoreDataManager::Objects> list) {
    const bool failed = !list.ok();
    // Set before the assertions, since a failing ASSERT returns from the handler and would
    // otherwise look like a handler that was not called.
    called = true;
    EXPECT_FALSE(platform::RunLoop::main().isLoopThread());
    ASSERT_TRUE(list && list->size() == 1u);
    auto context = (*list)[0]->managedObjectContext();
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->queue().isCurrent()) << "the objects' own context queue";
    // An inserted object has a temporary id until its context is saved, so a lasting one proves
    // the save came before the answer.
    EXPECT_FALSE((*list)[0]->objectID().isTemporary()) << "already saved";
    EXPECT_FALSE(failed);
  });
  platform::DispatchQueue::drainAll();
  EXPECT_TRUE(called) << "without running the main loop";
  mztest::settle();
}

TEST_F(CoreDataManagerHelperTest, WithoutNeedResultTheListIsEmptyNotNothing) {
  ListReply r;
  // The third argument, false here, says that the caller does not want the saved objects.
  manager->saveEntities({{{"uid", "a"}}}, "TestMessage", false, false, listInto(r));
  mztest::settle();
  ASSERT_TRUE(r.list.has_value());
  EXPECT_TRUE(r.list->empty());
}

TEST_F(CoreDataManagerHelperTest, FailedListSaveGivesNothingTrueAndTheErrorsDescription) {
  // The row's key and value are acceptable in themselves, so it passes the check of the rows and
  // fails later, when the save validates the required name.
  auto r = saveAll({{{"mzv_id", 1}}}, "TestTeam");  // the name is required
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(r.list.has_value());
  EXPECT_NE(r.message.value_or("").find("TestTeam.name"), std::string::npos);
  // The failed save must not leave the inserted row behind.
  EXPECT_TRUE(storedRows("TestTeam", "mzv_id").empty());
}

TEST_F(CoreDataManagerHelperTest, DeleteAllEntitiesReportsNothingForAnEmptyStoreAndEmptiesAFullOne) {
  ListReply empty;
  manager->deleteAllEntitiesWithEntityName("TestMessage", deletedInto(empty));
  mztest::settle();
  EXPECT_TRUE(empty.called && empty.onMain);
  EXPECT_FALSE(empty.list.has_value());
  EXPECT_FALSE(empty.failed);
  EXPECT_FALSE(empty.message.has_value());
  // Finding nothing to delete is a success and must not cause a save.
  EXPECT_EQ(saveCount, 0);

  saveAll({{{"uid", "a"}}, {{"uid", "b"}}});
  ListReply wiped;
  manager->deleteAllEntitiesWithEntityName("TestMessage", deletedInto(wiped));
  mztest::settle();
  EXPECT_FALSE(wiped.failed);
  EXPECT_TRUE(storedRows("TestMessage", "uid").empty());

  // A folder that still holds an item may not be deleted: the save fails.
  manager->managedObjectContext()->performAndWait([&] {
    auto& c = *manager->managedObjectContext();
    auto folder = *c.insertNewObject("TestFolder");
    ASSERT_TRUE((*c.insertNewObject("TestItem"))->setRelated("folder", folder));
    ASSERT_TRUE(c.save());
  });
  ListReply denied;
  manager->deleteAllEntitiesWithEntityName("TestFolder", deletedInto(denied));
  mztest::settle();
  EXPECT_TRUE(denied.failed);
  // An exact match works because deletedInto leaves the error's context out.
  EXPECT_EQ(denied.message, std::optional<std::string>("delete failed"));
  EXPECT_FALSE(denied.list.has_value());
}

TEST_F(CoreDataManagerHelperTest, DeleteEntitiesRemovesOneRowPerElement) {
  saveAll({{{"uid", "x"}, {"seq", 1}}, {{"uid", "x"}, {"seq", 2}}, {{"uid", "y"}, {"seq", 3}}});
  WriteReply r;
  // The first element fits two rows and removes one. The second has a seq but no uid, so it
  // removes nothing although a row with seq 3 exists. The third fits no row, which is not an
  // error.
  manager->deleteEntities({{{"uid", "x"}}, {{"seq", 3}}, {{"uid", "missing"}}}, "TestMessage", "uid", writeInto(r));
  mztest::settle();
  ASSERT_TRUE(r.called);
  EXPECT_TRUE(r.onMain);
  EXPECT_FALSE(r.failed);
  auto left = storedRows("TestMessage", "seq");
  ASSERT_EQ(left.size(), 2u) << "one of the two x rows, and no row for an element without the key";
  // Either of the two x rows may be the one left, so the test reads the uid and not the seq.
  EXPECT_EQ(left[0]["uid"], "x");
  EXPECT_EQ(left[1]["uid"], "y");

  WriteReply bad;
  // Here the element does hold the key, but the entity has no such attribute, so the call fails
  // and deletes nothing.
  manager->deleteEntities({{{"nope", 1}}}, "TestMessage", "nope", writeInto(bad));
  mztest::settle();
  EXPECT_TRUE(bad.failed);
  EXPECT_EQ(storedRows("TestMessage", "seq").size(), 2u);
}

TEST_F(CoreDataManagerHelperTest, UpdateAndSaveEntitiesUpdatesByKeyAndInsertsTheRestSeparately) {
  saveAll({{{"uid", "a"}, {"seq", 1}, {"body", "old"}}});
  // The set-up above has already saved once, so the call is measured by the difference.
  const int savesBefore = saveCount;
  WriteReply r;
  manager->updateAndSaveEntities({{{"uid", "a"}, {"seq", 5}}, {{"uid", "b"}, {"seq", 6}}}, "TestMessage", "uid", writeInto(r));
  mztest::settle();
  ASSERT_TRUE(r.called);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(saveCount - savesBefore, 2) << "the update's save and the insert's own";
  // The update writes just the keys it was given: seq goes from 1 to 5 while the body "old" stays.
  // Row b has no stored partner and is inserted.
  EXPECT_EQ(storedRows("TestMessage", "uid"),
            (std::vector<json>{{{"uid", "a"}, {"seq", 5}, {"body", "old"}}, {{"uid", "b"}, {"seq", 6}}}));

  WriteReply bad;
  // A row must hold the key it is to be found by; without it the call fails and does not insert
  // the row as a new one.
  manager->updateAndSaveEntities({{{"seq", 9}}}, "TestMessage", "uid", writeInto(bad));
  mztest::settle();
  EXPECT_TRUE(bad.failed) << "a row without its key";
  EXPECT_EQ(storedRows("TestMessage", "uid").size(), 2u);
}

TEST_F(CoreDataManagerHelperTest, UpdateEntityChangesAtMostTheFirstMatch) {
  saveAll({{{"uid", "a"}, {"seq", 1}}, {{"uid", "a"}, {"seq", 2}}});
  struct Case {
    const char* name;
    // The values to write, and the values a row must hold to be chosen.
    json set, where;
    bool failed;
    // Bodies of both rows in seq order after this case. The cases share one store, so the "hit"
    // written by the second is still expected in the two failing ones after it.
    std::vector<std::string> bodies;
  };
  const std::vector<Case> cases = {
      {"no match still completes", {{"body", "x"}}, {{"uid", "zzz"}}, false, {"", ""}},
      {"several keys", {{"body", "hit"}}, {{"uid", "a"}, {"seq", 2}}, false, {"", "hit"}},
      {"unknown key in set", {{"nope", 1}}, {{"uid", "a"}}, true, {"", "hit"}},
      {"unknown key in where", {{"body", "x"}}, {{"nope", 1}}, true, {"", "hit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteReply r;
    manager->updateEntity("TestMessage", c.set, c.where, writeInto(r));
    mztest::settle();
    ASSERT_TRUE(r.called);
    EXPECT_EQ(r.failed, c.failed);
    EXPECT_EQ(r.message.has_value(), c.failed);
    std::vector<std::string> bodies;
    // A row without a body has no such key, and the default turns that into empty text.
    for (const auto& row : storedRows("TestMessage", "seq")) bodies.push_back(row.value("body", ""));
    EXPECT_EQ(bodies, c.bodies);
  }
}

TEST_F(CoreDataManagerHelperTest, SynchronousAndQueuedFetches) {
  saveAll({{{"uid", "b"}, {"seq", 2}}, {{"uid", "a"}, {"seq", 1}}, {{"uid", "c"}, {"seq", 3}}});
  // Sorted by seq from the highest down, so the row inserted last, "c" with 3, comes first.
  // Without a context the fetch is made on the main one.
  auto sorted = manager->fetchAllInfoWithEntity("TestMessage", platform::SortDescriptor{"seq", false}, nullptr);
  ASSERT_TRUE(sorted);
  ASSERT_EQ(sorted->size(), 3u);
  EXPECT_EQ((*sorted)[0]->value("uid"), StoreValue(std::string("c")));
  EXPECT_EQ((*sorted)[0]->managedObjectContext(), manager->managedObjectContext()) << "no context: the main one";
  // A synchronous fetch reports an unknown entity or attribute through its result, and not as an
  // empty list.
  EXPECT_FALSE(manager->fetchAllInfoWithEntity("NoSuchEntity", nullptr).has_value());
  EXPECT_FALSE(manager->fetchEntityWithName("TestMessage", Predicate::equal("nope", std::int64_t{1}), nullptr).has_value());

  std::optional<CoreDataManager::Objects> found;
  bool onMain = false;
  // The overload with a handler works on a queue and answers on the main loop. Of seq 1, 2 and 3,
  // the condition keeps 2 and 3, and the rising order puts "b" first.
  manager->fetchEntityWithName("TestMessage", Predicate::compare("seq", Predicate::Op::GreaterOrEqual, std::int64_t{2}),
                               platform::SortDescriptor{"seq", true}, [&](auto objects) {
                                 if (objects) found = std::move(objects).value();
                                 onMain = platform::RunLoop::main().isLoopThread();
                               });
  mztest::settle();
  EXPECT_TRUE(onMain);
  ASSERT_TRUE(found && found->size() == 2u);
  EXPECT_EQ((*found)[0]->value("uid"), StoreValue(std::string("b")));
  EXPECT_EQ((*found)[0]->managedObjectContext(), manager->managedObjectContext()) << "handed over as main-context objects";

  bool failedFetch = false;
  // The same unknown attribute as in the synchronous fetch, now reported to the handler.
  manager->fetchEntityWithName("TestMessage", Predicate::equal("nope", std::int64_t{1}), [&](auto objects) { failedFetch = !objects.ok(); });
  mztest::settle();
  EXPECT_TRUE(failedFetch);
}

// The result keeps the kind of the stored number, whatever the operand's kind: 5 plus 2.9 in
// 32-bit storage reads the operand as 2 and gives 7, while 1.5f plus 1.0 gives the float 2.5f. The
// sum of the largest 32-bit number and 1 wraps to the smallest.
TEST_F(CoreDataManagerHelperTest, OperateOriginValue) {
  using N = CoreDataManager::StoredNumber;
  struct Case {
    const char* name;
    N origin, operand;
    const char* op;
    // No value means the operation is declined: an operation other than plus or minus, a text on
    // either side, or storage of 16 or 64 bits.
    std::optional<N> expected;
  };
  const std::vector<Case> cases = {
      {"32-bit minus", std::int32_t{5}, std::int32_t{2}, "-", N(std::int32_t{3})},
      {"32-bit plus, double operand read as integer", std::int32_t{5}, 2.9, "+", N(std::int32_t{7})},
      {"float", 1.5f, 1.0, "+", N(2.5f)},
      {"double", 1.5, 0.25, "-", N(1.25)},
      {"other operation", std::int32_t{5}, std::int32_t{2}, "*", std::nullopt},
      {"stored text", std::string("5"), std::int32_t{2}, "+", std::nullopt},
      {"64-bit storage", std::int64_t{5}, std::int32_t{2}, "+", std::nullopt},
      {"16-bit storage", std::int16_t{5}, std::int32_t{2}, "+", std::nullopt},
      {"text operand", std::int32_t{5}, std::string("2"), "+", std::nullopt},
      {"wraps like 32-bit storage", std::int32_t{INT32_MAX}, std::int32_t{1}, "+", N(std::int32_t{INT32_MIN})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manager->operateOriginValue(c.origin, c.operand, c.op), c.expected);
  }
}

TEST_F(CoreDataManagerHelperTest, ConcurrentOperationsAllLand) {
  // 16 calls of 40 rows must leave 640 rows.
  constexpr int kCalls = 16, kRows = 40;
  int completions = 0;
  for (int call = 0; call < kCalls; ++call) {
    std::vector<json> rows;
    // The call's number is part of the uid, as in "3-7", so no row equals one from another call
    // and none may be merged away.
    for (int i = 0; i < kRows; ++i) rows.push_back({{"uid", std::to_string(call) + "-" + std::to_string(i)}, {"seq", i}});
    // Even calls ask to be answered on their own queues and odd ones on the main loop. Only the
    // odd ones touch the plain counter, so it is changed from one thread and ends at 8.
    manager->saveEntities(rows, "TestMessage", false, call % 2 == 0, [&, call](platform::Result<CoreDataManager::Objects> list) {
      EXPECT_TRUE(list) << list.error();
      // Need-sync completions run on the operations' own queues, possibly at once.
      if (call % 2 == 1) ++completions;
    });
  }
  mztest::settle();
  EXPECT_EQ(completions, kCalls / 2);
  EXPECT_EQ(storedRows("TestMessage", "uid").size(), static_cast<std::size_t>(kCalls * kRows));
  // Operations running at the same time must not fold their saves together or save twice.
  EXPECT_EQ(saveCount, kCalls);
  // Fetches through the main context as well, to show that it sees the rows the other contexts
  // saved.
  EXPECT_EQ(manager->fetchAllInfoWithEntity("TestMessage", nullptr)->size(), static_cast<std::size_t>(kCalls * kRows));
}
