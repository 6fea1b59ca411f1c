#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "service/PLServiceError.h"

// The one way a screen shows a failed call: a toast with the server's own words when the server
// wrote them, else `fallback` ("服务器请求错误" unless the screen names its own).
struct MZErrorToast {
  static void show(const std::optional<platform::Error>& error,
                   const std::string& fallback = PLServiceError::kServerRequestErrorText);
  // A call's answer: its error, or, for an answer the server gave without saying yes (a refused
  // save), the fallback.
  template <class T>
  static void show(const platform::Result<T>& answer,
                   const std::string& fallback = PLServiceError::kServerRequestErrorText) {
    show(answer ? std::nullopt : std::optional<platform::Error>(answer.error()), fallback);
  }
};
