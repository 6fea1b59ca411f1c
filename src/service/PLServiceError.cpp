/*
 * Turns service failures into errors of one domain: a bad argument, a reply that reports an error,
 * or a reply that lacks what its caller reads. errorWithResponse does the most work: it picks the
 * object that holds the error, reads its code through integerValue and builds the result with
 * errorWithCode. The functions share no state, so they can be called in any order.
 */
#include "service/PLServiceError.h"

#include <cctype>
#include <limits>

std::optional<platform::Error> PLServiceError::errorWithCode(std::int64_t code,
                                                             const std::optional<std::string>& message,
                                                             bool isFromServerResponse) {
  if (code == 0 || !message || message->empty()) return std::nullopt;
  return platform::Error(platform::Error::kURLDomain, code, *message, isFromServerResponse);
}

platform::Error PLServiceError::argumentError(const std::optional<std::string>& text) {
  return platform::Error(platform::Error::kURLDomain, kArgumentError,
                         text && !text->empty() ? *text : std::string(kArgumentErrorText));
}

std::optional<std::int64_t> PLServiceError::integerValue(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
      auto u = value.get<std::uint64_t>();
      return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? std::numeric_limits<std::int64_t>::max()
                 : static_cast<std::int64_t>(u);
    }
    case nlohmann::json::value_t::number_float: {
      double d = value.get<double>();
      // NaN reads as 0, and values near the ends of the range are clamped before the cast, because
      // converting a double outside the int64 range is undefined behaviour.
      if (d != d) return 0;
      if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
      if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(d);
    }
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::string: {
      const std::string& s = value.get_ref<const std::string&>();
      std::size_t i = 0;
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      bool negative = false;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
      std::int64_t n = 0;
      for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        int digit = s[i] - '0';
        // Tests for overflow before multiplying. With n at 922337203685477580 a digit 7 still fits
        // and gives the maximum, while 8 lowers the limit to 922337203685477579 and returns the
        // maximum, or the minimum after a minus sign.
        if (n > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
          return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        }
        n = n * 10 + digit;
      }
      return negative ? -n : n;
    }
    default:
      return std::nullopt;
  }
}

std::optional<platform::Error> PLServiceError::errorWithResponse(const nlohmann::json& response) {
  const nlohmann::json* object = &response;
  if (response.is_object()) {
    if (auto it = response.find("error_response"); it != response.end()) object = &*it;
  }
  // A code that cannot be read leaves this value in place, while a code of 0 makes errorWithCode
  // return nothing: {"code":"0","msg":"ok"} is no error.
  std::int64_t code = kReplyWithoutResponse;
  std::optional<std::string> message;
  if (object->is_object()) {
    if (auto it = object->find("code"); it != object->end()) {
      if (auto n = integerValue(*it)) code = *n;
    }
    if (auto it = object->find("msg");
        it != object->end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
      message = it->get<std::string>();
    }
  }
  // {"code":40} without a msg keeps 40 but takes the general text with the server flag off, since
  // the server did not write it.
  if (message) return errorWithCode(code, message, true);
  return errorWithCode(code, std::string(kServerRequestErrorText), false);
}

platform::Error PLServiceError::replyWithoutFields(std::string what) {
  return platform::Error(platform::Error::kURLDomain, kDownloadWithoutFile, kDownloadFailedText).addContext(std::move(what));
}
