// The store operations that features drive by entity name and plain dictionaries.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <type_traits>
#include <unordered_map>

#include "platform/foundation/Completion.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "service/CoreDataManager.h"

namespace {

using platform::Completion;
using platform::Predicate;
using platform::StoreDictionary;

platform::FetchRequest requestFor(const std::string& entityName, std::optional<Predicate> predicate,
                                  const std::optional<platform::SortDescriptor>& sort) {
  platform::FetchRequest request;
  request.entityName = entityName;
  request.predicate = std::move(predicate);
  if (sort) request.sortDescriptors.push_back(*sort);
  return request;
}

void onMain(std::function<void()> work) { platform::DispatchQueue::main().async(std::move(work)); }

// A list save's answer: inside the operation's queue with needSync (the only place its objects may
// be used), else on the main loop.
void handOver(const Completion<platform::Result<CoreDataManager::Objects>>& done, bool needSync,
              platform::Result<CoreDataManager::Objects> list) {
  if (needSync) return done.callInPlace(std::move(list));
  onMain([done, list = std::move(list)] { done(list); });
}

bool holdsAll(const platform::ManagedObject& object, const StoreDictionary& row) {
  return std::all_of(row.begin(), row.end(), [&](const auto& pair) { return platform::storeValuesEqual(object.value(pair.first), pair.second); });
}

// The objects a list save has inserted so far, for matching its later rows in memory: the first
// one (in insertion order) holding every value of the row, as a fetch would find among unsaved
// inserts. Every key a row has met is indexed by value (built the first time a row has that key;
// the keys are the entity's attributes, so there are few), and a row is compared only with the
// objects holding its rarest value: rows that share some values (an empty avatar, the same admin)
// are not compared with one another, and a list with a value of its own per row (an id) saves in
// linear time whichever key leads.
class EarlierRows {
 public:
  explicit EarlierRows(std::size_t rows) { objects_.reserve(rows); }
  CoreDataManager::ObjectPtr find(const StoreDictionary& row) {
    const std::vector<std::size_t>* fewest = nullptr;
    for (const auto& [key, value] : row) {
      const auto& index = indexFor(key);
      auto holding = index.find(platform::hashStoreValue(value));
      // No earlier object holds this value.
      if (holding == index.end()) return nullptr;
      if (!fewest || holding->second.size() < fewest->size()) fewest = &holding->second;
    }
    // In insertion order, so the first that holds every value is the one a fetch gives first.
    for (const auto i : *fewest) {
      if (holdsAll(*objects_[i], row)) return objects_[i];
    }
    return nullptr;
  }
  void add(CoreDataManager::ObjectPtr object) {
    for (auto& [key, index] : indexes_) index[platform::hashStoreValue(object->value(key))].push_back(objects_.size());
    objects_.push_back(std::move(object));
  }

 private:
  using Index = std::unordered_map<std::size_t, std::vector<std::size_t>>;
  const Index& indexFor(const std::string& key) {
    auto [it, added] = indexes_.try_emplace(key);
    if (added) {
      for (std::size_t i = 0; i < objects_.size(); ++i) it->second[platform::hashStoreValue(objects_[i]->value(key))].push_back(i);
    }
    return it->second;
  }
  std::vector<CoreDataManager::ObjectPtr> objects_;
  std::unordered_map<std::string, Index> indexes_;
};

// The stored rows that a run of a list's rows may match, read with one fetch per key rather than
// one per row. A row is looked up by its first present value of an indexed key (else its first
// present value): a stored row holding every value of the row holds that one. The reads come in
// key order, so the first candidate holding every value of a row is the one a fetch of that row
// alone would give first. A key whose value many stored rows share reads more rows than the run
// could use: past a bound the read of that key is dropped and its rows are fetched alone, so the
// candidates held stay in proportion to the run.
class StoredRows {
 public:
  using ObjectPtr = CoreDataManager::ObjectPtr;

