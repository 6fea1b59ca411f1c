/*
 * Builds filter conditions as trees of shared nodes, checks them against an entity, and either
 * renders them to SQLite text with values to bind or tests them in memory. The factories fill a
 * node, hash its shape, and then freeze it inside a predicate; later steps read it or copy it. A
 * condition is meant to pass through resolve first, which checks its keys and converts its values,
 * since the text operators later assume text. appendSql and evaluate answer the same question in
 * two places, so a change to the meaning of one operator has to be made in both.
 */
#include "platform/store/Predicate.h"

#include <algorithm>

namespace platform {

// One node of the tree. Predicates share nodes, so a node must not change once a predicate holds
// it; resolve copies a node before altering it.
struct Predicate::Node {
  enum class Kind { True, Compare, And, Or, Not } kind = Kind::True;
  std::string key;
  Op op = Op::Equal;
  StoreValue value;                // compared with, for every operator but IN
  std::vector<StoreValue> values;  // the list of IN
  bool caseInsensitive = false;
  // Operands of And, Or and Not. Not needs exactly one, because the readers take parts[0] without
  // checking.
  std::vector<Predicate> parts;
  // Of the shape only, so the copy that resolve makes (other values, same shape) keeps it.
  std::size_t shape = 0;
  // Has to run after the other fields are set and the parts are hashed, as it reads the stored
  // shape of each part instead of walking down the tree.
  void hashShape();
};

// Doubles each quote inside the name so that it cannot end the identifier early: a"b becomes
// "a""b".
void appendQuotedIdentifier(std::string& out, const std::string& name) {
  out += '"';
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string quoteIdentifier(const std::string& name) {
  std::string out;
  appendQuotedIdentifier(out, name);
  return out;
}

namespace {

// Operator names for error messages and describe. The SQL is spelled separately in appendSql, so
// these need not be valid SQLite.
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

// Depends on order, because the running hash is shifted into each step: the same parts in another
// order normally give another shape, as they give another SQL text.
void mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

// The number of placeholders an IN list produces, since absent values get none: the list {1, null,
// 2} counts as 2.
std::ptrdiff_t presentCount(const std::vector<StoreValue>& values) {
  return std::count_if(values.begin(), values.end(), [](const StoreValue& v) { return !isNull(v); });
}

bool isEmptyText(const StoreValue& v) {
  const auto* t = std::get_if<std::string>(&v);
  return t && t->empty();
}

}  // namespace

// Hashes just what decides the SQL text, leaving compared values out: age < 30 and age < 40 get
// the same shape and can use one statement with different bindings. Anything new that alters the
// text must be added here and in sameShape.
void Predicate::Node::hashShape() {
  std::size_t h = static_cast<std::size_t>(kind);
  if (kind == Kind::Compare) {
    mix(h, std::hash<std::string>{}(key));
    // Doubling leaves the lowest bit free for the case flag, so each pair of operator and flag
    // gives its own number.
    mix(h, static_cast<std::size_t>(op) * 2 + (caseInsensitive ? 1 : 0));
    // Absent values of a list are left out of the text; an empty text compiles to a null test.
    if (op == Op::In) mix(h, static_cast<std::size_t>(presentCount(values)));
    if (isTextOp(op)) mix(h, isEmptyText(value) ? 1 : 2);
  }
  mix(h, parts.size());
  for (const auto& p : parts) mix(h, p.node_->shape);
  shape = h;
}

// Matches every row. The const cast is sound because the node was just made as a non-const object
// and nobody else holds it yet.
Predicate::Predicate() : node_(std::make_shared<Node>()) { std::const_pointer_cast<Node>(node_)->hashShape(); }

Predicate Predicate::compare(std::string key, Op op, StoreValue value, bool caseInsensitive) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Compare;
  n->key = std::move(key);
  n->op = op;
  n->value = std::move(value);
  n->caseInsensitive = caseInsensitive;
  n->hashShape();
  return Predicate(std::move(n));
}

Predicate Predicate::in(std::string key, std::vector<StoreValue> values) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Compare;
  n->key = std::move(key);
  n->op = Op::In;
  n->values = std::move(values);
  n->hashShape();
  return Predicate(std::move(n));
}

