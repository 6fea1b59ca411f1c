// The shell's gateway replies (menu stamps, version check, launch advertisement) against arbitrary
// bytes: no reader may crash, and a model that builds must write JSON that builds the same model.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/RoundTrip.h"
#include "fuzz/QuietLog.h"
#include "platform/foundation/Log.h"
#include "shell/MZMenuStampModel.h"
#include "shell/MZSplashImageModel.h"
#include "shop/MZUpgradeModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  auto body = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (body.is_discarded()) return 0;
  roundTrip<MZMenuStampModel>(body);
  roundTrip<MZUpgradeModel>(body);
  roundTrip<MZSplashImageModel>(body);
  return 0;
}
