// The files the program reads back at start-up against arbitrary bytes: the keychain file (beside a
// key, so sealed values are opened) and a user-defaults suite. A damaged file is set aside and the
// reader starts empty, never crashes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = [] {
    platform::setLogSink([](platform::LogLevel, std::string_view) {});
    auto f = std::filesystem::temp_directory_path() / ("mz-fuzz-stored-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    platform::AppPaths::setHome(f);
    // A plain keychain file is rewritten sealed; without a flush, so the fuzzer keeps its pace.
    platform::setSyncFunction([](int) { return 0; });
    return f;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);

  // Plain writes: a flushed atomic write per input would leave the fuzzer a few runs a second.
  auto put = [&](const std::filesystem::path& file) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  const auto keychainFile = folder / "keychain.json";
  put(keychainFile);
  std::ofstream(platform::Keychain::keyFileFor(keychainFile), std::ios::binary) << std::string(32, 'k');
  {
    platform::Keychain keychain(keychainFile);
    (void)keychain.find(platform::KeychainQuery{});
  }
  const auto defaultsFile = folder / "defaults.json";
  put(defaultsFile);
  {
    platform::UserDefaults defaults(defaultsFile);
    (void)defaults.object("key");
    (void)defaults.integer("key");
    (void)defaults.string("key");
  }
  return 0;
}
