#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreValue.h"

namespace platform {

class ManagedObjectContext;

// A row's identity: its entity and primary key. Objects not saved yet carry a negative,
// temporary key that the save replaces.
struct ObjectID {
  std::string entity;
  std::int64_t pk = 0;
  bool isTemporary() const { return pk < 0; }
  friend auto operator<=>(const ObjectID&, const ObjectID&) = default;
};

// One row as a context sees it: its stored values plus the context's unsaved changes. Belongs to
// one context and is used on that context's queue only.
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
 public:
  ManagedObject(const EntityDescription& entity, ObjectID id, std::weak_ptr<ManagedObjectContext> context);

  const EntityDescription& entity() const { return *entity_; }
  const ObjectID& objectID() const { return id_; }
  std::shared_ptr<ManagedObjectContext> managedObjectContext() const { return context_.lock(); }

  // Null when unset; an unknown key is an error of the caller.
  Result<StoreValue> valueForKey(const std::string& key) const;
  // The value, or null for a key that is not an attribute (for predicates and sorts).
  const StoreValue& value(const std::string& key) const;
  // By the attribute's place in its entity (EntityDescription::attributes).
  const StoreValue& valueAt(std::size_t attribute) const { return values_[attribute]; }
  Result<void> setValue(const std::string& key, const StoreValue& value);
  // All pairs or none: a key that is not an attribute, or a value of the wrong type, changes nothing.
  Result<void> setValues(const StoreDictionary& values);
  // The same by attribute place (EntityDescription::attributes), for callers that know the places.
  using PlacedValues = std::vector<std::pair<std::size_t, StoreValue>>;
  Result<void> setValuesAt(const PlacedValues& values);
  // Every attribute and its value.
  StoreDictionary values() const;

  // To-one relationships hold the related object's identity; to-many ones are read through the
  // context (ManagedObjectContext::relatedObjects).
  Result<std::optional<ObjectID>> linkForKey(const std::string& relationship) const;
  Result<void> setRelated(const std::string& relationship, const std::shared_ptr<ManagedObject>& destination);

  bool isInserted() const { return state_ == State::Inserted; }
  bool isUpdated() const { return state_ == State::Updated; }
  bool isDeleted() const { return state_ == State::Deleted || state_ == State::Gone; }
  bool hasChanges() const { return state_ == State::Inserted || state_ == State::Updated || state_ == State::Deleted; }

 private:
  friend class ManagedObjectContext;
  enum class State { Clean, Inserted, Updated, Deleted, Gone };
  void markChanged(std::size_t attribute);
  struct PlannedValue {
    std::size_t attribute;
    const StoreValue* given;  // null when `converted` holds the value
    StoreValue converted;
  };
  Result<void> plan(std::size_t attribute, const StoreValue& value, std::vector<PlannedValue>& out) const;
  Result<void> apply(std::vector<PlannedValue>& plan);
  void markLinkChanged(const std::string& relationship);
  bool isChanged(std::size_t attribute) const { return attribute < changed_.size() && changed_[attribute]; }
  void clearChanges() {
    changed_.clear();
    changedLinks_.clear();
  }

  const EntityDescription* entity_;
  ObjectID id_;
  std::weak_ptr<ManagedObjectContext> context_;
  // One value per attribute, in the entity's order: a row is read into it column by column.
  std::vector<StoreValue> values_;
  std::map<std::string, std::optional<ObjectID>> links_;
  // Since the last save, for updates: the attributes (by place) and links that changed.
  std::vector<bool> changed_;
  std::set<std::string> changedLinks_;
  State state_ = State::Clean;
};

}  // namespace platform
