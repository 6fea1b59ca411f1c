/*
 * Turns voucher requests into gateway calls and their replies into pages or yes/no answers. Each
 * request function checks its arguments first; when they fail, it answers the completion itself
 * and returns null, with no task started. Otherwise it builds the JSON parameters and passes them
 * to call on the shared instance, together with the function that will read the reply. The
 * parameter builders and reply readers are static and keep no state.
 */
#include "marketing/MZVoucherService.h"

#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

// The static local is built on the first call and lives until the program ends, so every caller
// gets the same object. Its initialisation is thread-safe by the language.
MZVoucherService& MZVoucherService::klass() {
  static MZVoucherService instance;
  return instance;
}

// Endpoint and list key are paired here because they must change together: state 0 is answered
// under "coupons", the other three under "promocards".
std::optional<std::pair<PLServiceEndpoint, const char*>> MZVoucherService::listOfState(unsigned state) {
  switch (state) {
    case 0:
      return std::pair{kUnfinished, "coupons"};
    case 1:
      return std::pair{kUnstarted, "promocards"};
    case 2:
      return std::pair{kOngoing, "promocards"};
    case 3:
      return std::pair{kFinished, "promocards"};
    default:
      return std::nullopt;
  }
}

platform::Result<MZVoucherPage> MZVoucherService::pageFromReply(const nlohmann::json& reply, const char* listKey) {
  const auto& list = PLServiceReply::at(reply, {"response", listKey});
  // A reply without its list is unreadable, never a page of no vouchers.
  if (!list.is_array()) {
    // Null counts as a missing key; any other value that is not an array, such as an object,
    // counts as a wrong type.
    return platform::Error(platform::kJsonMappingDomain, list.is_null() ? platform::kJsonMissingKey : platform::kJsonWrongType,
                           PLServiceError::kServerRequestErrorText)
        .addContext(std::string("voucher list: no ") + listKey + " list");
  }
  MZVoucherPage page;
  for (const auto& element : list) {
    auto voucher = MZVoucherModel::fromDictionary(element);
    if (voucher) {
      page.vouchers.push_back(std::move(voucher).value());
    } else {
      // Each failure replaces the one before. With one good element and two bad ones, the page
      // holds one voucher and the error of the second bad one.
      page.mappingError = platform::Error(voucher.error()).addContext("voucher list");
    }
  }
  // One that does not map is left out; a page of which none maps is no page.
  if (page.vouchers.empty() && page.mappingError) {
    // The mapping error's code is kept, but its text gives way to the general server message; the
    // original description survives as context.
    return platform::Error(platform::kJsonMappingDomain, page.mappingError->code, PLServiceError::kServerRequestErrorText)
        .addContext(page.mappingError->describe());
  }
  // An empty array from the server also ends here: no voucher and no mapping error make a valid
  // empty page.
  return page;
}

