/*
 * Tracks the objects of one unit of work and turns their unsaved changes into a single write to
 * the coordinator. Rows that are read become objects through registerRow, which keeps one live
 * object per row; changes then move objects into inserted_, updated_ or deleted_, which own them
 * until save or rollback. Fetches combine the stored rows with those three sets, using hash
 * indexes over the inserts when there are many. After a successful save the objects become clean
 * under their permanent keys, and a notification carries the result so that other contexts on the
 * same coordinator can merge it. The sets have no lock of their own, so work on a context belongs
 * on its queue, through perform or performAndWait.
 */
#include "platform/store/ManagedObjectContext.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_set>

#include "platform/foundation/FreedWhereMade.h"

namespace platform {
namespace {

// Private contexts come and go with every store operation; their queues are kept and handed to
// the next context rather than starting a thread per call. A queue serves one context at a time.
class QueuePool {
 public:
  // Hands out an idle queue or makes a new one. The deleter of the returned pointer does not
  // destroy the queue but puts it back into idle_, so a queue returns when its last holder lets
  // go. The deleter captures this, so the pool must outlive each queue it gave out.
  std::shared_ptr<DispatchQueue> take() {
    std::unique_ptr<DispatchQueue> q;
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        q = std::move(idle_.back());
        idle_.pop_back();
      }
    }
    // Runs after the lock is released, which is why the counter is atomic.
    if (!q) q = std::make_unique<DispatchQueue>("store.context." + std::to_string(++created_));
    return std::shared_ptr<DispatchQueue>(q.release(), [this](DispatchQueue* done) {
      std::lock_guard lock(mutex_);
      idle_.emplace_back(done);
    });
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<DispatchQueue>> idle_;
  std::atomic<int> created_{0};
};

QueuePool& queuePool() {
  // Never destroyed: queues may still be handed back while the process exits.
  static QueuePool* pool = new QueuePool;
  return *pool;
}

// Shared by all contexts and counting down, so that unsaved objects get -1, -2, -3 and no two in
// the process have the same temporary key.
std::atomic<std::int64_t> gNextTemporaryKey{-1};

// Below this many unsaved inserts a scan is cheaper than an index.
constexpr std::size_t kIndexThreshold = 32;

}  // namespace

// Ownership by a shared_ptr is required from the start: perform calls shared_from_this, and new
// objects keep a weak reference to their context.
std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type,
                                                                   std::shared_ptr<PersistentStoreCoordinator> coordinator) {
  return std::shared_ptr<ManagedObjectContext>(new ManagedObjectContext(type, std::move(coordinator)));
}

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type, std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : type_(type), coordinator_(std::move(coordinator)) {
  if (type == ConcurrencyType::MainQueue) {
    // The main queue is not owned here, so the deleter does nothing.
    queue_ = std::shared_ptr<DispatchQueue>(&DispatchQueue::main(), [](DispatchQueue*) {});
  } else {
    queue_ = queuePool().take();
  }
}

ManagedObjectContext::~ManagedObjectContext() = default;

void ManagedObjectContext::perform(std::function<void()> work) {
  // The block holds the context, so it cannot be destroyed before the queued work has run.
  queue_->async([self = shared_from_this(), work = std::move(work)] { work(); });
}

void ManagedObjectContext::performAndWait(const std::function<void()>& work) { queue_->sync(work); }

const EntityDescription* ManagedObjectContext::entityNamed(const std::string& name) const {
  return coordinator_->managedObjectModel().entity(name);
}

Result<std::shared_ptr<ManagedObject>> ManagedObjectContext::insertNewObject(const std::string& entityName) {
  return insertNewObject(entityName, StoreDictionary());
}

