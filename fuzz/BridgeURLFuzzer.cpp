// Bridge URLs against arbitrary bytes: the address reader, the parameter splitter, the decoder and
// the configuration reader (deeply nested lists among them) must never crash, every parameter handed on must be text, and a message
// without an accepted scheme must never reach the delegate.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/QuietLog.h"
#include "platform/foundation/Log.h"
#include "web/PLSelvaneWebManager.h"
#include "web/PLURLCoder.h"

namespace {

class Checker : public PLSelvaneWebManagerDelegate {
 public:
  int calls = 0;
  static void textsOnly(const nlohmann::json& params) {
    if (!params.is_object()) std::abort();
    for (const auto& [key, value] : params.items()) {
      if (!value.is_string()) std::abort();
    }
  }
  void gotoWebPageWithPageName(const std::string&, const std::optional<std::string>&, const nlohmann::json& p) override {
    ++calls, textsOnly(p);
  }
  void gotoNativeWithPageName(const std::string&, const nlohmann::json& p) override { ++calls, textsOnly(p); }
  void getDataFromNativeWithDataType(const std::string&, const nlohmann::json& p) override { ++calls, textsOnly(p); }
  void setDataToNativeWithDataType(const std::string& type, const nlohmann::json& p) override {
    if (type.empty()) std::abort();
    ++calls, textsOnly(p);
  }
  void doAction(const std::string& action, const nlohmann::json& p) override {
    if (action.empty()) std::abort();
    ++calls, textsOnly(p);
  }
  void configNavigationItem(const NavigationItemConfigModel& m) override {
    if (m.action_parameters && !m.action_parameters->is_object()) std::abort();
    ++calls;
  }
  void configBottombar(const BottomBarConfigModel&) override { ++calls; }
  void configOtherNative(const std::string& type, const nlohmann::json& p) override {
    if (type.empty() || p.contains("type")) std::abort();
    ++calls;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  PLSelvaneWebManager bridge;
  bridge.addAppSchemeToManager("myshop");
  auto checker = std::make_shared<Checker>();
  bridge.setDelegate(checker);
  const bool bridged = bridge.parseJSBridgeWithURL(text);
  auto address = PLSelvaneWebManager::bridgeAddress(text);
  const bool accepted = address && (address->scheme == "pelorajs" || address->scheme == "myshop");
  if (bridged && !accepted) std::abort();
  if (!bridged && checker->calls != 0) std::abort();
  // The same bytes as a configuration list.
  bridge.parseJSBridgeWithURL("pelorajs://configNative?configs=" + PLURLCoder::encodeString(text));
  // And wrapped in a configuration nested up to 1,020 levels deep, on both sides of the bound on
  // outside JSON (short inputs never nest that deep by themselves).
  if (size > 0) {
    const std::size_t levels = static_cast<std::size_t>(data[0]) * 4;
    bridge.parseJSBridgeWithURL("pelorajs://configNative?configs=" +
                                PLURLCoder::encodeString(R"([{"type":"deep","v":)" + std::string(levels, '[') + text +
                                                         std::string(levels, ']') + "}]"));
  }
  auto decoded = PLURLCoder::decodeString(text);
  (void)decoded;
  return 0;
}
