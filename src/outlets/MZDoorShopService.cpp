/*
 * Sends the outlet requests: list, detail, add, update and delete. Each method checks its
 * arguments, builds the parameters and passes them to the shared instance's call together with a
 * reader for the reply. Where an argument check fails, no request is made: the block receives the
 * argument error before the method returns, and the returned task is null. Add and update share
 * parametersOfShop, which in turn uses businessHoursText for the hours.
 */
#include "outlets/MZDoorShopService.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

// The one instance is created on first use and lives until the program ends.
MZDoorShopService& MZDoorShopService::klass() {
  static MZDoorShopService instance;
  return instance;
}

platform::Result<MZDoorShopListReply> MZDoorShopService::listFromReply(const nlohmann::json& reply) {
  return MZDoorShopReplies::list(reply);
}

platform::Result<std::shared_ptr<MZDoorShopModel>> MZDoorShopService::shopFromReply(const nlohmann::json& reply) {
  return MZDoorShopReplies::shop(reply);
}

MZDoorShopService::Task MZDoorShopService::getDoorShopListWithKeyword(
    const std::optional<std::string>& keyword, std::int64_t type, std::optional<std::int64_t> page_no,
    std::optional<std::int64_t> page_size, PLResultCompletion<MZDoorShopListReply> resultBlock) {
  // Filters that were not given are left out instead of being sent empty. A type other than the
  // two constants adds no "type" key.
  nlohmann::json parameters = nlohmann::json::object();
  if (keyword) parameters["keyword"] = *keyword;
  if (page_no) parameters["page_no"] = *page_no;
  if (page_size) parameters["page_size"] = *page_size;
  if (type == kTypeStore) parameters["type"] = "store";
  if (type == kTypeSelfFetch) parameters["type"] = "self_fetch";
  return klass().call<MZDoorShopListReply>(kList, parameters, listFromReply, std::move(resultBlock));
}

MZDoorShopService::Task MZDoorShopService::getDoorShopDetail(
    const std::optional<std::string>& shopId, PLResultCompletion<std::shared_ptr<MZDoorShopModel>> resultBlock) {
  // A missing and an empty id are treated alike. Callers must expect the block to run during this
  // call and the task to be null.
  if (!shopId || shopId->empty()) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<std::shared_ptr<MZDoorShopModel>>(kGet, {{"id", *shopId}}, shopFromReply,
                                                        std::move(resultBlock));
}

std::string MZDoorShopService::businessHoursText(const std::vector<nlohmann::json>& entries) {
  // An entry's own keys lead, in the order the hours editor writes them.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& entry : entries) {
    // An entry that is already JSON text is passed through as a string, not parsed.
    if (!entry.is_object()) {
      list.push_back(nlohmann::ordered_json(entry));
      continue;
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // A plain nlohmann::json object iterates its keys alphabetically, which would put close_time
    // before open_time. Copying these three first into an ordered object gives open_time,
    // close_time, weekdays; absent keys are skipped.
    for (const char* key : {"open_time", "close_time", "weekdays"}) {
      if (entry.contains(key)) object[key] = nlohmann::ordered_json(entry[key]);
    }
    // Adds the remaining keys after the leading three, so nothing in the entry is lost.
    for (const auto& [key, value] : entry.items()) {
      if (!object.contains(key)) object[key] = nlohmann::ordered_json(value);
    }
    list.push_back(std::move(object));
  }
  // Indents by 2 and leaves non-ASCII text such as Chinese day names unescaped. Invalid UTF-8 is
  // replaced, where the default handler would throw.
  return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

platform::Result<nlohmann::json> MZDoorShopService::parametersOfShop(const MZDoorShopModel& shop) {
  // These fields must be present, but an empty text passes. At least one picture is needed, and
  // the first is the one sent. An empty hours list is accepted and becomes the text "[]", while
  // absent hours are refused. The address fields may be absent and are then sent as "".
  if (!shop.phone1 || !shop.phone2 || !shop.describe || !shop.lng || !shop.lat || shop.image.empty() ||
      !shop.business_hours_advanced) {
    return PLServiceError::argumentError();
  }
  return nlohmann::json{
      {"name", shop.name},
      {"phone1", *shop.phone1},
      {"phone2", *shop.phone2},
      {"area", shop.area.value_or("")},
      {"county_id", shop.county_id.value_or("")},
      {"address", shop.address.value_or("")},
      {"province", shop.province.value_or("")},
      {"city", shop.city.value_or("")},
      {"image", shop.image.front()},
      // The record's own text: sending "" erased the hours of an outlet known only by that text.
      {"business_hours", shop.business_hours.value_or("")},
      {"business_hours_advanced", businessHoursText(*shop.business_hours_advanced)},
      {"is_self_fetch", shop.is_self_fetch ? 1 : 0},
      {"is_store", shop.is_store ? 1 : 0},
      {"description", *shop.describe},
      {"lng", *shop.lng},
      {"lat", *shop.lat},
  };
}

MZDoorShopService::Task MZDoorShopService::addDoorShop(const std::shared_ptr<MZDoorShopModel>& shop,
                                                       PLResultCompletion<bool> resultBlock) {
  // A null outlet becomes the same argument error as an incomplete one, without being
  // dereferenced.
  auto parameters = shop ? parametersOfShop(*shop) : platform::Result<nlohmann::json>(PLServiceError::argumentError());
  if (!parameters) {
    resultBlock(parameters.error());
    return nullptr;
  }
  return klass().call<bool>(kAdd, *parameters, PLServiceReply::success, std::move(resultBlock));
}

// Takes the same fields as addDoorShop plus a non-empty id, and sends the path again as "method"
// among the parameters.
MZDoorShopService::Task MZDoorShopService::updateDoorShop(const std::shared_ptr<MZDoorShopModel>& shop,
                                                          PLResultCompletion<bool> resultBlock) {
  auto parameters = shop ? parametersOfShop(*shop) : platform::Result<nlohmann::json>(PLServiceError::argumentError());
  // parameters is tested first: it holds a value just when shop is non-null, so shop->id is not
  // read through a null pointer.
  if (parameters && (!shop->id || shop->id->empty())) parameters = PLServiceError::argumentError();
  if (!parameters) {
    resultBlock(parameters.error());
    return nullptr;
  }
  (*parameters)["method"] = std::string(kUpdate.path);
  (*parameters)["id"] = *shop->id;
  return klass().call<bool>(kUpdate, *parameters, PLServiceReply::success, std::move(resultBlock));
}

MZDoorShopService::Task MZDoorShopService::deleteDoorShop(const std::optional<std::string>& shopId,
                                                          PLResultCompletion<bool> resultBlock) {
  // An absent or empty id ends here, so a delete request always names an outlet.
  if (!shopId || shopId->empty()) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(kDelete, {{"method", std::string(kDelete.path)}, {"id", *shopId}}, PLServiceReply::success,
                            std::move(resultBlock));
}