// Joins one equality per pair. An empty dictionary gives an empty And, which matches every row.
Predicate Predicate::matching(const StoreDictionary& pairs) {
  std::vector<Predicate> parts;
  parts.reserve(pairs.size());
  for (const auto& [k, v] : pairs) parts.push_back(equal(k, v));
  return allOf(std::move(parts));
}

Predicate Predicate::allOf(std::vector<Predicate> parts) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::And;
  n->parts = std::move(parts);
  n->hashShape();
  return Predicate(std::move(n));
}

Predicate Predicate::anyOf(std::vector<Predicate> parts) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Or;
  n->parts = std::move(parts);
  n->hashShape();
  return Predicate(std::move(n));
}

Predicate Predicate::negate(Predicate part) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Not;
  n->parts.push_back(std::move(part));
  n->hashShape();
  return Predicate(std::move(n));
}

// Answers a predicate whose keys exist on the entity and whose values are in the attributes' form,
// or an error at the first one that does not fit. When nothing needs converting, the result shares
// this very node.
Result<Predicate> Predicate::resolve(const EntityDescription& entity) const {
  // Nodes that need no conversion are shared, not copied: resolving is on every fetch's path.
  std::shared_ptr<Node> copy;
  // Copies the node at the first change and hands back that same copy for later ones. node_ stays
  // untouched, so references into its values remain valid while the copy is filled.
  auto writable = [&]() -> Node& {
    if (!copy) copy = std::make_shared<Node>(*node_);
    return *copy;
  };
  if (node_->kind == Node::Kind::Compare) {
    const auto* attribute = entity.attribute(node_->key);
    if (!attribute) {
      return Error(kStoreErrorDomain, 4, "\"" + node_->key + "\" is not an attribute of \"" + entity.name + "\"");
    }
    // Checked before conversion, so a number is refused here rather than turned into text. This is
    // what lets textMatch and evaluate read the value as a string unchecked.
    if (isTextOp(node_->op) && (attribute->type != AttributeType::String || !std::holds_alternative<std::string>(node_->value))) {
      return Error(kStoreErrorDomain, 4, std::string(opText(node_->op)) + " needs text on both sides (\"" + node_->key + "\")");
    }
    auto convert = [&](const StoreValue& v, auto place) -> Result<void> {
      if (isStoredForm(*attribute, v)) return success();
      auto c = coerceToAttribute(*attribute, v);
      if (!c) return Error(kStoreErrorDomain, 4, "predicate on " + c.error().message);
      // The index test catches a conversion that changes the type but still compares equal.
      // Without it the old type would be kept and bound.
      if (c->index() != v.index() || !storeValuesEqual(*c, v)) place(writable()) = std::move(c).value();
      return success();
    };
    if (node_->op == Op::In) {
      for (std::size_t i = 0; i < node_->values.size(); ++i) {
        MZ_TRY_VOID(convert(node_->values[i], [i](Node& w) -> StoreValue& { return w.values[i]; }));
      }
    } else {
      MZ_TRY_VOID(convert(node_->value, [](Node& w) -> StoreValue& { return w.value; }));
    }
  } else {
    for (std::size_t i = 0; i < node_->parts.size(); ++i) {
      MZ_TRY(Predicate r, node_->parts[i].resolve(entity));
      // Comparing node pointers tells whether a part changed. In an And of three where one value
      // is converted, the And and that leaf are new and the other two parts stay shared.
      if (r.node_ != node_->parts[i].node_) writable().parts[i] = std::move(r);
    }
  }
  if (!copy) return *this;
  return Predicate(std::move(copy));
}

// Where appendSql puts the text (when asked for) and the values to bind.
struct Predicate::Sink {
  // Null when only the bindings are wanted; the text calls then do nothing, yet the same walk
  // visits the values in the same order.
  std::string* out = nullptr;
  std::vector<StoreValue>* copies = nullptr;
  std::vector<const StoreValue*>* borrowed = nullptr;
  void text(const char* t) {
    if (out) *out += t;
  }
  void text(char c) {
    if (out) *out += c;
  }
  void identifier(const std::string& name) {
    if (out) appendQuotedIdentifier(*out, name);
  }
  void value(const StoreValue& v) {
    if (copies) copies->push_back(v);
    if (borrowed) borrowed->push_back(&v);
  }
};

