// Stored statistics records as arbitrary bytes: a record that reads back must become a body
// whose verify code the server can check, and must never crash the writer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/statistics/QuorvinWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto record = quorvin_wire::dictionaryFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!record) return 0;
  const std::string body = quorvin_wire::bodyText(*record, 42, "D", "B");
  const bool verify = record->contains("param_method") && (*record)["param_method"] == quorvin_wire::kVerifyMethod;
  if (!verify && body.rfind("data=", 0) != 0) std::abort();
  if (body.find("verify_code=") == std::string::npos && body.find("verify_code%22") == std::string::npos) std::abort();
  quorvin_wire::gzip(body);
  return 0;
}
