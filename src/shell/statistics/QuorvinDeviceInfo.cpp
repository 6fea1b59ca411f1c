/*
 * Collects the device facts for statistics and crash reports from Linux calls, sysfs, the
 * environment and the platform layer. allInfo gathers the descriptive texts into one JSON object,
 * and metrics takes the numeric readings afresh on each call. A source that cannot be read gives a
 * fallback value instead of an error, so callers have no failure to handle.
 */
#include "shell/statistics/QuorvinDeviceInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shell/statistics/Quorvin_OpenUDID.h"

namespace {

// The screen layer is a portrait phone screen.
constexpr int kPortrait = 1;
// No GL context can be made headless; 1.0 is what the report gives when neither ES 2 nor 3 can.
constexpr double kNoOpenGLES = 1.0;

// Takes the first supply whose type is "Battery" and whose capacity can be read: 85 becomes 0.85.
// Mains adapters are passed over, and a missing folder sets ec and leaves the loop without
// entries.
std::optional<double> batteryFromSysfs() {
  std::error_code ec;
  const std::filesystem::path root = "/sys/class/power_supply";
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    std::ifstream type(entry.path() / "type");
    std::string kind;
    if (!(type >> kind) || kind != "Battery") continue;
    std::ifstream capacity(entry.path() / "capacity");
    int percent = 0;
    if (capacity >> percent) return percent / 100.0;
  }
  return std::nullopt;
}

// Keeps the highest type found, so Wi-Fi wins over cellular: lo is skipped, wwan0 gives 1, wlan0
// gives 2, and the result is 2. Only IPv4 interfaces that are up count; a failed getifaddrs reads
// as no connection.
int connectionTypeFromInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  int type = 0;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs may list an interface without an address, so the pointer is tested before its
    // family is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const std::string name = a->ifa_name ? a->ifa_name : "";
    // Mobile-broadband interfaces are the cellular connection; any other one counts as Wi-Fi.
    const bool cellular = name.rfind("wwan", 0) == 0 || name.rfind("ppp", 0) == 0;
    type = std::max(type, cellular ? 1 : 2);
  }
  freeifaddrs(list);
  return type;
}

}  // namespace

std::string QuorvinDeviceInfo::udid() { return Quorvin_OpenUDID::value(); }

std::string QuorvinDeviceInfo::device() {
  utsname names{};
  if (uname(&names) != 0) return "unknown";
  return names.machine;
}

std::string QuorvinDeviceInfo::osVersion() { return platform::Application::shared().systemVersion(); }

std::optional<std::string> QuorvinDeviceInfo::carrier() { return std::nullopt; }

std::string QuorvinDeviceInfo::formatG(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string QuorvinDeviceInfo::resolution() {
  const auto& screen = platform::Screen::main();
  // A scale of zero or less counts as 1, so the size cannot collapse to "0x0" because of it.
  // Bounds of 320 by 568 at scale 2 give "640x1136".
  const double scale = screen.scale() > 0 ? screen.scale() : 1;
  const auto size = screen.bounds().size;
  return formatG(size.width * scale) + "x" + formatG(size.height * scale);
}

// The first variable that is set and not empty decides, with LC_ALL ahead of the others as in
// POSIX.
std::string QuorvinDeviceInfo::locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string text = value;
    // Cuts the encoding and the modifier: "de_DE.UTF-8" becomes "de_DE" and "C.UTF-8" becomes "C".
    // A text with neither stays whole.
    text = text.substr(0, text.find_first_of(".@"));
    // The plain C locale names no language, so the search stops here and the default is returned,
    // even if a later variable is set.
    if (text == "C" || text == "POSIX") break;
    return text;
  }
  return "en_US";
}

std::string QuorvinDeviceInfo::appVersion() {
  const auto& bundle = platform::Bundle::main();
  return bundle.shortVersion.empty() ? bundle.bundleVersion : bundle.shortVersion;
}

std::string QuorvinDeviceInfo::bundleId() { return platform::Bundle::main().identifier; }

nlohmann::json QuorvinDeviceInfo::allInfo() {
  nlohmann::json info = {{"device", device()},         {"os", osName()},     {"os_version", osVersion()},
                         {"resolution", resolution()}, {"locale", locale()}, {"client_version", appVersion()}};
  // Without a carrier the key is left out instead of being sent as null or empty.
  if (auto name = carrier()) info["carrier"] = *name;
  return info;
}

// The readings are independent: one that fails keeps its default and the others are still taken.
QuorvinDeviceInfo::Metrics QuorvinDeviceInfo::metrics() {
  Metrics m;
  struct sysinfo memory {};
  if (sysinfo(&memory) == 0) {
    // sysinfo counts in units of mem_unit bytes. Widening before the multiplication keeps the
    // product from overflowing where long has 32 bits.
    m.totalRAM = static_cast<std::uint64_t>(memory.totalram) * memory.mem_unit;
    m.freeRAM = static_cast<std::uint64_t>(memory.freeram) * memory.mem_unit;
  } else {
    m.freeRAM = ~std::uint64_t{0};
  }
  struct statvfs disk {};
  if (statvfs(platform::AppPaths::home().c_str(), &disk) == 0) {
    // Both block counts are in units of f_frsize: 51200 blocks of 4096 bytes are 209715200 bytes.
    // f_bavail leaves out the blocks reserved for privileged users.
    m.totalDisk = static_cast<std::uint64_t>(disk.f_blocks) * disk.f_frsize;
    m.freeDisk = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  }
  m.batteryLevel = batteryFromSysfs().value_or(-1);
  m.orientation = kPortrait;
  m.connectionType = connectionTypeFromInterfaces();
  m.openGLESVersion = kNoOpenGLES;
  return m;
}
