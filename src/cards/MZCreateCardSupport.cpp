/*
 * Measures the main screen and reads the id and address out of a picture upload's result,
 * answering 0 or an empty string when the result is absent or has another shape.
 */
#include "cards/MZCreateCardSupport.h"

#include <cstdlib>

#include "platform/ui/Screen.h"

namespace create_card {

double screenWidth() { return platform::Screen::main().bounds().size.width; }
double screenHeight() { return platform::Screen::main().bounds().size.height; }

std::int64_t attachmentId(const std::optional<nlohmann::json>& result) {
  if (!result || !result->is_object()) return 0;
  const auto it = result->find("attachment_id");
  if (it == result->end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  // An id sent as text is parsed: "482" gives 482, while text that starts with no number gives 0,
  // the same answer as no id.
  if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
  return 0;
}

std::string attachmentUrl(const std::optional<nlohmann::json>& result) {
  if (!result || !result->is_object()) return {};
  const auto it = result->find("attachment_full_url");
  return it != result->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace create_card
