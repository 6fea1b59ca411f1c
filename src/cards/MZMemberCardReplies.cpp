/*
 * Turns the gateway's replies into the models the card screens use, without keeping any state
 * between calls. The readers look under `response` for their key and then map what they find,
 * adding to an error the name of what was being read. cards() and detail() both pass through
 * card(), so its corrections hold for a list and a single card alike. A list of models fails as a
 * whole when one element does not map, whereas users() drops unusable rows and fansInfo() accepts
 * an absent record.
 */
#include "cards/MZMemberCardReplies.h"

#include <algorithm>

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace MZMemberCardReplies {

namespace {

// A list under `response`.`key`; a reply without it is an error that names what was read.
template <class T>
platform::Result<std::vector<std::shared_ptr<T>>> sharedListAt(const nlohmann::json& reply, std::string_view key,
                                                               const char* what) {
  const auto& value = PLServiceReply::at(reply, {"response", key});
  auto list = platform::fromJsonArray<T>(value);
  if (!list) return platform::Error(list.error()).addContext(what);
  std::vector<std::shared_ptr<T>> out;
  // Moved one by one into shared objects, so a screen can hold on to a single log without keeping
  // the list.
  for (auto& item : *list) out.push_back(std::make_shared<T>(std::move(item)));
  return out;
}

}  // namespace


// The raw dictionary is looked at again after mapping because the mapped card cannot show whether
// its look was sent or is the default. A null look counts as a missing one, and a holder count of
// -3 becomes 0.
platform::Result<MZMemberCardModel> card(const nlohmann::json& dictionary) {
  auto card = platform::fromJson<MZMemberCardModel>(dictionary);
  if (!card) return card;
  // A card the gateway gives without a look has none (the screens draw the default colour).
  const auto style = dictionary.find("membercard_style");
  if (style == dictionary.end() || style->is_null()) card->membercard_style.reset();
  // No card has fewer than no holders.
  card->member_amount = std::max(card->member_amount, 0);
  return card;
}

platform::Result<Cards> cards(const nlohmann::json& reply) {
  const auto& list = PLServiceReply::at(reply, {"response", "membercards"});
  // An empty array is a valid answer and gives no cards. The check is needed because a JSON null
  // has size 0 and would otherwise pass for that same empty list.
  if (!list.is_array()) {
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonMissingKey, PLServiceError::kServerRequestErrorText)
        .addContext("member cards: no membercards list");
  }
  Cards cards;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The namespace is spelled out because the local `card` already hides the function of that
    // name within its own initialiser.
    auto card = MZMemberCardReplies::card(list[i]);
    // The index counts from 0, so "member card 2" is the third element.
    if (!card) return platform::Error(card.error()).addContext("member card " + std::to_string(i));
    cards.push_back(std::make_shared<MZMemberCardModel>(std::move(*card)));
  }
  return cards;
}

platform::Result<Card> detail(const nlohmann::json& reply) {
  auto card = MZMemberCardReplies::card(PLServiceReply::at(reply, {"response", "membercard"}));
  if (!card) return platform::Error(card.error()).addContext("member card detail");
  return std::make_shared<MZMemberCardModel>(std::move(*card));
}

platform::Result<MZCardRecords> buyLogs(const nlohmann::json& reply) {
  auto logs = sharedListAt<MZCardBuyLogModel>(reply, "buy_logs", "card take logs");
  if (!logs) return logs.error();
  // The refund half stays empty, so size() of the records is the number of takes.
  return MZCardRecords{std::move(*logs), {}};
}

platform::Result<MZCardRecords> refundLogs(const nlohmann::json& reply) {
  auto logs = sharedListAt<MZCardRefundLogModel>(reply, "refund_logs", "card refund logs");
  if (!logs) return logs.error();
  // The mirror of buyLogs(): takes come first in MZCardRecords, so the empty list has to stand
  // first.
  return MZCardRecords{{}, std::move(*logs)};
}

platform::Result<std::vector<MZMemberCardDoorShopModel>> stores(const nlohmann::json& reply) {
  auto stores = platform::fromJsonArray<MZMemberCardDoorShopModel>(PLServiceReply::at(reply, {"response", "stores"}));
  if (!stores) return platform::Error(stores.error()).addContext("member card stores");
  return stores;
}

// Maps `response` itself, since the two lists of selections lie directly in it and not under a
// further key.
platform::Result<MZMemberOptionModel> options(const nlohmann::json& reply) {
  return PLServiceReply::model<MZMemberOptionModel>(PLServiceReply::at(reply, {"response"}), "member card selections");
}

platform::Result<std::vector<nlohmann::json>> users(const nlohmann::json& reply) {
  const auto& users = PLServiceReply::at(reply, {"response", "users"});
  // Tells a missing list from a search that found nobody, which is an empty array and no error.
  if (!users.is_array()) {
    return platform::Error(platform::kJsonMappingDomain, platform::kJsonMissingKey, PLServiceError::kServerRequestErrorText)
        .addContext("fans search: no users list");
  }
  std::vector<nlohmann::json> out;
  for (const auto& user : users) {
    // A row is read by key; anything else cannot be shown or opened.
    if (user.is_object()) out.push_back(user);
  }
  return out;
}

// There are three outcomes to handle: an error, a success holding nothing, and a success holding
// the information. Test the Result before the optional inside it.
platform::Result<std::optional<MZCardFansInfo>> fansInfo(const nlohmann::json& reply) {
  const auto& info = PLServiceReply::at(reply, {"response", "fans_info"});
  // Has to come before the mapping, which would report the absent record as a failure.
  if (info.is_null()) return std::optional<MZCardFansInfo>();
  auto mapped = PLServiceReply::model<MZCardFansInfo>(info, "customer base information");
  if (!mapped) return mapped.error();
  return std::optional<MZCardFansInfo>(std::move(*mapped));
}

}  // namespace MZMemberCardReplies
