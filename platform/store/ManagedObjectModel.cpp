/*
 * Checks the schema of a store and turns loose values into the form its columns keep. addEntity
 * vets one entity and coerces its defaults; validate follows relationships across entities, so it
 * has to wait until both ends are added. Features hand their entities to registerEntity, which
 * collects them per model name in a process-wide registry, and named returns a copy of what is
 * there at that moment. The coordinator validates the model it is given and compares schemaHash
 * with the number in the file before migrating. One mutex guards the registry; a model object has
 * no lock.
 */
#include "platform/store/ManagedObjectModel.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <set>

namespace platform {
namespace {

Error modelError(std::string message) { return Error(kStoreErrorDomain, 2, std::move(message)); }

// Takes 1 to 128 letters, digits and underscores, not starting with a digit. "Z_rank" is refused,
// "Zrank" passes. The casts to unsigned char are needed because isalpha and isalnum are undefined
// for negative char values, which bytes above 127 can be.
bool isIdentifier(const std::string& s) {
  if (s.empty() || s.size() > 128) return false;
  if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  // Our own columns start with "Z_"; a declared name must not collide with them.
  return s.rfind("Z_", 0) != 0;
}

const char* typeName(AttributeType t) {
  switch (t) {
    case AttributeType::Integer16: return "16-bit integer";
    case AttributeType::Integer32: return "32-bit integer";
    case AttributeType::Integer64: return "64-bit integer";
    case AttributeType::Float: return "float";
    case AttributeType::Double: return "double";
    case AttributeType::Boolean: return "boolean";
    case AttributeType::String: return "text";
    case AttributeType::Date: return "date";
    case AttributeType::Binary: return "binary";
  }
  return "?";
}

// Takes an integer, a boolean or a whole double, then checks it against lo and hi, both allowed.
// For a 16-bit attribute 32767 passes, 32768 is out of range, 12.0 becomes 12 and 12.5 is refused.
Result<StoreValue> integerInRange(const AttributeDescription& a, const StoreValue& v, std::int64_t lo, std::int64_t hi) {
  std::int64_t i = 0;
  if (auto p = std::get_if<std::int64_t>(&v)) {
    i = *p;
  } else if (auto b = std::get_if<bool>(&v)) {
    i = *b ? 1 : 0;
  } else if (auto d = std::get_if<double>(&v)) {
    // The limit of 9.2e18 lies just inside the 64-bit range of about 9.223e18, because casting a
    // double beyond that range to an integer is undefined. The exact check against lo and hi comes
    // after the cast.
    if (!std::isfinite(*d) || std::trunc(*d) != *d || *d < -9.2e18 || *d > 9.2e18) {
      return Error(kStoreErrorDomain, 3, "\"" + a.name + "\" takes an integer, not " + describe(v));
    }
    i = static_cast<std::int64_t>(*d);
  } else {
    return Error(kStoreErrorDomain, 3, std::string("\"") + a.name + "\" takes a " + typeName(a.type) + ", not " + describe(v));
  }
  if (i < lo || i > hi) return Error(kStoreErrorDomain, 3, "\"" + a.name + "\" is out of range: " + std::to_string(i));
  return StoreValue(i);
}

}  // namespace

const AttributeDescription* EntityDescription::attribute(const std::string& n) const {
  for (const auto& a : attributes) {
    if (a.name == n) return &a;
  }
  return nullptr;
}

std::size_t EntityDescription::attributeIndex(const std::string& n) const {
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (attributes[i].name == n) return i;
  }
  return npos;
}

const RelationshipDescription* EntityDescription::relationship(const std::string& n) const {
  for (const auto& r : relationships) {
    if (r.name == n) return &r;
  }
  return nullptr;
}

