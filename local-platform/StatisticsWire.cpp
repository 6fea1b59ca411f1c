/*
 * Turns the raw body of a statistics request into a StatisticsRequest and judges it. The body
 * passes through optional gunzip, a split into form pairs, and then one of two checks: a
 * verification carries its code in the form fields, an event batch inside the JSON of its data
 * field. The first failure puts its reason in problem and returns early, so verified is true only
 * when a whole pass ends in a matching code.
 */
#include "local-platform/StatisticsWire.h"

#include "local-platform/ReadJson.h"

#include <cctype>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/UrlEncoding.h"

namespace localplatform {

namespace {

std::string upperMd5(const std::string& text) {
  std::string hex = platform::md5Hex(text);
  // The unsigned char cast matters: toupper is undefined for negative char values.
  for (auto& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// Strings come back without the quotes that dump would add, so 12 and "12" hash alike.
std::string textOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

std::vector<std::string> StatisticsRequest::eventNames() const {
  std::vector<std::string> names;
  if (!data.is_object() || !data.contains("events")) return names;
  for (const auto& e : data["events"]) names.push_back(e.value("event", ""));
  return names;
}

StatisticsRequest decodeStatisticsBody(const std::string& body) {
  StatisticsRequest r;
  std::string text = body;
  if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1f && static_cast<unsigned char>(body[1]) == 0x8b) {
    auto inflated = platform::gzipDecompress(body);
    if (!inflated) {
      r.problem = "damaged gzip: " + inflated.error().message;
      return r;
    }
    r.gzipped = true;
    text = *inflated;
  }
  std::size_t at = 0;
  // The <= lets an empty body, or the empty piece after a trailing '&', reach the pair check and
  // be refused.
  while (at <= text.size()) {
    const auto amp = text.find('&', at);
    const std::string pair = text.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    const auto eq = pair.find('=');
    if (eq == std::string::npos) {
      r.problem = "not a form pair: " + pair;
      return r;
    }
    auto value = platform::percentDecode(pair.substr(eq + 1));
    if (!value) {
      r.problem = "bad escape in " + pair;
      return r;
    }
    // Keys are kept undecoded, and a repeated key keeps its last value.
    r.fields[pair.substr(0, eq)] = *value;
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  if (r.isVerification()) {
    const auto& f = r.fields;
    for (const char* key : {"start_time", "sum", "end_time", "device_id", "client_id", "verify_code"}) {
      if (!f.count(key)) {
        r.problem = std::string("verification without ") + key;
        return r;
      }
    }
    r.verified = f.at("verify_code") == upperMd5(f.at("device_id") + "$$" + f.at("end_time") + "$$" + f.at("client_id"));
  } else {
    if (!r.fields.count("data") || r.fields["param_method"] != "add") {
      r.problem = "an event batch needs data and param_method=add";
      return r;
    }
    r.data = readJson(r.fields["data"]);
    if (!r.data.is_object()) {
      r.problem = "data is not a JSON object";
      return r;
    }
    const auto& d = r.data;
    if (!d.contains("device_id") || !d.contains("request_time") || !d.contains("client_id") || !d.contains("verify_code")) {
      r.problem = "data without its verify fields";
      return r;
    }
    r.verified = textOf(d["verify_code"]) ==
                 upperMd5(textOf(d["device_id"]) + "$$" + textOf(d["request_time"]) + "$$" + textOf(d["client_id"]));
  }
  if (!r.verified) r.problem = "verify code does not match";
  return r;
}

}  // namespace localplatform
