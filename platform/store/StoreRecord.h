#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreValue.h"

// One declaration per stored entity gives its description, row-to-model and model-to-row:
//
//   struct User {
//     std::string uid;
//     std::optional<std::string> nick_name;
//     std::int64_t last_time = 0;
//     static const platform::StoreRecord<User>& storeRecord() {
//       static const auto record = platform::StoreRecord<User>("User")
//                                      .attribute("uid", &User::uid).indexed()
//                                      .attribute("nick_name", &User::nick_name)
//                                      .attribute("last_time", &User::last_time, platform::AttributeType::Integer64)
//                                      .index({"uid", "last_time"});
//       return record;
//     }
//   };
//
// The attribute type follows the member (text, bool, integers by width, float, double, TimePoint,
// Blob, or std::optional of one) unless named. Attributes are optional in the store unless marked
// required(). Reading is checked: a stored value of the wrong kind is an error naming the entity and
// the attribute; a null reads as an empty std::optional, leaves a plain member at its default when
// the attribute is optional, and is an error when it is required.

namespace platform {

namespace store_record_detail {

Error wrongKind(const std::string& entity, const std::string& attribute, const StoreValue& value, const char* wanted);
Error outOfRange(const std::string& entity, const std::string& attribute, const StoreValue& value);

template <class T>
struct Field;

template <>
struct Field<std::string> {
  static constexpr AttributeType type = AttributeType::String;
  static constexpr const char* kind = "text";
  static bool read(const StoreValue& v, std::string& out, bool&) {
    const auto* text = std::get_if<std::string>(&v);
    if (!text) return false;
    out = *text;
    return true;
  }
  static StoreValue write(const std::string& v) { return v; }
};

template <>
struct Field<bool> {
  static constexpr AttributeType type = AttributeType::Boolean;
  static constexpr const char* kind = "boolean";
  static bool read(const StoreValue& v, bool& out, bool&) {
    if (const auto* b = std::get_if<bool>(&v)) return out = *b, true;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return out = *i != 0, true;
    return false;
  }
  static StoreValue write(bool v) { return v; }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Field<T> {
  static constexpr AttributeType type = sizeof(T) <= 2   ? AttributeType::Integer16
                                        : sizeof(T) <= 4 ? AttributeType::Integer32
                                                         : AttributeType::Integer64;
  static constexpr const char* kind = "integer";
  static bool read(const StoreValue& v, T& out, bool& inRange) {
    std::int64_t i = 0;
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
      i = *n;
    } else if (const auto* b = std::get_if<bool>(&v)) {
      i = *b ? 1 : 0;
    } else {
      return false;
    }
    if constexpr (std::is_unsigned_v<T>) {
      inRange = i >= 0 && static_cast<std::uint64_t>(i) <= std::numeric_limits<T>::max();
    } else {
      inRange = i >= std::numeric_limits<T>::min() && i <= std::numeric_limits<T>::max();
    }
    out = static_cast<T>(i);
    return true;
  }
  static StoreValue write(T v) { return static_cast<std::int64_t>(v); }
};

template <class T>
  requires std::is_floating_point_v<T>
struct Field<T> {
  static constexpr AttributeType type = std::is_same_v<T, float> ? AttributeType::Float : AttributeType::Double;
  static constexpr const char* kind = "number";
  static bool read(const StoreValue& v, T& out, bool&) {
    if (const auto* d = std::get_if<double>(&v)) return out = static_cast<T>(*d), true;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<T>(*i), true;
    return false;
  }
  static StoreValue write(T v) { return static_cast<double>(v); }
};

template <>
struct Field<TimePoint> {
  static constexpr AttributeType type = AttributeType::Date;
  static constexpr const char* kind = "date";
  static bool read(const StoreValue& v, TimePoint& out, bool&) {
    const auto* t = std::get_if<TimePoint>(&v);
    if (!t) return false;
    out = *t;
    return true;
  }
  static StoreValue write(TimePoint v) { return v; }
};

template <>
struct Field<Blob> {
  static constexpr AttributeType type = AttributeType::Binary;
  static constexpr const char* kind = "blob";
  static bool read(const StoreValue& v, Blob& out, bool&) {
    const auto* b = std::get_if<Blob>(&v);
    if (!b) return false;
    out = *b;
    return true;
  }
  static StoreValue write(const Blob& v) { return v; }
};

// Whether a stored value is the one Field<T>::write makes of `x`, of the same kind, without making it.
template <class T>
bool holdsWritten(const StoreValue& v, const T& x) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, TimePoint> ||
                std::is_same_v<T, Blob>) {
    const auto* held = std::get_if<T>(&v);
    return held && *held == x;
  } else if constexpr (std::is_integral_v<T>) {
    const auto* held = std::get_if<std::int64_t>(&v);
    return held && *held == static_cast<std::int64_t>(x);
  } else {
    const auto* held = std::get_if<double>(&v);
    return held && *held == static_cast<double>(x);
  }
}

