#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace localplatform {

// One statistics request as the server read it.
struct StatisticsRequest {
  std::string path;
  bool gzipped = false;
  bool verified = false;       // the verify code matched the fields it is made from
  std::string problem;         // why it was refused, when it was
  std::map<std::string, std::string> fields;  // the decoded form pairs
  nlohmann::json data;         // an event batch's record ("data"), null for a verification request
  bool isVerification() const { return fields.count("param_method") && fields.at("param_method") == "verify"; }
  // The `event` names of an event batch, in order.
  std::vector<std::string> eventNames() const;
};

// Reads a statistics body as the server does: gzip when it starts with the gzip magic, form pairs,
// the batch's JSON, and the upper-case MD5 verify code over device_id$$time$$client_id.
StatisticsRequest decodeStatisticsBody(const std::string& body);

}  // namespace localplatform
