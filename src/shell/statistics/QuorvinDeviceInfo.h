#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The device facts the statistics library sends. Linux answers what it knows (uname, sysinfo,
// statvfs, getifaddrs, the power-supply class); the rest are fixed stand-ins, see docs/stats.md.
class QuorvinDeviceInfo {
 public:
  static constexpr const char* kOsName = "iOS";

  static std::string udid();
  static std::string device();
  static std::string osName() { return kOsName; }
  static std::string osVersion();
  // Nothing on a machine without a telephony service.
  static std::optional<std::string> carrier();
  static std::string resolution();
  static std::string locale();
  static std::string appVersion();
  static std::string bundleId();
  // device, os, os_version, carrier (when known), resolution, locale, client_version.
  static nlohmann::json allInfo();

  // The readings a crash report takes, in the units the system gives them.
  struct Metrics {
    std::uint64_t totalRAM = 0;  // bytes
    std::uint64_t freeRAM = 0;   // bytes; all bits set when unreadable
    std::uint64_t totalDisk = 0;
    std::uint64_t freeDisk = 0;
    double batteryLevel = -1;    // 0..1, -1 when the system cannot tell
    int orientation = 0;         // 0..6
    int connectionType = 0;      // 0 none, 1 cellular, 2 Wi-Fi
    double openGLESVersion = 1.0;
  };
  static Metrics metrics();

  // "%g" as the report's texts use it: 640 not 640.000000.
  static std::string formatG(double value);
};
