#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"

// The shop's payment-method switches; every switch is required. Kept in user defaults under "all"
// as its dictionary form.
struct MZPayTypeModel {
  bool alipay = false;
  bool unionpay = false;
  bool weixin_pay_big_sign = false;
  bool weixin_pay_big_unbind = false;
  bool weixin_pay_origin = false;
  bool wxpay = false;
  bool codpay = false;
  static const platform::JsonModel<MZPayTypeModel>& jsonModel();
};

// One withdrawal. Amounts are cents, as the server sends them (read into whole cents: see MZMoney).
struct MZWithdrawInfoModel {
  std::optional<double> create_time;
  std::optional<nlohmann::json> apply_money;
  std::optional<std::int64_t> state;  // 1, 2, 3 in progress; 4 done; 5 failed
  std::optional<std::string> water_no;
  std::optional<std::string> admin_name;
  std::optional<std::string> receive_account;
  std::optional<std::string> receive_branch_name;
  std::optional<nlohmann::json> receive_region_id;
  std::optional<nlohmann::json> service_fee;
  std::optional<nlohmann::json> receive_money;
  std::optional<std::string> admin_mobile;
  std::optional<std::string> failed_info;

  // The amounts in cents; 0 when absent or unreadable.
  std::int64_t applyCents() const;
  std::int64_t feeCents() const;
  std::int64_t receiveCents() const;
  static const platform::JsonModel<MZWithdrawInfoModel>& jsonModel();
};

// An income or payment record of "payments/details"; `money` in cents.
struct MZPaymentInfoModel {
  std::optional<double> created_time;
  std::optional<std::int64_t> in_out;
  std::optional<nlohmann::json> money;
  std::optional<std::string> change_type_name;
  std::optional<std::string> channel_name;
  std::int64_t moneyCents() const;
  static const platform::JsonModel<MZPaymentInfoModel>& jsonModel();
};

// A withdrawal bank account. Every field is optional; the JSON key "id" is `account_id`.
struct MZWithdrawAccountModel {
  std::optional<std::string> account_id;
  std::optional<std::string> acct_no;
  std::int64_t account_type = 0;  // 0 personal, 1 company
  std::optional<std::string> account_name;
  std::optional<std::string> account_no;  // the card number without blanks
  std::int64_t register_bank = 0;
  std::int64_t bank_code = 0;
  std::optional<std::string> bank_name;
  std::optional<std::string> bank_logo;
  std::optional<std::string> region_id;  // a district id as text
  std::optional<std::string> branch_name;
  bool is_default = false;
  // Carried as received.
  std::int64_t bank_type = 0;
  std::int64_t mzv_id = 0;
  std::int64_t total_locked = 0;

  bool isCompanyAccount() const { return account_type == 1; }
  nlohmann::json toDictionary() const;
  bool operator==(const MZWithdrawAccountModel&) const = default;
  static const platform::JsonModel<MZWithdrawAccountModel>& jsonModel();
};

// A bank that takes withdrawals; JSON key "id" is `bank_id`.
struct MZBankModel {
  std::int64_t bank_id = 0;
  std::string name;
  bool to_private = false;  // takes personal accounts
  bool to_public = false;   // takes company accounts
  static const platform::JsonModel<MZBankModel>& jsonModel();
};

// The withdrawal consulting line; every field required.
struct MZConsultingInfo {
  std::string contact_number;
  std::string service_hours;
  bool is_enable = false;
  static const platform::JsonModel<MZConsultingInfo>& jsonModel();
};

// A payment trade record; `money` is yuan as text.
struct MZTradeRecordModel {
  std::optional<std::string> item_name;
  std::optional<std::string> create_time;
  std::optional<std::string> from_to;
  std::int64_t in_out = 0;
  std::optional<std::string> name;
  std::optional<std::string> order_name;
  std::optional<std::string> state_name;
  std::optional<std::string> tid;
  std::optional<std::string> trade_channel;
  std::optional<std::string> trade_no;
  std::int64_t type = 0;  // 10: the record carrying the order; 40: another kind
  std::optional<std::string> type_name;
  std::optional<std::string> update_time;
  std::optional<std::string> money;
  // The money in cents; 0 when absent or unreadable.
  std::int64_t moneyCents() const;
  static const platform::JsonModel<MZTradeRecordModel>& jsonModel();
};

// One trade's reply: the page that may name the order, and its records.
struct MZTradeDetailModel {
  std::optional<std::string> detail_url;
  std::vector<MZTradeRecordModel> trade_detail;
  static const platform::JsonModel<MZTradeDetailModel>& jsonModel();
};
