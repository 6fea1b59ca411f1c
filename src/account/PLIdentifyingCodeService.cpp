#include "account/PLIdentifyingCodeService.h"

#include <mutex>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"

namespace {

constexpr const char* kSmsTokenSalt = "orsino_smstoken_k7";

// Hands the reply's "response" object on; errors go on unchanged.
PLServiceCompletion responseTo(PLJsonResultBlock resultBlock) {
  return [resultBlock = std::move(resultBlock)](const std::shared_ptr<platform::HttpTask>& task,
                                                const PLServiceResponse& response,
                                                const std::optional<platform::Error>& error) {
    if (!resultBlock) return;
    if (error) {
      resultBlock(task, nullptr, error);
    } else {
      resultBlock(task, placcount::responseObject(response), std::nullopt);
    }
  };
}

// Without a handler the call still goes out; its reply is dropped.
PLServiceCompletion orIgnore(PLServiceCompletion completion) {
  if (completion) return completion;
  return [](const std::shared_ptr<platform::HttpTask>&, const PLServiceResponse&,
            const std::optional<platform::Error>&) {};
}

}  // namespace

PLIdentifyingCodeService& PLIdentifyingCodeService::klass() {
  static PLIdentifyingCodeService instance;
  return instance;
}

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

std::string PLIdentifyingCodeService::smsToken(const std::string& timeText, const std::string& mobile,
                                               const std::string& biz) {
  return md5(std::string(kSmsTokenSalt) + timeText + mobile + biz);
}

std::string PLIdentifyingCodeService::appTime(const std::string& timeText, const std::string& mobile,
                                              const std::string& biz) {
  return "qbt_app_ios" + timeText + mobile + biz;
}

std::shared_ptr<platform::HttpTask> PLIdentifyingCodeService::getTimeFromServer(PLJsonResultBlock resultBlock) {
  return klass().startDataTaskWithParameters(buildParam(nlohmann::json::object()), "/mzv.utility.time/1.0.0/get",
                                             PLCachePolicy::kNetworkOnly, orIgnore(responseTo(std::move(resultBlock))));
}

std::shared_ptr<platform::HttpTask> PLIdentifyingCodeService::sendIdentifyingCodeWithMobile(
    const std::string& mobile, const std::string& biz, PLJsonResultBlock resultBlock) {
  if (biz.empty() || mobile.empty()) {
    if (resultBlock) {
      resultBlock(nullptr, nullptr, placcount::argumentError(biz.empty() ? "biz不能为空" : "手机号码不能为空"));
    }
    return nullptr;
  }
  PLJsonResultBlock afterTime;
  if (resultBlock) {
    afterTime = [mobile, biz, resultBlock](const std::shared_ptr<platform::HttpTask>& task,
                                           const nlohmann::json& payload, const std::optional<platform::Error>& error) {
      if (error) {
        resultBlock(task, nullptr, error);
        return;
      }
      std::int64_t stamp = 0;
      if (payload.is_object()) {
        if (auto it = payload.find("stamp_second"); it != payload.end()) {
          stamp = PLServiceError::integerValue(*it).value_or(0);
        }
      }
      const std::string timeText = smsTimeText(stamp);
      nlohmann::json parameters = {{"biz", biz},
                                   {"mobile", mobile},
                                   {"sms_token", smsToken(timeText, mobile, biz)},
                                   {"send_times", 0},
                                   {"app_time", appTime(timeText, mobile, biz)}};
      klass().startDataTaskWithParameters(buildParam(parameters), "/mzv.auth.sms/1.0.0/send",
                                          PLCachePolicy::kNetworkOnly, responseTo(resultBlock));
    };
  }
  return getTimeFromServer(std::move(afterTime));
}

std::shared_ptr<platform::HttpTask> PLIdentifyingCodeService::verifyIdentifyCode(const std::string& code,
                                                                                 const std::string& mobile,
                                                                                 const std::string& biz,
                                                                                 PLJsonResultBlock resultBlock) {
  if (mobile.empty() || code.empty()) {
    if (resultBlock) resultBlock(nullptr, nullptr, placcount::argumentError("手机号码或者验证码不能为空"));
    return nullptr;
  }
  nlohmann::json parameters = {{"sms_code", code}, {"biz", biz}, {"mobile", mobile}};
  return klass().startDataTaskWithParameters(buildParam(parameters), "/mzv.auth.sms/1.0.0/valid",
                                             PLCachePolicy::kNetworkOnly, orIgnore(responseTo(std::move(resultBlock))));
}