  static platform::Result<StoredRows> read(platform::ManagedObjectContext& context, const platform::EntityDescription& entity,
                                           const StoreDictionary* first, const StoreDictionary* last) {
    StoredRows out;
    out.keys_.reserve(static_cast<std::size_t>(last - first));
    std::map<std::string, std::vector<platform::StoreValue>> wanted;
    for (const auto* row = first; row != last; ++row) {
      const std::string* key = lookupKey(entity, *row);
      out.keys_.push_back(key);
      if (key) wanted[*key].push_back(row->at(*key));
    }
    for (auto& [key, values] : wanted) {
      std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return platform::compareStoreValues(a, b) < 0; });
      values.erase(std::unique(values.begin(), values.end(), platform::storeValuesEqual), values.end());
      // Lists of a few lengths only, each its own statement: repeating a value changes nothing.
      std::size_t length = 1;
      while (length < values.size()) length *= 2;
      values.resize(length, values.back());
      const std::size_t bound = 4 * static_cast<std::size_t>(last - first);
      platform::FetchRequest request{entity.name, Predicate::in(key, std::move(values)), {}, bound + 1, false};
      MZ_TRY(auto objects, context.execute(request));
      if (objects.size() > bound) continue;
      auto& index = out.index_[key];
      index.reserve(objects.size());
      for (auto& o : objects) index[platform::hashStoreValue(o->value(key))].push_back(std::move(o));
    }
    return out;
  }

  // The stored object a fetch of the row would give first, or nullptr; nothing when the row has
  // no present value to be looked up by or its key's read was dropped. `at` is the row's place in
  // the run read.
  std::optional<ObjectPtr> find(std::size_t at, const StoreDictionary& row) const {
    const std::string* key = keys_[at];
    if (!key) return std::nullopt;
    auto index = index_.find(*key);
    if (index == index_.end()) return std::nullopt;
    auto bucket = index->second.find(platform::hashStoreValue(row.at(*key)));
    if (bucket == index->second.end()) return ObjectPtr();
    for (const auto& o : bucket->second) {
      if (holdsAll(*o, row)) return o;
    }
    return ObjectPtr();
  }

 private:
  static const std::string* lookupKey(const platform::EntityDescription& entity, const StoreDictionary& row) {
    const std::string* present = nullptr;
    for (const auto& [key, value] : row) {
      if (platform::isNull(value)) continue;
      if (!present) present = &key;
      const auto* attribute = entity.attribute(key);
      if (attribute && attribute->indexed) return &key;
      for (const auto& i : entity.indexes) {
        if (!i.attributes.empty() && i.attributes.front() == key) return &key;
      }
    }
    return present;
  }

  std::vector<const std::string*> keys_;  // borrowed from the rows read
  std::unordered_map<std::string, std::unordered_map<std::size_t, std::vector<ObjectPtr>>> index_;
};

}  // namespace

platform::Result<std::vector<StoreDictionary>> CoreDataManager::checkedRows(const std::vector<nlohmann::json>& rows,
                                                                            const std::string& entityName) const {
  const auto* entity = managedObjectModel().entity(entityName);
  if (!entity) return platform::Error(platform::kStoreErrorDomain, 7, "no entity \"" + entityName + "\" in the model");
  std::vector<StoreDictionary> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto fail = [&](const std::string& why) {
      return platform::Error(platform::kStoreErrorDomain, 9, entityName + " row " + std::to_string(i) + ": " + why);
    };
    auto row = platform::storeDictionaryFromJson(rows[i]);
    if (!row) return fail(row.error().message);
    // An empty dictionary would match any row at all.
    if (row->empty()) return fail("row has no keys");
    for (auto& [key, value] : *row) {
      const auto* attribute = entity->attribute(key);
      if (!attribute) return fail("\"" + key + "\" is not an attribute of \"" + entityName + "\"");
      if (auto coerced = platform::coerceInPlace(*attribute, value); !coerced) return fail(coerced.error().message);
    }
    out.push_back(std::move(*row));
  }
  return out;
}

