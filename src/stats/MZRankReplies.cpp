/*
 * Turns ranking replies into typed values and reads figures out of their rows. The reply readers
 * look below "response" and keep three outcomes apart: nothing sent is an empty optional, a value
 * of the wrong kind is an error, anything else is the value. Lists that arrive as text pass
 * through a second decoding step into row objects. The value functions never fail: a field they
 * cannot read counts as 0 or as empty text, so sorting and finding the maximum work on any row.
 */
#include "stats/MZRankReplies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/foundation/JsonText.h"
#include "service/PLServiceReply.h"

namespace {

// The readers below take a null entry to mean that nothing was sent, so they test for null before
// they test the kind.
const nlohmann::json& responseEntry(const nlohmann::json& reply, const char* key) {
  return PLServiceReply::at(reply, {"response", key});
}

// Whether a day's figure can be read: missing or null (read as 0), a finite number, or a text that
// is one ("12"). A text that is none ("NaN", "abc") would be drawn as 0 as if the day had none.
bool isFigure(const nlohmann::json& row, const char* key) {
  // Stricter than doubleValue, which takes a leading number: "12abc" is refused here but would
  // read as 12 there. The end pointer must have moved, which refuses an empty text, and must stand
  // at the terminator. "1e999" overflows to infinity and is refused by isfinite. A boolean is
  // refused too.
  const auto found = row.find(key);
  if (found == row.end() || found->is_null() || found->is_number()) return true;
  if (!found->is_string()) return false;
  const auto& text = found->get_ref<const std::string&>();
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

}  // namespace

namespace MZRankReplies {

platform::Result<std::optional<std::string>> textFromReply(const nlohmann::json& reply, const char* key) {
  const auto& value = responseEntry(reply, key);
  if (value.is_null()) return std::optional<std::string>();
  if (!value.is_string()) return platform::Error("ranking", -1, std::string("the ranking's ") + key + " is no text");
  return std::optional<std::string>(value.get<std::string>());
}

platform::Result<std::optional<MZProductRankModel>> productsFromReply(const nlohmann::json& reply) {
  const auto& list = responseEntry(reply, "type_list");
  if (list.is_null()) return std::optional<MZProductRankModel>();
  if (!list.is_object()) return platform::Error("ranking", -1, "the goods ranking is no object");
  MZProductRankModel model;
  // Pairs each key with the address of the model's field, so one loop fills all three. The
  // pointers aim into the local model, which is therefore moved out only after the loop.
  const std::pair<const char*, std::optional<std::string>*> fields[] = {
      {"buy_sort", &model.buy_sort}, {"expose_sort", &model.expose_sort}, {"view_sort", &model.view_sort}};
  for (const auto& [key, field] : fields) {
    const auto found = list.find(key);
    // A missing or null text leaves its field empty and the others are still read; a text of the
    // wrong kind refuses the whole model.
    if (found == list.end() || found->is_null()) continue;
    if (!found->is_string()) return platform::Error("ranking", -1, std::string("the goods ranking's ") + key + " is no text");
    *field = found->get<std::string>();
  }
  return std::optional<MZProductRankModel>(std::move(model));
}

platform::Result<std::optional<std::vector<Row>>> dailyFromReply(const nlohmann::json& reply) {
  const auto& list = responseEntry(reply, "daily_flow");
  if (list.is_null()) return std::optional<std::vector<Row>>();
  if (!list.is_array()) return platform::Error("ranking", -1, "the daily traffic is no list");
  std::vector<Row> rows;
  // One bad day refuses the whole page. An empty list still gives a present, empty vector, which
  // differs from the empty optional returned for null.
  for (const auto& day : list) {
    if (!day.is_object()) return platform::Error("ranking", -1, "a day of the daily traffic is no object");
    for (const char* key : {"total_pv", "total_uv"}) {
      if (!isFigure(day, key)) return platform::Error("ranking", -1, std::string("a day's ") + key + " is no number");
    }
    rows.push_back(day);
  }
  return std::optional<std::vector<Row>>(std::move(rows));
}

std::optional<std::vector<Row>> rowsFromText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto parsed = platform::parseJsonText(*text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::vector<Row> rows;
  for (auto& row : *parsed) {
    // All or nothing: a single element that is no object discards the rows already gathered. The
    // text "[]" gives a present, empty vector.
    if (!row.is_object()) return std::nullopt;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace MZRankReplies

namespace MZRankValue {

double doubleValue(const nlohmann::json& row, const std::string& key) {
  if (!row.is_object()) return 0;
  const auto found = row.find(key);
  if (found == row.end()) return 0;
  if (found->is_number()) return found->get<double>();
  if (found->is_boolean()) return found->get<bool>() ? 1 : 0;
  if (!found->is_string()) return 0;
  const auto& text = found->get_ref<const std::string&>();
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // No leading number, as in "abc", gives 0, and so do "nan" and "inf", which strtod accepts.
  // "12.5kg" gives 12.5.
  return end == text.c_str() || !std::isfinite(value) ? 0 : value;
}

long integerValue(const nlohmann::json& row, const std::string& key) {
  // Cuts towards zero: "12.9" gives 12 and "-12.9" gives -12.
  const double value = std::trunc(doubleValue(row, key));
  // Clamped before the cast, since casting a double outside the range of long is undefined. The
  // test is >= because the largest 64-bit long rounds up to 2^63 as a double, which itself no
  // longer fits.
  if (value >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
  if (value <= static_cast<double>(std::numeric_limits<long>::min())) return std::numeric_limits<long>::min();
  return static_cast<long>(value);
}

std::string text(const nlohmann::json& row, const std::string& key) {
  if (!row.is_object()) return {};
  const auto found = row.find(key);
  if (found == row.end() || found->is_null()) return {};
  // Values that are not strings come back as their JSON text, so the number 12 gives "12".
  return found->is_string() ? found->get<std::string>() : found->dump();
}

void sortDescending(std::vector<nlohmann::json>& rows, const std::string& key) {
  // Stable, so rows with equal figures keep the order they came in. Unreadable figures compare as
  // 0.
  std::stable_sort(rows.begin(), rows.end(), [&key](const nlohmann::json& a, const nlohmann::json& b) {
    return doubleValue(a, key) > doubleValue(b, key);
  });
}

double maximum(const std::vector<nlohmann::json>& rows, const std::string& key) {
  double most = 0;
  bool any = false;
  for (const auto& row : rows) {
    const double value = doubleValue(row, key);
    // The first row sets the start value, so figures of -3 and -1 give -1 rather than 0. Without
    // rows the result is 0.
    if (!any || value > most) most = value;
    any = true;
  }
  return most;
}

}  // namespace MZRankValue
