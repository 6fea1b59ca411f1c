#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local-platform/ServerRequest.h"

namespace localplatform {

// Every request the platform's servers received, one JSON object each, in arrival order; with a
// file, each is also appended there as a line at once.
class Journal {
 public:
  Journal() = default;
  explicit Journal(const std::filesystem::path& file);

  // {"server", "http_method", "path", "gateway_method", "params", "code"}: `code` is the error
  // code of the answer, 0 for a success.
  static nlohmann::json entry(const std::string& server, const ServerRequest& request, const std::string& gatewayMethod);
  void add(nlohmann::json entry);
  std::vector<nlohmann::json> entries() const;
  // The entries as JSON lines.
  std::string text() const;
  bool fileFailed() const;

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> entries_;
  std::optional<std::ofstream> file_;
  bool fileFailed_ = false;
};

}  // namespace localplatform