// Null passes for every type, even when the attribute is not optional, so this is no test for a
// required value. Text is not parsed: "5" is refused for an integer attribute.
Result<StoreValue> coerceToAttribute(const AttributeDescription& a, const StoreValue& v) {
  if (isNull(v)) return v;
  auto wrong = [&] {
    return Error(kStoreErrorDomain, 3, std::string("\"") + a.name + "\" takes a " + typeName(a.type) + ", not " + describe(v));
  };
  switch (a.type) {
    case AttributeType::Integer16: return integerInRange(a, v, INT16_MIN, INT16_MAX);
    case AttributeType::Integer32: return integerInRange(a, v, INT32_MIN, INT32_MAX);
    case AttributeType::Integer64: return integerInRange(a, v, INT64_MIN, INT64_MAX);
    case AttributeType::Float:
      if (std::holds_alternative<TimePoint>(v) || !isNumber(v)) return wrong();
      // The trip through float cuts the value to single precision before it is kept as a double:
      // 0.1 becomes about 0.100000001490116.
      return StoreValue(static_cast<double>(static_cast<float>(numberOf(v))));
    case AttributeType::Double:
      if (std::holds_alternative<TimePoint>(v) || !isNumber(v)) return wrong();
      return StoreValue(numberOf(v));
    case AttributeType::Boolean:
      if (auto b = std::get_if<bool>(&v)) return StoreValue(*b);
      if (std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v)) return StoreValue(numberOf(v) != 0);
      return wrong();
    case AttributeType::String:
      if (std::holds_alternative<std::string>(v)) return v;
      return wrong();
    case AttributeType::Date:
      // Plain numbers are seconds since 1970, the form dates take in JSON.
      if (std::holds_alternative<TimePoint>(v)) return StoreValue(fromUnixSeconds(toUnixSeconds(std::get<TimePoint>(v))));
      if (std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v)) return StoreValue(fromUnixSeconds(numberOf(v)));
      return wrong();
    case AttributeType::Binary:
      if (std::holds_alternative<Blob>(v)) return v;
      return wrong();
  }
  return wrong();
}

// Lets coerceInPlace skip the conversion and its copy, so it may say true only where
// coerceToAttribute would hand the value back unchanged. The narrow integers therefore check their
// range too, and a Float or Date that is not null goes through the full conversion.
bool isStoredForm(const AttributeDescription& a, const StoreValue& v) {
  if (isNull(v)) return true;
  switch (a.type) {
    case AttributeType::Integer64: return std::holds_alternative<std::int64_t>(v);
    case AttributeType::Integer32:
    case AttributeType::Integer16: {
      const auto* i = std::get_if<std::int64_t>(&v);
      const std::int64_t lo = a.type == AttributeType::Integer32 ? INT32_MIN : INT16_MIN;
      const std::int64_t hi = a.type == AttributeType::Integer32 ? INT32_MAX : INT16_MAX;
      return i && *i >= lo && *i <= hi;
    }
    case AttributeType::Double: return std::holds_alternative<double>(v);
    case AttributeType::Boolean: return std::holds_alternative<bool>(v);
    case AttributeType::String: return std::holds_alternative<std::string>(v);
    case AttributeType::Binary: return std::holds_alternative<Blob>(v);
    default: return false;  // precision and dates need a look
  }
}

Result<void> coerceInPlace(const AttributeDescription& a, StoreValue& v) {
  if (isStoredForm(a, v)) return success();
  MZ_TRY(StoreValue c, coerceToAttribute(a, v));
  v = std::move(c);
  return success();
}

bool operator==(const AttributeDescription& a, const AttributeDescription& b) {
  // The kind of value is compared before the value itself, so defaults of true and 1 make two
  // different declarations.
  return a.name == b.name && a.type == b.type && a.optional == b.optional && a.indexed == b.indexed &&
         a.unique == b.unique &&
         a.defaultValue.index() == b.defaultValue.index() && storeValuesEqual(a.defaultValue, b.defaultValue);
}
bool operator==(const RelationshipDescription& a, const RelationshipDescription& b) {
  return a.name == b.name && a.destination == b.destination && a.toMany == b.toMany && a.inverse == b.inverse &&
         a.deleteRule == b.deleteRule;
}
bool operator==(const EntityDescription& a, const EntityDescription& b) {
  return a.name == b.name && a.attributes == b.attributes && a.relationships == b.relationships &&
         a.indexes == b.indexes;
}

