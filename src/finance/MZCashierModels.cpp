/*
 * Turns the cashier's JSON replies into models and code results. Each reader takes the whole
 * reply, picks its part under "response" and returns a value or an error. Offers and notices are
 * mapped through their jsonModel tables; both code readers share codeTextOf, so a missing text
 * gives the same error in each.
 */
#include "finance/MZCashierModels.h"

#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

const platform::JsonModel<MZCashierActivityModel>& MZCashierActivityModel::jsonModel() {
  // The table is built on first use and shared afterwards. All three amounts are optional, so an
  // offer without them still maps and leaves them unset.
  static const auto model = platform::JsonModel<MZCashierActivityModel>("MZCashierActivityModel")
                                .optional("meet_quota", &MZCashierActivityModel::meet_quota)
                                .optional("reduce_quota", &MZCashierActivityModel::reduce_quota)
                                .optional("limit_quota", &MZCashierActivityModel::limit_quota);
  return model;
}

const platform::JsonModel<MZCashierDiscountModel>& MZCashierDiscountModel::jsonModel() {
  // The activity is required even when has_activity is false; only the amounts inside it may be
  // missing.
  static const auto model = platform::JsonModel<MZCashierDiscountModel>("MZCashierDiscountModel")
                                .required("has_activity", &MZCashierDiscountModel::has_activity)
                                .required("url", &MZCashierDiscountModel::url)
                                .required("activity", &MZCashierDiscountModel::activity);
  return model;
}

const platform::JsonModel<MZCashierNoticeModel>& MZCashierNoticeModel::jsonModel() {
  // is_show is required, so a reply without it is an error and does not pass for a hidden notice.
  static const auto model = platform::JsonModel<MZCashierNoticeModel>("MZCashierNoticeModel")
                                .required("title", &MZCashierNoticeModel::title)
                                .required("url", &MZCashierNoticeModel::url)
                                .required("is_show", &MZCashierNoticeModel::is_show);
  return model;
}

namespace {

// A code reply without its text: the screens show the server's wording for it.
platform::Error missingCodeText() {
  // The dereference relies on errorWithCode yielding an error for this code.
  return *PLServiceError::errorWithCode(PLServiceError::kDownloadWithoutFile, PLServiceError::kServerRequestErrorText, true);
}

// The code's text; an empty one encodes nothing and counts as missing.
std::optional<std::string> codeTextOf(const nlohmann::json& reply) {
  const auto& text = PLServiceReply::at(reply, {"response", "qr_url"});
  // The type test must come first: get_ref throws on a value that is not a string.
  if (!text.is_string() || text.get_ref<const std::string&>().empty()) return std::nullopt;
  return text.get<std::string>();
}

}  // namespace

platform::Result<MZCashierDiscountModel> MZCashierReplies::discount(const nlohmann::json& reply) {
  return PLServiceReply::model<MZCashierDiscountModel>(PLServiceReply::at(reply, {"response"}), "cashier discount");
}

platform::Result<std::string> MZCashierReplies::selfServiceCode(const nlohmann::json& reply) {
  auto text = codeTextOf(reply);
  if (!text) return missingCodeText();
  return std::move(*text);
}

platform::Result<MZCashierFixedCode> MZCashierReplies::fixedCode(const nlohmann::json& reply) {
  auto text = codeTextOf(reply);
  if (!text) return missingCodeText();
  MZCashierFixedCode code;
  code.url = std::move(*text);
  // Unlike the text, the id may be absent or unreadable without failing the reply; it then becomes
  // 0.
  code.id = PLServiceError::integerValue(PLServiceReply::at(reply, {"response", "qr_id"})).value_or(0);
  return code;
}

platform::Result<MZCashierNoticeModel> MZCashierReplies::notice(const nlohmann::json& reply) {
  return PLServiceReply::model<MZCashierNoticeModel>(PLServiceReply::at(reply, {"response"}), "cashier notice");
}

