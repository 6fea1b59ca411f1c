// The shop's certification rows, menu rows, the shop record, certification verdicts, the
// certification replies, the WeChat Pay request of a quick submission and the identity kinds
// against arbitrary text: nothing may crash, and every row and record kept maps again from what it
// writes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/JsonText.h"
#include "shop/MZIdentityViewController.h"
#include "shop/MZShopReplies.h"
#include "shop/MZVerifierService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& kind : MZIdentityModel::listFromText(text)) {
    if (kind.name.size() > size) std::abort();
  }
  auto json = platform::parseJsonText(text);
  if (!json) return 0;
  if (auto rows = MZShopReplies::certificationRows(*json)) {
    for (const auto& group : rows->groups) {
      for (const auto& row : group) {
        auto again = platform::fromJson<MZServerCustomPageModel>(row.toDictionary());
        if (!again || !(*again == row)) std::abort();
      }
    }
  }
  (void)MZShopReplies::menuRows(*json);
  if (auto record = MZShopReplies::shopRecord(*json)) {
    const auto written = platform::toJson(record->shop);
    auto again = platform::fromJson<MZShopInfoModel>(written);
    if (!again || platform::toJson(*again) != written) std::abort();
    (void)record->shopId();
  }
  if (auto verdicts = MZCertificateCheckResultModel::fromJson(*json)) (void)verdicts->empty();
  if (auto response = MZVerifierService::responseObject(*json); response && !response->is_object()) std::abort();
  (void)MZVerifierService::skipResult(*json);
  (void)MZVerifierService::payResult(*json);
  (void)MZVerifierService::companyFromReply(*json);
  // A payment request read is complete: all seven values, the time stamp within 32 bits.
  if (auto request = MZVerifierService::payRequestFrom(*json)) {
    if (request->size() != 7 || !(*request)["timestamp"].is_number_integer()) std::abort();
    if ((*request)["timestamp"].get<std::int64_t>() > INT32_MAX) std::abort();
  }
  if (json->is_object()) (void)MZShopReplies::menuRows(json->value("menu", nlohmann::json()));
  return 0;
}
