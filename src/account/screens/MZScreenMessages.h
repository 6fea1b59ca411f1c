#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"

// What the account screens tell the user: toasts, and the text of a failed gateway call (the
// server's own text when the server wrote it, else "服务器请求错误").
struct MZScreenMessages {
  static std::string serverErrorText(const std::optional<platform::Error>& error);
  static void showServerError(const std::optional<platform::Error>& error);
  static void showToast(const std::string& text);
  // An avatar URL as the image host serves its 160 x 160 thumbnail.
  static std::string thumbnailURL(const std::string& avatar);
};
