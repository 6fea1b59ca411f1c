/*
 * Reads the express companies from a JSON resource in the bundle: the file's text is loaded whole,
 * checked to be a list and mapped entry by entry, with failures returned as errors.
 */
#include "orders/MZLogisticsItem.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kDomain = "orders.logistics";

}  // namespace

const platform::JsonModel<MZLogisticsItem>& MZLogisticsItem::jsonModel() {
  static const auto model = platform::JsonModel<MZLogisticsItem>("MZLogisticsItem")
                                .required("nid", &MZLogisticsItem::nId)
                                .required("name", &MZLogisticsItem::name);
  return model;
}

platform::Result<std::vector<MZLogisticsItem>> MZLogisticsItem::listFromText(std::string_view text) {
  // The false turns exceptions off, so malformed text comes back as a discarded value, which the
  // next check catches together with valid JSON that is not a list.
  auto list = nlohmann::json::parse(text, nullptr, false);
  if (list.is_discarded() || !list.is_array()) {
    return platform::Error(kDomain, 1, std::string("the list of ") + kResourceName + " is not a JSON list");
  }
  std::vector<MZLogisticsItem> items;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto item = platform::fromJson<MZLogisticsItem>(list[i]);
    if (!item) {
      // One damaged entry should not take every other company away from the delivery screen.
      platform::logError("logistics entry " + std::to_string(i) + " left out: " + item.error().describe());
      continue;
    }
    items.push_back(std::move(item).value());
  }
  return items;
}

// An unreadable file gives error 2, and error 1 from the parsing is passed on. A list whose
// entries are all damaged is no error and gives an empty result.
platform::Result<std::vector<MZLogisticsItem>> MZLogisticsItem::loadBundledList() {
  const auto path = platform::Bundle::resourcePath(std::string(kResourceName) + ".json");
  std::ifstream in(path, std::ios::binary);
  if (!in) return platform::Error(kDomain, 2, "cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  MZ_TRY(auto items, listFromText(text.str()));
  return items;
}
