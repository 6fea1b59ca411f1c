/*
 * Holds one row's values and to-one links in memory and tells the owning context when they change.
 * Each write resolves its key against the entity, refuses a deleted object, coerces the value,
 * stores it, marks the place as changed and then calls the context's objectChanged with the old
 * value. The batch setters run in two passes, plan for all pairs and then apply, so an error
 * leaves the object untouched. Objects without a live context accept writes too, which
 * insertNewObject uses to fill a new one.
 */
#include "platform/store/ManagedObject.h"

#include "platform/store/ManagedObjectContext.h"

namespace platform {

namespace {

// value() returns a reference, so the null it gives for an unknown key has to outlive the call.
const StoreValue kNull;

Error notAnAttribute(const EntityDescription& entity, const std::string& key) {
  return Error(kStoreErrorDomain, 5, "\"" + key + "\" is not an attribute of \"" + entity.name + "\"");
}

}  // namespace

// Sized up front, because attribute places index straight into values_.
ManagedObject::ManagedObject(const EntityDescription& entity, ObjectID id, std::weak_ptr<ManagedObjectContext> context)
    : entity_(&entity), id_(std::move(id)), context_(std::move(context)), values_(entity.attributes.size()) {}

Result<StoreValue> ManagedObject::valueForKey(const std::string& key) const {
  const auto i = entity_->attributeIndex(key);
  if (i == EntityDescription::npos) return notAnAttribute(*entity_, key);
  return values_[i];
}

const StoreValue& ManagedObject::value(const std::string& key) const {
  const auto i = entity_->attributeIndex(key);
  return i == EntityDescription::npos ? kNull : values_[i];
}

StoreDictionary ManagedObject::values() const {
  StoreDictionary out;
  for (std::size_t i = 0; i < values_.size(); ++i) out.emplace(entity_->attributes[i].name, values_[i]);
  return out;
}

Result<void> ManagedObject::setValue(const std::string& key, const StoreValue& v) {
  const auto i = entity_->attributeIndex(key);
  if (i == EntityDescription::npos) return notAnAttribute(*entity_, key);
  if (isDeleted()) return Error(kStoreErrorDomain, 6, "the object was deleted");
  MZ_TRY(StoreValue coerced, coerceToAttribute(entity_->attributes[i], v));
  // The old value is kept because the context finds the object's index entry by its hash.
  StoreValue before = std::exchange(values_[i], std::move(coerced));
  markChanged(i);
  if (auto context = context_.lock()) context->objectChanged(*this, i, before);
  return success();
}

// Every pair is checked before any changes; only values not yet in stored form are copied here.
Result<void> ManagedObject::plan(std::size_t i, const StoreValue& v, std::vector<PlannedValue>& out) const {
  // A value already in stored form is recorded by address, so the caller's container must stay
  // alive and unchanged until apply has run.
  const auto& attribute = entity_->attributes[i];
  if (isStoredForm(attribute, v)) {
    out.push_back({i, &v, {}});
    return success();
  }
  MZ_TRY(StoreValue c, coerceToAttribute(attribute, v));
  out.push_back({i, nullptr, std::move(c)});
  return success();
}

Result<void> ManagedObject::apply(std::vector<PlannedValue>& plan) {
  // From here on nothing can return an error, which is what makes the batch all or nothing.
  if (isDeleted()) return Error(kStoreErrorDomain, 6, "the object was deleted");
  auto context = context_.lock();
  for (auto& p : plan) {
    StoreValue before = std::exchange(values_[p.attribute], p.given ? *p.given : std::move(p.converted));
    markChanged(p.attribute);
    if (context) context->objectChanged(*this, p.attribute, before);
  }
  return success();
}

Result<void> ManagedObject::setValues(const StoreDictionary& pairs) {
  std::vector<PlannedValue> planned;
  planned.reserve(pairs.size());
  for (const auto& [key, v] : pairs) {
    const auto i = entity_->attributeIndex(key);
    if (i == EntityDescription::npos) return notAnAttribute(*entity_, key);
    MZ_TRY_VOID(plan(i, v, planned));
  }
  return apply(planned);
}

Result<void> ManagedObject::setValuesAt(const PlacedValues& values) {
  std::vector<PlannedValue> planned;
  planned.reserve(values.size());
  for (const auto& [i, v] : values) {
    // Places come from the caller unchecked by any name lookup, so the range test guards the
    // indexing in plan and apply. A place given twice is written twice, and the later value stays.
    if (i >= values_.size()) {
      return Error(kStoreErrorDomain, 5, "attribute " + std::to_string(i) + " is not an attribute of \"" + entity_->name + "\"");
    }
    MZ_TRY_VOID(plan(i, v, planned));
  }
  return apply(planned);
}

Result<std::optional<ObjectID>> ManagedObject::linkForKey(const std::string& relationship) const {
  const auto* r = entity_->relationship(relationship);
  if (!r || r->toMany) return Error(kStoreErrorDomain, 5, "\"" + relationship + "\" is not a to-one relationship of \"" + entity_->name + "\"");
  auto it = links_.find(relationship);
  // A link that was never set and one that was cleared both read as no value.
  return it == links_.end() ? std::optional<ObjectID>() : it->second;
}

Result<void> ManagedObject::setRelated(const std::string& relationship, const std::shared_ptr<ManagedObject>& destination) {
  const auto* r = entity_->relationship(relationship);
  // A to-many side changes through the to-one inverse of its members.
  if (!r || r->toMany) return Error(kStoreErrorDomain, 5, "\"" + relationship + "\" is not a to-one relationship of \"" + entity_->name + "\"");
  if (isDeleted()) return Error(kStoreErrorDomain, 6, "the object was deleted");
  if (destination) {
    if (destination->entity().name != r->destination) {
      return Error(kStoreErrorDomain, 5, "\"" + relationship + "\" leads to \"" + r->destination + "\", not \"" + destination->entity().name + "\"");
    }
    if (destination->context_.lock() != context_.lock()) return Error(kStoreErrorDomain, 5, "the objects belong to different contexts");
  }
  // Clearing stores an empty entry instead of erasing the key, so that save finds it and writes
  // the link as null.
  links_[relationship] = destination ? std::optional<ObjectID>(destination->objectID()) : std::nullopt;
  markLinkChanged(relationship);
  // The place npos says that a link changed, not an attribute.
  if (auto context = context_.lock()) context->objectChanged(*this, EntityDescription::npos, StoreValue());
  return success();
}

void ManagedObject::markChanged(std::size_t attribute) {
  // Inserted objects are not tracked, since save hands over their whole row.
  if (state_ != State::Clean && state_ != State::Updated) return;
  // The flags are allocated at the first change after a save; isChanged reads a missing flag as
  // unchanged.
  if (changed_.size() != values_.size()) changed_.resize(values_.size());
  changed_[attribute] = true;
}

void ManagedObject::markLinkChanged(const std::string& relationship) {
  if (state_ == State::Clean || state_ == State::Updated) changedLinks_.insert(relationship);
}

}  // namespace platform
