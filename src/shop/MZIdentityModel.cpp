// The identity kinds read from the text of the bundled list.
#include "platform/foundation/Log.h"
#include "shop/MZIdentityViewController.h"

std::vector<MZIdentityModel> MZIdentityModel::listFromText(std::string_view text) {
  const auto root = nlohmann::json::parse(text, nullptr, false);
  std::vector<MZIdentityModel> out;
  if (root.is_discarded() || !root.is_object() || !root.contains("identity") || !root["identity"].is_array()) {
    platform::logError(std::string(kResourceName) + ": no \"identity\" list");
    return out;
  }
  const auto& list = root["identity"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto kind = platform::fromJson<MZIdentityModel>(list[i]);
    if (!kind) {
      // One damaged entry should not take the other kinds away.
      platform::logError("identity kind " + std::to_string(i) + " left out: " + kind.error().describe());
      continue;
    }
    out.push_back(std::move(kind).value());
  }
  return out;
}
