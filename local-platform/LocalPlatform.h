#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "local-platform/LineServer.h"
#include "local-platform/LoopbackHttpServer.h"
#include "local-platform/PlatformCore.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Result.h"

namespace localplatform {

// The lock a running local platform holds for its env file ("<file>.lock" beside it): a second
// platform started with the same file is refused before any server starts, so it never replaces
// the file the first one's clients read.
platform::Result<platform::FileLock> lockEnvFile(const std::filesystem::path& envFile);

// Every server of the local platform, each on 127.0.0.1 at a free port, listening once made.
class LocalPlatform {
 public:
  explicit LocalPlatform(SampleData data, std::shared_ptr<Journal> journal = std::make_shared<Journal>());
  ~LocalPlatform();
  LocalPlatform(const LocalPlatform&) = delete;
  LocalPlatform& operator=(const LocalPlatform&) = delete;

  // The client's server settings (MZServerConfig's variables) and MZ_LOCAL_PLATFORM_URL, in order.
  std::vector<std::pair<std::string, std::string>> environment() const;
  // "export NAME=value" lines of environment(), quoted for a POSIX shell.
  std::string environmentScript() const;
  // Written to a temporary file beside `file`, then renamed over it: a reader sees all or nothing.
  platform::Result<void> writeEnvironment(const std::filesystem::path& file) const;

  PlatformCore& core() { return core_; }

 private:
  HttpAnswer control(const ServerRequest& request);

  PlatformCore core_;
  // The servers go first, before the core their handlers use.
  std::unique_ptr<LineServer> chatSocket_;
  std::vector<std::unique_ptr<LoopbackHttpServer>> http_;
  LoopbackHttpServer* gateway_ = nullptr;
  LoopbackHttpServer* chatApi_ = nullptr;
  LoopbackHttpServer* statistics_ = nullptr;
  LoopbackHttpServer* staticFiles_ = nullptr;
  LoopbackHttpServer* web_ = nullptr;
  LoopbackHttpServer* upload_ = nullptr;
  LoopbackHttpServer* control_ = nullptr;
};

}  // namespace localplatform
