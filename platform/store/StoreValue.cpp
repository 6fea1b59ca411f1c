/*
 * Orders, hashes, prints and imports the values that rows hold. compareStoreValues ranks the class
 * first (null, numbers, text, blobs) and looks at contents only within one class, where booleans
 * and dates count as numbers. Equality is that comparison giving 0, and hashStoreValue has to stay
 * in step with it: a change to how numbers compare needs a matching change in the hash.
 * storeDictionaryFromJson turns a flat JSON object into a row, or fails as a whole.
 */
#include "platform/store/StoreValue.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace platform {
namespace {

// Class rank in SQLite's order of stored values.
int rank(const StoreValue& v) {
  if (isNull(v)) return 0;
  if (isNumber(v)) return 1;
  if (std::holds_alternative<std::string>(v)) return 2;
  return 3;
}

}  // namespace

bool isNumber(const StoreValue& v) {
  return std::holds_alternative<bool>(v) || std::holds_alternative<std::int64_t>(v) ||
         std::holds_alternative<double>(v) || std::holds_alternative<TimePoint>(v);
}

double numberOf(const StoreValue& v) {
  if (auto b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto t = std::get_if<TimePoint>(&v)) return toUnixSeconds(*t);
  // Null, text and blobs end up here, so a caller that must tell them from a real zero checks
  // isNumber first.
  return 0.0;
}

int compareStoreValues(const StoreValue& a, const StoreValue& b) {
  const int ra = rank(a), rb = rank(b);
  // Different classes are settled by rank alone: the text "1" sorts after the number 5.
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0: return 0;
    case 1: {
      // Two integers compare exactly; doubles lose precision above 2^53.
      if (auto ia = std::get_if<std::int64_t>(&a)) {
        if (auto ib = std::get_if<std::int64_t>(&b)) return *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
      }
      // Mixed kinds meet as doubles, so true, integer 1 and 1.0 compare equal, and a date counts
      // as its Unix seconds.
      const double x = numberOf(a), y = numberOf(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
      const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: {
      const auto& x = std::get<Blob>(a).bytes;
      const auto& y = std::get<Blob>(b).bytes;
      const auto n = std::min(x.size(), y.size());
      // memcmp is skipped when either blob is empty, as an empty vector's data may be null. When
      // the shared bytes match, the shorter blob sorts first: {1, 2} comes before {1, 2, 0}.
      const int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
      if (c != 0) return c < 0 ? -1 : 1;
      return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
  }
}

bool storeValuesEqual(const StoreValue& a, const StoreValue& b) { return compareStoreValues(a, b) == 0; }

std::size_t hashStoreValue(const StoreValue& v) {
  if (isNull(v)) return 0;
  if (isNumber(v)) {
    // Going through a double gives integer 1 and 1.0 one hash, as their equality requires. Large
    // integers that round to the same double share a hash yet still compare unequal.
    const double d = numberOf(v);
    // Negative zero compares equal to zero, so both are hashed as 0.0.
    return std::hash<double>{}(d == 0 ? 0.0 : d);
  }
  if (auto s = std::get_if<std::string>(&v)) return std::hash<std::string>{}(*s);
  const auto& bytes = std::get<Blob>(v).bytes;
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string describe(const StoreValue& v) {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return nlohmann::json(d).dump(); }
    // JSON output quotes and escapes the text, so "5" can be told from the number 5.
    std::string operator()(const std::string& s) const { return nlohmann::json(s).dump(); }
    std::string operator()(TimePoint t) const { return "date(" + nlohmann::json(toUnixSeconds(t)).dump() + ")"; }
    std::string operator()(const Blob& b) const { return "data(" + std::to_string(b.bytes.size()) + " bytes)"; }
  };
  return std::visit(V{}, v);
}

Result<StoreDictionary> storeDictionaryFromJson(const nlohmann::json& object) {
  if (!object.is_object()) return Error(kStoreErrorDomain, 1, "row is not a dictionary");
  StoreDictionary out;
  // A JSON object iterates in key order, so each key goes at the end.
  for (const auto& [key, value] : object.items()) {
    switch (value.type()) {
      case nlohmann::json::value_t::null: out.emplace_hint(out.end(), key, std::monostate{}); break;
      case nlohmann::json::value_t::boolean: out.emplace_hint(out.end(), key, value.get<bool>()); break;
      case nlohmann::json::value_t::number_integer: out.emplace_hint(out.end(), key, value.get<std::int64_t>()); break;
      // The JSON parser gives non-negative integers as unsigned, so a plain 5 arrives here too.
      // 9223372036854775807 still fits; one more is refused instead of turning negative.
      case nlohmann::json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return Error(kStoreErrorDomain, 1, "value of \"" + key + "\" is too large");
        out.emplace_hint(out.end(), key, static_cast<std::int64_t>(u));
        break;
      }
      case nlohmann::json::value_t::number_float: out.emplace_hint(out.end(), key, value.get<double>()); break;
      case nlohmann::json::value_t::string: out.emplace_hint(out.end(), key, value.get<std::string>()); break;
      // A nested object or array ends the conversion, and the entries gathered so far are dropped.
      default: return Error(kStoreErrorDomain, 1, "value of \"" + key + "\" is not a number, text or null");
    }
  }
  return out;
}

}  // namespace platform
