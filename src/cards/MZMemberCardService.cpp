/*
 * Turns member card operations into gateway requests: a static method checks its arguments where
 * needed, builds a JSON body and hands it to the inherited call with an endpoint, a reply mapper
 * and the caller's completion. Reading replies is left to MZMemberCardReplies, while changes to a
 * card share PLServiceReply::success. The creation and update bodies come from separate functions
 * that branch on the card's type and send nothing themselves.
 */
#include "cards/MZMemberCardService.h"

#include <cstdlib>

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"
#include "cards/MZMemberCardReplies.h"
#include "service/PLServiceReply.h"

namespace {

using Task = MZMemberCardService::Task;

// Invokes the completion before returning and gives back a null Task, so a caller has to accept
// both an answer inside its own call and no task to hold. The completion is taken by reference, so
// this must run before it is moved into call.
template <class T>
Task refuse(PLResultCompletion<T>& completion) {
  completion(PLServiceError::argumentError());
  return nullptr;
}

// Sends only the first SKU. A card without SKUs gets a default-made one, so the five sku keys are
// present either way and front() is not taken on an empty vector.
void addSku(nlohmann::json& p, const MZMemberCardModel& card) {
  const MZMemberCardSkuModel sku = card.membercard_skus.empty() ? MZMemberCardSkuModel{} : card.membercard_skus.front();
  p["sku_names"] = sku.name;
  p["sku_days"] = sku.days;
  p["sku_prices"] = sku.price;
  p["sku_stocks"] = sku.stock;
  p["sku_downgrade_to"] = sku.downgrade_to;
}

// Gives callers a style to read even when the card has none. The fallback is static so that the
// returned reference outlives the call; otherwise the reference points at the card's own style and
// lasts only as long as that does.
const MZMemberCardStyleModel& styleOf(const MZMemberCardModel& card) {
  static const MZMemberCardStyleModel none;
  return card.membercard_style ? *card.membercard_style : none;
}

}  // namespace

MZMemberCardService& MZMemberCardService::klass() {
  static MZMemberCardService instance;
  return instance;
}

// ---- mappers

platform::Result<MZMemberCardModel> MZMemberCardService::cardFromDictionary(const nlohmann::json& dictionary) {
  // The mappers only forward, so the shape of a reply is decided in MZMemberCardReplies. Those
  // that take a reply have the signature call needs for its mapper argument and are passed to it
  // by name below.
  return MZMemberCardReplies::card(dictionary);
}
platform::Result<MZMemberCardService::Cards> MZMemberCardService::cardsFromReply(const nlohmann::json& reply) {
  return MZMemberCardReplies::cards(reply);
}
platform::Result<MZMemberCardService::Card> MZMemberCardService::detailFromReply(const nlohmann::json& reply) {
  return MZMemberCardReplies::detail(reply);
}
platform::Result<MZCardRecords> MZMemberCardService::buyLogsFromReply(const nlohmann::json& reply) {
  return MZMemberCardReplies::buyLogs(reply);
}
platform::Result<MZCardRecords> MZMemberCardService::refundLogsFromReply(const nlohmann::json& reply) {
  return MZMemberCardReplies::refundLogs(reply);
}
platform::Result<std::vector<MZMemberCardDoorShopModel>> MZMemberCardService::storesFromReply(const nlohmann::json& reply) {
  return MZMemberCardReplies::stores(reply);
}
platform::Result<MZMemberOptionModel> MZMemberCardService::optionsFromReply(const nlohmann::json& reply) {
  return MZMemberCardReplies::options(reply);
}
platform::Result<std::vector<nlohmann::json>> MZMemberCardService::usersFromReply(const nlohmann::json& reply) {
  return MZMemberCardReplies::users(reply);
}

// ---- parameters

std::string MZMemberCardService::getStroeIDsWithMemberCard(const MZMemberCardModel& card) {
  std::string ids;
  // The comma goes before each entry but the first, and a store without an id keeps its place as
  // empty text: ids 7, none, 9 give "7,,9". An empty list gives an empty string.
  for (std::size_t i = 0; i < card.store_list.size(); ++i) {
    if (i) ids += ",";
    ids += card.store_list[i].store_id.value_or("");
  }
  return ids;
}

