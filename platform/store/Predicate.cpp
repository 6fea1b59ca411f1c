#include "platform/store/Predicate.h"

#include <algorithm>

namespace platform {

struct Predicate::Node {
  enum class Kind { True, Compare, And, Or, Not } kind = Kind::True;
  std::string key;
  Op op = Op::Equal;
  std::vector<StoreValue> values;  // one, or the list of IN
  bool caseInsensitive = false;
  std::vector<Predicate> parts;
};

std::string quoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

const char* opText(Predicate::Op op) {
  switch (op) {
    case Predicate::Op::Equal: return "==";
    case Predicate::Op::NotEqual: return "!=";
    case Predicate::Op::Less: return "<";
    case Predicate::Op::LessOrEqual: return "<=";
    case Predicate::Op::Greater: return ">";
    case Predicate::Op::GreaterOrEqual: return ">=";
    case Predicate::Op::In: return "IN";
    case Predicate::Op::BeginsWith: return "BEGINSWITH";
    case Predicate::Op::EndsWith: return "ENDSWITH";
    case Predicate::Op::Contains: return "CONTAINS";
  }
  return "?";
}

bool isTextOp(Predicate::Op op) {
  return op == Predicate::Op::BeginsWith || op == Predicate::Op::EndsWith || op == Predicate::Op::Contains;
}

// SQLite's lower() folds ASCII only; the in-memory side folds the same letters.
std::string asciiLower(std::string s) {
  for (auto& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

Predicate::Predicate() : node_(std::make_shared<Node>()) {}

Predicate Predicate::compare(std::string key, Op op, StoreValue value, bool caseInsensitive) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Compare;
  n->key = std::move(key);
  n->op = op;
  n->values.push_back(std::move(value));
  n->caseInsensitive = caseInsensitive;
  return Predicate(std::move(n));
}

Predicate Predicate::in(std::string key, std::vector<StoreValue> values) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Compare;
  n->key = std::move(key);
  n->op = Op::In;
  n->values = std::move(values);
  return Predicate(std::move(n));
}

Predicate Predicate::matching(const StoreDictionary& pairs) {
  std::vector<Predicate> parts;
  for (const auto& [k, v] : pairs) parts.push_back(equal(k, v));
  return allOf(std::move(parts));
}

Predicate Predicate::allOf(std::vector<Predicate> parts) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::And;
  n->parts = std::move(parts);
  return Predicate(std::move(n));
}

Predicate Predicate::anyOf(std::vector<Predicate> parts) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Or;
  n->parts = std::move(parts);
  return Predicate(std::move(n));
}

Predicate Predicate::negate(Predicate part) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Not;
  n->parts.push_back(std::move(part));
  return Predicate(std::move(n));
}

Result<Predicate> Predicate::resolve(const EntityDescription& entity) const {
  auto n = std::make_shared<Node>(*node_);
  if (n->kind == Node::Kind::Compare) {
    const auto* attribute = entity.attribute(n->key);
    if (!attribute) {
      return Error(kStoreErrorDomain, 4, "\"" + n->key + "\" is not an attribute of \"" + entity.name + "\"");
    }
    if (isTextOp(n->op) && (attribute->type != AttributeType::String || !std::holds_alternative<std::string>(n->values[0]))) {
      return Error(kStoreErrorDomain, 4, std::string(opText(n->op)) + " needs text on both sides (\"" + n->key + "\")");
    }
    for (auto& v : n->values) {
      auto c = coerceToAttribute(*attribute, v);
      if (!c) return Error(kStoreErrorDomain, 4, "predicate on " + c.error().message);
      v = std::move(c).value();
    }
  } else {
    for (auto& p : n->parts) {
      MZ_TRY(Predicate r, p.resolve(entity));
      p = std::move(r);
    }
  }
  return Predicate(std::move(n));
}

std::string Predicate::toSql(std::vector<StoreValue>& bindings) const {
  const Node& n = *node_;
  switch (n.kind) {
    case Node::Kind::True: return "1";
    case Node::Kind::And:
    case Node::Kind::Or: {
      if (n.parts.empty()) return n.kind == Node::Kind::And ? "1" : "0";
      std::string out = "(";
      for (std::size_t i = 0; i < n.parts.size(); ++i) {
        if (i) out += n.kind == Node::Kind::And ? " AND " : " OR ";
        out += n.parts[i].toSql(bindings);
      }
      return out + ")";
    }
    case Node::Kind::Not: return "(NOT " + n.parts[0].toSql(bindings) + ")";
    case Node::Kind::Compare: break;
  }
  std::string column = quoteIdentifier(n.key);
  // Every leaf answers 0 or 1, never NULL, so NOT behaves as it does in memory.
  auto bind = [&](const StoreValue& v) {
    bindings.push_back(v);
    return std::string(n.caseInsensitive ? "lower(?)" : "?");
  };
  if (n.caseInsensitive) column = "lower(" + column + ")";
  switch (n.op) {
    case Op::Equal: return "(" + column + " IS " + bind(n.values[0]) + ")";
    case Op::NotEqual: return "(" + column + " IS NOT " + bind(n.values[0]) + ")";
    case Op::Less: return "coalesce(" + column + " < " + bind(n.values[0]) + ", 0)";
    case Op::LessOrEqual: return "coalesce(" + column + " <= " + bind(n.values[0]) + ", 0)";
    case Op::Greater: return "coalesce(" + column + " > " + bind(n.values[0]) + ", 0)";
    case Op::GreaterOrEqual: return "coalesce(" + column + " >= " + bind(n.values[0]) + ", 0)";
    case Op::In: {
      std::string list;
      for (const auto& v : n.values) {
        if (isNull(v)) continue;  // nothing equals an absent value in a list
        if (!list.empty()) list += ", ";
        list += bind(v);
      }
      if (list.empty()) return "0";
      return "coalesce(" + column + " IN (" + list + "), 0)";
    }
    case Op::BeginsWith: {
      if (std::get<std::string>(n.values[0]).empty()) return "(" + column + " IS NOT NULL)";
      return "coalesce(instr(" + column + ", " + bind(n.values[0]) + ") = 1, 0)";
    }
    case Op::EndsWith: {
      if (std::get<std::string>(n.values[0]).empty()) return "(" + column + " IS NOT NULL)";
      const std::string len = "length(" + bind(n.values[0]) + ")";
      return "coalesce(substr(" + column + ", -" + len + ") = " + bind(n.values[0]) + ", 0)";
    }
    case Op::Contains: {
      if (std::get<std::string>(n.values[0]).empty()) return "(" + column + " IS NOT NULL)";
      return "coalesce(instr(" + column + ", " + bind(n.values[0]) + ") > 0, 0)";
    }
  }
  return "0";
}