Result<std::shared_ptr<ManagedObject>> ManagedObjectContext::insertNewObject(const std::string& entityName,
                                                                            const StoreDictionary& values) {
  const auto* entity = entityNamed(entityName);
  if (!entity) return Error(kStoreErrorDomain, 7, "no entity \"" + entityName + "\" in the model");
  // Filled before it joins the context, so no change is tracked or indexed twice.
  auto object = std::make_shared<ManagedObject>(*entity, ObjectID{entityName, gNextTemporaryKey.fetch_sub(1)}, std::weak_ptr<ManagedObjectContext>());
  // Set before setValues: in this state markChanged records nothing, and a new row needs no list
  // of changed attributes.
  object->state_ = ManagedObject::State::Inserted;
  for (std::size_t i = 0; i < entity->attributes.size(); ++i) object->values_[i] = entity->attributes[i].defaultValue;
  // The defaults are already in place, so the given values override them. If one is refused, the
  // object is dropped here before any of the context's sets know it.
  MZ_TRY_VOID(object->setValues(values));
  object->context_ = weak_from_this();
  inserted_[entityName].push_back(object);
  // Indexes that already exist must learn of the new object, or an equality fetch would miss it.
  // Missing ones are built on demand by insertedCandidates.
  if (auto indexes = insertIndex_.find(entityName); indexes != insertIndex_.end()) {
    for (auto& [key, index] : indexes->second) index.emplace(hashStoreValue(object->value(key)), object.get());
  }
  return object;
}

// Returns the live object for a row if there is one and drops the values just read, so that
// unsaved changes are not overwritten and callers keep sharing one object per row.
std::shared_ptr<ManagedObject> ManagedObjectContext::registerRow(const EntityDescription& entity, PersistentStoreCoordinator::Row row) {
  auto& rows = registered_[entity.name];
  // Unchanged objects are held weakly; now and then forget the ones nobody holds any more.
  if (++registrations_ % 4096 == 0) std::erase_if(rows, [](const auto& entry) { return entry.second.expired(); });
  // Taken after the sweep: a slot just created is empty and counts as expired, so a sweep at this
  // point would erase it and leave the reference dangling.
  auto& slot = rows[row.pk];
  if (auto known = slot.lock()) return known;
  auto object = std::make_shared<ManagedObject>(entity, ObjectID{entity.name, row.pk}, weak_from_this());
  object->values_ = std::move(row.values);
  object->links_ = std::move(row.links);
  slot = object;
  return object;
}

// Called after each write to an object. The first change to a clean object moves it to updated_,
// which holds it strongly so the change survives even if the caller lets go. For an inserted
// object the index entry of the changed attribute is moved to the new hash. Objects already
// updated need nothing more.
void ManagedObjectContext::objectChanged(ManagedObject& object, std::size_t attribute, const StoreValue& before) {
  if (object.state_ == ManagedObject::State::Clean) {
    auto& slot = registered_[object.id_.entity][object.id_.pk];
    if (auto self = slot.lock()) {
      object.state_ = ManagedObject::State::Updated;
      updated_[object.id_] = std::move(self);
    }
  } else if (object.state_ == ManagedObject::State::Inserted) {
    // Links are not indexed.
    if (attribute == EntityDescription::npos) return;
    auto indexes = insertIndex_.find(object.id_.entity);
    if (indexes == insertIndex_.end()) return;
    const auto& key = object.entity_->attributes[attribute].name;
    auto it = indexes->second.find(key);
    if (it == indexes->second.end()) return;
    // The entry is still filed under the old value's hash. Several objects can share that hash, so
    // the right one is found by its address.
    auto range = it->second.equal_range(hashStoreValue(before));
    for (auto i = range.first; i != range.second; ++i) {
      if (i->second == &object) {
        it->second.erase(i);
        break;
      }
    }
    it->second.emplace(hashStoreValue(object.values_[attribute]), &object);
  }
}

