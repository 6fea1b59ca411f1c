#include "outlets/MZDoorShopReplies.h"

#include <string>

#include "service/PLServiceError.h"

namespace {

// The "response" object of a checked reply; null when there is none.
const nlohmann::json& response(const nlohmann::json& reply) {
  static const nlohmann::json none;
  if (!reply.is_object()) return none;
  auto it = reply.find("response");
  return it == reply.end() ? none : *it;
}

}  // namespace

platform::Result<MZDoorShopListReply> MZDoorShopReplies::list(const nlohmann::json& reply) {
  static const nlohmann::json none;
  const auto& body = response(reply);
  const auto& items = body.is_object() && body.contains("list") ? body["list"] : none;
  if (!items.is_array()) {
    return platform::Error(*PLServiceError::errorWithCode(PLServiceError::kDownloadWithoutFile,
                                                          std::string(PLServiceError::kDownloadFailedText)))
        .addContext("outlet list without \"list\"");
  }
  MZDoorShopListReply page;
  page.list = items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto shop = MZDoorShopModel::fromDictionary(items[i]);
    if (!shop) return platform::Error(shop.error()).addContext("outlet " + std::to_string(i) + " of the list");
    page.models.push_back(std::make_shared<MZDoorShopModel>(std::move(*shop)));
  }
  return page;
}

platform::Result<std::shared_ptr<MZDoorShopModel>> MZDoorShopReplies::shop(const nlohmann::json& reply) {
  auto shop = MZDoorShopModel::fromDictionary(response(reply));
  if (!shop) return platform::Error(shop.error()).addContext("outlet record");
  return std::make_shared<MZDoorShopModel>(std::move(*shop));
}
