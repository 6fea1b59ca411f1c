/*
 * Turns single parsed JSON values into strings, bools, integers and doubles, accepting the looser
 * forms servers send, such as numbers in text or flags as words. Text bound for a bool or a number
 * goes through one parser, which sorts it into a number, a missing value or neither, and each
 * reader then decides what a missing value means. A reader returns false on a value it cannot
 * convert and describes it in the caller's Failure, leaving the code alone unless the value is out
 * of range. The error builder turns that record and its path into the final message.
 */
#include "platform/foundation/JsonMapper.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/foundation/JsonText.h"

namespace platform::json_detail {
namespace {

std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  // Blank text has to leave here: substr with npos as its start would throw.
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string lowerAscii(std::string s) {
  for (auto& c : s) {
    // Only ASCII letters change, independent of locale, so the bytes of UTF-8 text pass through
    // intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The word forms servers use for flags and for "no value" inside text.
std::optional<bool> boolWord(const std::string& lower) {
  if (lower == "true" || lower == "yes") return true;
  if (lower == "false" || lower == "no") return false;
  return std::nullopt;
}

// Expects text already trimmed and lowered; blank text therefore counts as no value.
bool isNullWord(const std::string& lower) {
  return lower.empty() || lower == "null" || lower == "nil" || lower == "<null>" || lower == "(null)";
}

}  // namespace

// The phrases carry their own article because they are set into messages such as "is a list, not
// text".
std::string typeName(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "a list";
    case nlohmann::json::value_t::string:
      return "text";
    case nlohmann::json::value_t::boolean:
      return "a bool";
    case nlohmann::json::value_t::binary:
      return "binary data";
    case nlohmann::json::value_t::discarded:
      return "nothing";
    default:
      return "a number";
  }
}

// Whole doubles below 1e15 in size print without fraction or exponent, so 3.0 gives "3". The bound
// also keeps the cast to int64 in range.
std::string numberText(double d) {
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(d));
  }
  // Shortest text that reads back as the same double.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// Callers must look at isInteger before using asInt: for "12.5" the integer attempt leaves 12 in
// asInt, then the double attempt succeeds with isInteger false. For integers and flag words
// asDouble is filled as well.
TextNumber parseNumberText(const std::string& text, double& asDouble, std::int64_t& asInt, bool& isInteger) {
  std::string t = trimmed(text);
  std::string lower = lowerAscii(t);
  if (isNullWord(lower)) return TextNumber::Missing;
  if (auto b = boolWord(lower)) {
    asInt = *b ? 1 : 0;
    asDouble = static_cast<double>(asInt);
    isInteger = true;
    return TextNumber::Number;
  }
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  // from_chars takes no leading plus; a minus it handles itself.
  if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  // The whole text must be consumed, so "12.5" and "1e3" fail here and go on to the double
  // attempt, as do integers too large for int64.
  auto ir = std::from_chars(begin, end, asInt);
  if (ir.ec == std::errc() && ir.ptr == end) {
    isInteger = true;
    asDouble = static_cast<double>(asInt);
    return TextNumber::Number;
  }
  auto dr = std::from_chars(begin, end, asDouble, std::chars_format::general);
  // from_chars also accepts "inf" and "nan"; the finite check turns them away.
  if (dr.ec == std::errc() && dr.ptr == end && std::isfinite(asDouble)) {
    isInteger = false;
    return TextNumber::Number;
  }
  return TextNumber::NotANumber;
}

Error makeError(const std::string& rootModel, const Failure& f) {
  // A path that starts with an index joins the model name without a dot: "Feed" gives "Feed[2]"
  // but "Feed.items[2]".
  std::string where = rootModel + (f.path.empty() ? "" : (f.path[0] == '[' ? "" : ".") + f.path);
  std::string message = "cannot map " + where + ": ";
  if (f.path.empty() && f.key.empty()) {
    message += f.problem;
  } else {
    message +=
        (f.code == kJsonMissingKey ? "required key \"" : "key \"") + f.key + "\" of " + f.model + " " + f.problem;
  }
  Error e(kJsonMappingDomain, f.code, message);
  return e;
}

// True means the value must be refused, with the failure already filled in.
bool tooDeep(const nlohmann::json& in, Failure& f) {
  if (!jsonNestsDeeperThan(in)) return false;
  f.code = kJsonOutOfRange;
  f.problem = "nests deeper than " + std::to_string(kMaximumJsonDepth) + " levels";
  return true;
}

bool Value<std::string>::read(const nlohmann::json& in, std::string& out, Failure& f) {
  if (in.is_string()) {
    out = in.get<std::string>();
  } else if (in.is_boolean()) {
    // Flags become digits, not the words "true" and "false".
    out = in.get<bool>() ? "1" : "0";
  } else if (in.is_number_unsigned()) {
    out = std::to_string(in.get<std::uint64_t>());
  } else if (in.is_number_integer()) {
    out = std::to_string(in.get<std::int64_t>());
  } else if (in.is_number_float()) {
    out = numberText(in.get<double>());
  } else {
    f.problem = "is " + typeName(in) + ", not text";
    return false;
  }
  return true;
}

bool Value<bool>::read(const nlohmann::json& in, bool& out, Failure& f) {
  if (in.is_boolean()) {
    out = in.get<bool>();
    return true;
  }
  if (in.is_number()) {
    out = in.get<double>() != 0;
    return true;
  }
  if (in.is_string()) {
    double d = 0;
    std::int64_t i = 0;
    bool isInt = false;
    // Flag words arrive here as 1 or 0. Text that spells no value, such as "" or "null", is
    // refused, whereas the numeric readers take it as zero.
    if (parseNumberText(in.get<std::string>(), d, i, isInt) == TextNumber::Number) {
      out = isInt ? i != 0 : d != 0;
      return true;
    }
    f.problem = "is the text \"" + in.get<std::string>() + "\", not a bool";
    return false;
  }
  f.problem = "is " + typeName(in) + ", not a bool";
  return false;
}

// The range lo to hi is inclusive. On success asSigned holds the result if it fits int64;
// asUnsigned is sure to be set only when wantUnsigned is true.
bool readInteger(const nlohmann::json& in, long double lo, long double hi, std::int64_t& asSigned,
                 std::uint64_t& asUnsigned, bool wantUnsigned, Failure& f) {
  long double value = 0;
  bool exact = false;
  if (in.is_boolean()) {
    asSigned = in.get<bool>() ? 1 : 0;
    asUnsigned = static_cast<std::uint64_t>(asSigned);
    return true;
  }
  if (in.is_number_unsigned()) {
    asUnsigned = in.get<std::uint64_t>();
    if (static_cast<long double>(asUnsigned) > hi) {
      f.code = kJsonOutOfRange;
      f.problem = "is " + std::to_string(asUnsigned) + ", out of range";
      return false;
    }
    // Above the int64 maximum this wraps to a negative number, so a caller whose hi lies beyond it
    // must take asUnsigned.
    asSigned = static_cast<std::int64_t>(asUnsigned);
    return true;
  }
  if (in.is_number_integer()) {
    asSigned = in.get<std::int64_t>();
    value = static_cast<long double>(asSigned);
    exact = true;
  } else if (in.is_number_float()) {
    // Truncating before the range check means 3.9 reads as 3, and -0.5 passes a lower bound of
    // zero.
    value = std::trunc(static_cast<long double>(in.get<double>()));
  } else if (in.is_string()) {
    double d = 0;
    std::int64_t i = 0;
    bool isInt = false;
    switch (parseNumberText(in.get<std::string>(), d, i, isInt)) {
      case TextNumber::Number:
        if (isInt) {
          asSigned = i;
          value = static_cast<long double>(i);
          exact = true;
        } else {
          value = std::trunc(static_cast<long double>(d));
        }
        break;
      case TextNumber::Missing:
        // Text that spells "no value" reads as zero, the way the servers send empty numbers.
        asSigned = 0;
        asUnsigned = 0;
        return true;
      case TextNumber::NotANumber:
        f.problem = "is the text \"" + in.get<std::string>() + "\", not a number";
        return false;
    }
  } else {
    f.problem = "is " + typeName(in) + ", not a number";
    return false;
  }
  if (value < lo || value > hi) {
    f.code = kJsonOutOfRange;
    f.problem = "is " + in.dump() + ", out of range";
    return false;
  }
  // Only values inside the member's range get here; above the signed range only unsigned members remain.
  if (value > static_cast<long double>(std::numeric_limits<std::int64_t>::max())) {
    // Reached by large doubles such as 1e19, whose conversion to int64 would be undefined.
    asUnsigned = static_cast<std::uint64_t>(value);
    asSigned = 0;
    return true;
  }
  // Exact integers keep the int64 they were read as, since a long double no wider than a double
  // would lose digits beyond 2^53.
  if (!exact) asSigned = static_cast<std::int64_t>(value);
  // A negative value would wrap here; the check against lo is what keeps it out of unsigned
  // members.
  if (wantUnsigned) asUnsigned = static_cast<std::uint64_t>(asSigned);
  return true;
}

bool readFloating(const nlohmann::json& in, double& out, Failure& f) {
  if (in.is_boolean()) {
    out = in.get<bool>() ? 1 : 0;
    return true;
  }
  if (in.is_number()) {
    out = in.get<double>();
    return true;
  }
  if (in.is_string()) {
    double d = 0;
    std::int64_t i = 0;
    bool isInt = false;
    switch (parseNumberText(in.get<std::string>(), d, i, isInt)) {
      case TextNumber::Number:
        // Holds for integer text and flag words too, so isInt needs no look: "yes" reads as 1.
        out = d;
        return true;
      case TextNumber::Missing:
        out = 0;
        return true;
      // Text too large for a double, such as "1e999", also ends here.
      case TextNumber::NotANumber:
        break;
    }
    f.problem = "is the text \"" + in.get<std::string>() + "\", not a number";
    return false;
  }
  f.problem = "is " + typeName(in) + ", not a number";
  return false;
}

}  // namespace platform::json_detail