// Returns the unsaved inserts that could match, in insertion order. The result may hold too many,
// since it rests on one equality at most and on hashes that can collide, so the caller still has
// to test the whole predicate. With 31 inserts all are returned; from 32 on, an equality in the
// predicate picks them by index.
std::vector<ManagedObject*> ManagedObjectContext::insertedCandidates(const std::string& entity, const Predicate& resolved) {
  std::vector<ManagedObject*> out;
  auto list = inserted_.find(entity);
  if (list == inserted_.end() || list->second.empty()) return out;
  const auto equality = resolved.firstEquality();
  if (!equality || list->second.size() < kIndexThreshold) {
    for (const auto& o : list->second) out.push_back(o.get());
    return out;
  }
  const std::string& key = *equality->first;
  auto& indexes = insertIndex_[entity];
  auto it = indexes.find(key);
  // True when the index does not exist yet and this call has to fill it from the list.
  const bool built = it == indexes.end();
  if (built) it = indexes.emplace(key, ValueIndex()).first;
  if (built) {
    for (const auto& o : list->second) it->second.emplace(hashStoreValue(o->value(key)), o.get());
  }
  auto range = it->second.equal_range(hashStoreValue(*equality->second));
  for (auto i = range.first; i != range.second; ++i) out.push_back(i->second);
  // Keep insertion order, as a scan would give.
  if (out.size() > 1) std::sort(out.begin(), out.end(), [](ManagedObject* a, ManagedObject* b) { return a->id_.pk > b->id_.pk; });
  return out;
}

// Checks the entity, predicate and sort keys before the store is asked. The pending flag is set
// only if this entity has unsaved changes and the request wants them; changes to other entities do
// not count.
Result<ManagedObjectContext::PreparedFetch> ManagedObjectContext::prepareFetch(const FetchRequest& request) const {
  const auto* entity = entityNamed(request.entityName);
  if (!entity) return Error(kStoreErrorDomain, 7, "no entity \"" + request.entityName + "\" in the model");
  MZ_TRY(Predicate resolved, request.predicate.value_or(Predicate()).resolve(*entity));
  for (const auto& s : request.sortDescriptors) {
    if (!entity->attribute(s.key)) return Error(kStoreErrorDomain, 4, "cannot sort by \"" + s.key + "\": not an attribute of \"" + entity->name + "\"");
  }
  const auto insertedList = inserted_.find(entity->name);
  const bool pending = request.includesPendingChanges &&
                       ((insertedList != inserted_.end() && !insertedList->second.empty()) || changedOf(updated_, entity->name) != updated_.end() ||
                        changedOf(deleted_, entity->name) != deleted_.end());
  return PreparedFetch{entity, std::move(resolved), pending};
}

std::map<ObjectID, std::shared_ptr<ManagedObject>>::const_iterator ManagedObjectContext::changedOf(
    const std::map<ObjectID, std::shared_ptr<ManagedObject>>& m, const std::string& entity) {
  // ObjectID orders by entity first and then by key, so the smallest possible key lands on the
  // entity's first entry, and its other entries follow directly.
  auto it = m.lower_bound(ObjectID{entity, INT64_MIN});
  return it != m.end() && it->first.entity == entity ? it : m.end();
}

// Runs the query on the stored rows and, if the entity has pending changes, corrects the result in
// memory: deleted and updated objects are left out of the stored part, then updated and inserted
// ones are added if their current values match. Sorting and the limit are then applied again to
// the combined list.
Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::execute(const FetchRequest& request) {
  MZ_TRY(auto prepared, prepareFetch(request));
  const auto* entity = prepared.entity;
  const auto& resolved = prepared.resolved;
  const bool pending = prepared.pending;

  // With pending changes the limit must wait. For a limit of 2 over rows A, B, C with A deleted, a
  // limited query would give A and B and leave just B, although C belongs in the result.
  MZ_TRY(auto rows, coordinator_->fetchRows(*entity, resolved, request.sortDescriptors, pending ? std::nullopt : request.fetchLimit));
  std::vector<std::shared_ptr<ManagedObject>> out;
  out.reserve(rows.size());
  if (!rows.empty()) {
    auto& known = registered_[entity->name];
    known.reserve(known.size() + rows.size());
  }
  for (auto& row : rows) {
    const ObjectID id{entity->name, row.pk};
    // Updated ones are judged on their new values below.
    if (pending && (deleted_.count(id) || updated_.count(id))) continue;
    out.push_back(registerRow(*entity, std::move(row)));
  }
  if (!pending) return out;

  // A batch of changes tests every changed object of the entity: the equality every match must
  // have is checked first, in place, before the whole predicate.
  const auto equality = resolved.firstEquality();
  const auto equalityAt = equality ? entity->attributeIndex(*equality->first) : EntityDescription::npos;
  auto test = [&](const ManagedObject& o) {
    if (equalityAt != EntityDescription::npos && !storeValuesEqual(o.values_[equalityAt], *equality->second)) return false;
    return resolved.evaluate([&](const std::string& k) { return o.value(k); });
  };
  // This finds rows that match only since their change, and drops those that matched only before
  // it.
  for (auto it = changedOf(updated_, entity->name); it != updated_.end() && it->first.entity == entity->name; ++it) {
    if (test(*it->second)) out.push_back(it->second);
  }
  for (auto* o : insertedCandidates(entity->name, resolved)) {
    if (test(*o)) out.push_back(o->shared_from_this());
  }
  if (!request.sortDescriptors.empty()) {
    // The stored rows arrive sorted, but the added objects do not. Being stable, the sort keeps
    // equal elements in the order stored, updated, inserted.
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
      for (const auto& s : request.sortDescriptors) {
        const int c = compareStoreValues(a->value(s.key), b->value(s.key));
        if (c != 0) return s.ascending ? c < 0 : c > 0;
      }
      return false;
    });
  }
  if (request.fetchLimit && out.size() > *request.fetchLimit) out.resize(*request.fetchLimit);
  return out;
}