template <class T>
struct Member {
  using Value = T;
  static constexpr bool optional = false;
};
template <class T>
struct Member<std::optional<T>> {
  using Value = T;
  static constexpr bool optional = true;
};

}  // namespace store_record_detail

template <class M>
class StoreRecord {
 public:
  explicit StoreRecord(std::string entityName) { entity_.name = std::move(entityName); }

  // One attribute stored from `member`, of the member's type or of `type` when given.
  template <class T>
  StoreRecord& attribute(std::string name, T M::*member, std::optional<AttributeType> type = std::nullopt) {
    using Traits = store_record_detail::Member<T>;
    using F = store_record_detail::Field<typename Traits::Value>;
    AttributeDescription description;
    description.name = name;
    description.type = type.value_or(F::type);
    description.optional = true;
    entity_.attributes.push_back(std::move(description));
    fields_.push_back(Accessor{
        [member, entity = entity_.name, name](const StoreValue& value, bool required, M& model) -> Result<void> {
          if (isNull(value)) {
            if constexpr (Traits::optional) {
              model.*member = std::nullopt;
              return success();
            }
            if (required) return Error(kStoreErrorDomain, 20, "\"" + entity + "." + name + "\" is required");
            return success();
          }
          typename Traits::Value read{};
          bool inRange = true;
          if (!F::read(value, read, inRange)) return store_record_detail::wrongKind(entity, name, value, F::kind);
          if (!inRange) return store_record_detail::outOfRange(entity, name, value);
          model.*member = std::move(read);
          return success();
        },
        [member](const M& model) -> StoreValue {
          if constexpr (Traits::optional) {
            const auto& held = model.*member;
            return held ? F::write(*held) : StoreValue();
          } else {
            return F::write(model.*member);
          }
        },
        [member](const M& model) {
          if constexpr (Traits::optional) {
            return (model.*member).has_value();
          } else {
            return true;
          }
        },
        [member](const M& model, const StoreValue& stored) {
          if constexpr (Traits::optional) {
            const auto& held = model.*member;
            return held && store_record_detail::holdsWritten(stored, *held);
          } else {
            return store_record_detail::holdsWritten(stored, model.*member);
          }
        }});
    return *this;
  }

  // An attribute the model does not hold (a shop id, a list position): the caller writes it beside
  // toRow's values, and reading leaves it out.
  StoreRecord& attribute(std::string name, AttributeType type) {
    AttributeDescription description;
    description.name = std::move(name);
    description.type = type;
    description.optional = true;
    entity_.attributes.push_back(std::move(description));
    fields_.push_back(Accessor{nullptr, nullptr, nullptr, nullptr});
    return *this;
  }

  // Marks the last attribute declared.
  StoreRecord& required() {
    entity_.attributes.back().optional = false;
    return *this;
  }
  StoreRecord& indexed() {
    entity_.attributes.back().indexed = true;
    return *this;
  }
  // One row per value (AttributeDescription::unique).
  StoreRecord& unique() {
    entity_.attributes.back().unique = true;
    entity_.attributes.back().indexed = true;
    return *this;
  }
  StoreRecord& defaultValue(StoreValue value) {
    entity_.attributes.back().defaultValue = std::move(value);
    return *this;
  }
  StoreRecord& relationship(RelationshipDescription relationship) {
    entity_.relationships.push_back(std::move(relationship));
    return *this;
  }
  StoreRecord& index(std::vector<std::string> attributes) {
    entity_.indexes.push_back(IndexDescription{std::move(attributes)});
    return *this;
  }

  const std::string& entityName() const { return entity_.name; }
  const EntityDescription& entityDescription() const { return entity_; }

