/*
 * Ties the finance structs to their JSON keys and turns their raw amounts into whole cents. Each
 * jsonModel() returns one shared table that pairs a key with a member and marks it required or
 * optional. Amounts are stored as received and converted when a ...Cents() method is called, so
 * the stored value stays available beside the converted one. Withdrawals and payments arrive in
 * cents and go through the local cents() helper, while trade records arrive in yuan and take a
 * separate route. A new field needs both a struct member and a row here.
 */
#include "finance/MZFinanceModels.h"

#include "finance/MZMoney.h"

namespace {

// Absent and unreadable both come out as 0, the same as a true zero. A caller that must tell them
// apart has to look at the optional member itself.
std::int64_t cents(const std::optional<nlohmann::json>& value) {
  return value ? MZMoney::centsFromJson(*value).value_or(0) : 0;
}

}  // namespace

const platform::JsonModel<MZPayTypeModel>& MZPayTypeModel::jsonModel() {
  // The table is built on the first call and then shared; initialising a local static is
  // thread-safe. Plain auto matters: it stores the finished table by value, whereas a reference
  // could be left pointing into the temporary that the chain starts from. The other tables follow
  // the same pattern.
  static const auto model = platform::JsonModel<MZPayTypeModel>("MZPayTypeModel")
                                .required("alipay", &MZPayTypeModel::alipay)
                                .required("unionpay", &MZPayTypeModel::unionpay)
                                .required("weixin_pay_big_sign", &MZPayTypeModel::weixin_pay_big_sign)
                                .required("weixin_pay_big_unbind", &MZPayTypeModel::weixin_pay_big_unbind)
                                .required("weixin_pay_origin", &MZPayTypeModel::weixin_pay_origin)
                                .required("wxpay", &MZPayTypeModel::wxpay)
                                .required("codpay", &MZPayTypeModel::codpay);
  return model;
}

// These three convert afresh on each call and cache nothing, so a changed member shows up at once.
// No arithmetic links them: the received amount is the server's own figure, not the applied amount
// less the fee.
std::int64_t MZWithdrawInfoModel::applyCents() const { return cents(apply_money); }
std::int64_t MZWithdrawInfoModel::feeCents() const { return cents(service_fee); }
std::int64_t MZWithdrawInfoModel::receiveCents() const { return cents(receive_money); }

const platform::JsonModel<MZWithdrawInfoModel>& MZWithdrawInfoModel::jsonModel() {
  // The compiler checks the member pointers but not the key texts, so a misspelt key still builds.
  // Here the two spellings match row by row; keep them so when renaming. The three amounts and
  // receive_region_id are held as raw JSON, which leaves their type open until they are read.
  static const auto model = platform::JsonModel<MZWithdrawInfoModel>("MZWithdrawInfoModel")
                                .optional("create_time", &MZWithdrawInfoModel::create_time)
                                .optional("apply_money", &MZWithdrawInfoModel::apply_money)
                                .optional("state", &MZWithdrawInfoModel::state)
                                .optional("water_no", &MZWithdrawInfoModel::water_no)
                                .optional("admin_name", &MZWithdrawInfoModel::admin_name)
                                .optional("receive_account", &MZWithdrawInfoModel::receive_account)
                                .optional("receive_branch_name", &MZWithdrawInfoModel::receive_branch_name)
                                .optional("receive_region_id", &MZWithdrawInfoModel::receive_region_id)
                                .optional("service_fee", &MZWithdrawInfoModel::service_fee)
                                .optional("receive_money", &MZWithdrawInfoModel::receive_money)
                                .optional("admin_mobile", &MZWithdrawInfoModel::admin_mobile)
                                .optional("failed_info", &MZWithdrawInfoModel::failed_info);
  return model;
}

// Uses the same cents route as withdrawals, so no factor of 100 is applied. The sign or direction
// is not worked out here; in_out is a separate member.
std::int64_t MZPaymentInfoModel::moneyCents() const { return cents(money); }

const platform::JsonModel<MZPaymentInfoModel>& MZPaymentInfoModel::jsonModel() {
  static const auto model = platform::JsonModel<MZPaymentInfoModel>("MZPaymentInfoModel")
                                .optional("created_time", &MZPaymentInfoModel::created_time)
                                .optional("in_out", &MZPaymentInfoModel::in_out)
                                .optional("money", &MZPaymentInfoModel::money)
                                .optional("change_type_name", &MZPaymentInfoModel::change_type_name)
                                .optional("channel_name", &MZPaymentInfoModel::channel_name);
  return model;
}

