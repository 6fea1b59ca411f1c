#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cards/MZMemberCardModel.h"
#include "service/MZOauthEntryService.h"

// The gateway client of member cards, their stores, selections and holders. Stateless; every
// completion runs once on the main loop. A refused argument answers at once with the argument
// error and sends nothing.
class MZMemberCardService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kList{"mzv.membercards/1.0.0/get"};
  static constexpr PLServiceEndpoint kDetail{"mzv.membercard/1.0.0/get"};
  static constexpr PLServiceEndpoint kAdd{"mzv.membercard/1.0.0/add"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.membercard/1.0.0/update"};
  static constexpr PLServiceEndpoint kDelete{"mzv.membercard/1.0.0/delete"};
  static constexpr PLServiceEndpoint kRefund{"mzv.membercard/1.0.0/refund"};
  static constexpr PLServiceEndpoint kListing{"mzv.membercard/1.0.0/listing"};
  static constexpr PLServiceEndpoint kDelisting{"mzv.membercard/1.0.0/delisting"};
  static constexpr PLServiceEndpoint kBuyLogs{"mzv.membercard.buylogs/1.0.0/get"};
  static constexpr PLServiceEndpoint kRefundLogs{"mzv.membercard.refundlogs/1.0.0/get"};
  static constexpr PLServiceEndpoint kStores{"mzv.membercard.stores/1.0.0/get"};
  static constexpr PLServiceEndpoint kSelections{"mzv.membercard.selections/1.0.0/get"};
  static constexpr PLServiceEndpoint kFansSearch{"mzv.users.weixin.followers/1.0.0/search"};
  static constexpr std::int64_t kPageSize = 20;
  static constexpr std::int64_t kSearchPageSize = 50;

  using Task = std::shared_ptr<platform::HttpTask>;
  using Card = std::shared_ptr<MZMemberCardModel>;
  using Cards = std::vector<Card>;

  static MZMemberCardService& klass();

  // 20 a page; with needCache the stored page goes to `result` first and the reply is stored.
  static Task getMemberCardListWithPage(std::int64_t page, bool needCache, PLCachedCompletion<Cards> result);
  // Record type 0 asks the take logs, 1 the refund logs; any other type is refused.
  static Task getMemberCardRecordListWithType(std::int64_t type, std::int64_t page,
                                              PLResultCompletion<MZCardRecords> result);
  static Task getMemberCardDetailWithCardId(const std::optional<std::string>& cardId, PLResultCompletion<Card> result);
  // `uploadImage` is {"front_img_id", "front_img_url"} of the card's new picture (`bgImage`).
  static Task createMemberCardWithCard(const MZMemberCardModel& card, const std::optional<nlohmann::json>& uploadImage,
                                       PLResultCompletion<bool> result);
  // Step 0 look and benefits, 1 conditions or term, 2 service and use. Success is the reply's
  // "is_success", as for every other change.
  static Task updateMemberCardDetailWithStep(std::int64_t step, const Card& memberCard, bool needUploadImage,
                                             PLResultCompletion<bool> result);
  static std::string getStroeIDsWithMemberCard(const MZMemberCardModel& card);
  static Task getMemberCardStoresWithPage(std::int64_t page, const std::optional<std::string>& keyword,
                                          PLResultCompletion<std::vector<MZMemberCardDoorShopModel>> result);
  // Refund type 1 gives back the card only, 2 the card and `amount` yuan.
  static Task refundMemberCardWithRefundType(std::int64_t type, const std::optional<std::string>& amount,
                                             const std::optional<std::string>& takeId, PLResultCompletion<bool> result);
  // The stored selections first, then the server's; the server's reply is stored.
  static Task getMemberCardBgColorListWithResult(PLCachedCompletion<MZMemberOptionModel> result);
  static Task deleteMemberCardWithCardId(std::int64_t cardId, PLResultCompletion<bool> result);
  // List type 1 lists the card; any other value delists it.
  static Task listMemberCardWithCardId(std::int64_t cardId, std::int64_t listType, PLResultCompletion<bool> result);
  // Type 0: the holders of card `identityId`; any other type: the customers with tag `identityId`.
  // 20 a page, or 50 with a nickname to search. The users as they come.
  static Task getFansListWithType(std::int64_t type, std::int64_t identityId, std::int64_t page,
                                  const std::optional<std::string>& searchKey,
                                  PLResultCompletion<std::vector<nlohmann::json>> result);

  // The request parameters (pure).
  static nlohmann::json creationParameters(const MZMemberCardModel& card, const std::optional<nlohmann::json>& uploadImage);
  static nlohmann::json updateParameters(std::int64_t step, const MZMemberCardModel& card, bool needUploadImage);

  // Reply mappers.
  static platform::Result<MZMemberCardModel> cardFromDictionary(const nlohmann::json& dictionary);
  static platform::Result<Cards> cardsFromReply(const nlohmann::json& reply);
  static platform::Result<Card> detailFromReply(const nlohmann::json& reply);
  static platform::Result<MZCardRecords> buyLogsFromReply(const nlohmann::json& reply);
  static platform::Result<MZCardRecords> refundLogsFromReply(const nlohmann::json& reply);
  static platform::Result<std::vector<MZMemberCardDoorShopModel>> storesFromReply(const nlohmann::json& reply);
  static platform::Result<MZMemberOptionModel> optionsFromReply(const nlohmann::json& reply);
  static platform::Result<std::vector<nlohmann::json>> usersFromReply(const nlohmann::json& reply);
};