  // A model from stored values; a declared attribute they lack reads as null.
  Result<M> fromValues(const StoreDictionary& values) const {
    M model{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const auto& a = entity_.attributes[i];
      if (!fields_[i].read) continue;
      auto it = values.find(a.name);
      const StoreValue none;
      MZ_TRY_VOID(fields_[i].read(it == values.end() ? none : it->second, !a.optional, model));
    }
    return model;
  }
  Result<M> fromRow(const ManagedObject& row) const {
    M model{};
    MZ_TRY_VOID(readInto(row.entity(), [&](std::size_t at) { return &row.valueAt(at); }, model, false));
    return model;
  }
  // A model from a row's stored values, one per attribute of `stored` in its order (as a fetch of
  // values gives them, without objects).
  Result<M> fromStoredValues(const EntityDescription& stored, const std::vector<StoreValue>& values) const {
    M model{};
    MZ_TRY_VOID(readInto(stored, [&](std::size_t at) { return at < values.size() ? &values[at] : nullptr; }, model, false));
    return model;
  }
  // Every attribute the model holds, null for an empty optional.
  StoreDictionary toRow(const M& model) const {
    StoreDictionary row;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].write) row.emplace(entity_.attributes[i].name, fields_[i].write(model));
    }
    return row;
  }
  // The model's attributes that hold a value, by place in the entity: written as a keyed update, an
  // empty optional leaves the row's own value alone.
  ManagedObject::PlacedValues presentValues(const M& model) const {
    ManagedObject::PlacedValues row;
    row.reserve(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (!fields_[i].write) continue;
      auto value = fields_[i].write(model);
      if (!isNull(value)) row.emplace_back(i, std::move(value));
    }
    return row;
  }
  // The present values (as presentValues) that the row does not hold already, value for value of
  // the same kind: a keyed update of the row then writes only what changed.
  ManagedObject::PlacedValues changedValues(const M& model, const ManagedObject& row) const {
    ManagedObject::PlacedValues changed;
    // Attributes are matched by place, as setValuesAt writes them.
    const bool sameEntity = row.entity().name == entity_.name;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (!fields_[i].write || !fields_[i].present(model)) continue;
      if (sameEntity && i < row.entity().attributes.size() && fields_[i].same(model, row.valueAt(i))) continue;
      changed.emplace_back(i, fields_[i].write(model));
    }
    return changed;
  }
  // Reads into the model, from the row, the attributes it holds no value of (its empty optionals):
  // after a keyed update with the model's present values, the model is then the row as stored.
  Result<void> readAbsent(const ManagedObject& row, M& model) const {
    return readInto(row.entity(), [&](std::size_t at) { return &row.valueAt(at); }, model, true);
  }
  // Writes the model into a row of this entity; a value the attribute cannot take changes nothing.
  Result<void> write(const M& model, ManagedObject& row) const {
    if (auto set = row.setValues(toRow(model)); !set) return Error(set.error()).addContext("save " + entity_.name);
    return success();
  }

 private:
  // Reads the stored values into the model: every attribute it holds, or with `absentOnly` those
  // it holds no value of.
  template <class ValueAt>
  Result<void> readInto(const EntityDescription& stored, ValueAt valueAt, M& model, bool absentOnly) const {
    if (stored.name != entity_.name) {
      return Error(kStoreErrorDomain, 5, "a \"" + stored.name + "\" row is not a \"" + entity_.name + "\"");
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const auto& a = entity_.attributes[i];
      if (!fields_[i].read || (absentOnly && fields_[i].present(model))) continue;
      // The row's entity is normally this declaration, attribute for attribute: its value is read
      // in place, without a look-up by name or a copy of the value.
      const auto at = i < stored.attributes.size() && stored.attributes[i].name == a.name ? i : stored.attributeIndex(a.name);
      const StoreValue* value = at == EntityDescription::npos ? nullptr : valueAt(at);
      if (!value) return Error(kStoreErrorDomain, 5, "\"" + a.name + "\" is not an attribute of \"" + stored.name + "\"");
      MZ_TRY_VOID(fields_[i].read(*value, !a.optional, model));
    }
    return success();
  }

  struct Accessor {
    std::function<Result<void>(const StoreValue&, bool required, M&)> read;
    std::function<StoreValue(const M&)> write;
    // Whether the model holds a value (an empty optional holds none).
    std::function<bool(const M&)> present;
    // Whether a stored value is the one `write` would make.
    std::function<bool(const M&, const StoreValue&)> same;
  };
  EntityDescription entity_;
  std::vector<Accessor> fields_;
};

}  // namespace platform
