#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/MZValuationRuleModel.h"
#include "platform/foundation/JsonMapper.h"

// A freight template of the shop, or (id 0) the uniform-fee entry the freight screen makes itself.
class MZFreightModel {
 public:
  static constexpr const char* kUniformFeeName = "统一运费（元）";

  std::int64_t id = 0;
  std::string name;
  std::int64_t pay_type = 0;
  std::int64_t valuation_type = 0;
  std::vector<MZValuationRuleModel> valuation_rules;
  std::int64_t use_count = 0;
  std::int64_t is_free_delivery = 0;
  std::int64_t is_copy_of = 0;
  // The uniform fee in fen; only on the uniform-fee entry.
  std::optional<std::int64_t> post_fee;

  static std::shared_ptr<MZFreightModel> uniformFee(std::int64_t fen) {
    auto entry = std::make_shared<MZFreightModel>();
    entry->name = kUniformFeeName;
    entry->post_fee = fen;
    return entry;
  }
  bool isTemplate() const { return id != 0; }
  // Entries are the same template when their ids are.
  bool isEqual(const MZFreightModel& other) const { return id == other.id; }

  static const platform::JsonModel<MZFreightModel>& jsonModel() {
    using M = MZFreightModel;
    static const auto model = platform::JsonModel<M>("MZFreightModel")
                                  .required("id", &M::id)
                                  .required("name", &M::name)
                                  .required("pay_type", &M::pay_type)
                                  .required("valuation_type", &M::valuation_type)
                                  .required("valuation_rules", &M::valuation_rules)
                                  .required("use_count", &M::use_count)
                                  .required("is_free_delivery", &M::is_free_delivery)
                                  .required("is_copy_of", &M::is_copy_of);
    return model;
  }
};
