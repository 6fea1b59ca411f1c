// The bottom element's reply reader, apart from the service so the fuzzer links it alone.
#include "finance/MZUIElementService.h"
#include "service/PLServiceError.h"

// Checks from the outside in and returns at the first misfit, with an error that names it.
platform::Result<MZUIElementService::Element> MZUIElementService::elementFromReply(const nlohmann::json& reply) {
  const auto malformed = [](const std::string& what) {
    return PLServiceError::replyWithoutFields("revenue bottom element: " + what);
  };
  if (!reply.is_object()) return malformed("the reply is not an object");
  const auto response = reply.find("response");
  // A response that is absent, null or {} means there is nothing to show: a hidden element, not an
  // error.
  if (response == reply.end() || response->is_null() || (response->is_object() && response->empty())) return Element{};
  if (!response->is_object()) return malformed("response is not an object");
  Element element;
  // A missing is_show becomes null and ends in the error below. 1, true and "1" show the element,
  // 0, false and "0" hide it, and "yes" is refused.
  const auto& show = response->value("is_show", nlohmann::json());
  if (show.is_boolean()) {
    element.is_show = show.get<bool>();
  } else if (show.is_number()) {
    element.is_show = show.get<double>() != 0;
  } else if (show.is_string() && (show == "0" || show == "1")) {
    element.is_show = show == "1";
  } else {
    return malformed("is_show is neither a boolean nor a number");
  }
  // Returns before title and url are read, so a hidden element may lack both.
  if (!element.is_show) return element;
  const auto& title = response->value("title", nlohmann::json());
  const auto& url = response->value("url", nlohmann::json());
  if (!title.is_string() || !url.is_string()) return malformed("a shown element needs a text title and url");
  element.title = title.get<std::string>();
  element.url = url.get<std::string>();
  return element;
}