nlohmann::json MZMemberCardService::creationParameters(const MZMemberCardModel& card,
                                                       const std::optional<nlohmann::json>& uploadImage) {
  const auto& style = styleOf(card);
  nlohmann::json p = {
      {"name", card.name},
      {"level_num", card.level_num},
      {"discount", card.discount},
      {"is_postage_free", card.is_postage_free},
      {"description", card.describe},
      {"service_tel", card.service_tel},
      {"membercard_type", card.membercard_type},
      {"background_color_name", style.background_color_name},
      {"background_color_value", style.background_color_value},
  };
  // The two groups exclude each other: a normal card sends its three limits, any other type sends
  // its first SKU with the activation and use fields. Store ids go along only when apply_type is
  // 1; otherwise the key is absent.
  if (card.membercard_type == MZMemberCardModel::kNormal) {
    p["trade_limit"] = card.trade_limit;
    p["amount_limit"] = card.amount_limit;
    p["points_limit"] = card.points_limit;
  } else {
    addSku(p, card);
    p["is_need_activate"] = card.is_need_activate;
    p["apply_type"] = card.apply_type;
    if (card.apply_type == 1) p["store_ids"] = getStroeIDsWithMemberCard(card);
  }
  // The picture keys need both a picture on the card and an upload reply. The is_object test has
  // to come before the reads, because json::value throws on anything but an object.
  if (card.bgImage && uploadImage && uploadImage->is_object()) {
    const auto id = uploadImage->value("front_img_id", nlohmann::json());
    // The id may come as a number or as text: 42 and "42" both give 42. An absent key turns into
    // null through the default, matches neither test and leaves 0.
    std::int64_t imageId = 0;
    if (id.is_number()) imageId = id.get<std::int64_t>();
    if (id.is_string()) imageId = std::strtoll(id.get<std::string>().c_str(), nullptr, 10);
    p["front_img_id"] = imageId;
    const auto url = uploadImage->value("front_img_url", nlohmann::json());
    p["front_img_url"] = url.is_string() ? url.get<std::string>() : std::string();
  }
  return p;
}

nlohmann::json MZMemberCardService::updateParameters(std::int64_t step, const MZMemberCardModel& card,
                                                     bool needUploadImage) {
  const auto& style = styleOf(card);
  // Each step sends the id, name and level, then adds its own fields; an unknown step adds none.
  nlohmann::json p = {{"membercard_id", card.membercard_id}, {"name", card.name}, {"level_num", card.level_num}};
  switch (step) {
    case 0:
      p["discount"] = card.discount;
      p["is_postage_free"] = card.is_postage_free;
      p["background_color_value"] = style.background_color_value;
      p["background_color_name"] = style.background_color_name;
      if (style.front_img_id > 0) {
        p["front_img_id"] = style.front_img_id;
        p["front_img_url"] = style.front_img_url.value_or("");
      }
      break;
    case 1:
      if (card.membercard_type == MZMemberCardModel::kNormal) {
        p["trade_limit"] = card.trade_limit;
        p["amount_limit"] = card.amount_limit;
        p["points_limit"] = card.points_limit;
      } else {
        addSku(p, card);
      }
      break;
    case 2:
      p["service_tel"] = card.service_tel;
      // Only timed cards send activation and use in this step; other types send just the phone and
      // the description.
      if (card.membercard_type == MZMemberCardModel::kTimed) {
        p["is_need_activate"] = card.is_need_activate;
        p["apply_type"] = card.apply_type;
        if (card.apply_type == 1) p["store_ids"] = getStroeIDsWithMemberCard(card);
      }
      p["description"] = card.describe;
      break;
    default:
      break;
  }
  // Applies to any step and replaces what step 0 may have written. The picture is read from the
  // card's style, so the caller must put the uploaded id and address there first. Unlike step 0,
  // this sends the id even when it is 0.
  if (needUploadImage) {
    p["front_img_id"] = style.front_img_id;
    p["front_img_url"] = style.front_img_url.value_or("");
  }
  return p;
}

// ---- operations

