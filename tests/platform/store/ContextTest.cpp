/*
 * Checks how a managed object context lays its unsaved changes over the stored rows, and how
 * saving, merging and deleting carry them to the store and to other contexts. Each ContextTest
 * starts from three saved messages; the relationship tests open stores of their own. Contexts
 * share data only through the coordinator, so a test edits in one context and judges the result
 * from a newly made one, which holds no unsaved changes. Notifications and the coordinator's
 * change count are the two ways shown here to learn of another context's save.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "tests/platform/store/StoreFixture.h"

using platform::ManagedObjectContext;
using platform::Predicate;
using platform::StoreValue;
using Op = platform::Predicate::Op;
using namespace storetest;

namespace {

// A context of this kind has its own queue, and the merge test does its work on it through
// performAndWait().
std::shared_ptr<ManagedObjectContext> privateContext(const Store& s) {
  return ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue, s.coordinator);
}

// Knows no objects and has no changes yet, so its fetches show what was really saved.
std::shared_ptr<ManagedObjectContext> freshMain(const Store& s) {
  return ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue, s.coordinator);
}

StoreValue text(const char* s) { return std::string(s); }
StoreValue num(std::int64_t i) { return i; }

class ContextTest : public testing::Test {
 protected:
  void SetUp() override {
    store = openStore(chatModel());
    // Stores uid "a" with seq 1, "b" with 2 and "c" with 3, the rows that the expectations below
    // count on.
    for (int i = 1; i <= 3; ++i) insert(*store.main, "Message", {{"uid", std::string(1, char('a' + i - 1))}, {"seq", num(i)}});
    ASSERT_TRUE(store.main->save());
  }
  Store store;
};

}  // namespace

TEST_F(ContextTest, FetchesSeeUnsavedInsertsChangesAndDeletions) {
  auto& c = *store.main;
  // The true in the sort pair means ascending, so all[0] to all[2] are a, b and c.
  auto all = fetch(c, "Message", std::nullopt, {{"uid", true}});
  ASSERT_EQ(all.size(), 3u);
  ASSERT_TRUE(all[1]->setValue("seq", num(10)));  // b
  c.deleteObject(all[2]);                           // c
  insert(c, "Message", {{"uid", text("d")}, {"seq", num(4)}});

  // The context now stands at a = 1, b = 10 and d = 4, with c gone, while the store still holds a
  // = 1, b = 2 and c = 3.
  EXPECT_EQ(uids(fetch(c, "Message", std::nullopt, {{"uid", true}})), (std::vector<std::string>{"a", "b", "d"}));
  // Filter and sort both use the unsaved values: d (4) comes before b (10), and a (1) is left out.
  EXPECT_EQ(uids(fetch(c, "Message", Predicate::compare("seq", Op::GreaterOrEqual, num(2)), {{"seq", true}})),
            (std::vector<std::string>{"d", "b"}));
  EXPECT_TRUE(fetch(c, "Message", Predicate::equal("seq", num(2))).empty()) << "the stored value no longer holds";
  // Sorted downwards the rows are b (10), d (4) and a (1), and the limit of 2 cuts off a. The
  // limit has to be applied after the unsaved changes are laid over the rows, or d could be
  // missing.
  auto limited = c.execute({"Message", std::nullopt, {{"seq", false}}, 2});
  ASSERT_TRUE(limited);
  EXPECT_EQ(uids(*limited), (std::vector<std::string>{"b", "d"}));
  // Without pending changes: the rows as stored, a and c again and no d, matched on stored values.
  auto stored = c.execute({"Message", Predicate::compare("seq", Op::LessOrEqual, num(3)), {}, std::nullopt, false});
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(uids(*stored), (std::vector<std::string>{"a", "b", "c"}));

  // Another context sees only what is saved.
  EXPECT_EQ(uids(fetch(*freshMain(store), "Message", std::nullopt, {{"uid", true}})), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_TRUE(c.save());
  auto after = fetch(*freshMain(store), "Message", std::nullopt, {{"uid", true}});
  EXPECT_EQ(uids(after), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(after[1]->value("seq"), num(10));
}

TEST_F(ContextTest, OneObjectPerRowPerContext) {
  auto first = fetch(*store.main, "Message", Predicate::equal("uid", text("a")));
  auto second = fetch(*store.main, "Message", Predicate::compare("seq", Op::Less, num(2)));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // Compares pointers: both queries find row "a" and must hand out the same object, or edits made
  // through one would not be seen through the other.
  EXPECT_EQ(first[0], second[0]);
  auto byId = store.main->existingObject(first[0]->objectID());
  ASSERT_TRUE(byId);
  EXPECT_EQ(*byId, first[0]);
  EXPECT_NE(fetch(*freshMain(store), "Message", Predicate::equal("uid", text("a")))[0], first[0]);
}

TEST_F(ContextTest, SavePostsOneNotificationWithContextAndCoordinator) {
  std::vector<std::shared_ptr<const platform::ContextDidSave>> seen;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kManagedObjectContextDidSaveNotification, [&](const platform::Notification& n) {
        // The payload must be held as exactly this pointer type; any_cast throws on any other.
        seen.push_back(std::any_cast<std::shared_ptr<const platform::ContextDidSave>>(n.object));
        EXPECT_EQ(n.sender, store.main.get());
      });
  // The fixture has already saved its rows, so this save has nothing to write.
  ASSERT_TRUE(store.main->save());
  EXPECT_TRUE(seen.empty()) << "nothing to save, nothing posted";

  auto objects = fetch(*store.main, "Message", std::nullopt, {{"uid", true}});
  ASSERT_TRUE(objects[0]->setValue("body", text("changed")));
  store.main->deleteObject(objects[1]);
  insert(*store.main, "Message", {{"uid", text("n")}});
  ASSERT_TRUE(store.main->save());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]->context, store.main.get());
  EXPECT_EQ(seen[0]->coordinator, store.coordinator);
  ASSERT_EQ(seen[0]->inserted.size(), 1u);
  // By the time observers are told, a new object has its permanent id, so they can use it to find
  // the row from another context.
  EXPECT_FALSE(seen[0]->inserted[0].isTemporary());
  ASSERT_EQ(seen[0]->updated.size(), 1u);
  // Saved values are kept by attribute position, so the name has to be turned into an index first.
  EXPECT_EQ(seen[0]->updated[0]->values.at(chatModel().entity("Message")->attributeIndex("body")), text("changed"));
  ASSERT_EQ(seen[0]->deleted.size(), 1u);
  EXPECT_EQ(seen[0]->deleted[0], objects[1]->objectID());
}

// A save is all or nothing: the thread without a title also holds back the valid message. The
// changes stay pending, so supplying the title and saving again is enough.
TEST_F(ContextTest, FailedSaveWritesNothingAndKeepsTheChanges) {
  auto thread = store.main->insertNewObject("Thread");  // its title is required
  ASSERT_TRUE(thread);
  insert(*store.main, "Message", {{"uid", text("z")}});
  auto saved = store.main->save();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message.find("Thread.title"), std::string::npos) << saved.error();
  EXPECT_EQ(fetch(*freshMain(store), "Message").size(), 3u) << "not even the valid insert";
  EXPECT_TRUE(store.main->hasChanges());

  ASSERT_TRUE((*thread)->setValue("title", text("t")));
  ASSERT_TRUE(store.main->save());
  // The three rows of the fixture and "z"; the thread belongs to another entity and is not
  // counted.
  EXPECT_EQ(fetch(*freshMain(store), "Message").size(), 4u);
}

TEST_F(ContextTest, WithoutAStoreFetchesAndSavesFail) {
  store.coordinator->removePersistentStore();
  EXPECT_FALSE(store.main->execute({"Message", std::nullopt, {}, std::nullopt}));
  // Inserting needs no open store, so the loss is noticed only when the save fails.
  insert(*store.main, "Message", {{"uid", text("z")}});
  EXPECT_FALSE(store.main->save());
}

// Rows kept between reads are true while the change count is where their reader last saw it: every
// write moves it by one, whoever writes, and so does every change of the file under the store;
// reads and saves with nothing to write do not.
TEST_F(ContextTest, TheChangeCountMovesWithEveryWriteAndEveryChangeOfTheFile) {
  auto& coordinator = *store.coordinator;
  auto mine = freshMain(store);
  auto other = freshMain(store);
  // Later counts are taken relative to this one, as opening the store and the fixture's save have
  // already moved it.
  const auto start = coordinator.generation();
  EXPECT_EQ(store.main->savedGeneration(), start) << "the fixture's save was the last write";

  auto a = fetch(*mine, "Message", Predicate::equal("uid", text("a")))[0];
  ASSERT_TRUE(mine->save());
  EXPECT_EQ(coordinator.generation(), start) << "a read and a save with nothing to write";

  ASSERT_TRUE(a->setValue("seq", num(10)));
  ASSERT_TRUE(mine->save());
  // savedGeneration() is the count as of this context's own last write. Equal to the coordinator's
  // count, it means nobody has written since; exactly one above the count known before, it means
  // nobody wrote in between.
  EXPECT_EQ(mine->savedGeneration(), start + 1);
  EXPECT_EQ(coordinator.generation(), start + 1) << "my write was the only one";

  ASSERT_TRUE(fetch(*other, "Message", Predicate::equal("uid", text("b")))[0]->setValue("seq", num(20)));
  // This moves the count to start + 2, so the next save of mine lands on start + 3. The gap of two
  // is how a reader learns that its kept rows may be stale.
  ASSERT_TRUE(other->save());
  ASSERT_TRUE(a->setValue("seq", num(11)));
  ASSERT_TRUE(mine->save());
  EXPECT_EQ(mine->savedGeneration(), start + 3) << "another write came between mine";

  auto thread = mine->insertNewObject("Thread");  // its title is required: refused before writing
  ASSERT_TRUE(thread);
  EXPECT_FALSE(mine->save());
  EXPECT_EQ(coordinator.generation(), start + 3);
  // The refused save left the thread pending; rolling back clears it.
  mine->rollback();

  coordinator.removePersistentStore();
  EXPECT_EQ(coordinator.generation(), start + 4) << "the store closed";
  ASSERT_TRUE(coordinator.addPersistentStore(mztest::TestEnvironment::home() / "test.sqlite"));
  EXPECT_EQ(coordinator.generation(), start + 5) << "the store opened";
}

// A read of values alone gives the rows a fetch of objects gives, makes no object, and is refused
// while the context's own unsaved changes of the entity would be left out.
TEST_F(ContextTest, ValuesAloneAreTheStoredRowsAndAreRefusedBesideUnsavedChanges) {
  auto reader = freshMain(store);
  // Of c (3) and b (2), sorted downwards and limited to 1, only c is left.
  const platform::FetchRequest request{"Message", Predicate::compare("seq", Op::Greater, num(1)), {{"seq", false}}, 1};
  auto values = reader->executeValues(request);
  ASSERT_TRUE(values) << values.error();
  auto objects = fetch(*reader, "Message", Predicate::compare("seq", Op::Greater, num(1)), {{"seq", false}});
  ASSERT_EQ(values->size(), 1u) << "the limit holds";
  EXPECT_EQ(values->front().pk, objects.front()->objectID().pk);
  EXPECT_EQ(values->front().values[reader->persistentStoreCoordinator()->managedObjectModel().entity("Message")->attributeIndex("uid")],
            text("c"));

  // The change would take c out of the result, yet the stored row still says 3. Values read
  // straight from the store would contradict the context, so the same request is now refused.
  ASSERT_TRUE(objects.front()->setValue("seq", num(0)));
  auto refused = reader->executeValues(request);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("unsaved changes"), std::string::npos) << refused.error();
  auto asStored = request;
  // With pending changes excluded on purpose, the stored rows are the right answer and the read is
  // allowed again.
  asStored.includesPendingChanges = false;
  EXPECT_TRUE(reader->executeValues(asStored)) << "the stored rows alone, when asked for";
  reader->rollback();

  store.coordinator->removePersistentStore();
  auto closed = reader->executeValues(request);
  ASSERT_FALSE(closed);
  EXPECT_NE(closed.error().message.find("not open"), std::string::npos) << closed.error();
}

TEST_F(ContextTest, RollbackDropsEveryUnsavedChange) {
  auto a = fetch(*store.main, "Message", Predicate::equal("uid", text("a")))[0];
  ASSERT_TRUE(a->setValue("seq", num(99)));
  insert(*store.main, "Message", {{"uid", text("z")}});
  store.main->rollback();
  EXPECT_FALSE(store.main->hasChanges());
  // The object held from before the rollback is put back in place to its stored value, so pointers
  // to it stay usable.
  EXPECT_EQ(a->value("seq"), num(1));
  EXPECT_EQ(fetch(*store.main, "Message").size(), 3u);
}

TEST_F(ContextTest, MergeBringsAnotherContextsSaveIntoKnownObjects) {
  auto a = fetch(*store.main, "Message", Predicate::equal("uid", text("a")))[0];
  auto b = fetch(*store.main, "Message", Predicate::equal("uid", text("b")))[0];
  auto c = fetch(*store.main, "Message", Predicate::equal("uid", text("c")))[0];
  // Only body is changed here, so b conflicts with the worker on one attribute and not on seq.
  ASSERT_TRUE(b->setValue("body", text("mine")));

  std::shared_ptr<const platform::ContextDidSave> saved;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kManagedObjectContextDidSaveNotification,
      [&](const platform::Notification& n) { saved = std::any_cast<std::shared_ptr<const platform::ContextDidSave>>(n.object); });
  auto worker = privateContext(store);
  // Returns only after the block has run, so the save and its notification are complete when saved
  // is read below.
  worker->performAndWait([&] {
    EXPECT_TRUE(worker->queue().isCurrent());
    auto rows = fetch(*worker, "Message", std::nullopt, {{"uid", true}});
    EXPECT_TRUE(rows[0]->setValue("seq", num(100)));
    EXPECT_TRUE(rows[1]->setValues({{"body", text("theirs")}, {"seq", num(200)}}));
    worker->deleteObject(rows[2]);
    EXPECT_TRUE(worker->save());
  });
  ASSERT_TRUE(saved);
  store.main->mergeChangesFromContextDidSave(*saved);
  EXPECT_EQ(a->value("seq"), num(100));
  // The merge goes attribute by attribute: b takes the worker's seq although its body is kept.
  EXPECT_EQ(b->value("seq"), num(200));
  EXPECT_EQ(b->value("body"), text("mine")) << "an unsaved local change wins";
  EXPECT_TRUE(c->isDeleted());
  EXPECT_EQ(uids(fetch(*store.main, "Message", std::nullopt, {{"uid", true}})), (std::vector<std::string>{"a", "b"}));

  // Its own save, or a save of another coordinator, changes nothing.
  auto other = openStore(chatModel(), "other.sqlite");
  auto before = a->value("seq");
  auto foreign = std::make_shared<platform::ContextDidSave>(*saved);
  foreign->coordinator = other.coordinator;
  // The copied notification shares its saved objects with the original, so the one to be altered
  // is copied first and then swapped in.
  auto edited = std::make_shared<platform::SavedObject>(*foreign->updated[0]);
  edited->values.at(chatModel().entity("Message")->attributeIndex("seq")) = num(-1);
  foreign->updated[0] = edited;
  store.main->mergeChangesFromContextDidSave(*foreign);
  // Still carries the altered seq, but now names this coordinator, so only the context field marks
  // it as the context's own save.
  auto own = std::make_shared<platform::ContextDidSave>(*foreign);
  own->coordinator = store.coordinator;
  own->context = store.main.get();
  store.main->mergeChangesFromContextDidSave(*own);
  EXPECT_EQ(a->value("seq"), before);
}

TEST_F(ContextTest, PrivateContextsRunOnQueuesOfTheirOwn) {
  auto one = privateContext(store);
  auto two = privateContext(store);
  EXPECT_NE(&one->queue(), &two->queue());
  EXPECT_FALSE(one->queue().isMain());
  EXPECT_TRUE(store.main->queue().isMain());
}

TEST_F(ContextTest, WrongValuesAreRefusedAndChangeNothing) {
  auto a = fetch(*store.main, "Message", Predicate::equal("uid", text("a")))[0];
  // In the first case seq = 5 is valid by itself but must not be applied, since the other key is
  // unknown: setValues() takes all or none. 1 << 33 is 8,589,934,592, above the 32-bit maximum of
  // 2,147,483,647.
  const std::vector<std::pair<const char*, platform::StoreDictionary>> bad = {
      {"unknown key", {{"seq", num(5)}, {"nope", num(1)}}},
      {"text for a number", {{"seq", text("five")}}},
      {"number for text", {{"uid", num(5)}}},
      {"out of 32-bit range", {{"seq", num(std::int64_t{1} << 33)}}},
      {"fraction for an integer", {{"seq", 1.5}}},
  };
  for (const auto& [name, values] : bad) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(a->setValues(values));
    EXPECT_EQ(a->value("seq"), num(1));
    // The same by attribute place; an unknown key is a place past the entity's attributes.
    platform::ManagedObject::PlacedValues placed;
    for (const auto& [key, value] : values) {
      const auto i = a->entity().attributeIndex(key);
      // The size of the attribute list is the first index past its end, the nearest invalid place.
      placed.emplace_back(i == platform::EntityDescription::npos ? a->entity().attributes.size() : i, value);
    }
    EXPECT_FALSE(a->setValuesAt(placed));
    EXPECT_EQ(a->value("seq"), num(1));
  }
  // Refused values must not mark the object as changed either, or the next save would write a row
  // for nothing.
  EXPECT_FALSE(store.main->hasChanges());
  ASSERT_TRUE(a->setValuesAt({{a->entity().attributeIndex("seq"), num(6)}, {a->entity().attributeIndex("body"), text("b")}}));
  EXPECT_EQ(a->value("seq"), num(6));
  EXPECT_EQ(a->value("body"), text("b"));
  EXPECT_TRUE(a->isUpdated());
}

TEST(ContextRelationshipTest, LinksBetweenNewObjectsSurviveTheSave) {
  auto store = openStore(chatModel());
  auto thread = insert(*store.main, "Thread", {{"title", std::string("t")}});
  auto m1 = insert(*store.main, "Message", {{"uid", std::string("1")}});
  auto m2 = insert(*store.main, "Message", {{"uid", std::string("2")}});
  // Neither object has been saved yet, so the link is made before the thread has its final id, and
  // the save must leave it pointing at the stored row.
  ASSERT_TRUE(m1->setRelated("thread", thread));
  ASSERT_TRUE(m2->setRelated("thread", thread));
  auto related = store.main->relatedObjects(thread, "messages");
  ASSERT_TRUE(related);
  EXPECT_EQ(related->size(), 2u) << "unsaved members count";
  ASSERT_TRUE(store.main->save());

  auto fresh = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue, store.coordinator);
  auto t = fetch(*fresh, "Thread")[0];
  auto members = fresh->relatedObjects(t, "messages");
  ASSERT_TRUE(members);
  EXPECT_EQ(uids(*members), (std::vector<std::string>{"1", "2"}));
  auto link = (*members)[0]->linkForKey("thread");
  // Two layers: the lookup can fail, and a lookup that succeeds can still find no link.
  ASSERT_TRUE(link && *link);
  EXPECT_EQ(**link, t->objectID());
  // The relationship leads to a Thread, and m2 is a Message.
  EXPECT_FALSE(m1->setRelated("thread", m2)) << "wrong destination entity";
}

TEST(ContextRelationshipTest, DeleteRulesOfTheToManySide) {
  // What one delete rule does to two messages when their thread is deleted. Cascade removes them,
  // Nullify keeps them and clears the link, Deny refuses the save so that all stays, and NoAction
  // leaves them with a link to a thread that is gone. For Cascade linksLeft is not looked at, as
  // no message remains.
  struct Case {
    platform::DeleteRule rule;
    bool saves;
    std::size_t messagesLeft;
    bool linksLeft;
  };
  const std::vector<Case> cases = {
      {platform::DeleteRule::Cascade, true, 0, false},
      {platform::DeleteRule::Nullify, true, 2, false},
      {platform::DeleteRule::Deny, false, 2, true},
      {platform::DeleteRule::NoAction, true, 2, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    // A file for each rule, starting with rules0.sqlite, so that rows of one case are not counted
    // in the next.
    auto store = openStore(chatModel(c.rule), "rules" + std::to_string(n++) + ".sqlite");
    auto thread = insert(*store.main, "Thread", {{"title", std::string("t")}});
    for (const char* uid : {"1", "2"}) ASSERT_TRUE(insert(*store.main, "Message", {{"uid", std::string(uid)}})->setRelated("thread", thread));
    ASSERT_TRUE(store.main->save());

    auto fresh = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue, store.coordinator);
    // This context has not fetched the messages, so the rule has to find them through the store.
    fresh->deleteObject(fetch(*fresh, "Thread")[0]);
    EXPECT_EQ(fresh->save().ok(), c.saves);

    // A third context is needed because after Deny the second one still holds its unsaved deletion
    // and would show the thread as gone.
    auto check = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::MainQueue, store.coordinator);
    auto messages = fetch(*check, "Message");
    EXPECT_EQ(messages.size(), c.messagesLeft);
    for (const auto& m : messages) EXPECT_EQ((*m->linkForKey("thread")).has_value(), c.linksLeft);
  }
}
