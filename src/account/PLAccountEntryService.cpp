/*
 * Builds signed parameters for the gateway entry. buildParam copies the caller's parameters, adds
 * the common fields, joins all keys and values between two copies of the app secret, and stores
 * the MD5 of that text as "sign". signatureText decides how a value that is not a string reads in
 * that text. The app id and secret are kept on the service, so they have to be set before the
 * first signing; the formatted timestamp is cached across calls under a mutex.
 */
#include "account/PLAccountEntryService.h"

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "service/MZServerConfig.h"

PLAccountEntryService& PLAccountEntryService::klass() {
  static PLAccountEntryService instance;
  return instance;
}

std::string PLAccountEntryService::baseURL() const { return MZServerConfig::current().gatewayBase + "/gw/entry"; }

// A missing or empty argument keeps the value already held, so either one can be changed alone.
void PLAccountEntryService::setAppId(const std::optional<std::string>& appId,
                                     const std::optional<std::string>& appSecret) {
  if (appId && !appId->empty()) setAppIdValue(*appId);
  if (appSecret && !appSecret->empty()) setAppSecretValue(*appSecret);
}

std::string PLAccountEntryService::signatureText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  // Unsigned is tested first because nlohmann also reports unsigned numbers as integers; numbers
  // above the signed 64-bit range would otherwise be read wrongly.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) return platform::json_detail::numberText(value.get<double>());
  if (value.is_null()) return std::string();
  // Arrays and objects are signed as their compact JSON text.
  return value.dump();
}

nlohmann::json PLAccountEntryService::buildParam(const nlohmann::json& parameters) {
  // Works on a copy, and anything that is not an object counts as no parameters.
  nlohmann::json signedParameters = parameters.is_object() ? parameters : nlohmann::json::object();
  static const auto formatter = [] {
    auto made = platform::DateFormatter::make("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
    return made ? std::move(made).value() : nullptr;
  }();
  static std::mutex formatterMutex;
  // The text shows whole seconds, so it is made once a second: ICU cost half a JSON parse a call.
  static std::optional<std::chrono::seconds> formattedSecond;
  static std::string formattedText;
  std::string timestamp;
  if (formatter) {
    const platform::TimePoint now = platform::RunLoop::main().now();
    const auto second = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch());
    std::lock_guard lock(formatterMutex);
    // Still empty on the first call, which compares unequal and so formats. Calls at 12.1 and 12.9
    // seconds both floor to 12 and share one text. The lock also covers the formatter and the copy
    // out of the cache.
    if (formattedSecond != second) {
      formattedText = formatter->format(now);
      formattedSecond = second;
    }
    timestamp = formattedText;
  } else {
    platform::logError("signed entry: no Asia/Shanghai zone for the timestamp");
  }
  const std::string secret = appSecret();
  // The common fields overwrite any the caller passed under the same names, and have to be in
  // place before the loop so that they are signed too.
  signedParameters["timestamp"] = timestamp;
  signedParameters["format"] = "json";
  signedParameters["sign_method"] = "md5";
  signedParameters["app_id"] = appId();
  signedParameters["v"] = "1.0";
  // The object keeps its keys in byte order, which is the order the gateway signs in.
  std::string text = secret;
  // For a = "x" and b = 2 the text is the secret, "ax", "app_id" and the id, "b2", "formatjson",
  // "sign_methodmd5", "timestamp" and the time, "v1.0", then the secret again.
  for (const auto& [key, value] : signedParameters.items()) {
    text += key;
    if (value.is_string()) {
      text += value.get_ref<const std::string&>();
    } else {
      text += signatureText(value);
    }
  }
  text += secret;
  // Added after the text is complete, because the signature cannot cover itself.
  signedParameters["sign"] = md5(text);
  return signedParameters;
}

nlohmann::json PLAccountEntryService::buildParam(const nlohmann::json& parameters,
                                                 const std::optional<std::string>& appId,
                                                 const std::optional<std::string>& appSecret) {
  // The id and secret given here stay on the service and also sign later calls that pass none.
  setAppId(appId, appSecret);
  return buildParam(parameters);
}