Task MZMemberCardService::getMemberCardListWithPage(std::int64_t page, bool needCache, PLCachedCompletion<Cards> result) {
  const nlohmann::json p = {{"page_no", page}, {"page_size", kPageSize}};
  if (!needCache) return klass().call<Cards>(kList, p, cardsFromReply, result.server());
  return klass().call<Cards>(kList, p, cardsFromReply, std::move(result),
                             PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}

Task MZMemberCardService::getMemberCardRecordListWithType(std::int64_t type, std::int64_t page,
                                                          PLResultCompletion<MZCardRecords> result) {
  // Only the two logs exist; another type would ask the refund logs and read the wrong list.
  if (type != 0 && type != 1) return refuse(result);
  const nlohmann::json p = {{"page_size", kPageSize}, {"page_no", page}};
  if (type == 0) return klass().call<MZCardRecords>(kBuyLogs, p, buyLogsFromReply, std::move(result));
  return klass().call<MZCardRecords>(kRefundLogs, p, refundLogsFromReply, std::move(result));
}

Task MZMemberCardService::getMemberCardDetailWithCardId(const std::optional<std::string>& cardId,
                                                        PLResultCompletion<Card> result) {
  if (!cardId || cardId->empty()) return refuse(result);
  return klass().call<Card>(kDetail, {{"membercard_id", *cardId}}, detailFromReply, std::move(result));
}

Task MZMemberCardService::createMemberCardWithCard(const MZMemberCardModel& card,
                                                   const std::optional<nlohmann::json>& uploadImage,
                                                   PLResultCompletion<bool> result) {
  // A new picture goes with the address its upload gave; without that the card would lose it.
  if (card.bgImage && (!uploadImage || !uploadImage->is_object())) return refuse(result);
  return klass().call<bool>(kAdd, creationParameters(card, uploadImage), PLServiceReply::success, std::move(result));
}

Task MZMemberCardService::updateMemberCardDetailWithStep(std::int64_t step, const Card& memberCard, bool needUploadImage,
                                                         PLResultCompletion<bool> result) {
  if (!memberCard) return refuse(result);
  return klass().call<bool>(kUpdate, updateParameters(step, *memberCard, needUploadImage), PLServiceReply::success,
                            std::move(result));
}

Task MZMemberCardService::getMemberCardStoresWithPage(std::int64_t page, const std::optional<std::string>& keyword,
                                                      PLResultCompletion<std::vector<MZMemberCardDoorShopModel>> result) {
  nlohmann::json p = {{"page_no", page}, {"page_size", kPageSize}};
  if (keyword) p["keyword"] = *keyword;
  return klass().call<std::vector<MZMemberCardDoorShopModel>>(kStores, p, storesFromReply, std::move(result));
}

Task MZMemberCardService::refundMemberCardWithRefundType(std::int64_t type, const std::optional<std::string>& amount,
                                                         const std::optional<std::string>& takeId,
                                                         PLResultCompletion<bool> result) {
  // The amount is required for every refund type, since the body carries it whatever the type is.
  if (!amount || !takeId || takeId->empty()) return refuse(result);
  const auto admin = MZKeyChainController::sharedInstance()->adminId();
  // Without an admin id the field is an empty string, otherwise the number as text. The amount
  // goes out as a number: "12.50" becomes 12.5.
  const nlohmann::json p = {{"admin_id", admin ? std::to_string(*admin) : std::string()},
                            {"take_id", *takeId},
                            {"refund_type", type},
                            {"refund_amt", std::strtod(amount->c_str(), nullptr)}};
  return klass().call<bool>(kRefund, p, PLServiceReply::success, std::move(result));
}

Task MZMemberCardService::getMemberCardBgColorListWithResult(PLCachedCompletion<MZMemberOptionModel> result) {
  // The body is an explicit empty object, because a default-made json would be null.
  return klass().call<MZMemberOptionModel>(kSelections, nlohmann::json::object(), optionsFromReply, std::move(result),
                                           PLCachePolicy::kDeliverAnyStored | PLCachePolicy::kStoreReply);
}

Task MZMemberCardService::deleteMemberCardWithCardId(std::int64_t cardId, PLResultCompletion<bool> result) {
  return klass().call<bool>(kDelete, {{"membercard_id", cardId}}, PLServiceReply::success, std::move(result));
}

Task MZMemberCardService::listMemberCardWithCardId(std::int64_t cardId, std::int64_t listType,
                                                   PLResultCompletion<bool> result) {
  return klass().call<bool>(listType == 1 ? kListing : kDelisting, {{"membercard_id", cardId}}, PLServiceReply::success,
                            std::move(result));
}

Task MZMemberCardService::getFansListWithType(std::int64_t type, std::int64_t identityId, std::int64_t page,
                                              const std::optional<std::string>& searchKey,
                                              PLResultCompletion<std::vector<nlohmann::json>> result) {
  nlohmann::json p = {{"page_no", page}};
  // The same id goes under a key chosen by type: for id 5, type 0 gives membercard_id 5 and type 3
  // gives tag_id 5.
  p[type == 0 ? "membercard_id" : "tag_id"] = identityId;
  // Presence decides, not content: an empty search key still asks for 50 users and sends an empty
  // nickname.
  if (searchKey) {
    p["page_size"] = kSearchPageSize;
    p["nickname"] = *searchKey;
  } else {
    p["page_size"] = kPageSize;
  }
  return klass().call<std::vector<nlohmann::json>>(kFansSearch, p, usersFromReply, std::move(result));
}
