#include "platform/store/ManagedObject.h"

#include "platform/store/ManagedObjectContext.h"

namespace platform {

ManagedObject::ManagedObject(const EntityDescription& entity, ObjectID id, std::weak_ptr<ManagedObjectContext> context)
    : entity_(&entity), id_(std::move(id)), context_(std::move(context)) {}

Result<StoreValue> ManagedObject::valueForKey(const std::string& key) const {
  if (!entity_->attribute(key)) return Error(kStoreErrorDomain, 5, "\"" + key + "\" is not an attribute of \"" + entity_->name + "\"");
  return value(key);
}

StoreValue ManagedObject::value(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? StoreValue() : it->second;
}

Result<void> ManagedObject::setValue(const std::string& key, const StoreValue& v) {
  const auto* attribute = entity_->attribute(key);
  if (!attribute) return Error(kStoreErrorDomain, 5, "\"" + key + "\" is not an attribute of \"" + entity_->name + "\"");
  if (isDeleted()) return Error(kStoreErrorDomain, 6, "the object was deleted");
  MZ_TRY(StoreValue coerced, coerceToAttribute(*attribute, v));
  StoreValue before = std::exchange(values_[key], std::move(coerced));
  markChanged(key);
  if (auto context = context_.lock()) context->objectChanged(*this, key, before);
  return success();
}

Result<void> ManagedObject::setValues(const StoreDictionary& pairs) {
  // Check every pair before changing any; only values not yet in stored form are copied here.
  std::vector<std::pair<const std::string*, StoreValue>> converted;
  for (const auto& [key, v] : pairs) {
    const auto* attribute = entity_->attribute(key);
    if (!attribute) return Error(kStoreErrorDomain, 5, "\"" + key + "\" is not an attribute of \"" + entity_->name + "\"");
    if (isStoredForm(*attribute, v)) continue;
    MZ_TRY(StoreValue c, coerceToAttribute(*attribute, v));
    converted.emplace_back(&key, std::move(c));
  }
  if (isDeleted()) return Error(kStoreErrorDomain, 6, "the object was deleted");
  auto context = context_.lock();
  auto next = converted.begin();
  for (const auto& [key, v] : pairs) {
    const bool wasConverted = next != converted.end() && next->first == &key;
    StoreValue before = std::exchange(values_[key], wasConverted ? std::move(next->second) : v);
    if (wasConverted) ++next;
    markChanged(key);
    if (context) context->objectChanged(*this, key, before);
  }
  return success();
}

Result<std::optional<ObjectID>> ManagedObject::linkForKey(const std::string& relationship) const {
  const auto* r = entity_->relationship(relationship);
  if (!r || r->toMany) return Error(kStoreErrorDomain, 5, "\"" + relationship + "\" is not a to-one relationship of \"" + entity_->name + "\"");
  auto it = links_.find(relationship);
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
  links_[relationship] = destination ? std::optional<ObjectID>(destination->objectID()) : std::nullopt;
  markChanged(relationship);
  if (auto context = context_.lock()) context->objectChanged(*this, relationship, StoreValue());
  return success();
}

void ManagedObject::markChanged(const std::string& key) {
  if (state_ == State::Clean || state_ == State::Updated) changedKeys_.insert(key);
}

}  // namespace platform
