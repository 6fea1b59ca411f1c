#include "marketing/MZFullCutModel.h"

#include <cstdio>
#include <optional>

#include "marketing/MZVoucherModel.h"

const platform::JsonModel<MZPreferentialModel>& MZPreferentialModel::jsonModel() {
  using M = MZPreferentialModel;
  static const auto model = platform::JsonModel<M>("MZPreferentialModel")
                                .required("reach_amount", &M::payMoney)
                                .required("is_postage_free", &M::isFreePost)
                                .required("return_amount", &M::cutPay)
                                .required("give_point", &M::giveScore)
                                .required("coupon_group_id", &M::giveTicketID)
                                .required("coupon_title", &M::giveTicketName)
                                .required("present_id", &M::giftID)
                                .required("present_title", &M::giftName);
  return model;
}

const platform::JsonModel<MZFullCutModel>& MZFullCutModel::jsonModel() {
  using M = MZFullCutModel;
  static const auto model = platform::JsonModel<M>("MZFullCutModel")
                                .optional("activity_id", &M::activity_id)
                                .optional("title", &M::title)
                                .optional("start_at", &M::beginTime)
                                .optional("end_at", &M::endTime)
                                .optional("created", &M::creatTime)
                                .optional("preference_rules", &M::promote_list);
  return model;
}

std::string MZFullCutModel::promoteFormFromJson(const std::string& preferenceType) {
  return preferenceType == "MULTI" ? kMultiForm : kSingleForm;
}

std::string MZFullCutModel::promoteFormToJson(const std::string& promoteForm) {
  return promoteForm == kMultiForm ? "MULTI" : "";
}

bool MZFullCutModel::isAllProductFromJson(const std::string& rangeType) { return rangeType != "PART"; }

std::string MZFullCutModel::isAllProductToJson(bool isAllProduct) { return isAllProduct ? "" : "PART"; }

namespace {

// A text key of the reply; a key that is missing or not text leaves `out` alone.
bool readLabel(const nlohmann::json& dictionary, const char* key, std::string& out,
               std::optional<platform::Error>& error) {
  const auto found = dictionary.find(key);
  if (found == dictionary.end() || found->is_null()) return false;
  if (!found->is_string()) {
    error = platform::Error(platform::kJsonMappingDomain, platform::kJsonWrongType,
                            std::string("cannot map MZFullCutModel.") + key + ": is not a text");
    return false;
  }
  out = found->get<std::string>();
  return true;
}

}  // namespace

platform::Result<MZFullCutModel> MZFullCutModel::fromDictionary(const nlohmann::json& dictionary) {
  auto mapped = platform::fromJson<MZFullCutModel>(dictionary);
  if (!mapped) return mapped;
  MZFullCutModel activity = std::move(mapped).value();
  std::optional<platform::Error> error;
  std::string label;
  if (readLabel(dictionary, "preference_type", label, error)) activity.promoteForm = promoteFormFromJson(label);
  if (error) return *error;
  if (readLabel(dictionary, "range_type", label, error)) activity.isAllProduct = isAllProductFromJson(label);
  if (error) return *error;
  const auto items = dictionary.find("specify_items");
  if (items != dictionary.end() && !items->is_null()) {
    auto goods = marketingGoodsFromJson(*items, "MZFullCutModel");
    if (!goods) return goods.error();
    activity.product_list = std::move(goods).value();
  }
  return activity;
}

std::string MZFullCutModel::preferenceRulesText() const {
  std::string text;
  char buffer[160];
  for (const auto& tier : promote_list) {
    const bool gift = tier.giftID >= 1 && !tier.giftName.empty();
    std::snprintf(buffer, sizeof buffer, "%.2f,%.2f,%d,%lld,%lld,%lld;", tier.payMoney, tier.cutPay,
                  tier.isFreePost ? 1 : 0, static_cast<long long>(tier.giveScore),
                  static_cast<long long>(tier.giveTicketID), static_cast<long long>(gift ? tier.giftID : 0));
    text += buffer;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

std::string MZFullCutModel::specifyItemIdsText() const {
  if (isAllProduct) return {};
  std::string text;
  for (const auto& item : product_list) text += std::to_string(item.num_iid) + ",";
  if (!text.empty()) text.pop_back();
  return text;
}
