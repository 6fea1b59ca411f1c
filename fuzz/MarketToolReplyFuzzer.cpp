// The gift, peer-pay and wish records and page looks against arbitrary bytes: no reader may crash; a
// record that maps survives its archive; the word texts trim to a text that trims to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/QuietLog.h"
#include "marketing/MZMarketModels.h"
#include "marketing/MZMarketWordTexts.h"

namespace {

template <class M>
void tool(const nlohmann::json& object) {
  auto mapped = platform::fromJson<M>(object);
  if (!mapped) return;
  auto again = platform::fromJson<M>(mapped->archive());
  if (!again || again->archive() != mapped->archive()) std::abort();
  for (bool first : {true, false})
    for (const auto& word : mapped->words(first))
      if (!word) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto once = MZMarketWordTexts::trimmed(text);
  if (MZMarketWordTexts::trimmed(once) != once) std::abort();
  if (!once.empty() && MZMarketWordTexts::isBlank(once) != MZMarketWordTexts::isBlank(text)) std::abort();
  const auto object = nlohmann::json::parse(text, nullptr, false);
  if (object.is_discarded()) return 0;
  tool<MZGiftMarketModel>(object);
  tool<MZPeerpayMarketModel>(object);
  tool<MZWishMarketModel>(object);
  if (auto look = platform::fromJson<MZMarketSettingsModel>(object)) {
    auto again = platform::fromJson<MZMarketSettingsModel>(platform::toJson(*look));
    if (!again || !(*again == *look)) std::abort();
  }
  return 0;
}
