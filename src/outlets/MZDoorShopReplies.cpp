/*
 * Turns outlet replies into models, either a whole page or a single record. Both readers hand the
 * JSON to MZDoorShopModel::fromDictionary and add to an error which record it came from.
 */
#include "outlets/MZDoorShopReplies.h"

#include <string>

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

platform::Result<MZDoorShopListReply> MZDoorShopReplies::list(const nlohmann::json& reply) {
  const auto& items = PLServiceReply::at(reply, {"response", "list"});
  if (!items.is_array()) {
    return platform::Error(*PLServiceError::errorWithCode(PLServiceError::kDownloadWithoutFile,
                                                          std::string(PLServiceError::kDownloadFailedText)))
        .addContext("outlet list without \"list\"");
  }
  MZDoorShopListReply page;
  page.list = items;
  // The first item that fails to map fails the whole page, so on success models[i] always belongs
  // to list[i]. The position in the error counts from 0: a bad third item is "outlet 2".
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto shop = MZDoorShopModel::fromDictionary(items[i]);
    if (!shop) return platform::Error(shop.error()).addContext("outlet " + std::to_string(i) + " of the list");
    page.models.push_back(std::make_shared<MZDoorShopModel>(std::move(*shop)));
  }
  return page;
}

platform::Result<std::shared_ptr<MZDoorShopModel>> MZDoorShopReplies::shop(const nlohmann::json& reply) {
  auto shop = MZDoorShopModel::fromDictionary(PLServiceReply::at(reply, {"response"}));
  if (!shop) return platform::Error(shop.error()).addContext("outlet record");
  return std::make_shared<MZDoorShopModel>(std::move(*shop));
}
