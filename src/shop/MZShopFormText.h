#pragma once

#include <optional>
#include <string>
#include <utility>

namespace MZShopForm {

// The category as the shop record carries it: [{"text": name, "value": id}], written by the JSON
// writer so a quote or a backslash in a name stays valid JSON.
std::string businessText(const std::string& name, const std::string& id);
// The category of a record's business text: the first element's text and value; none when the text
// is no JSON array with an element.
std::optional<std::pair<std::string, std::string>> categoryOf(const std::string& business);

}  // namespace MZShopForm