Result<void> ManagedObjectModel::addEntity(EntityDescription entity) {
  if (!isIdentifier(entity.name)) return modelError("entity name \"" + entity.name + "\" is not an identifier");
  if (entities_.count(entity.name)) return modelError("entity \"" + entity.name + "\" is declared twice");
  // Attributes and relationships share one set of names, since an attribute and a to-one link of
  // the same name would claim the same column.
  std::set<std::string> names;
  for (auto& a : entity.attributes) {
    if (!isIdentifier(a.name)) return modelError("attribute name \"" + a.name + "\" is not an identifier");
    if (!names.insert(a.name).second) return modelError("\"" + entity.name + "." + a.name + "\" is declared twice");
    if (!isNull(a.defaultValue)) {
      auto d = coerceToAttribute(a, a.defaultValue);
      if (!d) return modelError("default of \"" + entity.name + "." + a.name + "\": " + d.error().message);
      a.defaultValue = std::move(d).value();
    }
  }
  for (const auto& r : entity.relationships) {
    if (!isIdentifier(r.name)) return modelError("relationship name \"" + r.name + "\" is not an identifier");
    if (!names.insert(r.name).second) return modelError("\"" + entity.name + "." + r.name + "\" is declared twice");
    if (r.inverse.empty()) return modelError("\"" + entity.name + "." + r.name + "\" has no inverse");
  }
  for (const auto& index : entity.indexes) {
    if (index.attributes.empty()) return modelError("an index of \"" + entity.name + "\" names no attribute");
    for (const auto& a : index.attributes) {
      if (!entity.attribute(a)) return modelError("index of \"" + entity.name + "\" names \"" + a + "\", not an attribute");
    }
  }
  entities_.emplace(entity.name, std::move(entity));
  return success();
}

const EntityDescription* ManagedObjectModel::entity(const std::string& n) const {
  auto it = entities_.find(n);
  return it == entities_.end() ? nullptr : &it->second;
}

// Both ends have to name each other. If Note.folder leads to Folder with the inverse "notes", then
// Folder.notes must lead back to Note and name "folder" as its inverse. At least one of the two
// must be to-one, or no row would hold the link.
Result<void> ManagedObjectModel::validate() const {
  for (const auto& [name, e] : entities_) {
    for (const auto& r : e.relationships) {
      const auto* dest = entity(r.destination);
      if (!dest) return modelError("\"" + name + "." + r.name + "\" leads to unknown entity \"" + r.destination + "\"");
      const auto* inv = dest->relationship(r.inverse);
      if (!inv || inv->inverse != r.name || inv->destination != name) {
        return modelError("\"" + name + "." + r.name + "\" and its inverse \"" + r.destination + "." + r.inverse + "\" do not match");
      }
      // The to-one side keeps the link in its row; a to-many both ways would need a link table.
      if (r.toMany && inv->toMany) return modelError("\"" + name + "." + r.name + "\": many-to-many is not supported");
    }
  }
  return success();
}

std::uint32_t ManagedObjectModel::schemaHash() const {
  // FNV-1a over what shapes the tables; stable across runs and builds.
  std::uint32_t h = 2166136261u;
  // The closing 0xff marks where each string ends, so "ab" followed by "c" hashes differently from
  // "a" followed by "bc".
  auto mix = [&](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    h = (h ^ 0xff) * 16777619u;
  };
  // The map walks entities by name, so the order in which features register does not change the
  // hash. The order of attributes inside an entity does.
  for (const auto& [name, e] : entities_) {
    mix(name);
    for (const auto& a : e.attributes) {
      mix(a.name);
      mix(std::to_string(static_cast<int>(a.type)) + (a.indexed ? "i" : "") + (a.optional ? "o" : "") +
          (a.unique ? "u" : ""));
    }
    for (const auto& r : e.relationships) {
      if (!r.toMany) mix(r.name + "->" + r.destination);
    }
    // Only declared indexes add to the hash, so stores made before indexes could be declared keep theirs.
    for (const auto& index : e.indexes) {
      std::string key = "index";
      for (const auto& a : index.attributes) key += ":" + a;
      mix(key);
    }
  }
  // Clearing the top bit keeps the result non-negative when migrate casts it to int for the file's
  // version number.
  return h & 0x7fffffffu;
}

namespace {
// Being local to a function, the mutex and the map below are made on first use, so registration
// also works from initializers that run before main.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, ManagedObjectModel>& registry() {
  static std::map<std::string, ManagedObjectModel> models;
  return models;
}
}  // namespace

Result<void> ManagedObjectModel::registerEntity(const std::string& modelName, EntityDescription entity) {
  std::lock_guard lock(registryMutex());
  auto& model = registry().try_emplace(modelName, modelName).first->second;
  if (const auto* known = model.entity(entity.name)) {
    if (*known == entity) return success();
    return modelError("entity \"" + entity.name + "\" of model \"" + modelName + "\" is declared differently twice");
  }
  return model.addEntity(std::move(entity));
}

// Returns a copy made under the lock: entities registered later do not reach a model already
// handed out. An unknown name gives an empty model, not an error.
ManagedObjectModel ManagedObjectModel::named(const std::string& modelName) {
  std::lock_guard lock(registryMutex());
  auto it = registry().find(modelName);
  return it == registry().end() ? ManagedObjectModel(modelName) : it->second;
}

}  // namespace platform