std::optional<CoreDataManager::Objects> CoreDataManager::fetchAllInfoWithEntity(const std::string& entityName,
                                                                                const std::optional<platform::SortDescriptor>& sort,
                                                                                const ContextPtr& context) {
  const auto& c = context ? context : managedObjectContext_;
  auto found = c->execute(requestFor(entityName, std::nullopt, sort));
  if (!found) {
    platform::logWarning("fetch " + entityName + ": " + found.error().describe());
    return std::nullopt;
  }
  return std::move(found).value();
}

std::optional<CoreDataManager::Objects> CoreDataManager::fetchAllInfoWithEntity(const std::string& entityName, const ContextPtr& context) {
  return fetchAllInfoWithEntity(entityName, std::nullopt, context);
}

std::optional<CoreDataManager::Objects> CoreDataManager::fetchEntityWithName(const std::string& entityName, const Predicate& predicate,
                                                                             const ContextPtr& context) {
  const auto& c = context ? context : managedObjectContext_;
  auto found = c->execute(requestFor(entityName, predicate, std::nullopt));
  if (!found) {
    platform::logWarning("fetch " + entityName + " where " + predicate.describe() + ": " + found.error().describe());
    return std::nullopt;
  }
  return std::move(found).value();
}

platform::Result<CoreDataManager::ObjectPtr> CoreDataManager::firstMatch(const std::string& entityName,
                                                                         const Predicate& predicate,
                                                                         const ContextPtr& context) {
  auto found = context->execute(requestFor(entityName, predicate, std::nullopt));
  if (!found) return platform::Error(found.error()).addContext("fetch " + entityName);
  return found->empty() ? nullptr : found->front();
}

void CoreDataManager::fetchEntityWithName(const std::string& entityName, const Predicate& predicate,
                                          const std::optional<platform::SortDescriptor>& sort, FetchHandler completeBlock) {
  Completion<platform::Result<Objects>> done(std::move(completeBlock), "fetch " + entityName);
  auto context = backgroundManagedObjectContext();
  auto main = managedObjectContext_;
  context->perform([context, main, entityName, predicate, sort, done] {
    auto found = context->execute(requestFor(entityName, predicate, sort));
    if (!found) {
      platform::logWarning("fetch " + entityName + " where " + predicate.describe() + ": " + found.error().describe());
      onMain([done, error = platform::Error(found.error()).addContext("fetch " + entityName)] { done(error); });
      return;
    }
    // Objects of a private context are not for the main loop: hand over identities and give
    // the main context's objects for them, in the same order.
    std::vector<platform::ObjectID> ids;
    for (const auto& o : *found) ids.push_back(o->objectID());
    onMain([main, ids = std::move(ids), done] {
      Objects objects;
      for (const auto& id : ids) {
        if (auto o = main->existingObject(id)) objects.push_back(std::move(o).value());
      }
      done(std::move(objects));
    });
  });
}

void CoreDataManager::fetchEntityWithName(const std::string& entityName, const Predicate& predicate, FetchHandler completeBlock) {
  fetchEntityWithName(entityName, predicate, std::nullopt, std::move(completeBlock));
}

void CoreDataManager::saveEntity(const nlohmann::json& row, const std::string& entityName) {
  auto checked = checkedRows({row}, entityName);
  if (!checked) {
    platform::logError("saveEntity refused: " + checked.error().describe());
    return;
  }
  auto context = backgroundManagedObjectContext();
  context->perform([self = shared_from_this(), context, entityName, values = std::move(checked->front())] {
    // A failed look-up must not end in a second copy of the row.
    auto match = self->firstMatch(entityName, Predicate::matching(values), context);
    if (!match) return platform::logError("saveEntity: " + match.error().describe());
    if (*match) return;
    (void)context->insertNewObject(entityName, values);  // the row was checked on the way in
    if (auto saved = context->save(); !saved) {
      platform::logError("Error: " + saved.error().describe() + "," + nlohmann::json(saved.error().context).dump());
    }
  });
}

