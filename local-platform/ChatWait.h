#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "local-platform/SampleData.h"
#include "local-platform/ServerRequest.h"

// The customers waiting for reception on the control endpoint: a waiting customer writes
// (POST /waiting-message {"uid", "text"}; an unknown uid is a new waiting customer), or another
// admin receives one (POST /waiting-received {"uid"}), in the shop `shopId`. Answers (status, body) for these two
// paths and nothing for any other; `pushLines` gets the chat socket's lines when `connected`.
namespace localplatform {

std::optional<std::pair<int, nlohmann::json>> waitingControl(const ServerRequest& request, SampleData& data, std::int64_t shopId,
                                                             bool connected, std::vector<std::string>& pushLines);

}  // namespace localplatform
