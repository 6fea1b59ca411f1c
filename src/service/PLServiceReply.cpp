/*
 * Reads nested values and the success flag out of decoded replies, and offers ready-made mappers
 * that pass on the flag, the whole reply or nothing.
 */
#include "service/PLServiceReply.h"

#include <algorithm>
#include <cctype>

namespace PLServiceReply {

const nlohmann::json& at(const nlohmann::json& reply, std::initializer_list<std::string_view> path) {
  // One shared null outlives the call, so a miss can return a reference too; a hit points into
  // reply, which must outlive its use.
  static const nlohmann::json none;
  const nlohmann::json* level = &reply;
  for (auto key : path) {
    if (!level->is_object()) return none;
    auto it = level->find(key);
    if (it == level->end()) return none;
    level = &*it;
  }
  return *level;
}

bool isSuccess(const nlohmann::json& response) {
  if (!response.is_object()) return false;
  const nlohmann::json* holder = &response;
  // A null "response" counts as absent and the flag is read from the reply itself; a text or list
  // there means no.
  if (auto it = response.find("response"); it != response.end() && !it->is_null()) {
    if (!it->is_object()) return false;
    holder = &*it;
  }
  auto flag = holder->find("is_success");
  if (flag == holder->end()) return false;
  if (flag->is_boolean()) return flag->get<bool>();
  if (flag->is_number()) return flag->get<double>() != 0;
  if (flag->is_string()) {
    std::string text = flag->get<std::string>();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true" || text == "yes" || text == "1";
  }
  return false;
}

platform::Result<bool> success(const nlohmann::json& reply) { return isSuccess(reply); }

platform::Result<nlohmann::json> whole(const nlohmann::json& reply) { return reply; }

platform::Result<void> nothing(const nlohmann::json&) { return platform::success(); }

}  // namespace PLServiceReply
