#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreValue.h"

namespace platform {

// A condition on the attributes of one entity's rows. It compiles to an SQL condition whose values
// are bound parameters, and evaluates in memory the same way for objects not yet saved.
class Predicate {
 public:
  enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, In, BeginsWith, EndsWith, Contains };

  Predicate();  // always true
  static Predicate compare(std::string key, Op op, StoreValue value, bool caseInsensitive = false);
  static Predicate equal(std::string key, StoreValue value) { return compare(std::move(key), Op::Equal, std::move(value)); }
  static Predicate in(std::string key, std::vector<StoreValue> values);
  // Every pair must hold: the attribute named by the key equals the key's own value.
  static Predicate matching(const StoreDictionary& pairs);
  static Predicate allOf(std::vector<Predicate> parts);
  static Predicate anyOf(std::vector<Predicate> parts);
  static Predicate negate(Predicate part);

  // Checks every key against the entity and converts every value to its attribute's type; the
  // result is what toSql and evaluate take.
  Result<Predicate> resolve(const EntityDescription& entity) const;
  // An SQL condition over quoted column names with one "?" per value appended to `bindings`.
  std::string toSql(std::vector<StoreValue>& bindings) const;
  // The same values, in the same order, borrowed from the predicate and without the text: for a
  // statement prepared from the text of a predicate of the same shape.
  void collectBindings(std::vector<const StoreValue*>& bindings) const;
  // Predicates of one shape (keys, operators and structure alike, values aside) give one SQL text.
  std::size_t shapeHash() const;
  bool sameShape(const Predicate& other) const;
  bool evaluate(const std::function<StoreValue(const std::string&)>& valueOf) const;

  // For fetches that can use an equality index on unsaved objects: a (key, value) pair that every
  // match must have, when the predicate is a conjunction holding one.
  std::optional<std::pair<const std::string*, const StoreValue*>> firstEquality() const;

  std::string describe() const;

 private:
  struct Node;
  explicit Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  struct Sink;
  void appendSql(Sink& sink) const;
  std::shared_ptr<const Node> node_;
};

struct SortDescriptor {
  std::string key;
  bool ascending = true;
};

std::string quoteIdentifier(const std::string& name);
void appendQuotedIdentifier(std::string& out, const std::string& name);

}  // namespace platform
