// URLs opened into the application against arbitrary bytes: each kit's reading of its answer must
// never crash, must take only URLs of its own scheme, and an answer that is no number must read
// as a failure, never as a success.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kits/ShareKits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::ShareKits kits;
  kits.registerApp("wechat", "wx1");
  kits.registerApp("qq", "42");
  kits.registerApp("weibo", "77");
  const auto taken = [&](const std::string& prefix) { return text.rfind(prefix, 0) == 0; };
  // A success needs the key's value to be written as zero: "0", "-0", "000".
  const auto writtenZero = [&](const std::string& key) {
    const auto at = text.find(key + "=");
    if (at == std::string::npos) return false;
    auto value = text.substr(at + key.size() + 1);
    value = value.substr(0, value.find('&'));
    if (!value.empty() && value.front() == '-') value.erase(0, 1);
    return !value.empty() && value.find_first_not_of('0') == std::string::npos;
  };
  if (auto code = kits.takeWechatURL(text)) {
    if (!taken("wx1://")) std::abort();
    if (*code == 0 && !writtenZero("errCode")) std::abort();
  }
  if (kits.takeQQURL(text) && !taken("tencent42://")) std::abort();
  if (auto status = kits.takeWeiboURL(text)) {
    if (!taken("wb77://")) std::abort();
    if (*status == 0 && !writtenZero("statusCode")) std::abort();
  }
  return 0;
}