std::string Predicate::toSql(std::vector<StoreValue>& bindings) const {
  std::string out;
  out.reserve(256);
  Sink sink{&out, &bindings, nullptr};
  appendSql(sink);
  return out;
}

// Gives the values in placeholder order without building text, for a statement already prepared
// from a predicate of the same shape. The pointers lead into this predicate's nodes, so some
// predicate must keep those nodes alive until the values are bound.
void Predicate::collectBindings(std::vector<const StoreValue*>& bindings) const {
  Sink sink{nullptr, nullptr, &bindings};
  appendSql(sink);
}

std::size_t Predicate::shapeHash() const { return node_->shape; }

// True when both predicates would produce the same SQL text. Equal hashes may be a collision, so
// the hash only rejects early and the fields are then compared one by one.
bool Predicate::sameShape(const Predicate& other) const {
  const Node& a = *node_;
  const Node& b = *other.node_;
  if (&a == &b) return true;
  if (a.shape != b.shape || a.kind != b.kind || a.parts.size() != b.parts.size()) return false;
  if (a.kind == Node::Kind::Compare) {
    if (a.key != b.key || a.op != b.op || a.caseInsensitive != b.caseInsensitive) return false;
    if (a.op == Op::In && presentCount(a.values) != presentCount(b.values)) return false;
    if (isTextOp(a.op) && isEmptyText(a.value) != isEmptyText(b.value)) return false;
  }
  for (std::size_t i = 0; i < a.parts.size(); ++i) {
    if (!a.parts[i].sameShape(b.parts[i])) return false;
  }
  return true;
}

void Predicate::appendSql(Sink& out) const {
  const Node& n = *node_;
  switch (n.kind) {
    case Node::Kind::True: out.text('1'); return;
    case Node::Kind::And:
    case Node::Kind::Or: {
      // Agrees with all_of and any_of on an empty list in evaluate: an empty And is true, an empty
      // Or false.
      if (n.parts.empty()) {
        out.text(n.kind == Node::Kind::And ? '1' : '0');
        return;
      }
      out.text('(');
      for (std::size_t i = 0; i < n.parts.size(); ++i) {
        if (i) out.text(n.kind == Node::Kind::And ? " AND " : " OR ");
        n.parts[i].appendSql(out);
      }
      out.text(')');
      return;
    }
    case Node::Kind::Not:
      out.text("(NOT ");
      n.parts[0].appendSql(out);
      out.text(')');
      return;
    case Node::Kind::Compare: break;
  }
  auto column = [&] {
    if (n.caseInsensitive) out.text("lower(");
    out.identifier(n.key);
    if (n.caseInsensitive) out.text(')');
  };
  // Each call adds one binding and one placeholder, so the two stay in step even where an operator
  // uses its value twice.
  auto value = [&](const StoreValue& v) {
    out.value(v);
    out.text(n.caseInsensitive ? "lower(?)" : "?");
  };
  // Every leaf answers 0 or 1, never NULL, so NOT behaves as it does in memory. Comparisons are
  // guarded by null tests ANDed before them rather than wrapped in coalesce(), which would hide the
  // column from SQLite's use of an index.
  auto notNull = [&] {
    column();
    out.text(" IS NOT NULL AND ");
  };
  // Binds the value twice. age < 30 becomes ("age" IS NOT NULL AND ? IS NOT NULL AND "age" < ?)
  // with 30 bound to both placeholders.
  auto ordered = [&](const char* op) {
    out.text('(');
    notNull();
    value(n.value);
    out.text(" IS NOT NULL AND ");
    column();
    out.text(op);
    value(n.value);
    out.text(')');
  };
  auto textMatch = [&](auto body) {
    // Empty text matches any present value. It needs its own form because substr with a start of
    // -0 returns the whole column, which would make ENDSWITH fail. No value is bound here, which
    // is why the shape records emptiness.
    if (std::get<std::string>(n.value).empty()) {
      out.text('(');
      column();
      out.text(" IS NOT NULL)");
      return;
    }
    out.text("coalesce(");
    body();
    out.text(", 0)");
  };
  switch (n.op) {
    case Op::Equal:
    case Op::NotEqual:
      out.text('(');
      column();
      // IS and IS NOT treat NULL as an ordinary value, so a row without a value satisfies != 5,
      // where plain != would yield NULL.
      out.text(n.op == Op::Equal ? " IS " : " IS NOT ");
      value(n.value);
      out.text(')');
      return;
    case Op::Less: ordered(" < "); return;
    case Op::LessOrEqual: ordered(" <= "); return;
    case Op::Greater: ordered(" > "); return;
    case Op::GreaterOrEqual: ordered(" >= "); return;
    case Op::In: {
      // With no present value the whole test is a constant 0 and binds nothing.
      const bool any = std::any_of(n.values.begin(), n.values.end(), [](const StoreValue& v) { return !isNull(v); });
      if (!any) {
        out.text('0');
        return;
      }
      out.text('(');
      notNull();
      column();
      out.text(" IN (");
      bool first = true;
      for (const auto& v : n.values) {
        if (isNull(v)) continue;  // nothing equals an absent value in a list, so the list holds no NULL
        if (!first) out.text(", ");
        value(v);
        first = false;
      }
      out.text("))");
      return;
    }
    case Op::BeginsWith:
      textMatch([&] {
        out.text("instr(");
        column();
        out.text(", ");
        value(n.value);
        out.text(") = 1");
      });
      return;
    case Op::EndsWith:
      textMatch([&] {
        out.text("substr(");
        column();
        // A negative start counts from the end: for "cat" this takes the last three characters and
        // compares them with the value, which is therefore bound twice.
        out.text(", -length(");
        value(n.value);
        out.text(")) = ");
        value(n.value);
      });
      return;
    case Op::Contains:
      textMatch([&] {
        out.text("instr(");
        column();
        out.text(", ");
        value(n.value);
        out.text(") > 0");
      });
      return;
  }
  out.text('0');
}

