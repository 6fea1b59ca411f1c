#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"

// The service layer's constructors and accessors on the one error type. Every error made here is
// in the URL domain; the server flag marks a message written by the server, which screens show.
struct PLServiceError {
  static constexpr std::int64_t kReplyWithoutResponse = -100001;
  static constexpr std::int64_t kArgumentError = -100002;
  static constexpr std::int64_t kCacheNotCreated = -100003;
  static constexpr std::int64_t kDownloadWithoutFile = -100004;
  // A call that may only read the reply cache found nothing there.
  static constexpr std::int64_t kNoStoredReply = -100005;
  static constexpr const char* kServerRequestErrorText = "服务器请求错误";
  static constexpr const char* kArgumentErrorText = "参数错误";
  static constexpr const char* kCacheNotCreatedText = "创建缓存失败";
  static constexpr const char* kDownloadFailedText = "下载失败";

  // Nothing for code 0 or an empty or absent message.
  static std::optional<platform::Error> errorWithCode(std::int64_t code, const std::optional<std::string>& message,
                                                      bool isFromServerResponse = false);
  // The server error a reply describes, read from its "error_response" object or, without one, from
  // the reply itself. A null reply stands for none.
  static std::optional<platform::Error> errorWithResponse(const nlohmann::json& response);
  static platform::Error argumentError(const std::optional<std::string>& text = std::nullopt);
  // A checked reply that lacks what its caller reads, or whose records do not map: the caller
  // keeps its state instead of taking an empty or negative answer as the server's.
  static platform::Error replyWithoutFields(std::string what);

  static bool isServerResponseError(const platform::Error& error) { return error.serverResponse; }
  static void setIsServerResponseError(platform::Error& error, bool flag) { error.serverResponse = flag; }

  // How the service layer reads a numeric field that may come as a number or as text: numbers as
  // integers, text by its leading signed decimal integer (0 without one). Nothing for a null, an
  // array or an object, which no server sends on purpose.
  static std::optional<std::int64_t> integerValue(const nlohmann::json& value);
};
