#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// The outside share services: the WeChat, QQ (with Qzone) and Weibo client kits, and the SMS composer. The default implementation only records what the application hands
// them; what each would answer (installed or not, kit API supported or not, the request accepted,
// the QQ send code, whether the device can send text) is set by the program's settings or a test.
// A kit's later answer arrives as a URL opened into the application; the `...AnswerURL` functions
// make the URL each kit opens back, and the `take...` functions read it as the kit would.
class ShareKits {
 public:
  struct AppKit {
    bool installed = true;
    bool supportsApi = true;
    bool accepts = true;  // WeChat: sendReq's answer
    int sendCode = 0;     // QQ: 0 sent, 1 not installed, 2 API not supported, others failures
  };
  enum class ComposerResult { Cancelled, Sent, Failed };
  // A request as the kit received it: "kit" ("wechat", "qq", "qzone", "weibo", "sms") and
  // the message's fields.
  using Request = nlohmann::json;

  // What the kits would answer; set by the program's settings or a test.
  AppKit wechat() const;
  void setWechat(AppKit answers);
  AppKit qq() const;
  void setQQ(AppKit answers);
  bool weiboAccepts() const;
  void setWeiboAccepts(bool accepts);
  bool canSendText() const;
  void setCanSendText(bool can);

  virtual ~ShareKits() = default;

  virtual void registerApp(const std::string& kit, const std::string& appId);
  // The application's own registration with the WeChat kit, with the text the kit shows for it.
  virtual void registerWechatApp(const std::string& appId, const std::string& description);
  // Who hears the WeChat kit's responses that do not come back by URL (a payment's result).
  void setWechatResponder(std::function<void(const nlohmann::json&)> responder);
  // The WeChat kit answers with a response; false when nobody listens.
  bool respondFromWechat(const nlohmann::json& response);
  // The kit's answer to a send: WeChat and Weibo accept or refuse; QQ gives its send code.
  virtual bool sendWechat(Request message);
  virtual int sendQQ(Request message, bool toQzone);
  virtual bool sendWeibo(Request message);
  // Hands a WeChat Pay request (appid, partnerid, prepayid, noncestr, timestamp, package, sign) to
  // WeChat; recorded as kit "wechat-pay". The answer is whether WeChat took it.
  virtual bool sendWechatPay(Request payment);
  // Shows the composer; `finished` runs when the test (or the person) closes it.
  virtual void presentComposer(const std::string& body, std::function<void(ComposerResult)> finished);

  // Closes the open composer with `result`; false when none is open.
  bool finishComposer(ComposerResult result);
  bool composerOpen() const;

  std::vector<std::pair<std::string, std::string>> registrations() const;
  // The id and description of each registerWechatApp, in order.
  std::vector<std::pair<std::string, std::string>> wechatRegistrations() const;
  std::vector<Request> requests() const;

  static std::string wechatAnswerURL(const std::string& appId, int errCode);
  // The URL WeChat opens back after a payment, with its result code ("ret").
  static std::string wechatPayAnswerURL(const std::string& appId, int errCode);
  static std::string qqAnswerURL(const std::string& appId, const std::string& result);
  static std::string weiboAnswerURL(const std::string& appKey, int statusCode);
  // The kit's reading of an opened URL: its answer when the URL is its own (scheme of the
  // registered id), nothing otherwise. A damaged answer of the kit's own scheme reads as a failure.
  std::optional<int> takeWechatURL(const std::string& url) const;
  // A payment's answer of the registered WeChat app; a damaged code reads as a failure (-1).
  std::optional<int> takeWechatPayURL(const std::string& url) const;
  std::optional<std::string> takeQQURL(const std::string& url) const;
  std::optional<int> takeWeiboURL(const std::string& url) const;

  // The program's kits; recording ones until real services are installed.
  static std::shared_ptr<ShareKits> shared();
  static void setShared(std::shared_ptr<ShareKits> kits);

 protected:
  void record(Request request);

 private:
  std::optional<std::string> answerFor(const std::string& kit, const std::string& url,
                                       const std::string& key) const;

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> registrations_;
  std::vector<std::pair<std::string, std::string>> wechatRegistrations_;
  std::function<void(const nlohmann::json&)> wechatResponder_;
  std::vector<Request> requests_;
  std::function<void(ComposerResult)> composer_;
  AppKit wechat_;
  AppKit qq_;
  bool weiboAccepts_ = true;
  bool canSendText_ = true;
};

}  // namespace platform