void CoreDataManager::saveEntities(const std::vector<nlohmann::json>& rows, const std::string& entityName, bool needResult,
                                   bool needSync, ListHandler completeBlock) {
  Completion<platform::Result<Objects>> done(std::move(completeBlock), "saveEntities " + entityName);
  auto context = backgroundManagedObjectContext();
  auto checked = checkedRows(rows, entityName);
  if (!checked) {
    platform::logError("saveEntities refused: " + checked.error().describe());
    auto report = [done, error = checked.error()] { done.callInPlace(error); };
    needSync ? context->perform(report) : onMain(report);
    return;
  }
  const std::size_t readRows = listReadRows_;
  const bool failShared = failSharedListReads_;
  context->perform([self = shared_from_this(), context, entityName, needResult, needSync, done, readRows, failShared,
                    values = std::move(checked).value()] {
    handOver(done, needSync, self->saveCheckedRows(context, entityName, values, needResult, readRows, failShared));
  });
}

void CoreDataManager::saveEntitiesFrom(RowsMaker makeRows, const std::string& entityName, bool needResult, bool needSync,
                                   ListHandler completeBlock) {
  Completion<platform::Result<Objects>> done(std::move(completeBlock), "saveEntities " + entityName);
  auto context = backgroundManagedObjectContext();
  const std::size_t readRows = listReadRows_;
  const bool failShared = failSharedListReads_;
  context->perform([self = shared_from_this(), context, entityName, needResult, needSync, done, readRows, failShared,
                    makeRows = std::move(makeRows)] {
    auto checked = self->checkedRows(makeRows ? makeRows() : std::vector<nlohmann::json>(), entityName);
    if (!checked) {
      platform::logError("saveEntities refused: " + checked.error().describe());
      return handOver(done, needSync, checked.error());
    }
    handOver(done, needSync, self->saveCheckedRows(context, entityName, *checked, needResult, readRows, failShared));
  });
}

platform::Result<CoreDataManager::Objects> CoreDataManager::saveCheckedRows(const ContextPtr& context, const std::string& entityName,
                                                                            const std::vector<StoreDictionary>& values,
                                                                            bool needResult, std::size_t readRows, bool failShared) {
  auto saveAll = [&]() -> platform::Result<Objects> {
    Objects result;
    if (needResult) result.reserve(values.size());
    // The context is new: with no stored row of the entity, a row can only match an earlier row
    // of this list, which is found in memory rather than by a fetch per row. Otherwise the stored
    // rows a run of rows may match are read together, and each row is matched in memory against
    // them first, then against the list's own earlier rows, as a fetch would order them.
    MZ_TRY(auto stored, context->execute(platform::FetchRequest{entityName, std::nullopt, {}, 1}));
    const bool listOnly = stored.empty();
    bool eachAlone = !listOnly && readRows == 0;
    const std::size_t run = listOnly || eachAlone ? values.size() : readRows;
    const auto* entity = context->persistentStoreCoordinator()->managedObjectModel().entity(entityName);
    EarlierRows earlier(eachAlone ? 0 : values.size());
    for (std::size_t begin = 0; begin < values.size(); begin += run) {
      const std::size_t end = std::min(values.size(), begin + run);
      std::optional<StoredRows> candidates;
      if (!listOnly && !eachAlone) {
        auto read = failShared ? platform::Result<StoredRows>(platform::Error(platform::kStoreErrorDomain, 13, "shared read refused"))
                               : StoredRows::read(*context, *entity, values.data() + begin, values.data() + end);
        if (read) {
          candidates = std::move(read).value();
        } else {
          // The rows still unmatched are fetched one by one, which sees the list's inserts so far.
          platform::logError("saveEntities " + entityName + ": " + read.error().describe() + "; each row is fetched alone");
          eachAlone = true;
        }
      }
      for (std::size_t i = begin; i < end; ++i) {
        const auto& row = values[i];
        ObjectPtr object;
        std::optional<ObjectPtr> found;
        if (listOnly) found = ObjectPtr();
        if (candidates) found = candidates->find(i - begin, row);
        if (!found) {
          MZ_TRY(object, firstMatch(entityName, Predicate::matching(row), context));
        } else {
          object = *found ? std::move(*found) : earlier.find(row);
        }
        if (!object) {
          if (auto inserted = context->insertNewObject(entityName, row)) {
            object = std::move(inserted).value();
            if (!eachAlone) earlier.add(object);
          }
        }
        if (needResult && object) result.push_back(std::move(object));
      }
    }
    if (auto saved = context->save(); !saved) return platform::Error(saved.error()).addContext("save " + entityName);
    return result;
  };
  auto list = saveAll();
  if (!list) context->rollback();
  return list;
}

