#include "service/PLServiceReply.h"

#include "service/MZService.h"

namespace PLServiceReply {

const nlohmann::json& at(const nlohmann::json& reply, std::initializer_list<std::string_view> path) {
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

platform::Result<bool> success(const nlohmann::json& reply) { return MZService::isSuccess(reply); }

platform::Result<nlohmann::json> whole(const nlohmann::json& reply) { return reply; }

platform::Result<void> nothing(const nlohmann::json&) { return platform::success(); }

}  // namespace PLServiceReply
