#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "local-platform/SampleData.h"
#include "local-platform/ServerRequest.h"

// An admin in a customer's reception invites the signed-in admin into it, on the control endpoint
// (POST /invitation {"uid", "admin"}) in the shop `shopId`: the signed-in admin joins the reception
// and, when `connected`, `pushLines` gets the reception notice the chat socket pushes. Answers
// (status, body) for that path and nothing for any other.
namespace localplatform {

std::optional<std::pair<int, nlohmann::json>> invitationControl(const ServerRequest& request, SampleData& data, std::int64_t shopId,
                                                                bool connected, std::vector<std::string>& pushLines);

}  // namespace localplatform