void CoreDataManager::setListReadRows(std::size_t rows, bool failShared) {
  listReadRows_ = rows;
  failSharedListReads_ = failShared;
}

void CoreDataManager::deleteAllEntitiesWithEntityName(const std::string& entityName) { deleteAllObjects(entityName); }

void CoreDataManager::deleteAllEntitiesWithEntityName(const std::string& entityName, WriteHandler completeBlock) {
  Completion<platform::Result<void>> done(std::move(completeBlock), "deleteAllEntities " + entityName);
  auto context = backgroundManagedObjectContext();
  context->perform([self = shared_from_this(), context, entityName, done] {
    auto objects = context->execute(requestFor(entityName, std::nullopt, std::nullopt));
    if (!objects) {
      // Rows that could not be read were not deleted: that is no success.
      onMain([done, error = platform::Error(objects.error()).addContext("delete all " + entityName)] { done(error); });
      return;
    }
    if (objects->empty()) {
      onMain([done] { done(platform::success()); });
      return;
    }
    for (const auto& o : *objects) context->deleteObject(o);
    auto saved = context->save();
    if (saved) return onMain([done] { done(platform::success()); });
    platform::logError("deleteAllEntities " + entityName + ": " + saved.error().describe());
    context->rollback();
    platform::Error failed(platform::kStoreErrorDomain, saved.error().code, "delete failed");
    failed.addContext(saved.error().describe());
    onMain([done, failed] { done(failed); });
  });
}

void CoreDataManager::deleteEntities(const std::vector<nlohmann::json>& elements, const std::string& entityName,
                                     const std::string& primaryKey, WriteHandler block) {
  Completion<platform::Result<void>> done(std::move(block), "deleteEntities " + entityName);
  const auto* entity = managedObjectModel().entity(entityName);
  if (!entity || !entity->attribute(primaryKey)) {
    const std::string message = "deleteEntities refused: \"" + primaryKey + "\" is not an attribute of \"" + entityName + "\"";
    platform::logError(message);
    onMain([done, message] { done(platform::Error(platform::kStoreErrorDomain, 9, message)); });
    return;
  }
  auto context = backgroundManagedObjectContext();
  context->perform([self = shared_from_this(), context, elements, entityName, primaryKey, done] {
    for (const auto& element : elements) {
      // An element without the key would match the rows whose key is empty: delete nothing.
      if (!element.is_object() || !element.contains(primaryKey)) {
        platform::logWarning("deleteEntities " + entityName + ": element without \"" + primaryKey + "\" skipped");
        continue;
      }
      auto key = platform::storeDictionaryFromJson(nlohmann::json{{primaryKey, element.at(primaryKey)}});
      if (!key) {
        platform::logWarning("deleteEntities " + entityName + ": " + key.error().message);
        continue;
      }
      auto match = self->firstMatch(entityName, Predicate::matching(*key), context);
      if (!match) {
        context->rollback();
        return onMain([done, error = match.error()] { done(error); });
      }
      if (*match) context->deleteObject(*match);
    }
    auto saved = context->save();
    if (!saved) context->rollback();
    onMain([done, saved] { done(saved); });
  });
}