// Reads rows without creating objects. Rows cannot show unsaved changes, so it refuses when there
// are pending ones, unless the request turned includesPendingChanges off.
Result<std::vector<PersistentStoreCoordinator::Row>> ManagedObjectContext::executeValues(const FetchRequest& request) {
  MZ_TRY(auto prepared, prepareFetch(request));
  if (prepared.pending) {
    return Error(kStoreErrorDomain, 9, "the context holds unsaved changes of \"" + prepared.entity->name + "\": fetch its objects");
  }
  return coordinator_->fetchRows(*prepared.entity, prepared.resolved, request.sortDescriptors, request.fetchLimit);
}

Result<std::shared_ptr<ManagedObject>> ManagedObjectContext::existingObject(const ObjectID& id) {
  const auto* entity = entityNamed(id.entity);
  if (!entity) return Error(kStoreErrorDomain, 7, "no entity \"" + id.entity + "\" in the model");
  // A temporary key exists only in memory and is valid until the save that replaces it, so the
  // store is not asked.
  if (id.isTemporary()) {
    for (const auto& o : inserted_[id.entity]) {
      if (o->id_ == id) return o;
    }
    return Error(kStoreErrorDomain, 8, "no unsaved object " + id.entity + " " + std::to_string(id.pk) + " in this context");
  }
  // An object marked as deleted is still returned, so callers that need a live one must check
  // isDeleted.
  if (auto it = deleted_.find(id); it != deleted_.end()) return it->second;
  if (auto known = registered_[id.entity][id.pk].lock()) return known;
  MZ_TRY(auto row, coordinator_->fetchRow(*entity, id.pk));
  if (!row) return Error(kStoreErrorDomain, 8, "no row " + id.entity + " " + std::to_string(id.pk));
  return registerRow(*entity, std::move(*row));
}

