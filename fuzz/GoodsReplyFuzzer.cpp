// Goods, freight, user-level and customer-tag replies against arbitrary bytes: the goods item with its hooked lists, the SKU
// specification text, the list pages, categories and freight templates must never crash, and an
// item that maps must map again from its own JSON form; from the second form on the form is stable
// (a "template_id" text "0" becomes the number 0 and then, as numbers do, the ordinary page -1).
// A goods page whose items are parsed with only what their mapper reads maps as the whole page does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "customers/MZCustomerTagModel.h"
#include "customers/MZTeamRuleModel.h"
#include "fuzz/QuietLog.h"
#include "goods/MZFreightModel.h"
#include "goods/MZMoney.h"
#include "goods/MZProductCategory.h"
#include "goods/lists/MZProductModel.h"
#include "goods/ProductModel.h"
#include "platform/foundation/JsonListStream.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)MZMoney::fenFromText(bytes);
  (void)MZMoney::leadingInt32(bytes);
  SKUModel sku;
  sku.setProperties_name_json(bytes);

  const auto json = nlohmann::json::parse(bytes, nullptr, false);
  if (json.is_discarded()) return 0;
  if (auto item = ProductModel::fromJson(json)) {
    auto again = ProductModel::fromJson((*item)->toJson());
    if (!again) std::abort();
    const auto form = (*again)->toJson();
    auto third = ProductModel::fromJson(form);
    if (!third || (*third)->toJson() != form) std::abort();
    (void)(*item)->getSKUJsonArray();
    (void)(*item)->getAllMessages();
  }
  (void)MZRightIdValue(json);
  if (auto page = platform::fromJson<MZProductResponse>(json))
    for (const auto& item : page->items) (void)item.pictureUrls();
  if (!platform::jsonTextNestsDeeperThan(bytes)) {
    std::vector<nlohmann::json> rows;
    platform::JsonListSink sink;
    sink.path = {"response", "items"};
    sink.begin = [&] { rows.clear(); };
    sink.element = [&](nlohmann::json&& row) { rows.push_back(std::move(row)); };
    sink.rows = MZProductModel::readShape();
    auto tree = platform::parseJsonTextStreamingList(bytes, sink);
    if (!tree) std::abort();
    if (json.is_object() && json.contains("response") && json["response"].is_object() &&
        json["response"].contains("items") && json["response"]["items"].is_array()) {
      (*tree)["response"]["items"] = std::move(rows);
      const auto whole = platform::fromJson<MZProductResponse>(json);
      const auto read = platform::fromJson<MZProductResponse>(*tree);
      if (bool(whole) != bool(read)) std::abort();
      if (whole ? platform::toJson(*whole) != platform::toJson(*read)
                : whole.error().describe() != read.error().describe())
        std::abort();
    }
  }
  (void)platform::fromJson<MZGroupTotalModel>(json);
  (void)platform::fromJsonArray<MZProductCategory>(json);
  (void)platform::fromJsonArray<MZFreightModel>(json);
  (void)platform::fromJsonArray<MZTeamRuleModel>(json);
  (void)platform::fromJsonArray<MZCustomerTagModel>(json);
  return 0;
}