const platform::JsonModel<MZWithdrawAccountModel>& MZWithdrawAccountModel::jsonModel() {
  // Several of these optional rows fill plain members instead of std::optional ones. Their struct
  // defaults then stand for a missing key: an account without "account_type" keeps 0, which
  // isCompanyAccount() reads as personal, and one without "is_default" keeps false. The difference
  // between missing and 0 is lost for those members.
  static const auto model = platform::JsonModel<MZWithdrawAccountModel>("MZWithdrawAccountModel")
                                .optional("id", &MZWithdrawAccountModel::account_id)
                                .optional("acct_no", &MZWithdrawAccountModel::acct_no)
                                .optional("account_type", &MZWithdrawAccountModel::account_type)
                                .optional("account_name", &MZWithdrawAccountModel::account_name)
                                .optional("account_no", &MZWithdrawAccountModel::account_no)
                                .optional("register_bank", &MZWithdrawAccountModel::register_bank)
                                .optional("bank_code", &MZWithdrawAccountModel::bank_code)
                                .optional("bank_name", &MZWithdrawAccountModel::bank_name)
                                .optional("bank_logo", &MZWithdrawAccountModel::bank_logo)
                                .optional("region_id", &MZWithdrawAccountModel::region_id)
                                .optional("branch_name", &MZWithdrawAccountModel::branch_name)
                                .optional("is_default", &MZWithdrawAccountModel::is_default)
                                .optional("bank_type", &MZWithdrawAccountModel::bank_type)
                                .optional("mzv_id", &MZWithdrawAccountModel::mzv_id)
                                .optional("total_locked", &MZWithdrawAccountModel::total_locked);
  return model;
}

// Passes the whole account to the mapper, so there is no second list of fields to maintain here.
nlohmann::json MZWithdrawAccountModel::toDictionary() const { return platform::toJson(*this); }

const platform::JsonModel<MZBankModel>& MZBankModel::jsonModel() {
  // These members are plain values, where a missing to_private would look just like a bank that
  // refuses personal accounts; hence the rows are required.
  static const auto model = platform::JsonModel<MZBankModel>("MZBankModel")
                                .required("id", &MZBankModel::bank_id)
                                .required("name", &MZBankModel::name)
                                .required("to_private", &MZBankModel::to_private)
                                .required("to_public", &MZBankModel::to_public);
  return model;
}

const platform::JsonModel<MZConsultingInfo>& MZConsultingInfo::jsonModel() {
  // All three rows are required, since is_enable defaults to false and an absent key would
  // otherwise pass for a line that is switched off.
  static const auto model = platform::JsonModel<MZConsultingInfo>("MZConsultingInfo")
                                .required("contact_number", &MZConsultingInfo::contact_number)
                                .required("service_hours", &MZConsultingInfo::service_hours)
                                .required("is_enable", &MZConsultingInfo::is_enable);
  return model;
}

// Must not use cents(): the text is in yuan, so "12.34" stands for 1234 cents, and reading it as
// cents would be wrong by a factor of 100. Absent or unreadable money gives 0, as in the other
// models.
std::int64_t MZTradeRecordModel::moneyCents() const {
  return money ? MZMoney::centsFromYuanJson(*money).value_or(0) : 0;
}

const platform::JsonModel<MZTradeRecordModel>& MZTradeRecordModel::jsonModel() {
  // The rows are required even though most of the members are std::optional, so the member type
  // alone does not tell whether a key may be left out; check the row. in_out and type are plain
  // integers that start at 0.
  static const auto model = platform::JsonModel<MZTradeRecordModel>("MZTradeRecordModel")
                                .required("item_name", &MZTradeRecordModel::item_name)
                                .required("create_time", &MZTradeRecordModel::create_time)
                                .required("from_to", &MZTradeRecordModel::from_to)
                                .required("in_out", &MZTradeRecordModel::in_out)
                                .required("name", &MZTradeRecordModel::name)
                                .required("order_name", &MZTradeRecordModel::order_name)
                                .required("state_name", &MZTradeRecordModel::state_name)
                                .required("tid", &MZTradeRecordModel::tid)
                                .required("trade_channel", &MZTradeRecordModel::trade_channel)
                                .required("trade_no", &MZTradeRecordModel::trade_no)
                                .required("type", &MZTradeRecordModel::type)
                                .required("type_name", &MZTradeRecordModel::type_name)
                                .required("update_time", &MZTradeRecordModel::update_time)
                                .required("money", &MZTradeRecordModel::money);
  return model;
}

const platform::JsonModel<MZTradeDetailModel>& MZTradeDetailModel::jsonModel() {
  // Only the page address may be missing. trade_detail is a list of MZTradeRecordModel, so a
  // change to that struct's table also affects how this reply is read.
  static const auto model = platform::JsonModel<MZTradeDetailModel>("MZTradeDetailModel")
                                .optional("detail_url", &MZTradeDetailModel::detail_url)
                                .required("trade_detail", &MZTradeDetailModel::trade_detail);
  return model;
}
