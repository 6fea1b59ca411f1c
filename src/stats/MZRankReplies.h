#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

// The goods rankings of one period as the server sends them: three JSON texts, each a list of
// goods rows, decoded by the goods ranking screen.
struct MZProductRankModel {
  std::optional<std::string> buy_sort, expose_sort, view_sort;
};

// The ranking replies as the service and the screens read them; pure, so they are fuzzed alone.
namespace MZRankReplies {

using Row = nlohmann::json;  // one row object, numbers as numbers or numeric texts

// The readers of the replies; pure. A missing key is nothing; a value of the wrong kind is an error.
platform::Result<std::optional<std::string>> textFromReply(const nlohmann::json& reply, const char* key);
platform::Result<std::optional<MZProductRankModel>> productsFromReply(const nlohmann::json& reply);
platform::Result<std::optional<std::vector<Row>>> dailyFromReply(const nlohmann::json& reply);
// The rows of a list text: a JSON list of objects, else nothing (a text that does not decode, or
// decodes to something else). Bounded in depth like every reader of outside text.
std::optional<std::vector<Row>> rowsFromText(const std::optional<std::string>& text);

}  // namespace MZRankReplies

// How the ranking screens read a row's numbers: numbers as they are, numeric texts by their
// leading decimal number, anything else 0.
namespace MZRankValue {
double doubleValue(const nlohmann::json& row, const std::string& key);
long integerValue(const nlohmann::json& row, const std::string& key);
std::string text(const nlohmann::json& row, const std::string& key);
// Sorts larger first by the key, compared as doubles.
void sortDescending(std::vector<nlohmann::json>& rows, const std::string& key);
double maximum(const std::vector<nlohmann::json>& rows, const std::string& key);
}  // namespace MZRankValue
