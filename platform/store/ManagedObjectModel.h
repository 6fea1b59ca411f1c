#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/store/StoreValue.h"

namespace platform {

enum class AttributeType { Integer16, Integer32, Integer64, Float, Double, Boolean, String, Date, Binary };

struct AttributeDescription {
  std::string name;
  AttributeType type = AttributeType::String;
  bool optional = true;
  // Adds an index so equality fetches on it do not scan the table.
  bool indexed = false;
  StoreValue defaultValue{};
  // One row per value: a save that inserts a row whose value a stored row holds writes the insert's
  // values (those it has) into that row instead, and the inserted object becomes that row. An
  // update that would give a second row the value fails. Implies an index.
  bool unique = false;
};

enum class DeleteRule { Nullify, Cascade, Deny, NoAction };

struct RelationshipDescription {
  std::string name;
  std::string destination;
  bool toMany = false;
  // Every relationship names its inverse on the destination entity.
  std::string inverse;
  DeleteRule deleteRule = DeleteRule::Nullify;
};

// An index over several attributes, in order, for fetches that match or sort on all of them.
struct IndexDescription {
  std::vector<std::string> attributes;
  friend bool operator==(const IndexDescription&, const IndexDescription&) = default;
};

struct EntityDescription {
  std::string name;
  std::vector<AttributeDescription> attributes;
  std::vector<RelationshipDescription> relationships;
  std::vector<IndexDescription> indexes = {};

  const AttributeDescription* attribute(const std::string& n) const;
  // The attribute's place in `attributes`, or npos.
  std::size_t attributeIndex(const std::string& n) const;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  const RelationshipDescription* relationship(const std::string& n) const;
};

// Converts a value to what an attribute of this type stores, or says why it cannot.
Result<StoreValue> coerceToAttribute(const AttributeDescription& attribute, const StoreValue& value);
// True when the value needs no conversion for the attribute (null included).
bool isStoredForm(const AttributeDescription& attribute, const StoreValue& value);
// The same in place; a value already in its stored form is left as it is, uncopied.
Result<void> coerceInPlace(const AttributeDescription& attribute, StoreValue& value);

// The entities of one store, declared in code. Each feature adds its own entities to the shared
// model by name (ManagedObjectModel::registerEntity) before the store that uses it is opened.
class ManagedObjectModel {
 public:
  ManagedObjectModel() = default;
  explicit ManagedObjectModel(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // Refuses a name that is not a plain identifier, a second entity of one name, attributes of
  // one name, relationships whose destination or inverse is missing or does not match, and
  // indexes over no attribute or over a name that is not an attribute.
  Result<void> addEntity(EntityDescription entity);
  const EntityDescription* entity(const std::string& name) const;
  const std::map<std::string, EntityDescription>& entities() const { return entities_; }
  // Checks the relationships across entities (a destination may be added after its source).
  Result<void> validate() const;
  // Changes whenever the declared schema changes; the store records it to skip needless checks.
  std::uint32_t schemaHash() const;

  // The process-wide model of this name. An entity registered twice with the same declaration is
  // kept once; a different declaration under a known name is refused.
  static Result<void> registerEntity(const std::string& modelName, EntityDescription entity);
  static ManagedObjectModel named(const std::string& modelName);

 private:
  std::string name_;
  std::map<std::string, EntityDescription> entities_;
};

bool operator==(const AttributeDescription& a, const AttributeDescription& b);
bool operator==(const RelationshipDescription& a, const RelationshipDescription& b);
bool operator==(const EntityDescription& a, const EntityDescription& b);

}  // namespace platform