// Tests an object in memory through valueOf, which supplies the value for a key. For the text
// operators the predicate must have been resolved, or std::get throws when the wanted value is not
// text.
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
  // Works on its own copy, so neither the node nor the caller's value is lowered.
  auto fold = [&](StoreValue v) {
    if (auto t = std::get_if<std::string>(&v); t && n.caseInsensitive) *t = asciiLower(*t);
    return v;
  };
  const StoreValue actual = fold(valueOf(n.key));
  const StoreValue wanted = fold(n.value);
  // Ordering against an absent value is false on either side, as the null tests in the SQL make
  // it.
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
      // An absent value matches no text operator, not even with empty text.
      if (!text) return false;
      const std::string& hay = *text;
      const std::string& needle = std::get<std::string>(wanted);
      if (n.op == Op::BeginsWith) return hay.compare(0, needle.size(), needle) == 0;
      // The size test must come first: with "cat" and "concat" the unsigned 3 - 6 would wrap to a
      // huge position and compare would throw.
      if (n.op == Op::EndsWith) return hay.size() >= needle.size() && hay.compare(hay.size() - needle.size(), needle.size(), needle) == 0;
      return hay.find(needle) != std::string::npos;
    }
  }
  return false;
}

// Finds, depth first and left to right, an exact equality that every match must satisfy. It
// descends through And alone, since a part under Or or Not need not hold: a == 1 AND (b == 2 OR c
// == 3) gives a and 1. The pointers are valid as long as the node they came from.
std::optional<std::pair<const std::string*, const StoreValue*>> Predicate::firstEquality() const {
  const Node& n = *node_;
  if (n.kind == Node::Kind::Compare && n.op == Op::Equal && !n.caseInsensitive) return std::make_pair(&n.key, &n.value);
  if (n.kind == Node::Kind::And) {
    for (const auto& p : n.parts) {
      if (auto e = p.firstEquality()) return e;
    }
  }
  return std::nullopt;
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
    // The qualified name is needed because the member describe hides the free function for values.
    // Absent values are listed too, though the SQL leaves them out.
    for (std::size_t i = 0; i < n.values.size(); ++i) out += (i ? ", " : "") + platform::describe(n.values[i]);
    return out + "}";
  }
  return out + platform::describe(n.value);
}

}  // namespace platform