std::shared_ptr<platform::HttpTask> MZVoucherService::getVouchersByState(unsigned state, std::int64_t pageSize,
                                                                         std::int64_t pageIndex,
                                                                         PLResultCompletion<MZVoucherPage> resultBlock) {
  const auto list = listOfState(state);
  if (!list) {
    // The completion runs before this function returns, so a caller must be ready for the answer
    // before it holds a task.
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  const nlohmann::json parameters = {{"page_size", std::to_string(pageSize)}, {"page_no", std::to_string(pageIndex)}};
  // The key points to a string literal, so the reply function below may keep the pointer after
  // list is gone.
  const char* key = list->second;
  return klass().call<MZVoucherPage>(
      list->first, parameters, [key](const nlohmann::json& reply) { return pageFromReply(reply, key); },
      std::move(resultBlock));
}

namespace {

int flag(bool value) { return value ? 1 : 0; }

}  // namespace

// A random voucher from 5.00 to 20.00 goes out with is_random 1, value "5.00" and value_random_to
// "20.00"; a fixed one sends is_random 0 and its own value. When the voucher covers all products,
// specify_item_ids is sent empty, so products left over from an earlier choice do not travel
// along.
nlohmann::json MZVoucherService::createParameters(const MZVoucherModel& v, const std::string& products,
                                                  const std::string& tags) {
  return {
      {"range_type", v.isUsedOnAllProducts ? "ALL" : "PART"},
      {"title", v.name},
      {"is_random", flag(v.isRandomValue)},
      {"value", v.isRandomValue ? v.minValue : v.value},
      {"value_random_to", v.maxValue},
      {"need_user_level", v.level},
      {"quota", v.limitedNum},
      {"is_at_least", flag(v.isLimitOrderPrice)},
      {"at_least", v.orderPrice},
      {"total", v.quantity},
      {"start_at", v.startDate},
      {"end_at", v.expireDate},
      {"expire_notice", flag(v.isRemindOnTime)},
      {"description", v.usedDesc},
      {"is_forbid_preference", flag(v.isUseOnOriginalPrice)},
      {"is_sync_weixin", flag(v.isWXCardOn)},
      {"weixin_color", v.wxCardColor},
      {"weixin_color_rgb", v.wxCardColorRGB},
      {"weixin_title", v.wxCardName},
      {"weixin_sub_title", v.wxCardSubName},
      {"is_share", flag(v.canShare)},
      {"mark_tag_ids", tags},
      {"can_give_friend", flag(v.asGiftShare)},
      {"service_phone", v.servicePhone},
      {"specify_item_ids", v.isUsedOnAllProducts ? std::string() : products},
  };
}

nlohmann::json MZVoucherService::updateParameters(const MZVoucherModel& v, const std::string& products,
                                                  const std::string& tags) {
  // An update never changes the value, the bounds, the level, the quota, the minimum, the dates,
  // the price rule, the card sync or the card's texts.
  const auto all = createParameters(v, products, tags);
  nlohmann::json parameters = {{"group_id", v.groupId}};
  // The values are picked from the creation set, so both requests convert them alike. A key listed
  // here must exist there, because at throws on a missing one.
  for (const char* key : {"range_type", "title", "total", "expire_notice", "description", "is_share", "mark_tag_ids",
                          "specify_item_ids", "can_give_friend", "service_phone", "weixin_color", "weixin_color_rgb"})
    parameters[key] = all.at(key);
  return parameters;
}

platform::Result<bool> MZVoucherService::createdFromReply(const nlohmann::json& reply) {
  const auto& card = PLServiceReply::at(reply, {"response", "promocard"});
  // A reply without a promocard object is a result of false, not an error, so the caller must look
  // at the value as well.
  return card.is_object();
}

std::shared_ptr<platform::HttpTask> MZVoucherService::createVoucher(const std::shared_ptr<const MZVoucherModel>& voucher,
                                                                    const std::optional<std::string>& products,
                                                                    const std::optional<std::string>& tags,
                                                                    PLResultCompletion<bool> resultBlock) {
  // Only absent products or tags are refused; an empty string is a present value and passes.
  if (!voucher || !products || !tags) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  // The parameters are built before the call starts, so later changes to the voucher do not alter
  // this request.
  return klass().call<bool>(kAdd, createParameters(*voucher, *products, *tags), createdFromReply,
                            std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZVoucherService::updateVoucher(const std::shared_ptr<const MZVoucherModel>& voucher,
                                                                    const std::optional<std::string>& products,
                                                                    const std::optional<std::string>& tags,
                                                                    PLResultCompletion<bool> resultBlock) {
  if (!voucher || !products || !tags) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  // An update is judged by the general success reader, while a creation is judged by the card in
  // its reply.
  return klass().call<bool>(kUpdate, updateParameters(*voucher, *products, *tags), PLServiceReply::success,
                            std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZVoucherService::invalidateVoucher(std::int64_t groupId,
                                                                        PLResultCompletion<bool> resultBlock) {
  if (groupId == 0) {
    // Unlike the argument errors above, this is a plain false, so the caller's error path is not
    // taken.
    resultBlock(false);
    return nullptr;
  }
  return klass().call<bool>(kInvalidate, {{"group_id", groupId}}, PLServiceReply::success, std::move(resultBlock));
}