void CoreDataManager::updateAndSaveEntities(const std::vector<nlohmann::json>& rows, const std::string& entityName,
                                            const std::string& primaryKey, WriteHandler block) {
  Completion<platform::Result<void>> done(std::move(block), "updateAndSaveEntities " + entityName);
  auto checked = checkedRows(rows, entityName);
  if (checked) {
    for (std::size_t i = 0; i < checked->size(); ++i) {
      if (!(*checked)[i].count(primaryKey)) {
        checked = platform::Error(platform::kStoreErrorDomain, 9, entityName + " row " + std::to_string(i) + ": no \"" + primaryKey + "\"");
        break;
      }
    }
  }
  if (!checked) {
    platform::logError("updateAndSaveEntities refused: " + checked.error().describe());
    onMain([done, error = checked.error()] { done(error); });
    return;
  }
  auto context = backgroundManagedObjectContext();
  context->perform([self = shared_from_this(), context, rows, entityName, primaryKey, done, values = std::move(checked).value()] {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto& row = values[i];
      auto match = self->firstMatch(entityName, Predicate::equal(primaryKey, row.at(primaryKey)), context);
      if (!match) {
        context->rollback();
        return onMain([done, error = match.error()] { done(error); });
      }
      if (*match) {
        StoreDictionary changes = row;
        changes.erase(primaryKey);
        (void)(*match)->setValues(changes);  // the row was checked on the way in
      } else {
        // A separate insert with its own context and save, as callers have always had it.
        self->saveEntity(rows[i], entityName);
      }
    }
    auto saved = context->save();
    if (!saved) context->rollback();
    onMain([done, saved] { done(saved); });
  });
}

void CoreDataManager::updateEntity(const std::string& entityName, const nlohmann::json& set, const nlohmann::json& where,
                                   WriteHandler response) {
  Completion<platform::Result<void>> done(std::move(response), "updateEntity " + entityName);
  auto values = checkedRows({set}, entityName);
  auto match = checkedRows({where}, entityName);
  if (!values || !match) {
    auto error = !values ? platform::Error(values.error()).addContext("set") : platform::Error(match.error()).addContext("where");
    platform::logError("updateEntity refused: " + error.describe());
    onMain([done, error] { done(error); });
    return;
  }
  auto context = backgroundManagedObjectContext();
  context->perform([self = shared_from_this(), context, entityName, done, values = std::move(values->front()),
                    match = std::move(match->front())] {
    auto first = self->firstMatch(entityName, Predicate::matching(match), context);
    if (!first) return onMain([done, error = first.error()] { done(error); });
    if (*first) (void)(*first)->setValues(values);  // checked on the way in
    auto saved = context->save();
    if (!saved) context->rollback();
    onMain([done, saved] { done(saved); });
  });
}

std::optional<CoreDataManager::StoredNumber> CoreDataManager::operateOriginValue(const StoredNumber& origin, const StoredNumber& operand,
                                                                                 const std::string& operation) const {
  if (operation != "+" && operation != "-") return std::nullopt;
  const bool add = operation == "+";
  std::optional<double> operandValue = std::visit(
      [](const auto& v) -> std::optional<double> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(v);
        return std::nullopt;
      },
      operand);
  if (!operandValue) return std::nullopt;
  auto apply = [&](auto stored) -> StoredNumber {
    using T = decltype(stored);
    // Read in the stored type; an integer operand outside its range saturates rather than overflow.
    double raw = *operandValue;
    if constexpr (std::is_integral_v<T>) {
      raw = std::isnan(raw) ? 0.0 : std::clamp(raw, static_cast<double>(std::numeric_limits<T>::min()), static_cast<double>(std::numeric_limits<T>::max()));
    }
    const T other = static_cast<T>(raw);
    // Integer wrap-around as the 32-bit storage has it, without signed overflow.
    if constexpr (std::is_same_v<T, std::int32_t>) {
      const auto u = add ? static_cast<std::uint32_t>(stored) + static_cast<std::uint32_t>(other)
                         : static_cast<std::uint32_t>(stored) - static_cast<std::uint32_t>(other);
      return static_cast<std::int32_t>(u);
    } else {
      return static_cast<T>(add ? stored + other : stored - other);
    }
  };
  if (auto i = std::get_if<std::int32_t>(&origin)) return apply(*i);
  if (auto f = std::get_if<float>(&origin)) return apply(*f);
  if (auto d = std::get_if<double>(&origin)) return apply(*d);
  return std::nullopt;
}