// Collects the objects whose to-one inverse points at this one. The store supplies the keys linked
// at the last save, pointsHere drops those relinked or deleted since, and the updated and inserted
// objects add links that are not saved yet.
Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::relatedObjects(const std::shared_ptr<ManagedObject>& object,
                                                                                        const std::string& relationship) {
  const auto* r = object->entity().relationship(relationship);
  if (!r || !r->toMany) return Error(kStoreErrorDomain, 5, "\"" + relationship + "\" is not a to-many relationship of \"" + object->entity().name + "\"");
  const auto* destination = entityNamed(r->destination);
  std::vector<std::shared_ptr<ManagedObject>> out;
  auto pointsHere = [&](const ManagedObject& o) {
    auto it = o.links_.find(r->inverse);
    return !o.isDeleted() && it != o.links_.end() && it->second == object->objectID();
  };
  // No stored row can refer to an object that has no permanent key.
  if (!object->objectID().isTemporary()) {
    MZ_TRY(auto keys, coordinator_->fetchLinkedKeys(*destination, r->inverse, object->objectID().pk));
    for (auto pk : keys) {
      auto o = existingObject({r->destination, pk});
      if (o && pointsHere(**o)) out.push_back(*o);
    }
  }
  auto add = [&](const std::shared_ptr<ManagedObject>& o) {
    // An updated object may already be in the list through its stored key. Comparing pointers is
    // enough, because a row has one live object.
    if (pointsHere(*o) && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
  };
  for (const auto& [id, o] : updated_) {
    if (id.entity == r->destination) add(o);
  }
  for (const auto& o : inserted_[r->destination]) add(o);
  return out;
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
  if (!object || object->isDeleted() || object->context_.lock().get() != this) return;
  // The store never saw this row, so there is nothing to delete there: the object leaves the list
  // and is Gone at once.
  if (object->state_ == ManagedObject::State::Inserted) {
    auto& list = inserted_[object->id_.entity];
    std::erase(list, object);
    if (auto indexes = insertIndex_.find(object->id_.entity); indexes != insertIndex_.end()) {
      for (auto& [key, index] : indexes->second) {
        // The indexes hold plain pointers, and the list no longer keeps the object alive, so its
        // entries must go too.
        std::erase_if(index, [&](const auto& entry) { return entry.second == object.get(); });
      }
    }
    object->state_ = ManagedObject::State::Gone;
    return;
  }
  // Leaves updated_ so that save does not both update and delete the same row.
  updated_.erase(object->id_);
  object->state_ = ManagedObject::State::Deleted;
  deleted_[object->id_] = object;
}

bool ManagedObjectContext::hasChanges() const {
  if (!updated_.empty() || !deleted_.empty()) return true;
  // Lookups such as relatedObjects can leave empty lists behind, so the size of the map says
  // nothing.
  return std::any_of(inserted_.begin(), inserted_.end(), [](const auto& e) { return !e.second.empty(); });
}

// Carries out the delete rules for all deleted objects, including those that a cascade adds on the
// way. Objects already deleted are not counted among the others, so cycles end: if A cascades to B
// and B back to A, B finds nothing left to delete.
Result<void> ManagedObjectContext::applyDeleteRules() {
  std::vector<std::shared_ptr<ManagedObject>> work;
  // Copied first, because deleteObject adds to deleted_ during the loop.
  for (const auto& [id, o] : deleted_) work.push_back(o);
  while (!work.empty()) {
    auto object = std::move(work.back());
    work.pop_back();
    for (const auto& r : object->entity().relationships) {
      if (r.deleteRule == DeleteRule::NoAction) continue;
      std::vector<std::shared_ptr<ManagedObject>> others;
      if (r.toMany) {
        MZ_TRY(auto related, relatedObjects(object, r.name));
        others = std::move(related);
      } else if (auto link = object->links_[r.name]; link) {
        auto o = existingObject(*link);
        if (o && !(*o)->isDeleted()) others.push_back(*o);
      }
      if (others.empty()) continue;
      switch (r.deleteRule) {
        case DeleteRule::Deny:
          return Error(kStoreErrorDomain, 21, "cannot delete \"" + object->entity().name + "\": \"" + r.name + "\" is not empty");
        case DeleteRule::Cascade:
          for (auto& o : others) {
            deleteObject(o);
            work.push_back(o);
          }
          break;
        case DeleteRule::Nullify:
          if (r.toMany) {
            // The link is stored on the member's side, so each member is changed. setRelated also
            // moves stored members into updated_, and save then writes the cleared link.
            for (auto& o : others) MZ_TRY_VOID(o->setRelated(r.inverse, nullptr));
          }
          break;
        case DeleteRule::NoAction: break;
      }
    }
  }
  return success();
}

// Works in a fixed order: delete rules, required values, the write, and only then the changes in
// memory. Until the write succeeds the objects keep their states and stay in the three sets, so
// after an error the caller can try again or roll back.
Result<void> ManagedObjectContext::save() {
  if (!hasChanges()) return success();
  if (!coordinator_->hasStore()) return Error(kStoreErrorDomain, 10, "the store is not open");
  // Must come before the change set is built, since it can add to updated_ and deleted_.
  MZ_TRY_VOID(applyDeleteRules());

  auto checkRequired = [](const ManagedObject& o) -> Result<void> {
    const auto& attributes = o.entity().attributes;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      if (!attributes[i].optional && isNull(o.values_[i])) {
        return Error(kStoreErrorDomain, 20, "\"" + o.entity().name + "." + attributes[i].name + "\" is required");
      }
    }
    return success();
  };
  PersistentStoreCoordinator::ChangeSet changes;
  std::size_t insertedCount = 0;
  for (const auto& [entity, list] : inserted_) insertedCount += list.size();
  // Sized once: a list save grows these to thousands, and regrowing frees large blocks.
  changes.inserted.reserve(insertedCount);
  for (const auto& [entity, list] : inserted_) {
    for (const auto& o : list) {
      MZ_TRY_VOID(checkRequired(*o));
      // The change set points into the live objects instead of copying them, so they must not
      // change before the write returns. The null stands where an update passes its changed flags.
      changes.inserted.push_back({o->entity_, o->id_.pk, &o->values_, nullptr, &o->links_});
    }
  }
  // The entries of updated keep pointers to these elements. Without the reserve, growing the
  // vector would move the elements and leave those pointers dangling.
  changes.updatedLinks.reserve(updated_.size());
  for (const auto& [id, o] : updated_) {
    MZ_TRY_VOID(checkRequired(*o));
    auto& links = changes.updatedLinks.emplace_back();
    for (const auto& key : o->changedLinks_) links[key] = o->links_[key];
    changes.updated.push_back({o->entity_, id.pk, &o->values_, &o->changed_, &links});
  }
  for (const auto& [id, o] : deleted_) changes.deleted.push_back(id);

  MZ_TRY(auto written, coordinator_->write(changes, &savedGeneration_));
  const auto& permanent = written.keys;
  const std::unordered_set<std::int64_t> merged(written.merged.begin(), written.merged.end());

  // Replaces temporary keys in links by permanent ones: with -3 saved as 41, a link to -3 becomes
  // 41. A key that was not written, such as that of an insert deleted before the save, becomes an
  // empty link.
  auto remapLinks = [&](ManagedObject& o) {
    for (auto& [name, link] : o.links_) {
      if (link && link->isTemporary()) {
        auto it = permanent.find(link->pk);
        link = it == permanent.end() ? std::nullopt : std::optional<ObjectID>(ObjectID{link->entity, it->second});
      }
    }
  };
  // A saved object's values for the other contexts' merge. A background context's copies are let
  // go on the main loop once it merged them: they go back to the saving thread to be freed
  // (`makeFreedWhereMade`), so the main loop does not wait on that thread's allocator lock for each.
  auto savedCopy = [](const ManagedObject& o) {
    return makeFreedWhereMade<const SavedObject>(SavedObject{o.id_, o.values_, o.links_});
  };
  auto saved = std::make_shared<ContextDidSave>();
  saved->inserted.reserve(changes.inserted.size());
  saved->context = this;
  saved->coordinator = coordinator_;
  for (auto& [entity, list] : inserted_) {
    auto& rows = registered_[entity];
    rows.reserve(rows.size() + list.size());
    for (auto& o : list) {
      // The merged set is looked up by temporary key, so this has to happen before the next line
      // replaces it.
      const bool intoStored = merged.count(o->id_.pk) != 0;
      o->id_.pk = permanent.at(o->id_.pk);
      remapLinks(*o);
      o->state_ = ManagedObject::State::Clean;
      o->clearChanges();
      // Registered under its new key, so later fetches return this same object. The entry is weak;
      // the context stops owning the object when inserted_ is cleared.
      rows[o->id_.pk] = o;
      if (!intoStored) {
        // A new row is announced by its identity alone. Updates and merged rows carry their
        // values, as another context may already hold an object for them.
        saved->inserted.push_back(o->id_);
        continue;
      }
      // Merged into a stored row: the object is that row, with the values it kept.
      if (auto row = coordinator_->fetchRow(*o->entity_, o->id_.pk); row && *row) o->values_ = std::move((*row)->values);
      saved->updated.push_back(savedCopy(*o));
    }
  }
  for (auto& [id, o] : updated_) {
    remapLinks(*o);
    o->state_ = ManagedObject::State::Clean;
    o->clearChanges();
    saved->updated.push_back(savedCopy(*o));
  }
  for (auto& [id, o] : deleted_) {
    o->state_ = ManagedObject::State::Gone;
    // The slot goes as well, so a later lookup of this key asks the store instead of finding the
    // Gone object.
    registered_[id.entity].erase(id.pk);
    saved->deleted.push_back(id);
  }
  // Cleared before the notification is posted, so observers find a context without changes. The
  // insert index goes with the list that owned its objects.
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
  insertIndex_.clear();

  Notification n;
  n.name = kManagedObjectContextDidSaveNotification;
  n.sender = this;
  n.object = std::shared_ptr<const ContextDidSave>(std::move(saved));
  NotificationCenter::defaultCenter().post(n);
  return success();
}