bool Predicate::evaluate(const std::function<StoreValue(const std::string&)>& valueOf) const {
  const Node& n = *node_;
  switch (n.kind) {
    case Node::Kind::True: return true;
    case Node::Kind::And:
      return std::all_of(n.parts.begin(), n.parts.end(), [&](const Predicate& p) { return p.evaluate(valueOf); });
    case Node::Kind::Or:
      return std::any_of(n.parts.begin(), n.parts.end(), [&](const Predicate& p) { return p.evaluate(valueOf); });
    case Node::Kind::Not: return !n.parts[0].evaluate(valueOf);
    case Node::Kind::Compare: break;
  }
  auto fold = [&](StoreValue v) {
    if (auto t = std::get_if<std::string>(&v); t && n.caseInsensitive) *t = asciiLower(*t);
    return v;
  };
  const StoreValue actual = fold(valueOf(n.key));
  const StoreValue wanted = n.values.empty() ? StoreValue() : fold(n.values[0]);  // IN may have no values
  const bool bothKnown = !isNull(actual) && !isNull(wanted);
  switch (n.op) {
    case Op::Equal: return storeValuesEqual(actual, wanted);
    case Op::NotEqual: return !storeValuesEqual(actual, wanted);
    case Op::Less: return bothKnown && compareStoreValues(actual, wanted) < 0;
    case Op::LessOrEqual: return bothKnown && compareStoreValues(actual, wanted) <= 0;
    case Op::Greater: return bothKnown && compareStoreValues(actual, wanted) > 0;
    case Op::GreaterOrEqual: return bothKnown && compareStoreValues(actual, wanted) >= 0;
    case Op::In:
      if (isNull(actual)) return false;
      return std::any_of(n.values.begin(), n.values.end(), [&](const StoreValue& v) { return storeValuesEqual(actual, v); });
    case Op::BeginsWith:
    case Op::EndsWith:
    case Op::Contains: {
      const auto* text = std::get_if<std::string>(&actual);
      if (!text) return false;
      const std::string& hay = *text;
      const std::string& needle = std::get<std::string>(wanted);
      if (n.op == Op::BeginsWith) return hay.compare(0, needle.size(), needle) == 0;
      if (n.op == Op::EndsWith) return hay.size() >= needle.size() && hay.compare(hay.size() - needle.size(), needle.size(), needle) == 0;
      return hay.find(needle) != std::string::npos;
    }
  }
  return false;
}

std::vector<std::pair<std::string, StoreValue>> Predicate::requiredEqualities() const {
  const Node& n = *node_;
  if (n.kind == Node::Kind::Compare && n.op == Op::Equal) return {{n.key, n.values[0]}};
  std::vector<std::pair<std::string, StoreValue>> out;
  if (n.kind == Node::Kind::And) {
    for (const auto& p : n.parts) {
      auto more = p.requiredEqualities();
      out.insert(out.end(), more.begin(), more.end());
    }
  }
  return out;
}

std::string Predicate::describe() const {
  const Node& n = *node_;
  switch (n.kind) {
    case Node::Kind::True: return "TRUEPREDICATE";
    case Node::Kind::And:
    case Node::Kind::Or: {
      std::string out = "(";
      for (std::size_t i = 0; i < n.parts.size(); ++i) {
        if (i) out += n.kind == Node::Kind::And ? " AND " : " OR ";
        out += n.parts[i].describe();
      }
      return out + ")";
    }
    case Node::Kind::Not: return "NOT " + n.parts[0].describe();
    case Node::Kind::Compare: break;
  }
  std::string out = n.key + " " + opText(n.op) + (n.caseInsensitive ? "[c] " : " ");
  if (n.op == Op::In) {
    out += "{";
    for (std::size_t i = 0; i < n.values.size(); ++i) out += (i ? ", " : "") + platform::describe(n.values[i]);
    return out + "}";
  }
  return out + platform::describe(n.values[0]);
}

}  // namespace platform
