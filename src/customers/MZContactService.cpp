/*
 * Turns one customer's ids and a caller's inputs into the form values of a gateway call, then
 * passes them to the inherited `call` on one shared instance, together with an endpoint, the
 * matching reader from MZContactReplies and the caller's completion. The point, voucher and
 * use-log calls send both ids side by side. The remark and base information calls instead name the
 * customer by one id: the buyer's when it is not 0, else the fan's with its type. Nothing is kept
 * between calls here, so they need no particular order.
 */
#include "customers/MZContactService.h"

#include "customers/MZContactReplies.h"
#include "customers/MZCustomerAddressing.h"

namespace {

using nlohmann::json;

std::string idText(std::int64_t id) { return std::to_string(id); }
// The sign is dropped because a negative number only marks the id as a buyer's: -34 and 34 both
// become "34".
std::string buyerText(std::int64_t buyerId) { return std::to_string(buyerId < 0 ? -buyerId : buyerId); }

// Both keys are sent even when an id is 0, so fan 12 with buyer -34 gives fans_id "12" and
// buyer_id "34". The braces build a JSON object because each inner pair starts with a string.
json bothIds(std::int64_t fansId, std::int64_t buyerId) {
  return {{"fans_id", idText(fansId)}, {"buyer_id", buyerText(buyerId)}};
}

// Takes the parameters by value and extends that copy, so it can wrap `bothIds` directly. The page
// number goes out as the caller gave it, with no shift or bound: page 2 with limit 20 becomes
// page_no "2" and page_size "20".
json paged(json parameters, std::uint64_t page, std::int32_t limit) {
  parameters["page_size"] = std::to_string(limit);
  parameters["page_no"] = std::to_string(page);
  return parameters;
}

}  // namespace

// The instance is built on the first call and then shared by the static methods, which reach the
// inherited `call` through it.
MZContactService& MZContactService::klass() {
  static MZContactService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZContactService::addFansPoint(std::int64_t fansId, std::int64_t buyerId, std::int64_t points,
                                                                   const std::string& reason, bool isSendMesage,
                                                                   PLResultCompletion<bool> resultBlock) {
  auto parameters = bothIds(fansId, buyerId);
  // Unlike the ids, the amount stays a JSON number and keeps its sign, so taking 50 points sends
  // -50.
  parameters["amount"] = points;
  parameters["reason"] = reason;
  parameters["send_message"] = isSendMesage ? 1 : 0;
  return klass().call<bool>(kGivePoints, parameters, MZContactReplies::successFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZContactService::getFansPoint(std::int32_t fansId, std::int32_t buyerId,
                                                                   PLResultCompletion<std::int64_t> resultBlock) {
  // The 32-bit ids widen to 64 bits on entering `bothIds`, so even the lowest one can be negated
  // there.
  return klass().call<std::int64_t>(kPoints, bothIds(fansId, buyerId), MZContactReplies::pointsFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZContactService::setFanRemark(std::int32_t fansId, std::int32_t buyerId, const std::string& remark,
                                                                   std::int32_t type, PLResultCompletion<bool> resultBlock) {
  // `type` reaches the gateway only when `buyerId` is 0; with a buyer id, the form holds just that
  // id and the remark.
  auto parameters = MZCustomerAddressing::summaryParameters(fansId, buyerId, type);
  parameters["remark"] = remark;
  return klass().call<bool>(kRemark, parameters, MZContactReplies::successFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZContactService::getUserPointDetailList(
    std::int64_t fansId, std::int64_t buyerId, std::uint64_t page, std::int32_t limit,
    PLResultCompletion<std::vector<MZPointDetailModel>> resultBlock) {
  return klass().call<std::vector<MZPointDetailModel>>(kPointDetails, paged(bothIds(fansId, buyerId), page, limit),
                                                       MZContactReplies::pointDetailsFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZContactService::getUserUmps(std::int32_t fansId, std::int32_t buyerId, std::uint64_t page,
                                                                  std::int32_t limit, PLResultCompletion<Vouchers> resultBlock) {
  auto parameters = paged(bothIds(fansId, buyerId), page, limit);
  // This method's gateway entry wants its name among the parameters as well.
  parameters["method"] = std::string(kVouchers.path);
  return klass().call<Vouchers>(kVouchers, parameters, MZContactReplies::vouchersFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZContactService::getUserUseLogs(std::int32_t fansId, std::int32_t buyerId, std::uint64_t page,
                                                                     std::int32_t limit, PLResultCompletion<UseLogs> resultBlock) {
  return klass().call<UseLogs>(kUseLogs, paged(bothIds(fansId, buyerId), page, limit), MZContactReplies::useLogsFromReply, std::move(resultBlock));
}

std::shared_ptr<platform::HttpTask> MZContactService::getFansBaseInfo(std::int32_t fansId, std::int32_t buyerId, std::int32_t type,
                                                                      PLResultCompletion<std::optional<MZFansInfoModel>> resultBlock) {
  return klass().call<std::optional<MZFansInfoModel>>(kBaseInfo, MZCustomerAddressing::summaryParameters(fansId, buyerId, type),
                                                      MZContactReplies::baseInfoFromReply, std::move(resultBlock));
}

// The 64-bit counterpart of `summaryParameters`, used by `getFansBaseInfoReadBy`. A non-zero buyer
// id wins and drops the fan id and type: (7, -55, 1) gives only buyer_id "55", while (7, 0, 1)
// gives fans_id "7" and fans_type 1, the type as a number.
nlohmann::json MZContactService::baseInfoParameters(std::int64_t fansId, std::int64_t buyerId, std::int64_t type) {
  json p = json::object();
  if (buyerId != 0) {
    p["buyer_id"] = buyerText(buyerId);
  } else {
    p["fans_id"] = idText(fansId);
    p["fans_type"] = type;
  }
  return p;
}
