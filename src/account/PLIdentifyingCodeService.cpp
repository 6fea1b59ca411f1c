/*
 * Fetches, sends and checks SMS codes through signed requests. Sending takes two calls in a row:
 * the server's time comes first, is written as a minute text, and that text goes into both the
 * token and the app_time of the send. Arguments found empty are refused through the completion
 * before any request, with a null task returned.
 */
#include "account/PLIdentifyingCodeService.h"

#include <mutex>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

constexpr const char* kSmsTokenSalt = "orsino_smstoken_k7";

}  // namespace

PLIdentifyingCodeService& PLIdentifyingCodeService::klass() {
  static PLIdentifyingCodeService instance;
  return instance;
}

// The formatter is made once and shared, so the mutex lets one thread format at a time. If making
// it fails, the null is kept and later calls return empty text as well. Seconds are dropped: 0 and
// 59 both give "197001010800", Shanghai being eight hours ahead of UTC, and 60 gives
// "197001010801".
std::string PLIdentifyingCodeService::smsTimeText(std::int64_t stampSecond) {
  static std::mutex mutex;
  static const auto formatter = [] {
    auto made = platform::DateFormatter::make("yyyyMMddHHmm", "Asia/Shanghai");
    return made ? std::move(made).value() : nullptr;
  }();
  if (!formatter) return std::string();
  std::lock_guard lock(mutex);
  return formatter->formatUnixSeconds(static_cast<double>(stampSecond));
}

// The parts are joined without separators before hashing, so their order is part of the token's
// format.
std::string PLIdentifyingCodeService::smsToken(const std::string& timeText, const std::string& mobile,
                                               const std::string& biz) {
  return md5(std::string(kSmsTokenSalt) + timeText + mobile + biz);
}

std::string PLIdentifyingCodeService::appTime(const std::string& timeText, const std::string& mobile,
                                              const std::string& biz) {
  return "qbt_app_ios" + timeText + mobile + biz;
}

platform::Result<nlohmann::json> PLIdentifyingCodeService::responseFromReply(const nlohmann::json& reply) {
  return PLServiceReply::at(reply, {"response"});
}

std::int64_t PLIdentifyingCodeService::stampFromResponse(const nlohmann::json& response) {
  return PLServiceError::integerValue(PLServiceReply::at(response, {"stamp_second"})).value_or(0);
}

std::shared_ptr<platform::HttpTask> PLIdentifyingCodeService::getTimeFromServer(
    PLResultCompletion<nlohmann::json> completion) {
  return klass().call<nlohmann::json>(kTime, buildParam(nlohmann::json::object()), responseFromReply,
                                      std::move(completion));
}

std::shared_ptr<platform::HttpTask> PLIdentifyingCodeService::sendIdentifyingCodeWithMobile(
    const std::string& mobile, const std::string& biz, PLResultCompletion<nlohmann::json> completion) {
  // When both are empty, biz is the one reported.
  if (biz.empty() || mobile.empty()) {
    completion(placcount::argumentError(biz.empty() ? "biz不能为空" : "手机号码不能为空"));
    return nullptr;
  }
  if (!completion) return getTimeFromServer({});
  // The returned task is the time request. The send starts later, inside this step, and its own
  // task is not handed out. Mobile and biz are captured by copy because the caller's strings may
  // be gone when the time arrives.
  return getTimeFromServer(PLCompletionStep<nlohmann::json>(
      std::move(completion), "server time for the SMS code",
      [mobile, biz](platform::Result<nlohmann::json> time, const PLResultCompletion<nlohmann::json>& next) {
        // A failed time call ends the chain with its own error, and no code is requested.
        if (!time) return next(std::move(time).error());
        const std::string timeText = smsTimeText(stampFromResponse(*time));
        nlohmann::json parameters = {{"biz", biz},
                                     {"mobile", mobile},
                                     {"sms_token", smsToken(timeText, mobile, biz)},
                                     {"send_times", 0},
                                     {"app_time", appTime(timeText, mobile, biz)}};
        // The caller's completion travels on to the send, so a successful time call alone is not
        // reported.
        klass().call<nlohmann::json>(kSend, buildParam(parameters), responseFromReply, next);
      }));
}

// Only the number and the code are required here; biz goes out as given, even when empty.
std::shared_ptr<platform::HttpTask> PLIdentifyingCodeService::verifyIdentifyCode(
    const std::string& code, const std::string& mobile, const std::string& biz,
    PLResultCompletion<nlohmann::json> completion) {
  if (mobile.empty() || code.empty()) {
    completion(placcount::argumentError("手机号码或者验证码不能为空"));
    return nullptr;
  }
  nlohmann::json parameters = {{"sms_code", code}, {"biz", biz}, {"mobile", mobile}};
  return klass().call<nlohmann::json>(kVerify, buildParam(parameters), responseFromReply, std::move(completion));
}
