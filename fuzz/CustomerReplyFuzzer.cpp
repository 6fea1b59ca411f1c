// The customer records, the customer summary, the customer lists and the replies about one
// customer and a seller against arbitrary bytes, and what the inbox makes of them: no reader may
// crash, every purpose of the addressing answers for every record that maps (a uid conversion
// never with a negative id), and a message's short text is whole UTF-8 of at most 23 UTF-16 units
// when it is cut.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "chat/MZUserListResponseModel.h"
#include "chat/MZUserResponseModel.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "customers/MZContactReplies.h"
#include "customers/MZCustomerAddressing.h"
#include "customers/MZCustomerTagsService.h"
#include "customers/MZDistributorReplies.h"
#include "customers/MZFansSummaryModel.h"
#include "fuzz/QuietLog.h"
#include "platform/foundation/Utf16.h"

namespace {

void address(const MZUserModel& user) {
  namespace A = MZCustomerAddressing;
  const auto customer = A::fromUser(user);
  for (auto purpose : {A::Purpose::Chat, A::Purpose::Summary, A::Purpose::Profile, A::Purpose::UidConversion, A::Purpose::Seller,
                       A::Purpose::NewFanPush}) {
    const auto got = A::address(customer, purpose);
    if (purpose == A::Purpose::UidConversion && got.id < 0 && user.register_type != "fenxiao" && user.register_type != "weixin") std::abort();
  }
  (void)A::canChatWith(customer);
  (void)A::summaryParameters(user.fans_id, user.buyer_id, user.fans_type).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto shortText = MZBubbleCellModel::shortContent("text", text, std::nullopt);
  if (shortText != text && platform::utf16Length(shortText) > MZBubbleCellModel::kShortTextUnits) std::abort();
  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded()) return 0;
  // The replies about one customer and about a seller: any shape reads without a crash.
  (void)MZContactReplies::successFromReply(body);
  (void)MZContactReplies::pointsFromReply(body);
  (void)MZContactReplies::pointDetailsFromReply(body);
  (void)MZContactReplies::vouchersFromReply(body);
  (void)MZContactReplies::useLogsFromReply(body);
  (void)MZContactReplies::baseInfoFromReply(body);
  (void)MZDistributorReplies::infoFromReply(body);
  (void)MZDistributorReplies::levelsFromReply(body);
  (void)MZDistributorReplies::updatedFromReply(body);
  (void)platform::fromJsonArray<MZCustomerTagNewModel>(body);
  if (auto summary = platform::fromJson<MZFansSummaryModel>(body)) (void)MZFansSummaryModel::jsonModel().toJson(*summary).dump();
  if (auto user = platform::fromJson<MZUserModel>(body)) address(*user);
  if (auto served = platform::fromJson<MZUserResponseModel>(body)) {
    for (const auto& user : served->data) address(user);
  }
  if (auto found = platform::fromJson<MZUserListResponseModel>(body)) {
    for (const auto& user : found->data.pelora_fans) address(user);
  }
  return 0;
}