// Drops all unsaved changes. Inserted objects become Gone, while updated and deleted ones are read
// again from the store into the same object, so pointers held by callers show the stored values.
void ManagedObjectContext::rollback() {
  for (auto& [entity, list] : inserted_) {
    for (auto& o : list) o->state_ = ManagedObject::State::Gone;
  }
  auto reload = [&](const std::shared_ptr<ManagedObject>& o) {
    // A flag left set would make a later merge treat the value as an unsaved change and keep it.
    o->clearChanges();
    o->state_ = ManagedObject::State::Clean;
    auto row = coordinator_->fetchRow(*o->entity_, o->id_.pk);
    if (row && *row) {
      o->values_ = std::move((*row)->values);
      o->links_ = std::move((*row)->links);
    }
  };
  for (auto& [id, o] : updated_) reload(o);
  for (auto& [id, o] : deleted_) reload(o);
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
  insertIndex_.clear();
}

// Brings another context's save into the objects this one already holds. Rows without an object
// here are skipped, since a later fetch reads them from the store; for the same reason the
// inserted list is not looked at.
void ManagedObjectContext::mergeChangesFromContextDidSave(const ContextDidSave& saved) {
  // Its own save is already in its objects, and keys from another coordinator could match
  // unrelated rows here.
  if (saved.context == this || saved.coordinator != coordinator_) return;
  auto refresh = [&](const SavedObject& s) {
    auto entity = registered_.find(s.id.entity);
    if (entity == registered_.end()) return;
    auto it = entity->second.find(s.id.pk);
    if (it == entity->second.end()) return;
    auto o = it->second.lock();
    if (!o) {
      entity->second.erase(it);
      return;
    }
    // Our own unsaved changes win over the merged values.
    for (std::size_t i = 0; i < s.values.size() && i < o->values_.size(); ++i) {
      // If attribute 1 has an unsaved change here and the save brings values for 0 and 1, only 0
      // is taken over.
      if (!o->isChanged(i)) o->values_[i] = s.values[i];
    }
    for (const auto& [k, v] : s.links) {
      if (!o->changedLinks_.count(k)) o->links_[k] = v;
    }
  };
  for (const auto& s : saved.updated) refresh(*s);
  for (const auto& id : saved.deleted) {
    auto entity = registered_.find(id.entity);
    if (entity != registered_.end()) {
      if (auto it = entity->second.find(id.pk); it != entity->second.end()) {
        if (auto o = it->second.lock()) o->state_ = ManagedObject::State::Gone;
        entity->second.erase(it);
      }
    }
    // A deletion wins over unsaved changes here: the object leaves updated_, so the next save does
    // not try to update a row that is gone.
    if (auto it = updated_.find(id); it != updated_.end()) {
      it->second->state_ = ManagedObject::State::Gone;
      updated_.erase(it);
    }
    // The row is already deleted, so this context's own pending deletion has nothing left to do.
    deleted_.erase(id);
  }
}

}  // namespace platform
